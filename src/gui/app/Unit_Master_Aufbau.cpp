/*
 * Builds the widgets of the main window's upper area and its welcome panel. baueReiter stacks the
 * top strip, a bar of four tab buttons and a holder in which all four command panels share one
 * grid cell, so only the visible panel shows. A clicked tab calls MenuControl with its number
 * 1..4. The command buttons come from a nested table of tabs, groups, parts and commands:
 * reiterPanel creates each button, stores it in the matching window member and appends it and its
 * group captions to the tab's entries in m_befehle and m_gruppenTitel. baueWillkommen lays out the
 * welcome texts and connects its two buttons to the window's slots.
 */
#include "gui/app/Unit_Master.h"

// How the main window builds its tab area and its welcome panel.
#include "gui/common/MenueButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These three heights add up to the header's HoeheTabMain (9 + 40 + 105 = 154), the fixed height
// of RectTabMain; changing one here without that constant cuts or pads the tab area.
constexpr int HoeheTop = 9;
constexpr int HoeheMenu = 40;
constexpr int HoehePanel = 105;
// Height of the caption strip under each group; the group separators stop this much plus 6 pixels
// above the panel's bottom edge, so they end where the strip begins.
constexpr int HoeheTitelleiste = 17;
// Tabs are placed by absolute geometry, not by a layout: tab i starts at x = 20 + i * 190 (the
// fourth at 590) and is 190 wide, so neighbouring tabs touch without a gap.
constexpr int BreiteReiter = 190;
constexpr int AbstandReiter = 20;
// Preferred and maximum size of every command button; only the height of 80 is fixed, the width
// can shrink below 104.
constexpr QSize GroesseBefehl(104, 80);

QWidget* trennlinie(QWidget* parent, const char* art, int oben, int unten) {
  auto* halter = new QWidget(parent);
  auto* l = new QVBoxLayout(halter);
  l->setContentsMargins(6, oben, 6, unten);
  auto* linie = new QFrame(halter);
  linie->setObjectName(QString::fromLatin1(art));
  linie->setFixedWidth(1);
  l->addWidget(linie);
  return halter;
}

// One command of the table: ziel is the address of the window member that receives the created
// button, name becomes the button's object name and text its caption.
struct Befehl {
  MenueButton** ziel;
  const char* name;
  QString text;
};
// A captioned group; its parts are separated by a thin line.
struct Gruppe {
  QString titel;
  // Each inner list is a run of buttons without separators; a group with a single part gets no
  // thin line at all.
  QList<QList<Befehl>> teile;
};

// The command panel of one tab; its buttons start disabled until their commands are wired.
QWidget* reiterPanel(int tab, const QList<Gruppe>& gruppen, QList<MenueButton*>& befehle, QStringList& gruppenTitel) {
  // Created without a parent; baueReiter reparents it into the panel holder.
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("ReiterPanel%1").arg(tab));
  panel->setProperty("rolle", QStringLiteral("befehlspanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setFixedHeight(HoehePanel);
  // On small screens the row is cut at the right instead of widening the window
  // beyond the screen.
  panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* zeile = new QHBoxLayout(panel);
  zeile->setContentsMargins(14, 0, 14, 0);
  zeile->setSpacing(0);

  // 17 + 6 = 23: the group separators end 23 pixels above the panel's bottom, clear of the caption
  // strip.
  const int unten = HoeheTitelleiste + 6;
  for (int g = 0; g < gruppen.size(); ++g) {
    // A separator goes only between two groups, never before the first one or after the last.
    if (g > 0) zeile->addWidget(trennlinie(panel, "GruppenTrenner", 6, unten));
    // A group is a column: its buttons on white, its caption on the red strip
    // (the panel's background draws both), so the caption always spans its buttons.
    auto* spalte = new QWidget(panel);
    auto* spaltenLayout = new QVBoxLayout(spalte);
    spaltenLayout->setContentsMargins(0, 0, 0, 0);
    spaltenLayout->setSpacing(0);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(0, 4, 0, 4);
    knoepfe->setSpacing(2);
    // Together with the stretch after the buttons, this centres the buttons in their column when
    // the caption is wider than they are.
    knoepfe->addStretch(1);
    for (int t = 0; t < gruppen[g].teile.size(); ++t) {
      if (t > 0) knoepfe->addWidget(trennlinie(spalte, "TeilTrenner", 10, 10));
      for (const Befehl& befehl : gruppen[g].teile[t]) {
        auto* knopf = new MenueButton(befehl.text, spalte);
        knopf->setObjectName(QString::fromLatin1(befehl.name));
        knopf->setProperty("rolle", QStringLiteral("befehl"));
        // On a narrow screen the commands get narrower rather than overlapping each other;
        // their captions shrink to fit.
        knopf->bevorzugteGroesse = GroesseBefehl;
        knopf->setFixedHeight(GroesseBefehl.height());
        knopf->setMaximumWidth(GroesseBefehl.width());
        knopf->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        knopf->setEnabled(false);
        *befehl.ziel = knopf;
        // Buttons are appended in table order, left to right across groups and parts, including
        // the tab's own "Programm beenden".
        befehle << knopf;
        knoepfe->addWidget(knopf);
      }
    }
    knoepfe->addStretch(1);
    spaltenLayout->addLayout(knoepfe, 1);
    // The label is created even for an empty title, so every column keeps a caption strip of the
    // same height.
    auto* titel = new QLabel(gruppen[g].titel, spalte);
    titel->setObjectName(QStringLiteral("GruppenTitel"));
    titel->setAlignment(Qt::AlignCenter);
    titel->setFixedHeight(HoeheTitelleiste);
    titel->setContentsMargins(8, 0, 8, 0);
    spaltenLayout->addWidget(titel);
    // Only non-empty captions are listed, so the list can be shorter than the group count: the
    // bookings tab has five groups but two captions.
    if (!gruppen[g].titel.isEmpty()) gruppenTitel << gruppen[g].titel;
    zeile->addWidget(spalte);
  }
  // Keeps the groups packed to the left when the panel is wider than its contents.
  zeile->addStretch(1);
  return panel;
}

}  // namespace

// The top strip, the four tabs and below them one command panel per tab.
void TForm_Master::baueReiter(QWidget* zentral) {
  RectTabMain = new QWidget(zentral);
  RectTabMain->setObjectName(QStringLiteral("RectTabMain"));
  RectTabMain->setFixedHeight(HoeheTabMain);
  auto* tabLayout = new QVBoxLayout(RectTabMain);
  tabLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->setSpacing(0);

  Rect_Top = new QWidget(RectTabMain);
  Rect_Top->setObjectName(QStringLiteral("Rect_Top"));
  Rect_Top->setAttribute(Qt::WA_StyledBackground);
  Rect_Top->setFixedHeight(HoeheTop);
  tabLayout->addWidget(Rect_Top);

  Rect_Menu = new QWidget(RectTabMain);
  Rect_Menu->setObjectName(QStringLiteral("Rect_Menu"));
  Rect_Menu->setAttribute(Qt::WA_StyledBackground);
  Rect_Menu->setFixedHeight(HoeheMenu);
  tabLayout->addWidget(Rect_Menu);
  const QStringList reiterTexte = {
      QStringLiteral("BUCHUNGEN DURCHFÜHREN"), QStringLiteral("JOURNALE UND BERICHTE"),
      QStringLiteral("BUCHUNGSJAHRE UND VEREINE VERWALTEN"),
      QStringLiteral("DATENSICHERUNG UND SYSTEMFUNKTIONEN")};
  for (int i = 0; i < 4; ++i) {
    auto* b = new MenueButton(reiterTexte[i], Rect_Menu);
    b->setObjectName(QStringLiteral("ButtonReiter%1").arg(i + 1));
    b->setProperty("rolle", QStringLiteral("reiter"));
    b->setProperty("aktiv", false);
    // Tabs hang from the top strip and meet the panel below without a gap.
    b->setGeometry(AbstandReiter + i * BreiteReiter, 4, BreiteReiter, HoeheMenu - 4);
    // i is captured by value; tab indexes here run 0..3, while MenuControl takes 1..4.
    connect(b, &QAbstractButton::clicked, this, [this, i] { MenuControl(i + 1); });
    reiterButtons[i] = b;
  }

  auto* panelHalter = new QWidget(RectTabMain);
  panelHalter->setFixedHeight(HoehePanel);
  // All four panels go into cell (0, 0); switching tabs only changes which panel is visible.
  auto* panelLayout = new QGridLayout(panelHalter);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->addWidget(panelHalter);

  // Takes the member pointer by reference, so &ziel is the member's own address and reiterPanel
  // can write the new button into it; the caption is decoded as UTF-8 so the umlauts survive.
  auto b = [](MenueButton*& ziel, const char* name, const char* text) {
    return Befehl{&ziel, name, QString::fromUtf8(text)};
  };
  // One entry per tab, in the order bookings, journals, years and clubs, backup and system. Each
  // tab is a list of groups, and each group is a list of parts. The order inside decides where
  // each button sits and its position in m_befehle.
  const QList<QList<Gruppe>> menue = {
      {
          {QStringLiteral("Buchungen durchführen"),
           {{b(SpeedButtonBuchen, "SpeedButtonBuchen", "Buchungen erfassen"),
             b(SpeedButtonKontoauszug, "SpeedButtonKontoauszug", "Kontoauszug importieren"),
             b(SpeedButtonBelege, "SpeedButtonBelege", "Belege zur Buchung")},
            {b(SpeedButtonBuchungAendern, "SpeedButtonBuchungAendern", "Buchung ändern"),
             b(SpeedButtonBuchungLoeschen, "SpeedButtonBuchungLoeschen", "Buchung löschen"),
             b(SpeedButtonBuchungstornieren, "SpeedButtonBuchungstornieren",
               "Buchung stornieren")}}},
          {QStringLiteral("Konten verwalten"),
           {{b(SpeedButtonFinanzkonto, "SpeedButtonFinanzkonto", "Finanzkonto wechseln")},
            {b(SpeedButtonKontenplan, "SpeedButtonKontenplan", "Kontenplan anpassen"),
             b(SpeedButtonBuchungenSortieren, "SpeedButtonBuchungenSortieren",
               "Buchungen sortieren"),
             b(SpeedButtonFestschreiben, "SpeedButtonFestschreiben",
               "         Buchungen festschreiben")}}},
          {QString(),
           {{b(SpeedButtonBuchungAbbrechen, "SpeedButtonBuchungAbbrechen", "Erfassung beenden")}}},
          {QString(), {{b(SpeedButtonHelp, "SpeedButtonHelp", "Hilfe")}}},
          {QString(),
           {{b(SpeedButtonBuchungenBeenden[0], "SpeedButtonBuchungenBeenden_1",
               "Programm beenden")}}},
      },
      {
          {QStringLiteral("Jahresabschluss"),
           {{b(SpeedButtonVermoegen, "SpeedButtonVermoegen", "Vermögens- aufstellung"),
             b(SpeedButtonGuV, "SpeedButtonGuV", "Gewinn- und Verlustrechnung"),
             b(SpeedButtonKassenbericht, "SpeedButtonKassenbericht", "Kassenbericht")},
            {b(SpeedButtonFingerabdruck, "SpeedButtonFingerabdruck", "Fingerabdruck prüfen"),
             b(SpeedButtonMappe, "SpeedButtonMappe", "Jahresabschluss-Mappe"),
             b(SpeedButtonBelegmappe, "SpeedButtonBelegmappe", "Belegmappe")}}},
          {QStringLiteral("Finanzkonten"),
           {{b(SpeedButtonFinJournale, "SpeedButtonFinJournale", "Finanzkonten Journale"),
             b(SpeedButtonFinSalden, "SpeedButtonFinSalden", "Finanzkonten Salden")}}},
          {QStringLiteral("Sachkonten"),
           {{b(SpeedButtonJSachJournale, "SpeedButtonJSachJournale", "Sachkonten Journale"),
             b(SpeedButtonSaldenSalden, "SpeedButtonSaldenSalden", "Sachkonten Salden (EÜR)")}}},
          {QStringLiteral("Steuerliche Sicht"),
           {{b(SpeedButtonSteuerberichte[0], "SpeedButtonSteuerGrenzen", "Steuerliche Grenzen"),
             b(SpeedButtonSteuerberichte[1], "SpeedButtonRuecklagenspiegel", "Rücklagen- spiegel"),
             b(SpeedButtonSteuerberichte[2], "SpeedButtonMittelverwendung", "Mittelver- wendung")}}},
          {QStringLiteral("Haushalt"), {{b(SpeedButtonHaushalt, "SpeedButtonHaushalt", "Haushaltsplan")}}},
          {QString(),
           {{b(SpeedButtonHauptbuch, "SpeedButtonHauptbuch", "Hauptbuch / GOBD"),
             b(SpeedButtonKontenplanDrucken, "SpeedButtonKontenplanDrucken",
               "Kontenplan drucken")}}},
          {QString(),
           {{b(SpeedButtonBuchungenBeenden[1], "SpeedButtonBuchungenBeenden_2",
               "Programm beenden")}}},
      },
      {
          {QStringLiteral("Vereine verwalten"),
           {{b(SpeedButtonVereinWechseln, "SpeedButtonVereinWechseln", "Verein wechseln"),
             b(SpeedButtonVereinLoeschen, "SpeedButtonVereinLoeschen", "Verein löschen"),
             b(SpeedButtonNeuerVerein, "SpeedButtonNeuerVerein", "Neuen Verein registrieren")}}},
          {QStringLiteral("Buchungsjahre verwalten"),
           {{b(SpeedButtonBuchungsjahrNeu, "SpeedButtonBuchungsjahrNeu", "Neues Jahr anlegen"),
             b(SpeedButtonBuchungsjahrWechseln, "SpeedButtonBuchungsjahrWechseln",
               " Jahr    wechseln")}}},
          {QStringLiteral("Jahre und Vereine löschen"),
           {{b(SpeedButtonJahrLoeschen, "SpeedButtonJahrLoeschen", "Buchungsjahr löschen")}}},
          {QString(),
           {{b(SpeedButtonEroeffnungAktualisieren, "SpeedButtonEroeffnungAktualisieren",
               "Eröffnung aktualisieren"),
             b(SpeedButton_Wirtschaftsjahr, "SpeedButton_Wirtschaftsjahr",
               "Abweichendes Wirtschaftsjahr")}}},
          {QString(),
           {{b(SpeedButtonBuchungenBeenden[2], "SpeedButtonBuchungenBeenden_3",
               "Programm beenden")}}},
      },
      {
          {QStringLiteral("Datensicherung"),
           {{b(SpeedButtonDatenSichern, "SpeedButtonDatenSichern", "Daten sichern"),
             b(SpeedButtonWiederherstellen, "SpeedButtonWiederherstellen",
               "Daten wiederherstellen"),
             b(SpeedButtonExport, "SpeedButtonExport", "Buchungsdaten exportieren")}}},
          {QStringLiteral("Extras"),
           {{b(SpeedButtonUpdate, "SpeedButtonUpdate", "Update prüfen"),
             b(SpeedButtonFernwartung, "SpeedButtonFernwartung", "Unterstützung Fernwartung")}}},
          {QStringLiteral("Zuwendungen"),
           {{b(SpeedButtonZuwendungen, "SpeedButtonZuwendungen", "Zuwendungs- bestätigungen"),
             b(SpeedButtonSteuerdaten, "SpeedButtonSteuerdaten", "Steuerdaten für Zuwendungen")}}},
          {QStringLiteral("Steuerliche Sicht"), {{b(SpeedButtonSteuer, "SpeedButtonSteuer", "Rücklagen und Grenzen")}}},
          {QString(),
           {{b(SpeedButtonBuchungenBeenden[3], "SpeedButtonBuchungenBeenden_4",
               "Programm beenden")}}},
      },
  };
  for (int i = 0; i < 4; ++i) {
    // The tab's lists are appended to, not cleared, so baueReiter must run only once per window or
    // every button and caption would be listed twice.
    reiterPanels[i] = reiterPanel(i + 1, menue[i], m_befehle[i], m_gruppenTitel[i]);
    reiterPanels[i]->setParent(panelHalter);
    panelLayout->addWidget(reiterPanels[i], 0, 0);
    // Only the first panel, the bookings tab, starts visible.
    reiterPanels[i]->setVisible(i == 0);
  }
}

void TForm_Master::baueWillkommen(QWidget* parent) {
  Rect_Start = new QWidget(parent);
  Rect_Start->setObjectName(QStringLiteral("Rect_Start"));
  Rect_Start->setAttribute(Qt::WA_StyledBackground);
  // The outer grid centres the fixed-size block whatever the size of Rect_Start.
  auto* aussen = new QGridLayout(Rect_Start);

  auto* block = new QFrame(Rect_Start);
  block->setObjectName(QStringLiteral("StartBlock"));
  block->setFixedSize(841, 361);
  aussen->addWidget(block, 0, 0, Qt::AlignCenter);

  auto* l = new QVBoxLayout(block);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  auto* kopf = new QLabel(QStringLiteral("   Willkommen im QEL Belvoro"), block);
  kopf->setObjectName(QStringLiteral("StartUeberschrift"));
  kopf->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(kopf);

  const QStringList texte = {
      QStringLiteral("Verbuchungen werden im QEL Belvoro auf Basis von Finanzkonten vorgenommen."),
      QStringLiteral("Beispiele für Finanzkonten sind: Ihr laufendes Konto bei der Hausbank, ein "
                     "Sparbuch bei der Hausbank oder die Barkasse (Hauptkasse) des Vereins."),
      QStringLiteral("Um ein Finanzkonto zu bebuchen muss dieses zuerst mit einem Saldo (Wert am "
                     "Jahresanfang) eröffnet werden."),
      QStringLiteral("Klicken Sie unten auf den Button „Finanzkonto eröffnen“ um die entsprechende "
                     "Eröffnung vorzunehmen. Anschließend können Sie dann das eröffnete "
                     "Finanzkonto bebuchen."),
      QStringLiteral("Hinweis: Sollten Sie eine Datensicherung eines Vereins vorliegen haben gehen "
                     "Sie bitte wie folgt vor: Eröffnen Sie ein beliebiges Finanzkonto und starten "
                     "Sie die Bebuchung des Kontos. Anschließend wechseln Sie in das Menü "
                     "„DATENSICHERUNG UND SYSTEMFUNKTIONEN“ und wählen Sie dort den Punkt „Daten "
                     "wiederherstellen“ um die Sicherungsdatei in den QEL Belvoro zu laden.")};
  // Each text gets its own label; only the last one, the note on restoring a backup, gets the role
  // "hinweis", and all others get "starttext".
  for (int i = 0; i < texte.size(); ++i) {
    auto* t = new QLabel(texte[i], block);
    t->setObjectName(QStringLiteral("StartText%1").arg(i + 1));
    t->setProperty("rolle", i == texte.size() - 1 ? QStringLiteral("hinweis")
                                                   : QStringLiteral("starttext"));
    // Plain text, so the quotation marks and other characters in the texts are never read as
    // markup.
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    t->setContentsMargins(16, 0, 16, 0);
    l->addWidget(t);
  }
  l->addStretch(1);

  auto* knoepfe = new QHBoxLayout;
  knoepfe->setContentsMargins(16, 0, 16, 12);
  knoepfe->setSpacing(12);
  knoepfe->addStretch(1);
  auto* fiko = new QPushButton(QStringLiteral("Finanzkonto eröffnen"), block);
  fiko->setObjectName(QStringLiteral("CornerButton_StartFiKo"));
  fiko->setProperty("rolle", QStringLiteral("corner"));
  fiko->setDefault(true);
  connect(fiko, &QAbstractButton::clicked, this, &TForm_Master::CornerButton_StartFiKoClick);
  auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen - Programm beenden"), block);
  abbrechen->setObjectName(QStringLiteral("CornerButton_Abbrech_Start"));
  abbrechen->setProperty("rolle", QStringLiteral("corner"));
  connect(abbrechen, &QAbstractButton::clicked, this,
          &TForm_Master::CornerButton_Abbrech_StartClick);
  knoepfe->addWidget(fiko);
  knoepfe->addWidget(abbrechen);
  l->addLayout(knoepfe);
  // The two pointers are set only here; before baueWillkommen has run they are nullptr.
  CornerButton_StartFiKo = fiko;
  CornerButton_Abbrech_Start = abbrechen;
}
