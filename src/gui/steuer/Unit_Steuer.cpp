/*
 * Builds the dialog of the tax view with four tabs: reserves and their movements, the
 * carry-forward of unused funds, account markings and tax limits. FormShow fills every tab through
 * its read function. Each button handler checks the input, calls a zv::steuer function and treats
 * a non-empty returned string as a refusal, shown as info and ending the handler. On success it
 * rereads the affected tab. Exceptions go to fehlerZeigen. Amounts typed in pass through betrag,
 * which turns them into the raw integer of Geld.
 */
#include "gui/steuer/Unit_Steuer.h"

#include "accounts/Sachkonten.h"
#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "common/Geld.h"
#include "data/Unit_DataCon.h"
#include "steuer/Mittelverwendung.h"
#include "steuer/Protokoll.h"
#include "steuer/Steuerzahlen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::steuer;

namespace {
// Read-only table with whole-row single selection; the header list sets the column count. Callers
// may lift the read-only setting, as baueVortrag does.
QTableWidget* tabelle(QWidget* parent, const char* name, const QStringList& koepfe) {
  auto* t = new QTableWidget(0, int(koepfe.size()), parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setHorizontalHeaderLabels(koepfe);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// rechts is set for money columns so amounts line up at the right edge.
QTableWidgetItem* zelle(const QString& text, bool rechts = false) {
  auto* i = new QTableWidgetItem(text);
  if (rechts) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return i;
}

// Wrapping hint label, tagged with the property rolle = hinweis.
QLabel* notiz(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setProperty("rolle", QStringLiteral("hinweis"));
  return l;
}
}  // namespace

// Each baue* call creates the widgets of one tab and sets the member pointers that the read
// functions and click handlers use later. The dialog therefore holds no data until FormShow runs.
// Schließen only accepts the dialog.
TForm_Steuer::TForm_Steuer(TForm_DataCon& dc, QWidget* parent) : BelvoroDialog(dc, QSize(1040, 760), parent) {
  setObjectName(QStringLiteral("TForm_Steuer"));
  auto* l = new QVBoxLayout(this);
  auto* titel = new QLabel(QStringLiteral("  Steuerliche Sicht des Buchungsjahres"), this);
  titel->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(titel);
  l->addWidget(notiz(Hinweis, this));
  Reiter = new QTabWidget(this);
  Reiter->setObjectName(QStringLiteral("Reiter"));
  Reiter->addTab(baueRuecklagen(), QStringLiteral("Rücklagen"));
  Reiter->addTab(baueVortrag(), QStringLiteral("Mittelvortrag"));
  Reiter->addTab(baueKonten(), QStringLiteral("Konten"));
  Reiter->addTab(baueGrenzen(), QStringLiteral("Grenzen"));
  l->addWidget(Reiter, 1);
  auto* k = new QHBoxLayout;
  k->addStretch(1);
  auto* schliessen = dialogKnopf(QStringLiteral("Schließen"), "ButtonSchliessen", this);
  k->addWidget(schliessen);
  l->addLayout(k);
  connect(schliessen, &QAbstractButton::clicked, this, &QDialog::accept);
}

// The reserves tab has four parts, top to bottom: the list of reserves with their year-end
// balance, a row to create a reserve, a form to book a movement, and the list of movements with
// the free-frame line and the take-back button.
QWidget* TForm_Steuer::baueRuecklagen() {
  auto* w = new QWidget(this);
  auto* l = new QVBoxLayout(w);
  l->addWidget(notiz(QStringLiteral("Rücklagen binden einen Teil der Mittel; sie sind keine Buchung und verändern keinen "
                                    "Kassen- oder Bankbestand."),
                     w));
  GridRuecklagen = tabelle(w, "GridRuecklagen", {QStringLiteral("Nr."), QStringLiteral("Rücklage"), QStringLiteral("Art"),
                                                 QStringLiteral("Zweck"), QStringLiteral("Stand am Jahresende")});
  GridRuecklagen->setMaximumHeight(150);
  l->addWidget(GridRuecklagen);

  auto* neu = new QHBoxLayout;
  EditBezeichnung = new QLineEdit(w);
  EditBezeichnung->setObjectName(QStringLiteral("EditBezeichnung"));
  EditBezeichnung->setPlaceholderText(QStringLiteral("Bezeichnung, z. B. Flutlichtanlage"));
  eingabeBegrenzen(EditBezeichnung, 60);
  ComboArt = new QComboBox(w);
  ComboArt->setObjectName(QStringLiteral("ComboArt"));
  // Kinds 1 to 4, each item carrying its number as data; RuecklageAnlegenClick turns that data
  // back into a Ruecklageart.
  for (int a = 1; a <= 4; ++a)
    ComboArt->addItem(artName(Ruecklageart(a)) + QStringLiteral(" (Nr. %1)").arg(a), a);
  EditZweck = new QLineEdit(w);
  EditZweck->setObjectName(QStringLiteral("EditZweck"));
  EditZweck->setPlaceholderText(QStringLiteral("Zweck"));
  eingabeBegrenzen(EditZweck, 200);
  auto* anlegen = dialogKnopf(QStringLiteral("Rücklage anlegen"), "ButtonRuecklageAnlegen", w);
  neu->addWidget(EditBezeichnung, 2);
  neu->addWidget(ComboArt, 2);
  neu->addWidget(EditZweck, 3);
  neu->addWidget(anlegen);
  l->addLayout(neu);
  connect(anlegen, &QAbstractButton::clicked, this, &TForm_Steuer::RuecklageAnlegenClick);

  auto* f = new QGridLayout;
  ComboRuecklage = new QComboBox(w);
  ComboRuecklage->setObjectName(QStringLiteral("ComboRuecklage"));
  EditDatum = new QLineEdit(w);
  EditDatum->setObjectName(QStringLiteral("EditDatum"));
  EditDatum->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
  // Ten characters fit exactly the dd.MM.yyyy form that eintragen parses.
  EditDatum->setMaxLength(10);
  EditBetrag = new QLineEdit(w);
  EditBetrag->setObjectName(QStringLiteral("EditBetrag"));
  EditBetrag->setAlignment(Qt::AlignRight);
  EditBetrag->setMaxLength(18);
  EditText = new QLineEdit(w);
  EditText->setObjectName(QStringLiteral("EditText"));
  eingabeBegrenzen(EditText, 200);
  EditPlan = new QLineEdit(w);
  EditPlan->setObjectName(QStringLiteral("EditPlan"));
  // eintragen stores plan and period only when a reserve is formed; on release both are left
  // empty.
  EditPlan->setPlaceholderText(QStringLiteral("nur Nr. 1 und 2: was angeschafft oder getan werden soll"));
  eingabeBegrenzen(EditPlan, 200);
  EditZeitraum = new QLineEdit(w);
  EditZeitraum->setObjectName(QStringLiteral("EditZeitraum"));
  EditZeitraum->setPlaceholderText(QStringLiteral("z. B. bis Ende 2026"));
  eingabeBegrenzen(EditZeitraum, 60);
  f->addWidget(feldTitel(QStringLiteral("Rücklage"), w), 0, 0);
  f->addWidget(ComboRuecklage, 1, 0);
  f->addWidget(feldTitel(QStringLiteral("Datum"), w), 0, 1);
  f->addWidget(EditDatum, 1, 1);
  f->addWidget(feldTitel(QStringLiteral("Betrag in €"), w), 0, 2);
  f->addWidget(EditBetrag, 1, 2);
  f->addWidget(feldTitel(QStringLiteral("Text"), w), 0, 3);
  f->addWidget(EditText, 1, 3);
  f->addWidget(feldTitel(QStringLiteral("Geplante Verwendung"), w), 2, 0, 1, 2);
  f->addWidget(EditPlan, 3, 0, 1, 2);
  f->addWidget(feldTitel(QStringLiteral("Zeitraum der Verwendung"), w), 2, 2);
  f->addWidget(EditZeitraum, 3, 2);
  auto* knoepfe = new QHBoxLayout;
  auto* bilden = dialogKnopf(QStringLiteral("Rücklage bilden"), "ButtonBilden", w);
  auto* aufloesen = dialogKnopf(QStringLiteral("Rücklage auflösen"), "ButtonAufloesen", w);
  knoepfe->addWidget(bilden);
  knoepfe->addWidget(aufloesen);
  f->addLayout(knoepfe, 3, 3);
  f->setColumnStretch(0, 2);
  f->setColumnStretch(3, 3);
  l->addLayout(f);
  connect(bilden, &QAbstractButton::clicked, this, &TForm_Steuer::BildenClick);
  connect(aufloesen, &QAbstractButton::clicked, this, &TForm_Steuer::AufloesenClick);

  // Row i of this grid shows m_bewegungen[i]; ZuruecknehmenClick relies on that order.
  GridBewegungen = tabelle(w, "GridBewegungen", {QStringLiteral("Datum"), QStringLiteral("Rücklage"), QStringLiteral("Betrag"),
                                                 QStringLiteral("Text"), QStringLiteral("Verwendung / Zeitraum"),
                                                 QStringLiteral("Stand")});
  l->addWidget(GridBewegungen, 1);
  auto* unten = new QHBoxLayout;
  LabelRahmen = new QLabel(w);
  LabelRahmen->setObjectName(QStringLiteral("LabelRahmen"));
  LabelRahmen->setWordWrap(true);
  LabelRahmen->setTextFormat(Qt::PlainText);
  auto* zurueck = dialogKnopf(QStringLiteral("Eintrag zurücknehmen"), "ButtonZuruecknehmen", w);
  unten->addWidget(LabelRahmen, 1);
  unten->addWidget(zurueck, 0, Qt::AlignTop);
  l->addLayout(unten);
  connect(zurueck, &QAbstractButton::clicked, this, &TForm_Steuer::ZuruecknehmenClick);
  return w;
}

// The carry-forward tab is an editable two-column grid of origin year and amount, with five empty
// rows to start. It is saved as a whole by VortragSpeichernClick.
QWidget* TForm_Steuer::baueVortrag() {
  auto* w = new QWidget(this);
  auto* l = new QVBoxLayout(w);
  LabelVortrag = notiz({}, w);
  LabelVortrag->setObjectName(QStringLiteral("LabelVortrag"));
  l->addWidget(LabelVortrag);
  GridVortrag = tabelle(w, "GridVortrag", {QStringLiteral("Herkunftsjahr"), QStringLiteral("Noch nicht verwendete Mittel in €")});
  // Overrides the read-only setting from tabelle, because this is the only grid the user types
  // into.
  GridVortrag->setEditTriggers(QAbstractItemView::AllEditTriggers);
  GridVortrag->setRowCount(5);
  l->addWidget(GridVortrag, 1);
  auto* k = new QHBoxLayout;
  k->addStretch(1);
  auto* speichern = dialogKnopf(QStringLiteral("Mittelvortrag speichern"), "ButtonVortragSpeichern", w);
  k->addWidget(speichern);
  l->addLayout(k);
  connect(speichern, &QAbstractButton::clicked, this, &TForm_Steuer::VortragSpeichernClick);
  return w;
}

// Lists the year's accounts with two check boxes each; toggling one writes the marking at once.
QWidget* TForm_Steuer::baueKonten() {
  auto* w = new QWidget(this);
  auto* l = new QVBoxLayout(w);
  l->addWidget(notiz(QStringLiteral("Einnahmen auf Konten mit „Zuführung zum Vermögen“ (§ 62 Abs. 3 AO: z. B. Erbschaften, "
                                    "Spenden ausdrücklich zum Vermögen) zählen nicht zu den zeitnah zu verwendenden Mitteln. "
                                    "Einnahmen auf Konten „Sportliche Veranstaltung“ werden mit der Grenze des § 67a Abs. 1 AO "
                                    "verglichen. Ein Klick auf das Kästchen ändert die Markierung sofort."),
                     w));
  GridKonten = tabelle(w, "GridKonten", {QStringLiteral("Konto"), QStringLiteral("Bezeichnung"), QStringLiteral("Bereich"),
                                         QStringLiteral("Zuführung zum Vermögen"), QStringLiteral("Sportliche Veranstaltung")});
  l->addWidget(GridKonten, 1);
  // kontenLesen raises m_kontenLesen while it fills the grid, because setting check states also
  // emits itemChanged and would write every marking back. Columns 0 to 2 are plain text and are
  // ignored. Column 3 maps to MarkeVermoegen and column 4 to MarkeSport. The account number comes
  // from column 0 of the same row.
  connect(GridKonten, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
    if (m_kontenLesen || i->column() < 3) return;
    const int konto = GridKonten->item(i->row(), 0)->text().toInt();
    try {
      kontoMarkieren(m_dc, m_dc.StringAktVereinsNummer, konto, i->column() == 3 ? MarkeVermoegen : MarkeSport,
                     i->checkState() == Qt::Checked);
    } catch (const std::exception& e) {
      fehlerZeigen(e);
    }
  });
  return w;
}

// Shows each limit with its legal value and the value used for this year. A row picked in the grid
// can be corrected or reset through the edits below it.
QWidget* TForm_Steuer::baueGrenzen() {
  auto* w = new QWidget(this);
  auto* l = new QVBoxLayout(w);
  l->addWidget(notiz(QStringLiteral("Die Werte stehen im Gesetz. Ändert sich ein Wert, oder rät die Beraterin oder der Berater zu "
                                    "einem anderen, kann er hier für dieses Jahr mit einer Notiz korrigiert werden; die Notiz "
                                    "wird mit dem Wert gedruckt."),
                     w));
  GridGrenzen = tabelle(w, "GridGrenzen", {QStringLiteral("Grenze"), QStringLiteral("Rechtsgrundlage"),
                                           QStringLiteral("Gesetzlicher Wert"), QStringLiteral("Wert für dieses Jahr"),
                                           QStringLiteral("Notiz")});
  l->addWidget(GridGrenzen, 1);
  auto* f = new QHBoxLayout;
  EditGrenzwert = new QLineEdit(w);
  EditGrenzwert->setObjectName(QStringLiteral("EditGrenzwert"));
  EditGrenzwert->setAlignment(Qt::AlignRight);
  EditGrenzwert->setPlaceholderText(QStringLiteral("Wert in €"));
  EditGrenzwert->setMaxLength(18);
  EditNotiz = new QLineEdit(w);
  EditNotiz->setObjectName(QStringLiteral("EditNotiz"));
  EditNotiz->setPlaceholderText(QStringLiteral("Notiz: warum dieser Wert (wird gedruckt)"));
  eingabeBegrenzen(EditNotiz, 200);
  auto* korrigieren = dialogKnopf(QStringLiteral("Wert korrigieren"), "ButtonGrenzeKorrigieren", w);
  auto* zuruecksetzen = dialogKnopf(QStringLiteral("Gesetzlichen Wert verwenden"), "ButtonGrenzeZuruecksetzen", w);
  f->addWidget(EditGrenzwert, 1);
  f->addWidget(EditNotiz, 3);
  f->addWidget(korrigieren);
  f->addWidget(zuruecksetzen);
  l->addLayout(f);
  connect(korrigieren, &QAbstractButton::clicked, this, &TForm_Steuer::GrenzeKorrigierenClick);
  connect(zuruecksetzen, &QAbstractButton::clicked, this, &TForm_Steuer::GrenzeZuruecksetzenClick);
  // Rows without an item in column 3 are skipped, so nothing is read before grenzenLesen has
  // filled them. The trailing " €" is removed so that GrenzeKorrigierenClick can parse the value
  // with betrag.
  connect(GridGrenzen, &QTableWidget::currentCellChanged, this, [this](int zeile) {
    if (zeile < 0 || !GridGrenzen->item(zeile, 3)) return;
    EditGrenzwert->setText(GridGrenzen->item(zeile, 3)->text().remove(QStringLiteral(" €")));
    EditNotiz->setText(GridGrenzen->item(zeile, 4)->text());
  });
  return w;
}

// The default booking date is today, clamped to the fiscal year. If the year runs from 01.01. to
// 31.12.2023 and today is 15.03.2024, the edit shows 31.12.2023. The tabs are read in order, so an
// exception stops the remaining reads.
void TForm_Steuer::FormShow() {
  try {
    const QDate heute = m_dc.uhr().heute();
    const QDate von = m_dc.WirtschaftsJahresbegin, bis = m_dc.WirtschaftsJahresende;
    EditDatum->setText(formatDatum(heute < von ? von : heute > bis ? bis : heute));
    ruecklagenLesen();
    vortragLesen();
    kontenLesen();
    grenzenLesen();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// The selected reserve is remembered by key and restored after the combo is rebuilt, so a reread
// does not change the user's choice. namen maps each reserve key to its name for the movements
// list. Each balance is taken at the end of the fiscal year.
void TForm_Steuer::ruecklagenLesen() {
  const QString v = m_dc.StringAktVereinsNummer;
  const int jahr = m_dc.IntegerAktJahr;
  const QList<Ruecklage> alle = ruecklagen(m_dc, v);
  const QVariant gewaehlt = ComboRuecklage->currentData();
  ComboRuecklage->clear();
  GridRuecklagen->setRowCount(int(alle.size()));
  QHash<qint64, QString> namen;
  for (int i = 0; i < alle.size(); ++i) {
    const Ruecklage& r = alle[i];
    namen.insert(r.schluessel, r.bezeichnung);
    ComboRuecklage->addItem(QStringLiteral("%1 %2").arg(r.nummer).arg(r.bezeichnung), r.schluessel);
    GridRuecklagen->setItem(i, 0, zelle(QString::number(r.nummer)));
    GridRuecklagen->setItem(i, 1, zelle(r.bezeichnung));
    GridRuecklagen->setItem(i, 2, zelle(artName(r.art)));
    GridRuecklagen->setItem(i, 3, zelle(r.zweck));
    GridRuecklagen->setItem(i, 4, zelle(geldText(ruecklagenstand(m_dc, r.schluessel, m_dc.WirtschaftsJahresende)), true));
  }
  if (const int i = ComboRuecklage->findData(gewaehlt); i >= 0) ComboRuecklage->setCurrentIndex(i);
  GridRuecklagen->resizeColumnsToContents();
  m_bewegungen = bewegungen(m_dc, v, jahr);
  GridBewegungen->setRowCount(int(m_bewegungen.size()));
  for (int i = 0; i < m_bewegungen.size(); ++i) {
    const Bewegung& b = m_bewegungen[i];
    // The state text has a fixed precedence. A reversing entry shows Storno, even if it was itself
    // reversed. A reversed entry shows storniert. Only an entry that is neither shows
    // festgeschrieben or offen.
    QString stand = b.festgeschrieben ? QStringLiteral("festgeschrieben") : QStringLiteral("offen");
    if (b.storniert) stand = QStringLiteral("storniert");
    if (b.stornoVon) stand = QStringLiteral("Storno");
    GridBewegungen->setItem(i, 0, zelle(formatDatum(b.datum)));
    GridBewegungen->setItem(i, 1, zelle(namen.value(b.ruecklage)));
    GridBewegungen->setItem(i, 2, zelle(geldText(b.betrag), true));
    GridBewegungen->setItem(i, 3, zelle(b.text));
    GridBewegungen->setItem(i, 4, zelle(b.plan.isEmpty() ? b.zeitraum : b.plan + QStringLiteral(" / ") + b.zeitraum));
    GridBewegungen->setItem(i, 5, zelle(stand));
    // Entries for which lebend() is false are greyed out; ZuruecknehmenClick refuses them as well.
    if (!b.lebend())
      for (int c = 0; c < 6; ++c) GridBewegungen->item(i, c)->setForeground(QColor(0x80, 0x80, 0x80));
  }
  GridBewegungen->resizeColumnsToContents();
  const FreierRahmen f = freierRahmen(m_dc, v, jahr);
  // The free-reserve line joins the steps of the calculation from freierRahmen with "; ".
  LabelRahmen->setText(QStringLiteral("Freie Rücklage %1: ").arg(jahr) + f.rechnung().join(QStringLiteral("; ")));
}

// The label states whether the previous year is in the program, which decides what happens when no
// carry-forward is entered. The grid is cleared first so that old rows do not linger. It then gets
// at least five rows, otherwise the entries plus two blank rows: four entries give six rows.
void TForm_Steuer::vortragLesen() {
  const int jahr = m_dc.IntegerAktJahr;
  const QMap<int, qint64> v = mittelvortrag(m_dc, m_dc.StringAktVereinsNummer, jahr);
  const bool vorjahr = jahreImProgramm(m_dc, m_dc.StringAktVereinsNummer).contains(jahr - 1);
  LabelVortrag->setText(
      QStringLiteral("Mittel aus Jahren vor %1, die noch nicht verwendet sind, nach dem Jahr, in dem sie zugeflossen sind. "
                     "Ein hier erfasster Vortrag ersetzt für %1 die Rechnung aus den Vorjahren.%2")
          .arg(jahr)
          .arg(vorjahr ? QStringLiteral(" Das Vorjahr ist im Programm; ohne Eintrag hier rechnet das Programm von dort weiter.")
                       : QStringLiteral(" Das Vorjahr ist nicht im Programm; ohne Eintrag hier beginnt die Rechnung ohne "
                                        "Vortrag.")));
  GridVortrag->clearContents();
  GridVortrag->setRowCount(std::max<int>(5, int(v.size()) + 2));
  int i = 0;
  for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
    GridVortrag->setItem(i, 0, zelle(QString::number(it.key())));
    // The " €" is removed so the shown amount can be read back by betrag on saving.
    GridVortrag->setItem(i, 1, zelle(geldText(it.value()).remove(QStringLiteral(" €")), true));
  }
  GridVortrag->resizeColumnsToContents();
}

// The flag stays raised during the whole fill, so the itemChanged handler ignores the check states
// set here.
void TForm_Steuer::kontenLesen() {
  m_kontenLesen = true;
  const QString v = m_dc.StringAktVereinsNummer;
  const QList<Sachkonto> konten = sachkontenDesJahres(m_dc, v, m_dc.IntegerAktJahr);
  const QList<int> vermoegen = markierteKonten(m_dc, v, MarkeVermoegen), sport = markierteKonten(m_dc, v, MarkeSport);
  GridKonten->setRowCount(int(konten.size()));
  for (int i = 0; i < konten.size(); ++i) {
    GridKonten->setItem(i, 0, zelle(QString::number(konten[i].nummer)));
    GridKonten->setItem(i, 1, zelle(konten[i].name));
    GridKonten->setItem(i, 2, zelle(konten[i].bereich));
    for (int c : {3, 4}) {
      auto* k = new QTableWidgetItem;
      // Only enabled and user-checkable, so the box can be toggled but not selected or edited as
      // text.
      k->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      k->setCheckState((c == 3 ? vermoegen : sport).contains(konten[i].nummer) ? Qt::Checked : Qt::Unchecked);
      GridKonten->setItem(i, c, k);
    }
  }
  GridKonten->resizeColumnsToContents();
  m_kontenLesen = false;
}

// Row i shows alleGrenzen()[i]; the correct and reset handlers use the current row as that index.
void TForm_Steuer::grenzenLesen() {
  const QList<Grenze>& alle = alleGrenzen();
  GridGrenzen->setRowCount(int(alle.size()));
  for (int i = 0; i < alle.size(); ++i) {
    const Grenzstand s = grenzwert(m_dc, m_dc.StringAktVereinsNummer, alle[i], m_dc.IntegerAktJahr);
    GridGrenzen->setItem(i, 0, zelle(grenzenName(alle[i])));
    GridGrenzen->setItem(i, 1, zelle(s.quelle));
    GridGrenzen->setItem(i, 2, zelle(geldText(s.gesetzlich), true));
    GridGrenzen->setItem(i, 3, zelle(geldText(s.wert), true));
    GridGrenzen->setItem(i, 4, zelle(s.notiz));
  }
  GridGrenzen->resizeColumnsToContents();
}

// Parses the text, rounds it to cents, checks the range and returns Geld's raw value. Each failure
// shows its own message and returns nullopt, so callers only need to return.
std::optional<qint64> TForm_Steuer::betrag(const QString& text) {
  const std::optional<double> wert = betragLesen(text);
  if (!wert) {
    m_dc.meldungen().info(QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben."));
    return std::nullopt;
  }
  if (!betragImBereich(rundeCent(*wert))) {
    m_dc.meldungen().info(QString::fromUtf8(GeldGrenzeMeldung));
    return std::nullopt;
  }
  return Geld::ausDouble(rundeCent(*wert)).roh();
}

// An empty name or any other refusal comes back from ruecklageSpeichern as a message, and the
// inputs are kept. On success the form is cleared, the lists are reread, the entry with r's key is
// selected and the focus moves to the amount for a first movement.
void TForm_Steuer::RuecklageAnlegenClick() {
  Ruecklage r;
  r.bezeichnung = EditBezeichnung->text();
  r.art = Ruecklageart(ComboArt->currentData().toInt());
  r.zweck = EditZweck->text();
  try {
    if (const QString m = ruecklageSpeichern(m_dc, m_dc.StringAktVereinsNummer, r); !m.isEmpty()) {
      m_dc.meldungen().info(m);
      return;
    }
    EditBezeichnung->clear();
    EditZweck->clear();
    ruecklagenLesen();
    ComboRuecklage->setCurrentIndex(ComboRuecklage->findData(r.schluessel));
    EditBetrag->setFocus();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// The checks run in order: a reserve is chosen, the date parses as dd.MM.yyyy, the amount parses,
// and the amount is above zero. The first failure ends the call and focuses its field where there
// is one. The sign comes only from the button: 50 typed with Auflösen is stored negated. An empty
// text becomes Bildung or Auflösung.
void TForm_Steuer::eintragen(bool bilden) {
  if (ComboRuecklage->currentIndex() < 0) {
    m_dc.meldungen().info(QStringLiteral("Bitte legen Sie zuerst eine Rücklage an."));
    return;
  }
  const QDate datum = QDate::fromString(EditDatum->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
  if (!datum.isValid()) {
    m_dc.meldungen().info(QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(EditDatum->text()));
    EditDatum->setFocus();
    return;
  }
  const std::optional<qint64> b = betrag(EditBetrag->text());
  if (!b) {
    EditBetrag->setFocus();
    return;
  }
  if (*b <= 0) {
    m_dc.meldungen().info(QStringLiteral("Bitte geben Sie einen Betrag größer als 0 ein; ob gebildet oder aufgelöst wird, "
                                         "wählen Sie mit dem Knopf."));
    EditBetrag->setFocus();
    return;
  }
  Bewegung e;
  e.ruecklage = ComboRuecklage->currentData().toLongLong();
  e.datum = datum;
  e.betrag = bilden ? *b : -*b;
  e.text = EditText->text().isEmpty() ? (bilden ? QStringLiteral("Bildung") : QStringLiteral("Auflösung")) : EditText->text();
  e.plan = bilden ? EditPlan->text() : QString();
  e.zeitraum = bilden ? EditZeitraum->text() : QString();
  try {
    if (const QString m = bewegungErfassen(m_dc, m_dc.StringAktVereinsNummer, e); !m.isEmpty()) {
      m_dc.meldungen().info(m);
      return;
    }
    EditBetrag->clear();
    EditText->clear();
    EditPlan->clear();
    EditZeitraum->clear();
    ruecklagenLesen();
  } catch (const std::exception& ex) {
    fehlerZeigen(ex);
  }
}

void TForm_Steuer::BildenClick() { eintragen(true); }
void TForm_Steuer::AufloesenClick() { eintragen(false); }

// The current row indexes m_bewegungen, which ruecklagenLesen keeps in grid order. A fixed entry
// is kept and reversed, while an open one is deleted, as the question tells the user. A message
// from bewegungZuruecknehmen is shown, but the lists are reread either way.
void TForm_Steuer::ZuruecknehmenClick() {
  const int zeile = GridBewegungen->currentRow();
  if (zeile < 0 || zeile >= m_bewegungen.size()) {
    m_dc.meldungen().info(QStringLiteral("Bitte wählen Sie den Eintrag in der Liste."));
    return;
  }
  const Bewegung& b = m_bewegungen[zeile];
  if (!b.lebend()) {
    m_dc.meldungen().info(QStringLiteral("Dieser Eintrag ist bereits storniert oder selbst ein Storno."));
    return;
  }
  const QString frage = b.festgeschrieben
                            ? QStringLiteral("Der Eintrag ist festgeschrieben. Er bleibt erhalten und wird durch einen "
                                             "Storno-Eintrag aufgehoben.\r\rMöchten Sie den Eintrag stornieren?")
                            : QStringLiteral("Möchten Sie den Eintrag vom %1 über %2 löschen?")
                                  .arg(formatDatum(b.datum), geldText(b.betrag));
  if (!m_dc.meldungen().frage(frage)) return;
  try {
    if (const QString m = bewegungZuruecknehmen(m_dc, b.schluessel); !m.isEmpty()) m_dc.meldungen().info(m);
    ruecklagenLesen();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// Rows with both cells empty are skipped. Any other row needs a four-character numeric year that
// does not occur twice, and an amount that betrag accepts. The first bad row ends the call, so
// nothing is saved unless every row passes. After saving, the reserves tab is reread too, which
// recomputes its free-frame line.
void TForm_Steuer::VortragSpeichernClick() {
  QMap<int, qint64> v;
  for (int i = 0; i < GridVortrag->rowCount(); ++i) {
    const QString jahrText = GridVortrag->item(i, 0) ? GridVortrag->item(i, 0)->text().trimmed() : QString();
    const QString betragText = GridVortrag->item(i, 1) ? GridVortrag->item(i, 1)->text().trimmed() : QString();
    if (jahrText.isEmpty() && betragText.isEmpty()) continue;
    bool ok = false;
    const int jahr = jahrText.toInt(&ok);
    if (!ok || jahrText.size() != 4) {
      m_dc.meldungen().info(QStringLiteral("Bitte geben Sie in Zeile %1 das Herkunftsjahr vierstellig ein.").arg(i + 1));
      return;
    }
    if (v.contains(jahr)) {
      m_dc.meldungen().info(QStringLiteral("Das Herkunftsjahr %1 steht zweimal in der Liste.").arg(jahr));
      return;
    }
    const std::optional<qint64> b = betrag(betragText);
    if (!b) return;
    v.insert(jahr, *b);
  }
  try {
    if (const QString m = mittelvortragSpeichern(m_dc, m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr, v); !m.isEmpty()) {
      m_dc.meldungen().info(m);
      return;
    }
    vortragLesen();
    ruecklagenLesen();
    m_dc.meldungen().info(QStringLiteral("Der Mittelvortrag wurde gespeichert."));
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// The current row indexes alleGrenzen(), matching the order grenzenLesen uses. After the reread
// the same row is selected again.
void TForm_Steuer::GrenzeKorrigierenClick() {
  const int zeile = GridGrenzen->currentRow();
  if (zeile < 0) {
    m_dc.meldungen().info(QStringLiteral("Bitte wählen Sie die Grenze in der Liste."));
    return;
  }
  const std::optional<qint64> b = betrag(EditGrenzwert->text());
  if (!b) return;
  try {
    if (const QString m = grenzwertKorrigieren(m_dc, m_dc.StringAktVereinsNummer, alleGrenzen()[zeile], m_dc.IntegerAktJahr, *b,
                                               EditNotiz->text());
        !m.isEmpty()) {
      m_dc.meldungen().info(m);
      return;
    }
    grenzenLesen();
    GridGrenzen->setCurrentCell(zeile, 0);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// With no row chosen this returns without a message, unlike GrenzeKorrigierenClick.
void TForm_Steuer::GrenzeZuruecksetzenClick() {
  const int zeile = GridGrenzen->currentRow();
  if (zeile < 0) return;
  try {
    grenzwertZuruecksetzen(m_dc, m_dc.StringAktVereinsNummer, alleGrenzen()[zeile], m_dc.IntegerAktJahr);
    grenzenLesen();
    GridGrenzen->setCurrentCell(zeile, 0);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}
