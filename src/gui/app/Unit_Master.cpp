#include "gui/app/Unit_Master.h"

#include "gui/app/ErklaerungsPanel.h"
#include "gui/app/Unit_System_Geduld.h"
#include "gui/app/Unit_System_ProgrammEnde.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/backup/Dateisicherung.h"
#include "gui/backup/Unit_System_Datensicherung.h"
#include "gui/update/Unit_System_Update.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/bookings/Unit_Buchung_Sortieren.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"
#include "gui/zuwendungen/Unit_Zuwendungen.h"
#include "gui/zuwendungen/Unit_Zuwendungen_Steuerdaten.h"
#include "accounts/Eroeffnung.h"
#include "common/Formate.h"
#include "gui/clubs/Unit_System_Pass_aendern.h"
#include "gui/clubs/Unit_System_Registrier.h"
#include "gui/clubs/Unit_System_Verein_wechseln.h"
#include "gui/clubs/Unit_System_Wirtschaftsjahr.h"
#include "gui/clubs/Unit_System_Eroefnung_Aktualisieren.h"
#include "gui/clubs/Unit_System_Jahr_wechseln.h"
#include "gui/clubs/Unit_System_Neues_Jahr.h"
#include "gui/clubs/Unit_System_loeschen_Verein_Jahr.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "update/Update.h"
#include "gui/common/MenueButton.h"
#include "data/Unit_DataCon.h"
#include "gui/reports/Unit_Journal_Frame_Haupt.h"
#include "gui/update/Unit_System_Hilfe.h"
#include "hilfe/Hilfe.h"
#include "jahresabschluss/Fingerabdruck.h"
#include <QShortcut>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

constexpr int HoeheTop = 9;
constexpr int HoeheMenu = 40;
constexpr int HoehePanel = 105;
constexpr int HoeheTitelleiste = 17;
constexpr int HoeheTabMain = HoeheTop + HoeheMenu + HoehePanel;  // 154
constexpr int BreiteReiter = 190;
constexpr int AbstandReiter = 20;
constexpr QSize GroesseBefehl(104, 80);

const QString ProgrammTitel = QStringLiteral("QEL Belvoro");

const QString TokenRegistrierErfolgreich = QStringLiteral("System_Registrier_Erfolgreich");
const QString TokenRegistrierAbgebrochen = QStringLiteral("System_Registrier_Abgebrochen");
const QString TokenUpdateBeenden = QStringLiteral("System_Update_Programm_Beenden");
const QString TokenVereinWechseln = QStringLiteral("System_Verein_wechseln");
const QString TokenVereinLaden = QStringLiteral("System_Verein_wechslen_Verein_laden");
const QString TokenVereinAbbrechen = QStringLiteral("System_Verein_wechslen_Abbrechen");
const QString TokenNeuerVerein = QStringLiteral("System_Verein_wechslen_Neuen_Verein_Registrieren");
const QString TokenPasswort = QStringLiteral("System_Verein_wechslen_Passwort_aendern");
const QString TokenFinKtoAuswaehlen = QStringLiteral("FinKto_Wechsel_Finanzkonto_Auswählen");
const QString TokenFinKtoAbbrechen = QStringLiteral("FinKto_Wechsel_Abbrechen");
const QString TokenFinKtoBebuchen = QStringLiteral("FinKto_Wechsel_Kto_Bebuchen");
const QString TokenFinKtoEroeffnen = QStringLiteral("FinKto_Wechsel_Kto_Eröffnen");
const QString TokenFinKtoKontenplan = QStringLiteral("FinKto_Wechsel_Kontenplan_Anpassen");
const QString TokenKontenplanAnzeigen = QStringLiteral("Kontenplan anzeigen");
const QString TokenKontenplanVerwalten = QStringLiteral("Kontenplan verwalten");
const QString TokenKontenplanBeenden = QStringLiteral("Kontenplan verwalten beenden");
const QString TokenGegenkontoAuswaehlen = QStringLiteral("Konto_Auswälen");
const QString TokenGegenkontoUebernahme = QStringLiteral("Konto_Auswaelen_Kto_Übernahme");
const QString TokenGegenkontoEroeffnen = QStringLiteral("Konto_Auswaelen_Kto_Eröffnen");
const QString TokenGegenkontoAbbrechen = QStringLiteral("Konto_Auswaelen_Abbrechen");
const QString ModusEroeffnung = QStringLiteral("Eröffnung");
const QString TokenNeuesJahr = QStringLiteral("Neues Jahr anlegen");
const QString TokenJahrWechseln = QStringLiteral("Jahr wechseln");
const QString TokenJahrAbbrechen = QStringLiteral("Jahr Abbrechen");
const QString TokenJahrAufrufen = QStringLiteral("Jahr Aufrufen");
const QString TokenJahrLoeschen = QStringLiteral("Jahr löschen");
const QString TokenVereinLoeschen = QStringLiteral("Verein löschen");

void neuPolieren(QWidget* w) {
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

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

}  // namespace

TForm_Master::TForm_Master(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TForm_Master"));
  setWindowTitle(ProgrammTitel);
  pruefwertAbfrage = [this](const QString& text) -> std::optional<QString> {
    QInputDialog d(this);
    d.setWindowTitle(ProgrammTitel);
    d.setInputMode(QInputDialog::TextInput);
    d.setLabelText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) +
                   QStringLiteral("\n\nPrüfwert von einem Ausdruck zum Vergleich (leer lassen, um nur den aktuellen Wert zu sehen):"));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue();
  };

  auto* zentral = new QWidget(this);
  zentral->setObjectName(QStringLiteral("MasterFlaeche"));
  auto* haupt = new QVBoxLayout(zentral);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);
  setCentralWidget(zentral);

  // --- tab area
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
    connect(b, &QAbstractButton::clicked, this, [this, i] { MenuControl(i + 1); });
    reiterButtons[i] = b;
  }

  auto* panelHalter = new QWidget(RectTabMain);
  panelHalter->setFixedHeight(HoehePanel);
  auto* panelLayout = new QGridLayout(panelHalter);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->addWidget(panelHalter);

  auto b = [](MenueButton*& ziel, const char* name, const char* text) {
    return Befehl{&ziel, name, QString::fromUtf8(text)};
  };
  const QList<QList<Gruppe>> menue = {
      {
          {QStringLiteral("Buchungen durchführen"),
           {{b(SpeedButtonBuchen, "SpeedButtonBuchen", "Buchungen erfassen"),
             b(SpeedButtonKontoauszug, "SpeedButtonKontoauszug", "Kontoauszug importieren")},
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
             b(SpeedButtonMappe, "SpeedButtonMappe", "Jahresabschluss-Mappe")}}},
          {QStringLiteral("Finanzkonten"),
           {{b(SpeedButtonFinJournale, "SpeedButtonFinJournale", "Finanzkonten Journale"),
             b(SpeedButtonFinSalden, "SpeedButtonFinSalden", "Finanzkonten Salden")}}},
          {QStringLiteral("Sachkonten"),
           {{b(SpeedButtonJSachJournale, "SpeedButtonJSachJournale", "Sachkonten Journale"),
             b(SpeedButtonSaldenSalden, "SpeedButtonSaldenSalden", "Sachkonten Salden (EÜR)")}}},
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
          {QString(),
           {{b(SpeedButtonBuchungenBeenden[3], "SpeedButtonBuchungenBeenden_4",
               "Programm beenden")}}},
      },
  };
  for (int i = 0; i < 4; ++i) {
    reiterPanels[i] = baueReiterPanel(i + 1, menue[i]);
    reiterPanels[i]->setParent(panelHalter);
    panelLayout->addWidget(reiterPanels[i], 0, 0);
    reiterPanels[i]->setVisible(i == 0);
  }
  for (MenueButton* ende : SpeedButtonBuchungenBeenden)
    BefehlAnschliessen(ende, &TForm_Master::SpeedButtonBuchungenBeendenClick);
  BefehlAnschliessen(SpeedButtonVereinWechseln, &TForm_Master::SpeedButtonVereinWechselnClick);
  BefehlAnschliessen(SpeedButtonNeuerVerein, &TForm_Master::SpeedButtonNeuerVereinClick);
  BefehlAnschliessen(SpeedButton_Wirtschaftsjahr, &TForm_Master::SpeedButton_WirtschaftsjahrClick);
  BefehlAnschliessen(SpeedButtonBuchen, &TForm_Master::SpeedButtonBuchenClick);
  BefehlAnschliessen(SpeedButtonBuchungAendern, &TForm_Master::SpeedButtonBuchungAendernClick);
  BefehlAnschliessen(SpeedButtonBuchungLoeschen, &TForm_Master::SpeedButtonBuchungLoeschenClick);
  BefehlAnschliessen(SpeedButtonBuchungstornieren, &TForm_Master::SpeedButtonBuchungstornierenClick);
  BefehlAnschliessen(SpeedButtonBuchungenSortieren, &TForm_Master::SpeedButtonBuchungenSortierenClick);
  BefehlAnschliessen(SpeedButtonKontoauszug, &TForm_Master::SpeedButtonKontoauszugClick);
  BefehlAnschliessen(SpeedButtonFestschreiben, &TForm_Master::SpeedButtonFestschreibenClick);
  BefehlAnschliessen(SpeedButtonBuchungAbbrechen, &TForm_Master::SpeedButtonBuchungAbbrechenClick);
  SpeedButtonBuchungAbbrechen->setEnabled(false);  // only inside entry mode
  BefehlAnschliessen(SpeedButtonFinanzkonto, &TForm_Master::SpeedButtonFinanzkontoClick);
  BefehlAnschliessen(SpeedButtonKontenplan, &TForm_Master::SpeedButtonKontenplanClick);
  BefehlAnschliessen(SpeedButtonKontenplanDrucken, &TForm_Master::SpeedButtonKontenplanDruckenClick);
  BefehlAnschliessen(SpeedButtonFingerabdruck, &TForm_Master::SpeedButtonFingerabdruckClick);
  BefehlAnschliessen(SpeedButtonBuchungsjahrNeu, &TForm_Master::SpeedButtonBuchungsjahrNeuClick);
  BefehlAnschliessen(SpeedButtonBuchungsjahrWechseln, &TForm_Master::SpeedButtonBuchungsjahrWechselnClick);
  BefehlAnschliessen(SpeedButtonJahrLoeschen, &TForm_Master::SpeedButtonJahrLoeschenClick);
  BefehlAnschliessen(SpeedButtonVereinLoeschen, &TForm_Master::SpeedButtonVereinLoeschenClick);
  BefehlAnschliessen(SpeedButtonEroeffnungAktualisieren, &TForm_Master::SpeedButtonEroeffnungAktualisierenClick);
  BefehlAnschliessen(SpeedButtonHelp, &TForm_Master::SpeedButtonHelpClick);
  BefehlAnschliessen(SpeedButtonFernwartung, &TForm_Master::SpeedButtonFernwartungClick);
  BefehlAnschliessen(SpeedButtonDatenSichern, &TForm_Master::SpeedButtonDatenSichernClick);
  BefehlAnschliessen(SpeedButtonWiederherstellen, &TForm_Master::SpeedButtonWiederherstellenClick);
  BefehlAnschliessen(SpeedButtonExport, &TForm_Master::SpeedButtonExportClick);
  BefehlAnschliessen(SpeedButtonUpdate, &TForm_Master::SpeedButtonUpdateClick);
  BefehlAnschliessen(SpeedButtonZuwendungen, &TForm_Master::SpeedButtonZuwendungenClick);
  BefehlAnschliessen(SpeedButtonSteuerdaten, &TForm_Master::SpeedButtonSteuerdatenClick);
  haupt->addWidget(RectTabMain);

  // --- body: one frame at a time, all in the same cell
  body = new QWidget(zentral);
  body->setObjectName(QStringLiteral("MasterBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  auto* bodyLayout = new QGridLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  haupt->addWidget(body, 1);

  baueWillkommen(zentral);
  haupt->addWidget(Rect_Start, 1);
  Rect_Start->hide();

  // Design size, centred; the start-up flow maximizes once a club is loaded.
  resize(1360, 902);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
  }
}

TForm_Master::~TForm_Master() = default;

QWidget* TForm_Master::baueReiterPanel(int tab, const QList<Gruppe>& gruppen) {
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

  const int unten = HoeheTitelleiste + 6;
  for (int g = 0; g < gruppen.size(); ++g) {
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
        // Each command is wired when its feature exists.
        knopf->setEnabled(false);
        *befehl.ziel = knopf;
        m_befehle[tab - 1] << knopf;
        knoepfe->addWidget(knopf);
      }
    }
    knoepfe->addStretch(1);
    spaltenLayout->addLayout(knoepfe, 1);
    auto* titel = new QLabel(gruppen[g].titel, spalte);
    titel->setObjectName(QStringLiteral("GruppenTitel"));
    titel->setAlignment(Qt::AlignCenter);
    titel->setFixedHeight(HoeheTitelleiste);
    titel->setContentsMargins(8, 0, 8, 0);
    spaltenLayout->addWidget(titel);
    if (!gruppen[g].titel.isEmpty()) m_gruppenTitel[tab - 1] << gruppen[g].titel;
    zeile->addWidget(spalte);
  }
  zeile->addStretch(1);
  return panel;
}

void TForm_Master::baueWillkommen(QWidget* parent) {
  Rect_Start = new QWidget(parent);
  Rect_Start->setObjectName(QStringLiteral("Rect_Start"));
  Rect_Start->setAttribute(Qt::WA_StyledBackground);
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
  for (int i = 0; i < texte.size(); ++i) {
    auto* t = new QLabel(texte[i], block);
    t->setObjectName(QStringLiteral("StartText%1").arg(i + 1));
    t->setProperty("rolle", i == texte.size() - 1 ? QStringLiteral("hinweis")
                                                   : QStringLiteral("starttext"));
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
  CornerButton_StartFiKo = fiko;
  CornerButton_Abbrech_Start = abbrechen;
}

void TForm_Master::FormCreate() {
  if (buchungFrame) return;
  // Until a club is loaded the window shows no commands.
  RectTabMain->hide();
  journalFrame = new TForm_Journal_Frame_Haupt(body);
  systemPanel = ErklaerungsPanel::datensicherungUndSystem(body);
  systemPanel->setObjectName(QStringLiteral("SystemPanel"));
  jahreVereinePanel = ErklaerungsPanel::jahreUndVereine(body);
  jahreVereinePanel->setObjectName(QStringLiteral("JahreVereinePanel"));
  buchungFrame = new TForm_Buchung_Frame_Haupt(body);
  buchungFrame->DataConSetzen(m_dc);
  auto* layout = static_cast<QGridLayout*>(body->layout());
  for (QWidget* frame : {static_cast<QWidget*>(journalFrame), static_cast<QWidget*>(systemPanel),
                         static_cast<QWidget*>(jahreVereinePanel),
                         static_cast<QWidget*>(buchungFrame)}) {
    layout->addWidget(frame, 0, 0);
    frame->hide();
  }
}

void TForm_Master::DataConSetzen(zv::TForm_DataCon& dataCon) {
  m_dc = &dataCon;
  m_dc->BooleanFestschreibenProgrammEnde = true;
  if (buchungFrame) buchungFrame->DataConSetzen(m_dc);
  // The journal tab's commands live with the journal frame.
  if (journalFrame) {
    journalFrame->Anbinden(*m_dc, [this](QDialog& d) { DialogZeigen(d); }, [this]() -> zv::FileChooser& { return dateiwahl(); });
    journalFrame->BefehleAnschliessen(SpeedButtonVermoegen, SpeedButtonGuV, SpeedButtonFinJournale, SpeedButtonFinSalden,
                                      SpeedButtonJSachJournale, SpeedButtonSaldenSalden, SpeedButtonHauptbuch,
                                      SpeedButtonMappe, SpeedButtonKassenbericht);
  }
}

void TForm_Master::GeduldSetzen(TForm_System_Geduld* geduld) { m_geduld = geduld; }

void TForm_Master::DateiwahlSetzen(zv::FileChooser& dateiwahl) { m_dateiwahl = &dateiwahl; }

zv::FileChooser& TForm_Master::dateiwahl() {
  return m_dateiwahl ? *m_dateiwahl : desktopDateiwahl();
}

void TForm_Master::DialogeErzeugen() {
  if (Form_System_Registrier || !m_dc) return;
  Form_System_Hilfe = new TForm_System_Hilfe(*m_dc, this);
  // F1: the manual at the chapter of the tab in front.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { zv::hilfe::kapitelOeffnen(*m_dc, zv::hilfe::kapitelFuerReiter(m_aktiverReiter)); });
  Form_System_Registrier = new TForm_System_Registrier(*m_dc, this);
  Form_System_Verein_wechseln = new TForm_System_Verein_wechseln(*m_dc, this);
  Form_System_Pass_aendern = new TForm_System_Pass_aendern(
      *m_dc, [this] { return Form_System_Verein_wechseln->markierterVerein(); }, this);
  Form_Buchung_Konto_Eroeffnen = new TForm_Buchung_Konto_Eroeffnen(*m_dc, this);
  Form_Buchung_Konto_Anpassen = new TForm_Buchung_Konto_Anpassen(*m_dc, this);
  Form_Buchung_FinKto_Wechsel = new TForm_Buchung_FinKto_Wechsel(*m_dc, this);
  Form_Buchung_Konto_Auswaehlen = new TForm_Buchung_Konto_Auswaehlen(*m_dc, this);
  Form_Buchung_Buchungsbestaetigung = new TForm_Buchung_Buchungsbestaetigung(*m_dc, this);
  Form_Buchung_Sortieren = new TForm_Buchung_Sortieren(*m_dc, this);
  Form_Buchung_Kontoauszug =
      new TForm_Buchung_Kontoauszug(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  BuchungsrahmenAnbinden();
  Form_Kontenplan = new TForm_Journal_Drucken_Frei_1(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  Form_System_Wirtschaftsjahr = new TForm_System_Wirtschaftsjahr(*m_dc, this);
  Form_System_Neues_Jahr = new TForm_System_Neues_Jahr(*m_dc, [this] { return m_geduld; }, this);
  Form_System_Eroefnung_Aktualisieren = new TForm_System_Eroefnung_Aktualisieren(*m_dc, this);
  Form_System_Jahr_wechseln = new TForm_System_Jahr_wechseln(*m_dc, this);
  Form_System_loeschen_Verein_Jahr = new TForm_System_loeschen_Verein_Jahr(*m_dc, this);
  Form_System_Datensicherung = new TForm_System_Datensicherung(
      *m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, [this] { return m_geduld; },
      this);
  Form_System_ProgrammEnde = new TForm_System_ProgrammEnde(*m_dc, this);
  Form_System_Update = new TForm_System_Update(*m_dc, this);
}

void TForm_Master::DialogZeigen(QDialog& dialog) { dialog.exec(); }

void TForm_Master::SpeedButtonHelpClick() {
  if (Form_System_Hilfe) DialogZeigen(*Form_System_Hilfe);
}

void TForm_Master::SpeedButtonZuwendungenClick() {
  TForm_Zuwendungen f(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  DialogZeigen(f);
}

void TForm_Master::SpeedButtonSteuerdatenClick() {
  TForm_Zuwendungen_Steuerdaten f(*m_dc, this);
  DialogZeigen(f);
}

// Started, not waited for: the support session runs beside the program.
void TForm_Master::SpeedButtonFernwartungClick() {
  if (m_dc) zv::hilfe::fernwartungStarten(*m_dc);
}

QList<MenueButton*> TForm_Master::befehle(int tab) const {
  return tab >= 1 && tab <= 4 ? m_befehle[tab - 1] : QList<MenueButton*>();
}

QStringList TForm_Master::gruppenTitel(int tab) const {
  return tab >= 1 && tab <= 4 ? m_gruppenTitel[tab - 1] : QStringList();
}

// ---------------------------------------------------------------- start-up

void TForm_Master::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!m_startGeplant) {
    m_startGeplant = true;
    // After the show has been handled, so that the flow's dialogs have a parent.
    QTimer::singleShot(0, this, &TForm_Master::FormShow);
  }
}

void TForm_Master::FormShow() {
  // Closed before the flow got its turn: nothing to start.
  if (m_startGelaufen || !m_dc || !isVisible()) return;
  m_startGelaufen = true;
  zv::TForm_DataCon& dc = *m_dc;

  if (ZweiteInstanzLaeuft()) {
    dc.meldungen().info(QStringLiteral(
        "Das Progranmm läuft bereits auf Ihrem Rechner. Dieser Programmaufruf wird daher "
        "beendet."));
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
    return;
  }
  if (dc.BooleanDatenbanktreiberNachinstallieren) {
    // The data module has already told the user why.
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
    return;
  }
  NachrichtenVerarbeiten();

  // A failed repair leaves the data as it was; the program is still usable.
  if (dc.StringVorgerigeVersion.toInt() < 3400) {
    try {
      Finanzkontenumbuchungenkorregieren();
    } catch (const std::exception& e) {
      meldeStartfehler(e.what());
    }
  }
  try {
    DoppelanalgenKontenplanLiveLoeschen();
  } catch (const std::exception& e) {
    meldeStartfehler(e.what());
  }

  if (buchungFrame) {
    buchungFrame->DisconnectFields();
    buchungFrame->hide();
  }
  RectTabMain->hide();
  dc.StringBenutzerName.clear();

  DialogeErzeugen();
  QString& token = dc.StringAbbruchSteuerung;

  bool vereinVorhanden = false;
  try {
    const QList<zv::VereinZeile> vereine = zv::vereineLesen(dc);
    vereinVorhanden = !vereine.isEmpty() && !vereine.first().VEREINSNUMMER.isEmpty();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  if (vereinVorhanden)
    token = TokenRegistrierErfolgreich;
  else
    DialogZeigen(*Form_System_Registrier);

  if (token == TokenRegistrierErfolgreich) {
    NachrichtenVerarbeiten();
    UpdatepruefungBeimStart();
    if (token != TokenUpdateBeenden) {
      token = TokenVereinWechseln;
      Vereinsschleife();
      if (token == TokenVereinLaden) {
        FensterMaximieren();
        RectTabMain->setFixedHeight(HoeheTabMain);
        setWindowTitle(ProgrammTitel);
        // The sphere-share key handlers are attached with the booking entry.
        if (m_geduld) m_geduld->anzeigen();
        NachrichtenVerarbeiten();
        Verein_aufrufen();
      }
    }
  }
  if (token == TokenFinKtoAbbrechen || token == TokenVereinAbbrechen)
    dc.meldungen().info(QStringLiteral(
        "Die Funktion wurde abgebrochen. \r\rDas Programm wird daher geschlossen. "));
  if (token == TokenRegistrierAbgebrochen || token == TokenUpdateBeenden ||
      token == TokenVereinAbbrechen || token == TokenFinKtoAbbrechen) {
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
  }
}

void TForm_Master::meldeStartfehler(const char* ursache) {
  m_dc->meldungen().info(QStringLiteral("Beim Programmstart ist ein Fehler aufgetreten: ") +
                         QString::fromUtf8(ursache));
}

void TForm_Master::fehlerZeigen(const std::exception& e) {
  m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") +
                         QString::fromUtf8(e.what()));
}

bool TForm_Master::ZweiteInstanzLaeuft() {
  return m_dc->zweiteInstanz || m_dc->ProcessExistsBoth();
}

void TForm_Master::NachrichtenVerarbeiten() { QApplication::processEvents(); }

void TForm_Master::Finanzkontenumbuchungenkorregieren() { m_dc->Finanzkontenumbuchungenkorregieren(); }

void TForm_Master::DoppelanalgenKontenplanLiveLoeschen() { m_dc->DoppelanalgenKontenplanLiveLoeschen(); }

void TForm_Master::UpdatepruefungBeimStart() {
  zv::updatepruefungAblauf(*m_dc, true, [this] {
    if (m_geduld) m_geduld->schliessen();
    DialogZeigen(*Form_System_Update);
  });
}

void TForm_Master::SpeedButtonUpdateClick() {
  const bool uebergeben = zv::updatepruefungAblauf(*m_dc, false, [this] {
    if (m_geduld) m_geduld->schliessen();
    DialogZeigen(*Form_System_Update);
  });
  if (uebergeben) {
    m_dc->BooleanFestschreibenProgrammEnde = false;
    close();
  }
}

// ---------------------------------------------------------------- clubs

void TForm_Master::Vereinsschleife() {
  QString& token = m_dc->StringAbbruchSteuerung;
  // The three tests run one after the other, so a dialog's token is acted on in the
  // same pass.
  while (token != TokenVereinLaden && token != TokenVereinAbbrechen) {
    if (token == TokenVereinWechseln) DialogZeigen(*Form_System_Verein_wechseln);
    if (token == TokenNeuerVerein) {
      DialogZeigen(*Form_System_Registrier);
      token = TokenVereinWechseln;
    }
    if (token == TokenPasswort) {
      DialogZeigen(*Form_System_Pass_aendern);
      token = TokenVereinWechseln;
    }
    // A token no dialog of the loop answers to would never end it.
    if (token != TokenVereinWechseln && token != TokenNeuerVerein && token != TokenPasswort &&
        token != TokenVereinLaden)
      token = TokenVereinAbbrechen;
  }
}

void TForm_Master::Verein_aufrufen() {
  zv::TForm_DataCon& dc = *m_dc;
  try {
    zv::JahrundFinanzkontoPruefen(dc);
    // Title and sphere count belong to the loaded club-year on every path, the welcome
    // panel of a club without bookings included.
    VereinstitelSetzen();
    zv::VereinsjahrKontenLesen(dc);
    if (!zv::Pruef_Verein_Eroeffnet(dc)) {
      if (m_geduld) m_geduld->schliessen();
      WillkommenZeigen();
      return;
    }
    WillkommenVerbergen();
    if (dc.IntegerAktFinKto < 100) {
      FinanzkontoSchleife(TokenFinKtoAuswaehlen, true);
      if (dc.StringAbbruchSteuerung == TokenFinKtoAbbrechen) {
        if (m_geduld) m_geduld->schliessen();
        return;
      }
    }
    if (m_geduld) m_geduld->anzeigen();
    NachrichtenVerarbeiten();
    RectTabMain->show();
    zv::VereinsjahrKontenLesen(dc);
    MenuControl(1);
    dc.KontenbezeichnungenNachtragen();
    buchungFrame->show();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  // The booking list closes the wait window once it exists.
  if (m_geduld) m_geduld->schliessen();
}

void TForm_Master::VereinstitelSetzen() {
  const zv::TForm_DataCon& dc = *m_dc;
  setWindowTitle(QStringLiteral("QEL - Belvoro ") + dc.StringAktVersion.left(1) + QLatin1Char('.') +
                 dc.StringAktVersion.mid(1, 2) + QStringLiteral(" / Geladener Verein: ") + dc.StringAktVereinsname);
}

void TForm_Master::FinanzkontoSchleife(const QString& ersterToken, bool listeNeuAufbauen) {
  QString& token = m_dc->StringAbbruchSteuerung;
  token = ersterToken;
  // The tests run one after the other, so a dialog's token is acted on in the same pass.
  while (token != TokenFinKtoBebuchen && token != TokenFinKtoAbbrechen) {
    if (token == TokenFinKtoAuswaehlen) {
      Form_Buchung_FinKto_Wechsel->TextTopic1Setzen(QStringLiteral("Finanzkonto auswählen"));
      NachrichtenVerarbeiten();
      DialogZeigen(*Form_Buchung_FinKto_Wechsel);
      Form_Buchung_FinKto_Wechsel->TextTopic1Setzen(QStringLiteral("Finanzkonto wechseln"));
    }
    if (token == TokenFinKtoKontenplan) {
      DialogZeigen(*Form_Buchung_Konto_Anpassen);
      if (listeNeuAufbauen) buchungFrame->FinanzkontoWechseln();
      if (token != TokenKontenplanAnzeigen) token = TokenFinKtoAuswaehlen;
    }
    if (token == TokenFinKtoEroeffnen) {
      Form_Buchung_Konto_Eroeffnen->StringStatusEroeffnen = ModusEroeffnung;
      DialogZeigen(*Form_Buchung_Konto_Eroeffnen);
      token = TokenFinKtoAuswaehlen;
    }
    if (token == TokenKontenplanAnzeigen) {
      KontenplanAnzeigen();
      token = TokenFinKtoAuswaehlen;
    }
    // A token none of the dialogs answers to would never end the loop.
    if (token != TokenFinKtoAuswaehlen && token != TokenFinKtoBebuchen && token != TokenFinKtoAbbrechen)
      token = TokenFinKtoAbbrechen;
  }
}

void TForm_Master::KontenplanAnzeigen() {
  // The chart window prepares the chart report when asked with this token.
  m_dc->StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
  DialogZeigen(*Form_Kontenplan);
}

void TForm_Master::GegenkontenVorbereiten() { Form_Buchung_Konto_Auswaehlen->KontenLesen(false); }

bool TForm_Master::GegenkontoSchleife(const GegenkontoHaken& haken) {
  auto rufe = [](const std::function<void()>& f) {
    if (f) f();
  };
  QString& token = m_dc->StringAbbruchSteuerung;
  token = TokenGegenkontoAuswaehlen;
  while (token != TokenGegenkontoUebernahme && token != TokenGegenkontoAbbrechen &&
         token != TokenKontenplanBeenden) {
    if (token == TokenGegenkontoAuswaehlen) DialogZeigen(*Form_Buchung_Konto_Auswaehlen);
    if (token == TokenGegenkontoEroeffnen) {
      rufe(haken.bindungAus);
      Form_Buchung_Konto_Eroeffnen->StringStatusEroeffnen = ModusEroeffnung;
      DialogZeigen(*Form_Buchung_Konto_Eroeffnen);
      // The opened account's status shows in the list.
      Form_Buchung_Konto_Auswaehlen->KontenNeuLesen();
      token = TokenGegenkontoAuswaehlen;
      rufe(haken.bindungAn);
    }
    if (token == TokenKontenplanAnzeigen) {
      KontenplanAnzeigen();
      token = TokenGegenkontoAuswaehlen;
    }
    if (token == TokenKontenplanVerwalten) {
      rufe(haken.bindungAus);
      DialogZeigen(*Form_Buchung_Konto_Anpassen);
      Form_Buchung_Konto_Auswaehlen->KontenLesen(true);
      rufe(haken.nachKontenpflege);
      rufe(haken.bindungAn);
      if (token != TokenKontenplanAnzeigen) token = TokenGegenkontoAuswaehlen;
    }
    if (token != TokenGegenkontoAuswaehlen && token != TokenGegenkontoUebernahme &&
        token != TokenGegenkontoAbbrechen && token != TokenGegenkontoEroeffnen &&
        token != TokenKontenplanAnzeigen && token != TokenKontenplanVerwalten &&
        token != TokenKontenplanBeenden)
      token = TokenGegenkontoAbbrechen;
  }
  const bool uebernommen = token == TokenGegenkontoUebernahme;
  if (uebernommen && haken.uebernehmen)
    haken.uebernehmen(m_dc->IntegerUebergabeKto, m_dc->StringUebergabeKtoBezeichnung);
  rufe(haken.danach);
  return uebernommen;
}

void TForm_Master::AutomatischeSicherung() {
  if (m_geduld) m_geduld->anzeigen();
  try {
    zv::Backup(*m_dc);
  } catch (const std::exception& e) {
    if (m_geduld) m_geduld->schliessen();
    fehlerZeigen(e);
    return;
  }
  if (m_geduld) m_geduld->schliessen();
}

void TForm_Master::SpeedButtonVereinWechselnClick() {
  try {
    m_dc->StammdatenZurueckschreiben();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  AutomatischeSicherung();
  m_dc->StringAbbruchSteuerung = TokenVereinWechseln;
  Vereinsschleife();
  // After a cancel this is the club loaded before.
  Verein_aufrufen();
}

void TForm_Master::SpeedButtonNeuerVereinClick() {
  try {
    m_dc->StammdatenZurueckschreiben();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  m_dc->StringAbbruchSteuerung = TokenNeuerVerein;
  Vereinsschleife();
  Verein_aufrufen();
}

void TForm_Master::SpeedButton_WirtschaftsjahrClick() { DialogZeigen(*Form_System_Wirtschaftsjahr); }

// ---------------------------------------------------------------- booking years

void TForm_Master::JahreAnlagenWechselnAufruf() {
  QString& token = m_dc->StringAbbruchSteuerung;
  // Both tests run in one pass, so a created year goes straight on to the year switch.
  while (token != TokenJahrAbbrechen && token != TokenJahrAufrufen) {
    if (token == TokenNeuesJahr) DialogZeigen(*Form_System_Neues_Jahr);
    if (token == TokenJahrWechseln) DialogZeigen(*Form_System_Jahr_wechseln);
    // A token neither dialog answers to would never end the loop.
    if (token != TokenNeuesJahr && token != TokenJahrWechseln && token != TokenJahrAufrufen)
      token = TokenJahrAbbrechen;
  }
  if (token != TokenJahrAufrufen) return;
  try {
    zv::VereinsjahrKontenLesen(*m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  // The token makes the tab switch leave the list to the account change below.
  MenuControl(1);
  SpeedButtonFinanzkontoClick();
}

void TForm_Master::SpeedButtonBuchungsjahrNeuClick() {
  m_dc->StringAbbruchSteuerung = TokenNeuesJahr;
  JahreAnlagenWechselnAufruf();
}

void TForm_Master::SpeedButtonBuchungsjahrWechselnClick() {
  m_dc->StringAbbruchSteuerung = TokenJahrWechseln;
  JahreAnlagenWechselnAufruf();
}

void TForm_Master::SpeedButtonJahrLoeschenClick() {
  m_dc->StringAbbruchSteuerung = TokenJahrLoeschen;
  DialogZeigen(*Form_System_loeschen_Verein_Jahr);
  // Core has switched the program end's closing dialog off.
  if (Form_System_loeschen_Verein_Jahr->BooleanLoeschungDurchgefuehrt)
    close();
  else
    MenuControl(1);
}

void TForm_Master::SpeedButtonVereinLoeschenClick() {
  m_dc->StringAbbruchSteuerung = TokenVereinLoeschen;
  DialogZeigen(*Form_System_loeschen_Verein_Jahr);
  if (Form_System_loeschen_Verein_Jahr->BooleanLoeschungDurchgefuehrt)
    close();
  else
    MenuControl(1);
}

void TForm_Master::SpeedButtonEroeffnungAktualisierenClick() {
  DialogZeigen(*Form_System_Eroefnung_Aktualisieren);
  buchungFrame->FinanzkontoWechseln();
}

// ---------------------------------------------------------------- bookings

void TForm_Master::BuchungsrahmenAnbinden() {
  if (!buchungFrame) return;
  TForm_Buchung_Frame_Haupt::Anbindung a;
  a.bestaetigung = Form_Buchung_Buchungsbestaetigung;
  a.dialogZeigen = [this](QDialog& d) { DialogZeigen(d); };
  a.geduldAn = [this] {
    if (m_geduld) m_geduld->anzeigen();
  };
  a.geduldAus = [this] {
    if (m_geduld) m_geduld->schliessen();
  };
  a.gegenkontenVorbereiten = [this] { GegenkontenVorbereiten(); };
  a.gegenkontoSchleife = [this] {
    TForm_Buchung_Frame_Haupt* f = buchungFrame;
    GegenkontoHaken h;
    h.bindungAus = [f] { f->gitterBindung(false); };
    h.bindungAn = [f] { f->gitterBindung(true); };
    h.nachKontenpflege = [f] { f->gegenkontoNachKontenpflege(); };
    h.uebernehmen = [f](int konto, const QString& name) { f->gegenkontoUebernehmen(konto, name); };
    h.danach = [f] { f->gegenkontoDanach(); };
    GegenkontoSchleife(h);
  };
  a.wirtschaftlichTaste = [this](int key) { return Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(key); };
  a.vermoegenTaste = [this](int key) { return Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(key); };
  buchungFrame->AnbindungSetzen(std::move(a));
}

void TForm_Master::SperrBindungAnhaengen() {
  if (!buchungFrame || m_sperrBindung) return;
  m_sperrBindung = connect(buchungFrame->EditFestgeschrieben, &QLineEdit::textChanged, this,
                           &TForm_Master::EditFestgeschriebenChange);
}

void TForm_Master::SperrBindungAbhaengen() {
  if (m_sperrBindung) disconnect(m_sperrBindung);
  m_sperrBindung = {};
}

void TForm_Master::EditFestgeschriebenChange() {
  if (!buchungFrame) return;
  const bool fest = !buchungFrame->EditFestgeschrieben->text().isEmpty();
  SpeedButtonBuchungLoeschen->setEnabled(!fest);
  SpeedButtonBuchungstornieren->setEnabled(fest);
  buchungFrame->TextStatus1->setText(fest ? QStringLiteral("Buchungen anzeigen: Buchung festgeschrieben")
                                          : QStringLiteral("Buchungen anzeigen: Buchung noch nicht festgeschrieben"));
}

void TForm_Master::ButtonSetzenBuchenBeginnen() {
  SpeedButtonBuchen->setText(QStringLiteral("Buchung speichern"));
  SpeedButtonBuchungAbbrechen->setEnabled(true);
  for (MenueButton* b : {SpeedButtonBuchungAendern, SpeedButtonBuchungLoeschen, SpeedButtonBuchungstornieren,
                         SpeedButtonFinanzkonto, SpeedButtonKontenplan, SpeedButtonBuchungenSortieren,
                         SpeedButtonFestschreiben, SpeedButtonKontoauszug})
    b->setEnabled(false);
}

void TForm_Master::SpeedButtonBuchenClick() {
  // The field being left runs its checks first.
  buchungFrame->EditBeleg->setFocus(Qt::OtherFocusReason);
  if (!SpeedButtonBuchungAbbrechen->isEnabled()) {
    SperrBindungAbhaengen();
    m_dc->StringVerarbeitungsStatus = QStringLiteral("neu");
    buchungFrame->VerbuchungVorbereiten();
    buchungFrame->NeueBuchung();
    ButtonSetzenBuchenBeginnen();
    return;
  }
  BuchungSpeichernInEingabe();
}

void TForm_Master::BuchungSpeichernInEingabe() {
  buchungFrame->EditBeleg->setFocus(Qt::OtherFocusReason);
  buchungFrame->BuchungSpeichern();
  if (m_dc->StringAbbruchSteuerung != QStringLiteral("Buchungsbestätigung_Buchen")) return;
  if (m_dc->StringVerarbeitungsStatus == QStringLiteral("ändern")) ButtonSetzenBuchenAbschliessen();
  else buchungFrame->NeueBuchung();
}

void TForm_Master::SpeedButtonBuchungAbbrechenClick() {
  // A booking typed but not saved is not dropped without asking.
  if (m_dc->StringVerarbeitungsStatus != QLatin1String("ändern") && buchungFrame->buchungBegonnen() &&
      !m_dc->meldungen().frage(QStringLiteral("Die begonnene Buchung verwerfen?")))
    return;
  ButtonSetzenBuchenAbschliessen();
  buchungFrame->VerbuchungAbschliessen();
}

namespace {
const QString FrageEroeffnungKorrigieren = QStringLiteral(
    "Hinweis:\r\rFestbeschriebene Eröffnungsbuchungen können nicht mehr komplett gelöscht werden. Es ist nur möglich "
    "den Eröffnungswert zu korrigieren.\r\rSofern Sie das Finanzkonto im aktuellen Jahr nicht mehr benötigen, können "
    "Sie den Eröffnungswert auf 0 € setzen.\r\rBei der Korrektur einer festgeschriebenen Eröffnungsbuchung wird die "
    "Originalbuchung durch eine Stornobuchung ausgeglichen und es wird eine neue Eröffnungsbuchung mit dem neuen "
    "Eröffnungsbetrag eingebucht.\r\rDie stornierte Buchung und die dazugehörende Stornobuchung sind in der "
    "\"normalen Buchhaltung\" nicht sichtbar, sie werden ausschließlich im Journal \"Hauptbuch\" aufgeführt.\r\r"
    "Möchten Sie diese Eröffnungsbuchung korrigieren?\r");
}  // namespace

void TForm_Master::SpeedButtonBuchungAendernClick() {
  const zv::BuchungZeile* gewaehlt = buchungFrame->aktuelleZeile();
  if (!gewaehlt) return;
  const zv::BuchungZeile b = *gewaehlt;
  zv::TForm_DataCon& dc = *m_dc;
  auto eroeffnungsdialog = [&](const QString& modus) {
    Form_Buchung_Konto_Eroeffnen->EroeffnungsbuchungSetzen(
        b.SCHLUESSEL, QString::number(b.FINANZKONTONUMMER) + QLatin1Char(' ') + dc.StringAktFinKtoBez,
        zv::kurzeZahl(zv::rundeCent(b.BETRAG.toDouble())));
    Form_Buchung_Konto_Eroeffnen->StringStatusEroeffnen = modus;
    DialogZeigen(*Form_Buchung_Konto_Eroeffnen);
    buchungFrame->FinanzkontoWechseln();
  };
  if (b.GEGENKONTONUMMER == 999) {
    if (!b.istFestgeschrieben()) {
      if (dc.meldungen().frage(QStringLiteral("Wollen Sie die Eröffnungsbuchung ändern?")))
        eroeffnungsdialog(QStringLiteral("Ändern"));
    } else if (dc.meldungen().frage(FrageEroeffnungKorrigieren)) {
      eroeffnungsdialog(QStringLiteral("Stornierung"));
    }
    return;
  }
  dc.BooelanDatenFestgeschrieben = b.istFestgeschrieben();
  const QString frage =
      dc.BooelanDatenFestgeschrieben
          ? QStringLiteral(
                "Hinweis:\r\rDie Buchung ist bereits festgeschrieben.\r\rWenn Sie festgeschriebene Buchungen ändern, "
                "erstellt das Programm automatisch Stornobuchungen und bucht die geänderten Werte in einer neuen "
                "Buchung ein.\r\rDie stornierte Buchungen und die dazugehörende Stornobuchungen sind in der "
                "\"normalen Buchhaltung\" nicht sichtbar, sie werden ausschließlich im Journal \"Hauptbuch\" "
                "aufgeführt.\r\rMöchten Sie diese Buchung ändern?\r")
          : QStringLiteral("Wollen Sie die gewählte Buchung ändern?");
  if (!dc.meldungen().frage(frage)) return;
  SperrBindungAbhaengen();
  ButtonSetzenBuchenBeginnen();
  SpeedButtonBuchungAbbrechen->setText(QStringLiteral("Änderung verwerfen"));
  SpeedButtonBuchen->setText(QStringLiteral("Änderung speichern"));
  dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
  buchungFrame->Buchung_Aendern();
}

void TForm_Master::SpeedButtonBuchungstornierenClick() {
  const zv::BuchungZeile* gewaehlt = buchungFrame->aktuelleZeile();
  if (!gewaehlt) return;
  const zv::BuchungZeile b = *gewaehlt;
  zv::TForm_DataCon& dc = *m_dc;
  if (b.GEGENKONTONUMMER == 999) {
    if (!dc.meldungen().frage(FrageEroeffnungKorrigieren)) return;
    buchungFrame->DisconnectFields();
    buchungFrame->gitterBindung(false);
    SperrBindungAbhaengen();
    Form_Buchung_Konto_Eroeffnen->EroeffnungsbuchungSetzen(
        b.SCHLUESSEL, QString::number(b.FINANZKONTONUMMER) + QLatin1Char(' ') + dc.StringAktFinKtoBez,
        zv::kurzeZahl(zv::rundeCent(b.BETRAG.toDouble())));
    Form_Buchung_Konto_Eroeffnen->StringStatusEroeffnen = QStringLiteral("Stornierung");
    DialogZeigen(*Form_Buchung_Konto_Eroeffnen);
    buchungFrame->FinanzkontoWechseln();
    SperrBindungAnhaengen();
    EditFestgeschriebenChange();
    return;
  }
  if (!dc.meldungen().frage(QStringLiteral(
          "Hinweis:\r\rBei einer Stornierung wird die Buchung komplett aus der \"normalen Buchhaltung\" entfernt. "
          "\r\rDie stornierte Buchung und die dazugehörende Stornobuchung werden ausschließlich im Journal "
          "\"Hauptbuch\" aufgeführt.\r\rMöchten Sie diese Buchung stornieren?\r")))
    return;
  try {
    zv::Buchung_Stornieren(dc, b.SCHLUESSEL);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  buchungFrame->FinanzkontoWechseln();
}

void TForm_Master::SpeedButtonBuchungLoeschenClick() {
  const zv::BuchungZeile* gewaehlt = buchungFrame->aktuelleZeile();
  if (!gewaehlt) return;
  const qint64 schluessel = gewaehlt->SCHLUESSEL;
  if (!m_dc->meldungen().frage(QStringLiteral("Wollen Sie die gewählte Buchung löschen?"))) return;
  buchungFrame->DisconnectFields();
  zv::Loeschergebnis r = zv::Loeschergebnis::Abgelehnt;
  try {
    r = zv::Buchung_Loeschen(*m_dc, schluessel);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  buchungFrame->FinanzkontoWechseln();
  if (r == zv::Loeschergebnis::KeinKontoOffen) close();
}

void TForm_Master::SpeedButtonBuchungenSortierenClick() {
  DialogZeigen(*Form_Buchung_Sortieren);
  buchungFrame->FinanzkontoWechseln();
}

void TForm_Master::SpeedButtonKontoauszugClick() {
  if (Form_Buchung_Kontoauszug->KontoauszugImportieren()) buchungFrame->FinanzkontoWechseln();
}

void TForm_Master::SpeedButtonFestschreibenClick() {
  if (!m_dc->meldungen().frage(QStringLiteral(
          "Hinweis:\r\rÄnderungen an festgeschriebenen Buchungen werden im Programm automatisch dokumentiert und "
          "sind im Journal \"Hauptbuch GOBD\" einsehbar.\r\rMöchten Sie Ihre Buchungsdaten jetzt festschreiben?\r")))
    return;
  buchungFrame->DisconnectFields();
  try {
    zv::Daten_Festschreiben(*m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    buchungFrame->FinanzkontoWechseln();
    return;
  }
  buchungFrame->FinanzkontoWechseln();
  m_dc->meldungen().info(QStringLiteral("Die Daten wurden erfolgreich festgeschrieben."));
}

namespace {
// Typing into a grey share field: the counter account allows no manual split.
bool keineManuelleVerteilung(zv::TForm_DataCon& dc, const TForm_Buchung_Frame_Haupt& f, const QLineEdit* feld,
                             int key) {
  const bool bewegung = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift ||
                        key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
  if (bewegung || !f.anteilGrau(feld)) return false;
  dc.meldungen().info(QStringLiteral("Bei dem gewählten Gegenkonto kann keine manuelle Verteilung hinterlegt werden."));
  return true;
}
}  // namespace

bool TForm_Master::Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (m_dc->BooelanVierBereiche) buchungFrame->EditZweckAnteil->setFocus(Qt::TabFocusReason);
    // Outside entry mode there is nothing to save.
    else if (SpeedButtonBuchungAbbrechen->isEnabled()) BuchungSpeichernInEingabe();
    return true;
  }
  return keineManuelleVerteilung(*m_dc, *buchungFrame, buchungFrame->EditWirtschaftlichAnteil, key);
}

bool TForm_Master::Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (SpeedButtonBuchungAbbrechen->isEnabled()) BuchungSpeichernInEingabe();
    return true;
  }
  return keineManuelleVerteilung(*m_dc, *buchungFrame, buchungFrame->EditVermoegenAnteil, key);
}

// ---------------------------------------------------------------- accounts

void TForm_Master::CornerButton_StartFiKoClick() {
  FinanzkontoSchleife(TokenFinKtoAuswaehlen, false);
  if (m_dc->StringAbbruchSteuerung != TokenFinKtoBebuchen) return;
  WillkommenVerbergen();
  MenuControl(1);
  buchungFrame->show();
}

void TForm_Master::SpeedButtonFinanzkontoClick() {
  buchungFrame->DisconnectFields();
  FinanzkontoSchleife(TokenFinKtoAuswaehlen, true);
  // The newly chosen account, or the unchanged one after a cancel.
  buchungFrame->FinanzkontoWechseln();
  buchungFrame->ConnectFields();
}

void TForm_Master::SpeedButtonKontenplanClick() {
  ButtonSetzenBuchenAbschliessen();
  QString& token = m_dc->StringAbbruchSteuerung;
  for (;;) {
    token = TokenKontenplanVerwalten;
    DialogZeigen(*Form_Buchung_Konto_Anpassen);
    buchungFrame->FinanzkontoWechseln();
    if (token != TokenKontenplanAnzeigen) break;
    KontenplanAnzeigen();
  }
}

// The chart report in the journal tab's preview, like every other report there.
void TForm_Master::SpeedButtonKontenplanDruckenClick() { journalFrame->Aufruf_Kontenplan(); }

// A printout belongs to these books when its footer shows the same fingerprint.
void TForm_Master::SpeedButtonFingerabdruckClick() {
  const QString meldung = zv::jahresabschluss::fingerabdruckMeldung(*m_dc);
  const std::optional<QString> eingabe = pruefwertAbfrage ? pruefwertAbfrage(meldung) : std::optional<QString>(QString());
  if (!eingabe) return;
  m_dc->meldungen().info(eingabe->trimmed().isEmpty() ? meldung : zv::jahresabschluss::fingerabdruckVergleich(*m_dc, *eingabe));
}

// ---------------------------------------------------------------- backup

void TForm_Master::SpeedButtonDatenSichernClick() {
  InDateiSichern(*m_dc, dateiwahl(), Dateiart::Sicherung, m_geduld);
}

void TForm_Master::SpeedButtonWiederherstellenClick() {
  DialogZeigen(*Form_System_Datensicherung);
  JahresAnfang_JahresEnde_Setzen();
  // A restored year may be the one on screen.
  buchungFrame->FinanzkontoWechseln();
}

void TForm_Master::SpeedButtonExportClick() {
  InDateiSichern(*m_dc, dateiwahl(), Dateiart::Export, m_geduld);
}

void TForm_Master::FensterMaximieren() {
  resize(900, 700);
  showMaximized();
  // Without a window manager nobody honours the maximize request.
  QTimer::singleShot(200, this, [this] {
    QScreen* s = screen();
    if (!s || !isVisible()) return;
    const QRect frei = s->availableGeometry();
    if (frameGeometry().width() < frei.width() * 9 / 10) setGeometry(frei);
  });
}

// ---------------------------------------------------------------- tabs

void TForm_Master::setzeReiterAktiv(int index, bool aktiv) {
  MenueButton* b = reiterButtons[index];
  if (b->property("aktiv").toBool() == aktiv) return;
  b->setProperty("aktiv", aktiv);
  neuPolieren(b);
}

void TForm_Master::MenuControl(int tab) {
  if (tab < 1 || tab > 4 || !buchungFrame) return;

  ButtonSetzenBuchenAbschliessen();
  buchungFrame->DisconnectFields();
  journalFrame->DisconnectData();
  const std::array<QWidget*, 4> frames = {buchungFrame, journalFrame, jahreVereinePanel,
                                          systemPanel};
  for (QWidget* f : frames) {
    f->setEnabled(false);
    f->hide();
  }
  for (int i = 0; i < 4; ++i) {
    setzeReiterAktiv(i, i == tab - 1);
    reiterPanels[i]->setVisible(i == tab - 1);
  }
  m_aktiverReiter = tab;
  QWidget* frame = frames[tab - 1];
  frame->setEnabled(true);
  frame->show();

  switch (tab) {
    case 1:
      buchungFrame->PrepareScreen();
      // A year just opened from the year dialog rebuilds the list itself.
      if (!m_dc || m_dc->StringAbbruchSteuerung != QLatin1String("Jahr Aufrufen"))
        buchungFrame->FinanzkontoWechseln();
      JahresAnfang_JahresEnde_Setzen();
      if (m_dc) m_dc->StringAbbruchSteuerung.clear();
      break;
    case 2:
      if (m_geduld) m_geduld->anzeigen();
      NachrichtenVerarbeiten();
      journalFrame->BuchungsdateiVervollstaendigen();
      journalFrame->ConnectData();
      journalFrame->Aufruf_Leer();
      JahresAnfang_JahresEnde_Setzen();
      if (m_geduld) m_geduld->schliessen();
      break;
    default:
      break;
  }
}

void TForm_Master::ButtonSetzenBuchenAbschliessen() {
  SpeedButtonBuchen->setText(QStringLiteral("Buchungen erfassen"));
  SpeedButtonBuchungAbbrechen->setText(QStringLiteral("Erfassung beenden"));
  SpeedButtonBuchungAbbrechen->setEnabled(false);
  for (MenueButton* b : {SpeedButtonBuchen, SpeedButtonBuchungAendern, SpeedButtonBuchungLoeschen,
                         SpeedButtonBuchungstornieren, SpeedButtonFinanzkonto, SpeedButtonKontenplan,
                         SpeedButtonBuchungenSortieren, SpeedButtonFestschreiben, SpeedButtonKontoauszug})
    b->setEnabled(true);
  SperrBindungAnhaengen();
  EditFestgeschriebenChange();
}

void TForm_Master::JahresAnfang_JahresEnde_Setzen() {
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty()) return;
  try {
    zv::JahresAnfang_JahresEnde_Setzen(*m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// ---------------------------------------------------------------- welcome panel

void TForm_Master::WillkommenZeigen() {
  RectTabMain->hide();
  body->hide();
  Rect_Start->show();
}

void TForm_Master::WillkommenVerbergen() {
  Rect_Start->hide();
  RectTabMain->show();
  body->show();
}

// ---------------------------------------------------------------- commands and end

void TForm_Master::SpeedButtonBuchungenBeendenClick() { close(); }

void TForm_Master::CornerButton_Abbrech_StartClick() { close(); }

void TForm_Master::FormClose() {
  // A run that never opened the database has nothing to write back or save.
  if (!m_dc || m_dc->BooleanDatenbanktreiberNachinstallieren || m_dc->zweiteInstanz ||
      !m_dc->istVerbunden())
    return;
  zv::TForm_DataCon& dc = *m_dc;
  try {
    ButtonSetzenBuchenAbschliessen();
  } catch (...) {
  }
  if (buchungFrame) buchungFrame->DisconnectFields();
  try {
    dc.StammdatenZurueckschreiben();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  if (dc.BooleanFestschreibenProgrammEnde) {
    DialogeErzeugen();
    DialogZeigen(*Form_System_ProgrammEnde);
    // Locked first, so that the backup holds the locked state.
    if (Form_System_ProgrammEnde->festschreibenGewaehlt()) {
      try {
        zv::Daten_Festschreiben(dc);
        dc.meldungen().info(
            QStringLiteral("Die Buchungsdaten wurden erfolgreich festgeschrieben."));
      } catch (const std::exception& e) {
        fehlerZeigen(e);
      }
    }
    if (Form_System_ProgrammEnde->sicherungGewaehlt())
      InDateiSichern(dc, dateiwahl(), Dateiart::Sicherung, m_geduld);
  }
  // The program ends whatever happens to the automatic copy.
  if (m_geduld) m_geduld->anzeigen();
  try {
    zv::Backup(dc);
  } catch (...) {
  }
  if (m_geduld) m_geduld->schliessen();
}

void TForm_Master::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm_Master::FormResize() {
  if (buchungFrame) buchungFrame->GitterbreiteSetzen(1010);
}

void TForm_Master::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}
