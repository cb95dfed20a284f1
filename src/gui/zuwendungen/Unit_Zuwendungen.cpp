/*
 * Manages the donations of the current club and booking year in one dialog with four tabs: the
 * year's donation bookings, the register of issued confirmations, the donors, and the accounts
 * whose income counts as donations. aktualisieren loads all four lists into member lists and
 * rebuilds the table models from them. Every action reads the marked row's key from those member
 * lists, calls a zv::zuwendungen function and then refreshes. A confirmation goes through a draft,
 * an optional preview that asks whether to issue it, issuing, and an offer to save the PDF. All
 * input dialogs and report views are std::function members set in the constructor, so each can be
 * replaced as a whole.
 */
#include "gui/zuwendungen/Unit_Zuwendungen.h"

#include "accounts/Sachkonten.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/zuwendungen/Unit_Zuwendungen_Steuerdaten.h"
#include "gui/zuwendungen/Zuwendungsdruck.h"
#include "report/Export.h"
#include "zuwendungen/Pflichttexte.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::zuwendungen;

namespace {

// Geld's raw value is divided by 10 000 before formatting, so a raw 1 234 500 is passed on as
// 123.45.
QString betrag(Geld g) { return formatBetrag(double(g.roh()) / 10000.0); }

QStandardItem* zelle(const QString& text, bool rechts = false) {
  auto* i = new QStandardItem(text);
  // Cells are read-only; every change goes through the buttons and dialogs.
  i->setEditable(false);
  if (rechts) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return i;
}

QTableView* tabelle(QStandardItemModel* m, QWidget* parent, const char* name) {
  auto* t = new QTableView(parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setModel(m);
  // Only one whole row can be marked at a time, which zeileVon and markiert rely on.
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  t->setAlternatingRowColors(true);
  t->setProperty("rolle", QStringLiteral("zuwendungsliste"));
  return t;
}

int zeileVon(const QTableView* t) {
  const QModelIndex i = t->currentIndex();
  // -1 stands for no current row; callers check the result against the bounds of their member
  // list.
  return i.isValid() ? i.row() : -1;
}

// A small form dialog: the fields, "OK" and "Abbrechen".
struct Eingabeformular {
  // The dialog lives inside the struct, so it and all its fields are gone when the struct leaves
  // scope; callers read the fields before that.
  QDialog d;
  QFormLayout* f;
  explicit Eingabeformular(const QString& titel) {
    d.setWindowTitle(QStringLiteral("QEL Belvoro"));
    auto* l = new QVBoxLayout(&d);
    auto* t = new QLabel(titel, &d);
    t->setProperty("rolle", QStringLiteral("feldtitel"));
    l->addWidget(t);
    f = new QFormLayout;
    l->addLayout(f);
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(b);
  }
  // Adds a labelled line edit filled with wert and limited through eingabeBegrenzen with laenge.
  QLineEdit* feld(const QString& name, const QString& wert, int laenge) {
    auto* e = new QLineEdit(wert, &d);
    eingabeBegrenzen(e, laenge);
    e->setMinimumWidth(320);  // a name or street shows whole
    f->addRow(name, e);
    return e;
  }
};

}  // namespace

TForm_Zuwendungen::TForm_Zuwendungen(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl, QWidget* parent)
    : BelvoroDialog(dc, QSize(1120, 720), parent), m_dateiwahl(std::move(dateiwahl)) {
  setObjectName(QStringLiteral("TForm_Zuwendungen"));
  auto* l = new QVBoxLayout(this);
  LabelStand = new QLabel(this);
  LabelStand->setObjectName(QStringLiteral("LabelStand"));
  LabelStand->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(LabelStand);
  // Why nothing can be issued yet, in full: the title line would cut it off.
  LabelSperre = new QLabel(this);
  LabelSperre->setObjectName(QStringLiteral("LabelSperre"));
  LabelSperre->setProperty("rolle", QStringLiteral("hinweiszeile"));
  LabelSperre->setWordWrap(true);
  // Hidden until aktualisieren finds a reason that blocks issuing.
  LabelSperre->hide();
  Reiter = new QTabWidget(this);
  l->addWidget(Reiter, 1);
  // Below the lists: when it comes or goes, no row moves under the pointer.
  l->addWidget(LabelSperre);

  // Builds one tab: an optional widget above, the table taking the spare height, and a row of
  // buttons pushed to the left by a trailing stretch.
  auto seite = [this](const QString& titel, QTableView* t, QList<QPushButton*> knoepfe, QWidget* oben = nullptr) {
    auto* w = new QWidget(Reiter);
    auto* v = new QVBoxLayout(w);
    if (oben) v->addWidget(oben);
    v->addWidget(t, 1);
    auto* k = new QHBoxLayout;
    for (QPushButton* b : knoepfe) k->addWidget(b);
    k->addStretch(1);
    v->addLayout(k);
    Reiter->addTab(w, titel);
  };

  ModelZuwendungen = new QStandardItemModel(0, 8, this);
  ModelZuwendungen->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Beleg"), QStringLiteral("Konto"),
                                               QStringLiteral("Art"), QStringLiteral("Bemerkung"), QStringLiteral("Betrag"),
                                               QStringLiteral("Spender"), QStringLiteral("Bestätigung")});
  TabelleZuwendungen = tabelle(ModelZuwendungen, this, "TabelleZuwendungen");
  seite(QStringLiteral("Zuwendungen des Jahres"), TabelleZuwendungen,
        {knopf(QStringLiteral("Spender zuordnen…"), "ButtonSpenderZuordnen", &TForm_Zuwendungen::SpenderZuordnenClick),
         knopf(QStringLiteral("Neuer Spender aus Buchung"), "ButtonSpenderAusBuchung", &TForm_Zuwendungen::SpenderAusBuchungClick),
         knopf(QStringLiteral("Ausschließen / aufnehmen…"), "ButtonAusschliessen", &TForm_Zuwendungen::AusschliessenClick),
         knopf(QStringLiteral("Einzelbestätigung"), "ButtonEinzel", &TForm_Zuwendungen::EinzelbestaetigungClick),
         knopf(QStringLiteral("Sammelbestätigung…"), "ButtonSammel", &TForm_Zuwendungen::SammelbestaetigungClick),
         knopf(QStringLiteral("Sachzuwendung…"), "ButtonSach", &TForm_Zuwendungen::SachzuwendungClick)});

  ModelRegister = new QStandardItemModel(0, 6, this);
  ModelRegister->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Ausgestellt"), QStringLiteral("Formular"),
                                            QStringLiteral("Spender"), QStringLiteral("Betrag"), QStringLiteral("Stand")});
  TabelleRegister = tabelle(ModelRegister, this, "TabelleRegister");
  seite(QStringLiteral("Ausgestellte Bestätigungen"), TabelleRegister,
        {knopf(QStringLiteral("Kopie als PDF speichern…"), "ButtonKopie", &TForm_Zuwendungen::KopieSpeichernClick),
         knopf(QStringLiteral("Stornieren…"), "ButtonStornieren", &TForm_Zuwendungen::StornierenClick),
         knopf(QStringLiteral("Neu ausstellen"), "ButtonNeuAusstellen", &TForm_Zuwendungen::NeuAusstellenClick),
         knopf(QStringLiteral("Zuwendungsliste"), "ButtonListe", &TForm_Zuwendungen::ZuwendungslisteClick),
         knopf(QStringLiteral("Zuwendungen abstimmen"), "ButtonAbstimmung", &TForm_Zuwendungen::AbstimmungClick)});

  ModelSpender = new QStandardItemModel(0, 6, this);
  ModelSpender->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Straße"),
                                           QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("IBAN")});
  TabelleSpender = tabelle(ModelSpender, this, "TabelleSpender");
  EditSuche = new QLineEdit(this);
  EditSuche->setObjectName(QStringLiteral("EditSuche"));
  EditSuche->setPlaceholderText(QStringLiteral("Suchen nach Name, Ort, Nummer oder IBAN"));
  EditSuche->setClearButtonEnabled(true);
  // Every change of the search text reloads all four lists, not only the donors.
  connect(EditSuche, &QLineEdit::textChanged, this, &TForm_Zuwendungen::aktualisieren);
  // Enter or a double click on a row does what its first button does.
  connect(TabelleSpender, &QAbstractItemView::activated, this, &TForm_Zuwendungen::SpenderAendernClick);
  connect(TabelleZuwendungen, &QAbstractItemView::activated, this, &TForm_Zuwendungen::SpenderZuordnenClick);
  seite(QStringLiteral("Spender"), TabelleSpender,
        {knopf(QStringLiteral("Neuer Spender…"), "ButtonSpenderNeu", &TForm_Zuwendungen::SpenderNeuClick),
         knopf(QStringLiteral("Ändern…"), "ButtonSpenderAendern", &TForm_Zuwendungen::SpenderAendernClick),
         knopf(QStringLiteral("Doppelte zusammenführen…"), "ButtonDubletten", &TForm_Zuwendungen::DublettenClick)},
        EditSuche);

  ModelKonten = new QStandardItemModel(0, 3, this);
  ModelKonten->setHorizontalHeaderLabels({QStringLiteral("Konto"), QStringLiteral("Bezeichnung"), QStringLiteral("Zuwendungskonto")});
  TabelleKonten = tabelle(ModelKonten, this, "TabelleKonten");
  auto* kontoHinweis = new QLabel(QStringLiteral("Einnahmen auf diesen Sachkonten sind Zuwendungen. Wählen Sie je Konto die "
                                                 "Art: Geldspende, Mitgliedsbeitrag, Sachspende oder Aufwandsspende "
                                                 "(Verzicht auf Erstattung von Aufwendungen)."),
                                  this);
  kontoHinweis->setWordWrap(true);
  // The accounts tab has no buttons; each row's combo box sets the account's kind directly.
  seite(QStringLiteral("Zuwendungskonten"), TabelleKonten, {}, kontoHinweis);

  auto* unten = new QHBoxLayout;
  unten->addWidget(knopf(QStringLiteral("Steuerdaten des Vereins…"), "ButtonSteuerdaten", &TForm_Zuwendungen::SteuerdatenClick));
  unten->addStretch(1);
  unten->addWidget(knopf(QStringLiteral("Schließen"), "ButtonSchliessen", &TForm_Zuwendungen::SchliessenClick));
  l->addLayout(unten);

  // The real dialogs; tests put scripted answers in their place.
  spenderDialog = [this](Spender& s) {
    Eingabeformular f(s.schluessel ? QStringLiteral("Spender %1 ändern").arg(s.nummer) : QStringLiteral("Neuer Spender"));
    QLineEdit* name = f.feld(QStringLiteral("Name"), s.name, 70);
    QLineEdit* strasse = f.feld(QStringLiteral("Straße"), s.strasse, 50);
    QLineEdit* plz = f.feld(QStringLiteral("Postleitzahl"), s.plz, 10);
    QLineEdit* ort = f.feld(QStringLiteral("Ort"), s.ort, 50);
    QLineEdit* land = f.feld(QStringLiteral("Land (wenn nicht Deutschland)"), s.land, 50);
    QLineEdit* iban = f.feld(QStringLiteral("IBAN"), s.iban, 34);
    // setParent resets the window flags, so Qt::Dialog is passed again to keep the form a separate
    // window owned by this one.
    f.d.setParent(this, Qt::Dialog);
    // On cancel s keeps its old values; only OK copies all six fields into it.
    if (f.d.exec() != QDialog::Accepted) return false;
    s.name = name->text();
    s.strasse = strasse->text();
    s.plz = plz->text();
    s.ort = ort->text();
    s.land = land->text();
    s.iban = iban->text();
    return true;
  };
  // Returns the chosen donor's key, or 0 when there are no donors or the choice is cancelled.
  spenderWahl = [this](const QString& frage, qint64 vorschlag) -> qint64 {
    QStringList eintraege;
    const QList<Spender> alle = spenderLesen(m_dc, m_dc.StringAktVereinsNummer);
    if (alle.isEmpty()) {
      m_dc.meldungen().info(QStringLiteral("Es gibt noch keine Spender. Legen Sie zuerst einen an."));
      return 0;
    }
    int vorwahl = 0;
    for (const Spender& s : alle) {
      // The entry whose key equals vorschlag is preselected; without a match the first entry is.
      if (s.schluessel == vorschlag) vorwahl = int(eintraege.size());
      eintraege << QStringLiteral("%1 – %2, %3").arg(s.nummer).arg(s.name, s.ort);
    }
    bool ok = false;
    const QString w = QInputDialog::getItem(this, QStringLiteral("QEL Belvoro"), frage, eintraege, vorwahl, false, &ok);
    if (!ok) return 0;
    // The chosen text is mapped back to its donor by its position in eintraege.
    return alle.value(eintraege.indexOf(w)).schluessel;
  };
  textFrage = [this](const QString& frage, const QString& vorgabe) {
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("QEL Belvoro"), frage, QLineEdit::Normal, vorgabe, &ok);
    // Cancel yields a null string and OK an empty but non-null one, so StornierenClick can tell
    // cancelling apart from an empty answer.
    return ok ? (t.isNull() ? QStringLiteral("") : t) : QString();
  };
  zeitraumDialog = [this](QDate& von, QDate& bis) {
    Eingabeformular f(QStringLiteral("Zeitraum der Sammelbestätigung"));
    QLineEdit* a = f.feld(QStringLiteral("von (TT.MM.JJJJ)"), formatDatum(von), 10);
    QLineEdit* b = f.feld(QStringLiteral("bis (TT.MM.JJJJ)"), formatDatum(bis), 10);
    f.d.setParent(this, Qt::Dialog);
    // A wrong date is said and the dialog stays open with what was typed.
    for (;;) {
      if (f.d.exec() != QDialog::Accepted) return false;
      // Unreadable text gives an invalid date, which fails the check below in the same way as a
      // period whose start lies after its end.
      von = parseDatum(a->text()).value_or(QDate());
      bis = parseDatum(b->text()).value_or(QDate());
      if (von.isValid() && bis.isValid() && von <= bis) return true;
      m_dc.meldungen().info(QStringLiteral("Bitte geben Sie einen gültigen Zeitraum an (von … bis …, im Format TT.MM.JJJJ)."));
    }
  };
  sachDialog = [this](Sachangaben& s) {
    Eingabeformular f(QStringLiteral("Bestätigung über eine Sachzuwendung"));
    auto* bez = new QPlainTextEdit(s.bezeichnung, &f.d);
    bez->setTabChangesFocus(true);
    bez->setFixedHeight(70);
    f.f->addRow(QStringLiteral("Genaue Bezeichnung (Alter, Zustand, Kaufpreis usw.)"), bez);
    // A value of zero or less shows as an empty field.
    QLineEdit* wert = f.feld(QStringLiteral("Wert in €"), s.wert.roh() > 0 ? betrag(s.wert) : QString(), 16);
    QLineEdit* tag = f.feld(QStringLiteral("Tag der Zuwendung (TT.MM.JJJJ)"), formatDatum(s.datum), 10);
    // With a source booking, value and day are shown read-only and are not read back after OK.
    if (s.ausBuchung) {
      for (QLineEdit* e : {wert, tag}) {
        e->setReadOnly(true);
        e->setToolTip(QStringLiteral("Aus der Buchung mit Beleg %1; ändern Sie die Buchung, um Wert oder Tag zu ändern.").arg(s.ausBuchung));
      }
      auto* hinweis = new QLabel(QStringLiteral("Wert und Tag stammen aus der Buchung mit Beleg %1 und sind hier nicht "
                                                "änderbar.").arg(s.ausBuchung), &f.d);
      hinweis->setWordWrap(true);
      f.f->addRow(QString(), hinweis);
    }
    auto* herkunft = new QComboBox(&f.d);
    herkunft->addItems({QStringLiteral("aus dem Privatvermögen"), QStringLiteral("aus dem Betriebsvermögen"),
                        QStringLiteral("keine Angaben des Zuwendenden")});
    f.f->addRow(QStringLiteral("Herkunft"), herkunft);
    auto* unterlagen = new QCheckBox(QStringLiteral("Unterlagen zur Wertermittlung liegen vor"), &f.d);
    f.f->addRow(QString(), unterlagen);
    QLineEdit* ermittlung = f.feld(QStringLiteral("Wie wurde der Wert ermittelt?"), {}, 100);
    f.d.setParent(this, Qt::Dialog);
    if (f.d.exec() != QDialog::Accepted) return false;
    s.bezeichnung = bez->toPlainText().simplified();
    if (!s.ausBuchung) {
      const std::optional<double> w = parseZahl(wert->text());
      // A value that cannot be parsed, is out of range or is not above zero is stored as an empty
      // Geld; a day that cannot be read becomes an invalid date.
      s.wert = w && betragImBereich(*w) && *w > 0 ? Geld::ausDouble(*w) : Geld();
      s.datum = parseDatum(tag->text()).value_or(QDate());
    }
    // Combo index 1 maps to Betrieb, 2 to Unbekannt, and anything else to Privat.
    s.herkunft = herkunft->currentIndex() == 1 ? Sachangaben::Betrieb : herkunft->currentIndex() == 2 ? Sachangaben::Unbekannt : Sachangaben::Privat;
    s.unterlagen = unterlagen->isChecked();
    s.wertermittlung = ermittlung->text().simplified();
    return true;
  };
  // Shows a report in a modal preview with a close button; the dialog exists only for this call.
  berichtZeigen = [this](const QString& titel, std::shared_ptr<const bericht::Seitenliste> seiten) {
    BelvoroDialog d(m_dc, QSize(1100, 820), this);
    d.setObjectName(QStringLiteral("TForm_Journal_Zuwendungen"));
    auto* v = new QVBoxLayout(&d);
    auto* vorschau = new Berichtsvorschau(m_dc, m_dateiwahl, &d);
    vorschau->zeigen(std::move(seiten), titel);
    v->addWidget(vorschau, 1);
    auto* zu = dialogKnopf(QStringLiteral("Schließen"), "ButtonSchliessen", &d);
    connect(zu, &QAbstractButton::clicked, &d, &QDialog::accept);
    v->addWidget(zu, 0, Qt::AlignRight);
    d.exec();
  };
  vorschauFrage = [this](const QString& titel, std::shared_ptr<const bericht::Seitenliste> seiten, const QString& frage) {
    BelvoroDialog d(m_dc, QSize(1000, 820), this);
    d.setObjectName(QStringLiteral("TForm_Zuwendung_Vorschau"));
    d.setWindowTitle(titel);
    auto* v = new QVBoxLayout(&d);
    auto* vorschau = new Berichtsvorschau(m_dc, m_dateiwahl, &d);
    vorschau->zeigen(std::move(seiten), titel);
    v->addWidget(vorschau, 1);
    // Questions use \r as their line break, and the label needs \n instead.
    auto* text = new QLabel(QString(frage).replace(QStringLiteral("\r"), QStringLiteral("\n")), &d);
    text->setWordWrap(true);
    v->addWidget(text);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    auto* ja = dialogKnopf(QStringLiteral("Ausstellen"), "ButtonAusstellen", &d);
    auto* nein = dialogKnopf(QStringLiteral("Abbrechen"), "ButtonAbbrechen", &d);
    ja->setDefault(true);
    connect(ja, &QAbstractButton::clicked, &d, &QDialog::accept);
    connect(nein, &QAbstractButton::clicked, &d, &QDialog::reject);
    knoepfe->addWidget(ja);
    knoepfe->addWidget(nein);
    v->addLayout(knoepfe);
    // True only when "Ausstellen" was chosen.
    return d.exec() == QDialog::Accepted;
  };
}

void TForm_Zuwendungen::vorschauUndAusstellen(const Entwurf& e, const QString& frage) {
  // A draft with an error skips the preview, and so does one whose preview pages could not be
  // built; only a refused preview stops the issue here.
  if (e.fehler.isEmpty()) {
    const Druck d = formularAufbereiten(m_dc, e, true);
    if (d.seiten &&
        !vorschauFrage(QStringLiteral("Vorschau der Zuwendungsbestätigung Nr. %1").arg(e.nummer), d.seiten,
                       frage + QStringLiteral("\r\rDie Nummer wird erst mit „Ausstellen“ vergeben; die Vorschau zeigt die "
                                              "Bestätigung, wie sie gedruckt wird.")))
      return;
  }
  // Issuing and printing happen in ausstellenUndDrucken, and its error, number and PDF all go to
  // ausgestellt.
  const Ausgestellt a = ausstellenUndDrucken(m_dc, e);
  ausgestellt(a.fehler, a.nummer, a.pdf);
}

// Creates a dialog button and connects its click to the given member slot.
QPushButton* TForm_Zuwendungen::knopf(const QString& text, const char* name, void (TForm_Zuwendungen::*slot)()) {
  QPushButton* b = dialogKnopf(text, name, this);
  connect(b, &QAbstractButton::clicked, this, slot);
  return b;
}

void TForm_Zuwendungen::FormShow() {
  aktualisieren();
  TabelleZuwendungen->setFocus();
}

void TForm_Zuwendungen::aktualisieren() {
  const QString& v = m_dc.StringAktVereinsNummer;
  const int jahr = m_dc.IntegerAktJahr;
  // Any exception while loading is shown and ends the refresh, so the tables keep their earlier
  // rows.
  try {
    m_buchungen = zuwendungsbuchungen(m_dc, v, jahr);
    m_register = register_(m_dc, v, jahr);
    m_spender = spenderLesen(m_dc, v, EditSuche->text());
    m_konten.clear();
    for (const Sachkonto& k : sachkontenDesJahres(m_dc, v, jahr)) m_konten.append({k.nummer, k.name});
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  const Steuerdaten st = steuerdatenLesen(m_dc, v);
  // A non-empty result gives the reason why no confirmation can be issued today, judged from the
  // club's tax data.
  const QString sperre = ausstellbar(st, m_dc.uhr().heute());
  LabelStand->setText(QStringLiteral("  Zuwendungen %1 – Buchungsjahr %2").arg(m_dc.StringAktVereinsname).arg(jahr));
  // Double and single \r both become blanks, so the reason reads as one wrapped paragraph.
  LabelSperre->setText(QString(sperre).replace(QStringLiteral("\r\r"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')));
  LabelSperre->setVisible(!sperre.isEmpty());

  // The marked rows are read before the models are cleared, so they can be marked again
  // afterwards.
  const int zz = zeileVon(TabelleZuwendungen), rz = zeileVon(TabelleRegister), sz = zeileVon(TabelleSpender);
  ModelZuwendungen->removeRows(0, ModelZuwendungen->rowCount());
  for (const Zuwendungsbuchung& z : m_buchungen) {
    // An open member fee that the tax data block shows why no confirmation follows, in place of
    // its usual status.
    const bool gesperrt = z.status == Status::Offen && beitragGesperrt(z.art, st);
    QList<QStandardItem*> r{zelle(formatDatum(z.datum)), zelle(z.beleg ? QString::number(z.beleg) : QString(), true),
                            zelle(z.konto ? QString::number(z.konto) : QString()), zelle(artText(z.art)),
                            zelle(z.bemerkung), zelle(betrag(z.betrag), true),
                            zelle(z.spenderName.isEmpty() ? QString()
                                                          : z.spenderName + (z.vorgeschlagen ? QStringLiteral(" (Vorschlag)") : QString())),
                            zelle(gesperrt ? QStringLiteral("keine Bestätigung (Mitgliedsbeiträge werden nicht bestätigt)")
                                           : z.statusText())};
    // Bookings with status Auffaellig are shown in dark red, and cancelled confirmations below in
    // grey.
    if (z.status == Status::Auffaellig)
      for (QStandardItem* i : r) i->setForeground(QColor(0x8B, 0, 0));
    ModelZuwendungen->appendRow(r);
  }
  ModelRegister->removeRows(0, ModelRegister->rowCount());
  for (const Bestaetigung& b : m_register) {
    QString stand = b.storniert ? QStringLiteral("storniert am %1: %2").arg(formatDatum(b.stornoDatum), b.stornoGrund)
                                : QStringLiteral("gültig");
    if (!b.ersetztDurch.isEmpty()) stand += QStringLiteral(" (neu: Nr. %1)").arg(b.ersetztDurch);
    QList<QStandardItem*> r{zelle(b.nummer), zelle(formatDatum(b.ausstellung)), zelle(formularText(b.formular)),
                            zelle(b.spenderName), zelle(betrag(b.summe), true), zelle(stand)};
    if (b.storniert)
      for (QStandardItem* i : r) i->setForeground(QColor(0x80, 0x80, 0x80));
    ModelRegister->appendRow(r);
  }
  ModelSpender->removeRows(0, ModelSpender->rowCount());
  for (const Spender& s : m_spender)
    ModelSpender->appendRow({zelle(QString::number(s.nummer), true), zelle(s.name), zelle(s.strasse), zelle(s.plz), zelle(s.ort),
                             zelle(s.iban)});
  ModelKonten->removeRows(0, ModelKonten->rowCount());
  for (int i = 0; i < m_konten.size(); ++i) {
    // The third cell stays empty; the combo box placed over it shows the kind.
    ModelKonten->appendRow({zelle(QString::number(m_konten[i].first)), zelle(m_konten[i].second), zelle({})});
    auto* c = new QComboBox(TabelleKonten);
    c->addItem(QStringLiteral("keine Zuwendungen"));
    // Index 0 is "keine Zuwendungen", followed by the kinds in the order of alleArten, so the
    // index is read as a Zuwendungsart number in both directions.
    for (Zuwendungsart a : alleArten()) c->addItem(artText(a));
    // The current kind is set before the signal is connected, so filling the combo box saves
    // nothing.
    c->setCurrentIndex(int(kontoart(m_dc, m_dc.StringAktVereinsNummer, m_konten[i].first)));
    // The lambda captures the row index, which KontoartSetzen checks against m_konten.
    connect(c, &QComboBox::currentIndexChanged, this, [this, i](int art) { KontoartSetzen(i, Zuwendungsart(art)); });
    TabelleKonten->setIndexWidget(ModelKonten->index(i, 2), c);
  }
  // Each table gets its earlier row back, clamped to the new size. Row 7 marked in a list that now
  // holds 5 rows marks row 4, and a table with no earlier mark gets row 0.
  for (auto [t, z] : {std::pair{TabelleZuwendungen, zz}, std::pair{TabelleRegister, rz}, std::pair{TabelleSpender, sz}})
    if (t->model()->rowCount() > 0) t->selectRow(std::clamp(z, 0, t->model()->rowCount() - 1));
  for (QTableView* t : {TabelleZuwendungen, TabelleRegister, TabelleSpender, TabelleKonten}) {
    t->resizeColumnsToContents();
    t->horizontalHeader()->setStretchLastSection(false);  // set again: the header stretches its last column anew
    t->horizontalHeader()->setStretchLastSection(true);
  }
}

// The key of the marked row of `t` over `liste`; 0 with the message when none is marked.
template <class Zeile, class Schluessel>
qint64 markiert(zv::Messages& m, const QTableView* t, const QList<Zeile>& liste, Schluessel schluessel, const QString& was) {
  const int z = zeileVon(t);
  // The row must also lie inside liste, in case table and list differ in length. Because 0 means
  // nothing was marked, callers treat a key of 0 as no choice.
  if (z < 0 || z >= liste.size()) {
    m.info(QStringLiteral("Bitte markieren Sie zuerst %1 in der Liste.").arg(was));
    return 0;
  }
  return liste[z].*schluessel;
}

qint64 TForm_Zuwendungen::markierteBuchung() const {
  return markiert(m_dc.meldungen(), TabelleZuwendungen, m_buchungen, &Zuwendungsbuchung::buchung, QStringLiteral("eine Zuwendung"));
}

qint64 TForm_Zuwendungen::markierteBestaetigung() const {
  return markiert(m_dc.meldungen(), TabelleRegister, m_register, &Bestaetigung::schluessel, QStringLiteral("eine Bestätigung"));
}

qint64 TForm_Zuwendungen::markierterSpender() const {
  return markiert(m_dc.meldungen(), TabelleSpender, m_spender, &Spender::schluessel, QStringLiteral("einen Spender"));
}

void TForm_Zuwendungen::SpenderZuordnenClick() {
  const qint64 b = markierteBuchung();
  if (!b) return;
  // A non-zero key means the marked row lies inside m_buchungen, so indexing it is within bounds.
  const int z = zeileVon(TabelleZuwendungen);
  // The donor already on the booking is offered first.
  const qint64 s = spenderWahl(QStringLiteral("Welcher Spender hat diese Zuwendung gegeben?"), m_buchungen[z].spender);
  if (!s) return;
  if (const QString f = spenderZuordnen(m_dc, b, s); !f.isEmpty()) m_dc.meldungen().info(f);
  aktualisieren();
}

void TForm_Zuwendungen::SpenderAusBuchungClick() {
  const qint64 b = markierteBuchung();
  if (!b) return;
  Spender s = spenderVorschlag(m_dc, b);
  if (!spenderDialog(s)) return;
  QString f = spenderSpeichern(m_dc, m_dc.StringAktVereinsNummer, s);
  // The new donor is assigned to the booking only after it has been saved and so has a key.
  if (f.isEmpty()) f = spenderZuordnen(m_dc, b, s.schluessel);
  if (!f.isEmpty()) m_dc.meldungen().info(f);
  aktualisieren();
}

void TForm_Zuwendungen::AusschliessenClick() {
  const qint64 b = markierteBuchung();
  if (!b) return;
  const int z = zeileVon(TabelleZuwendungen);
  QString f;
  // The button toggles: an excluded booking is let back in after a yes, and anything else is
  // excluded with a reason.
  if (m_buchungen[z].status == Status::Ausgeschlossen) {
    if (!m_dc.meldungen().frage(QStringLiteral("Soll die Zuwendung wieder bestätigt werden können?"))) return;
    // The booking is let back in by calling ausschliessen without a reason.
    f = ausschliessen(m_dc, b, {});
  } else {
    const QString grund = textFrage(QStringLiteral("Warum wird für diese Einnahme keine Bestätigung ausgestellt?"), {});
    // Cancelling, or giving only blanks, leaves the booking as it is.
    if (grund.trimmed().isEmpty()) return;
    f = ausschliessen(m_dc, b, grund);
  }
  if (!f.isEmpty()) m_dc.meldungen().info(f);
  aktualisieren();
}

void TForm_Zuwendungen::ausgestellt(const QString& fehler, const QString& nummer, const QByteArray& pdf) {
  // The refresh comes first, so the register shows the result even when an error follows.
  aktualisieren();
  if (!fehler.isEmpty()) {
    m_dc.meldungen().info(fehler);
    return;
  }
  // Saving the PDF is offered only after a successful issue; number 17 proposes
  // Zuwendungsbestaetigung_17.pdf.
  if (m_dc.meldungen().frage(QStringLiteral("Die Zuwendungsbestätigung Nr. %1 wurde ausgestellt und mit ihrer Kopie im "
                                            "Verzeichnis gespeichert.\r\rMöchten Sie sie jetzt als PDF-Datei speichern, um sie "
                                            "zu drucken oder zu versenden?")
                                 .arg(nummer)))
    pdfSpeichern(pdf, QStringLiteral("Zuwendungsbestaetigung_%1.pdf").arg(nummer));
}

void TForm_Zuwendungen::EinzelbestaetigungClick() {
  const qint64 b = markierteBuchung();
  if (!b) return;
  const Entwurf e = einzelEntwurf(m_dc, b);
  // value(0) yields a default item when the draft has no items, so the question can still be
  // built.
  vorschauUndAusstellen(e, QStringLiteral("Zuwendungsbestätigung Nr. %1 für %2 über %3 € (Beleg %4 vom %5) ausstellen?")
                               .arg(e.nummer, e.spender.name, betrag(e.summe))
                               .arg(e.posten.value(0).beleg)
                               .arg(formatDatum(e.posten.value(0).datum)));
}

void TForm_Zuwendungen::SammelbestaetigungClick() {
  qint64 spender = 0;
  // A donor who is only proposed for the marked booking is not taken; the user is asked instead,
  // with that proposal preselected.
  if (const int z = zeileVon(TabelleZuwendungen); z >= 0 && z < m_buchungen.size() && !m_buchungen[z].vorgeschlagen)
    spender = m_buchungen[z].spender;
  if (!spender) {
    const int z = zeileVon(TabelleZuwendungen);
    spender = spenderWahl(QStringLiteral("Für welchen Spender soll die Sammelbestätigung ausgestellt werden?"),
                          z >= 0 && z < m_buchungen.size() ? m_buchungen[z].spender : 0);
  }
  if (!spender) return;
  // The period defaults to the fiscal year when one is set, otherwise to the calendar year of the
  // booking year.
  QDate von = m_dc.WirtschaftsJahresbegin.isValid() ? m_dc.WirtschaftsJahresbegin : QDate(m_dc.IntegerAktJahr, 1, 1);
  QDate bis = m_dc.WirtschaftsJahresende.isValid() ? m_dc.WirtschaftsJahresende : QDate(m_dc.IntegerAktJahr, 12, 31);
  if (!zeitraumDialog(von, bis)) return;
  const Entwurf e = sammelEntwurf(m_dc, m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr, spender, von, bis);
  vorschauUndAusstellen(e, QStringLiteral("Sammelbestätigung Nr. %1 für %2 über %3 Zuwendungen, zusammen %4 €, ausstellen?")
                               .arg(e.nummer, e.spender.name)
                               .arg(e.posten.size())
                               .arg(betrag(e.summe)));
}

void TForm_Zuwendungen::SachzuwendungClick() {
  qint64 buchung = 0, spender = 0;
  // The marked booking becomes the source only if it is an open Sachspende, and its donor is used
  // only when assigned rather than proposed.
  if (const int z = zeileVon(TabelleZuwendungen);
      z >= 0 && z < m_buchungen.size() && m_buchungen[z].art == Zuwendungsart::Sachspende && m_buchungen[z].status == Status::Offen) {
    buchung = m_buchungen[z].buchung;
    if (!m_buchungen[z].vorgeschlagen) spender = m_buchungen[z].spender;
  }
  if (!spender) spender = spenderWahl(QStringLiteral("Wer hat die Sachzuwendung gegeben?"), 0);
  if (!spender) return;
  Sachangaben s;
  s.datum = m_dc.uhr().heute();
  // Today is the default day only when it falls in the booking year; otherwise the day starts
  // empty.
  if (s.datum.year() != m_dc.IntegerAktJahr) s.datum = {};
  if (buchung) {
    // Value and day come from the booking; the dialog shows them read-only.
    const int z = zeileVon(TabelleZuwendungen);
    s.wert = m_buchungen[z].betrag;
    s.datum = m_buchungen[z].datum;
    // ausBuchung holds the receipt number, which also makes the dialog keep value and day
    // read-only.
    s.ausBuchung = m_buchungen[z].beleg;
  }
  if (!sachDialog(s)) return;
  const Entwurf e = sachEntwurf(m_dc, m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr, spender, buchung, s);
  vorschauUndAusstellen(e, QStringLiteral("Bestätigung über Sachzuwendungen Nr. %1 für %2 über %3 € ausstellen?")
                               .arg(e.nummer, e.spender.name, betrag(e.summe)));
}

void TForm_Zuwendungen::pdfSpeichern(const QByteArray& pdf, const QString& vorschlag) {
  const QString datei = m_dateiwahl().speichern(QStringLiteral("Zuwendungsbestätigung speichern"), vorschlag,
                                                QStringLiteral("PDF-Dateien (*.pdf)"));
  // An empty name means the file choice was cancelled.
  if (datei.isEmpty()) return;
  QString fehler;
  if (!bericht::dateiSchreiben(datei, pdf, schreibschutz(m_dc), &fehler)) m_dc.meldungen().info(fehler);
}

void TForm_Zuwendungen::KopieSpeichernClick() {
  const qint64 b = markierteBestaetigung();
  if (!b) return;
  const int z = zeileVon(TabelleRegister);
  // Copies of cancelled confirmations get "_storniert" in the proposed name, e.g.
  // Zuwendungsbestaetigung_17_storniert.pdf.
  pdfSpeichern(pdfLesen(m_dc, b), QStringLiteral("Zuwendungsbestaetigung_%1%2.pdf")
                                      .arg(m_register[z].nummer, m_register[z].storniert ? QStringLiteral("_storniert") : QString()));
}

void TForm_Zuwendungen::StornierenClick() {
  const qint64 b = markierteBestaetigung();
  if (!b) return;
  const int z = zeileVon(TabelleRegister);
  // A confirmation that is already cancelled is not cancelled again.
  if (m_register[z].storniert) {
    m_dc.meldungen().info(QStringLiteral("Die Bestätigung Nr. %1 ist bereits storniert.").arg(m_register[z].nummer));
    return;
  }
  QString grund;
  // Asks until a non-blank reason is given, offering the last answer again each time.
  for (;;) {
    grund = textFrage(QStringLiteral("Grund der Stornierung von Nr. %1 (die Bestätigung bleibt im Verzeichnis, ihre Buchungen "
                                     "werden wieder frei):")
                          .arg(m_register[z].nummer),
                      grund);
    if (grund.isNull()) return;  // cancelled
    if (!grund.trimmed().isEmpty()) break;
    m_dc.meldungen().info(QStringLiteral("Bitte geben Sie einen Grund an: Eine Bestätigung wird nur mit Grund storniert; er "
                                         "steht im Verzeichnis."));
  }
  // The cancellation date is today, taken from the data connection's clock.
  if (const QString f = stornieren(m_dc, b, grund, m_dc.uhr().heute()); !f.isEmpty()) m_dc.meldungen().info(f);
  aktualisieren();
}

void TForm_Zuwendungen::NeuAusstellenClick() {
  const qint64 b = markierteBestaetigung();
  if (!b) return;
  const Entwurf e = neuEntwurf(m_dc, b);
  // The question names the confirmation being replaced, read from the marked register row.
  vorschauUndAusstellen(e, QStringLiteral("Bestätigung Nr. %1 für %2 über %3 € an Stelle der stornierten Nr. %4 ausstellen?")
                               .arg(e.nummer, e.spender.name, betrag(e.summe), m_register[zeileVon(TabelleRegister)].nummer));
}

void TForm_Zuwendungen::bericht(const QString& vorlage, const QString& titel) {
  const Druck d = berichtAufbereiten(m_dc, vorlage, m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr);
  // No pages means the report could not be built, so its error is shown instead.
  if (!d.seiten) {
    m_dc.meldungen().info(d.fehler);
    return;
  }
  berichtZeigen(titel, d.seiten);
}

void TForm_Zuwendungen::ZuwendungslisteClick() { bericht(VorlageListe, BerichtListe); }
void TForm_Zuwendungen::AbstimmungClick() { bericht(VorlageAbstimmung, BerichtAbstimmung); }

void TForm_Zuwendungen::SpenderNeuClick() {
  Spender s;
  // After each failed save the dialog reopens with the typed values, until a save succeeds or the
  // user cancels; the lists are refreshed in either case.
  while (spenderDialog(s)) {
    const QString f = spenderSpeichern(m_dc, m_dc.StringAktVereinsNummer, s);
    if (f.isEmpty()) break;
    m_dc.meldungen().info(f);  // the dialog opens again with what was typed
  }
  aktualisieren();
}

void TForm_Zuwendungen::SpenderAendernClick() {
  const qint64 k = markierterSpender();
  if (!k) return;
  // The donor is read again by key, so the form starts from stored data rather than from the
  // table; a key that is no longer found ends the action without a message.
  std::optional<Spender> s = spenderZumSchluessel(m_dc, k);
  if (!s) return;
  while (spenderDialog(*s)) {
    const QString f = spenderSpeichern(m_dc, m_dc.StringAktVereinsNummer, *s);
    if (f.isEmpty()) break;
    m_dc.meldungen().info(f);
  }
  aktualisieren();
}

void TForm_Zuwendungen::DublettenClick() {
  const QList<QList<Spender>> gruppen = spenderDubletten(m_dc, m_dc.StringAktVereinsNummer);
  if (gruppen.isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Es gibt keine Spender mit gleicher IBAN oder gleichem Namen."));
    return;
  }
  for (const QList<Spender>& g : gruppen) {
    // The first donor of each group is kept, and each of the others is asked about separately.
    const Spender& bleibt = g.first();
    for (int i = 1; i < g.size(); ++i) {
      const Spender& weg = g[i];
      // The question shows the place, or the IBAN when the place is empty; "no" leaves that pair
      // alone and moves on to the next.
      if (!m_dc.meldungen().frage(QStringLiteral("Sind „%1“ (Nr. %2, %3) und „%4“ (Nr. %5, %6) dieselbe Person?\r\rMit „Ja“ "
                                                 "werden alle Zuwendungen und Bestätigungen von Nr. %5 zu Nr. %2 übernommen "
                                                 "und Nr. %5 entfernt.")
                                      .arg(bleibt.name)
                                      .arg(bleibt.nummer)
                                      .arg(bleibt.ort.isEmpty() ? bleibt.iban : bleibt.ort, weg.name)
                                      .arg(weg.nummer)
                                      .arg(weg.ort.isEmpty() ? weg.iban : weg.ort)))
        continue;
      // A failed merge is reported, and the remaining pairs are still asked.
      if (const QString f = spenderZusammenfuehren(m_dc, m_dc.StringAktVereinsNummer, bleibt.schluessel, weg.schluessel);
          !f.isEmpty())
        m_dc.meldungen().info(f);
    }
  }
  aktualisieren();
}

void TForm_Zuwendungen::KontoartSetzen(int zeile, Zuwendungsart art) {
  // Row indexes outside m_konten are ignored.
  if (zeile < 0 || zeile >= m_konten.size()) return;
  try {
    kontoartSetzen(m_dc, m_dc.StringAktVereinsNummer, m_konten[zeile].first, art);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  m_buchungen = zuwendungsbuchungen(m_dc, m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr);
  // aktualisieren rebuilds the accounts table and so replaces the combo box that sent this change,
  // which is why it is queued to run after the signal has returned.
  QMetaObject::invokeMethod(this, &TForm_Zuwendungen::aktualisieren, Qt::QueuedConnection);
}

void TForm_Zuwendungen::SteuerdatenClick() {
  TForm_Zuwendungen_Steuerdaten d(m_dc, this);
  d.exec();
  // Refreshes afterwards, because the tax data decide the blocking notice and which member fees
  // are blocked.
  aktualisieren();
}

void TForm_Zuwendungen::SchliessenClick() {
  // Sets StringAbbruchSteuerung on the shared data connection before the dialog is accepted.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Schließen");
  accept();
}
