/*
 * The budget window edits the current club's plan for the current year. Each plannable account
 * gets one table row: the plan amount and the shares are editable, while the area splits and the
 * actuals of the three prior years are read-only. FormShow loads accounts and actuals once, and
 * laden() re-reads the stored versions and rebuilds every row. Edits go through eingabe() into
 * m_zeilen and set m_geaendert until the next reload. Only the newest version that is not yet
 * approved can be edited, and knoepfe() enables the buttons from that. Sub-dialogs are shown
 * through the replaceable `zeigen`, and printing closes the window and hands template and version
 * to the caller.
 */
#include "gui/haushalt/Unit_Haushaltsplan.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "gui/haushalt/Haushaltsdialoge.h"
#include "haushalt/Haushaltsbericht.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::haushalt;

namespace {

// Raw amounts carry four decimal places: a raw value of 12345000 is formatted as 1234.5.
QString betragText(qint64 roh) { return formatBetrag(double(roh) / 10000.0); }

// Shares as the booking entry orders its fields: I/W/V/Z; stored as I, W, Z, V.
QString anteileText(const std::optional<Anteile>& a, bool vier) {
  // Without shares the cell stays empty.
  if (!a) return {};
  const Anteile& x = *a;
  return vier ? QStringLiteral("%1/%2/%3/%4").arg(x[Ideell]).arg(x[Wirtschaftlich]).arg(x[Vermoegen]).arg(x[Zweck])
              : QStringLiteral("%1/%2").arg(x[Ideell]).arg(x[Wirtschaftlich]);
}

// The editor of a cell: the window checks what was typed; a refused text keeps the editor open.
class Eingabedelegat : public QStyledItemDelegate {
 public:
  explicit Eingabedelegat(TForm_Haushaltsplan* f) : QStyledItemDelegate(f), m_f(f) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
    // Only the Plan column gets the object name, the Enter filter and the live preview; Anteile
    // keeps a plain editor.
    if (auto* e = qobject_cast<QLineEdit*>(w); e && i.column() == TForm_Haushaltsplan::Plan) {
      e->setObjectName(QStringLiteral("EditPlan"));
      // after the view's own filter is in place, so that this one sees Enter first
      QTimer::singleShot(0, e, [e, f = m_f] { e->installEventFilter(f); });
      const int zeile = i.row();
      // Every keystroke updates the result line with the amount being typed, before it is
      // committed.
      QObject::connect(e, &QLineEdit::textEdited, m_f, [this, zeile](const QString& t) { m_f->vorschau(zeile, t); });
    }
    return w;
  }
  void setModelData(QWidget* w, QAbstractItemModel*, const QModelIndex& i) const override {
    // The window takes the text, not the model. eingabe() checks it and rewrites the item, so a
    // refused text is never stored as typed.
    if (auto* e = qobject_cast<QLineEdit*>(w)) m_f->eingabe(i.row(), i.column(), e->text());
  }

 private:
  TForm_Haushaltsplan* m_f;
};

}  // namespace

TForm_Haushaltsplan::TForm_Haushaltsplan(TForm_DataCon& dc, Drucken drucken, QWidget* parent)
    : BelvoroDialog(dc, QSize(1300, 740), parent), m_drucken(std::move(drucken)) {
  setObjectName(QStringLiteral("TForm_Haushaltsplan"));
  // Sub-dialogs are shown modally here by default; Haushaltsbefehle replaces this to route them
  // through the main window.
  zeigen = [](QDialog& d) { d.exec(); };
  auto* l = new QVBoxLayout(this);
  auto* kopf = new QHBoxLayout;
  m_stand = new QLabel(this);
  m_stand->setObjectName(QStringLiteral("LabelStand"));
  m_stand->setProperty("rolle", QStringLiteral("feldtitel"));
  kopf->addWidget(m_stand, 1);
  kopf->addWidget(new QLabel(QStringLiteral("Fassung:"), this));
  m_version = new QComboBox(this);
  m_version->setObjectName(QStringLiteral("ComboVersion"));
  m_version->setMinimumWidth(330);
  kopf->addWidget(m_version);
  l->addLayout(kopf);
  QLabel* notiz = feldNotiz(QStringLiteral("Einnahmen positiv, Ausgaben mit Minus (z. B. 250- oder -250). Enter springt zur nächsten "
                                           "Zeile, Entf nimmt ein Konto aus dem Plan. Anteile in Prozent wie bei der Buchung: ideell/"
                                           "wirtschaftlich%1; leer = Bereich des Kontos (Buchstabe hinter dem Namen).")
                                    .arg(dc.BooelanVierBereiche ? QStringLiteral("/Vermögensverwaltung/Zweckbetrieb") : QString()),
                            this);
  notiz->setWordWrap(true);
  l->addWidget(notiz);
  // Starts without rows; laden() adds one row per plannable account.
  m_tabelle = new QTableWidget(0, Spaltenzahl, this);
  m_tabelle->setObjectName(QStringLiteral("StringGrid_Haushalt"));
  const int j = dc.IntegerAktJahr;
  m_tabelle->setHorizontalHeaderLabels({QStringLiteral("Konto"), QStringLiteral("Bezeichnung"), QStringLiteral("Plan %1 in €").arg(j),
                                        QStringLiteral("Anteile"), QStringLiteral("Unterpos."), QStringLiteral("ideell"),
                                        QStringLiteral("wirtschaftl."), QStringLiteral("Vermögensv."), QStringLiteral("Zweckbetr."),
                                        QStringLiteral("Ist %1").arg(j - 1), QStringLiteral("Ist %1").arg(j - 2),
                                        QStringLiteral("Ist %1").arg(j - 3)});
  m_tabelle->verticalHeader()->hide();
  m_tabelle->setWordWrap(false);
  // Row height is the font height plus 8 pixels, whatever the style's default is.
  m_tabelle->verticalHeader()->setDefaultSectionSize(m_tabelle->fontMetrics().height() + 8);
  m_tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
  // knoepfe() resets the edit triggers after each load, so these only hold until then.
  m_tabelle->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  m_tabelle->setItemDelegate(new Eingabedelegat(this));
  m_tabelle->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
  m_tabelle->setColumnWidth(Konto, 55);
  m_tabelle->setColumnWidth(Unter, 75);
  for (int c : {int(Plan), int(Ist1), int(Ist2), int(Ist3)}) m_tabelle->setColumnWidth(c, 105);
  m_tabelle->setColumnWidth(Anteile, 85);
  for (int c = BereichI; c <= BereichZ; ++c) m_tabelle->setColumnWidth(c, 92);
  // The Vermögensverwaltung and Zweckbetrieb columns appear only when the club keeps four areas.
  m_tabelle->setColumnHidden(BereichV, !dc.BooelanVierBereiche);
  m_tabelle->setColumnHidden(BereichZ, !dc.BooelanVierBereiche);
  // With this filter the window sees Enter and Delete on the table before the view handles them.
  m_tabelle->installEventFilter(this);
  l->addWidget(m_tabelle, 1);
  m_ergebnis = new QLabel(this);
  m_ergebnis->setObjectName(QStringLiteral("LabelErgebnis"));
  m_ergebnis->setTextFormat(Qt::PlainText);
  m_ergebnis->setWordWrap(true);
  l->addWidget(m_ergebnis);
  auto* reihe = new QHBoxLayout;
  auto knopf = [&](QPushButton*& k, const QString& text, const char* name, void (TForm_Haushaltsplan::*slot)()) {
    k = dialogKnopf(text, name, this);
    connect(k, &QPushButton::clicked, this, slot);
    reihe->addWidget(k);
  };
  knopf(m_neu, QStringLiteral("Plan anlegen…"), "ButtonNeu", &TForm_Haushaltsplan::ButtonNeuClick);
  knopf(m_speichern, QStringLiteral("Speichern (Strg+S)"), "ButtonSpeichern", &TForm_Haushaltsplan::ButtonSpeichernClick);
  knopf(m_unter, QStringLiteral("Unterpositionen…"), "ButtonUnterpositionen", &TForm_Haushaltsplan::ButtonUnterpositionenClick);
  knopf(m_beschliessen, QStringLiteral("Beschließen…"), "ButtonBeschliessen", &TForm_Haushaltsplan::ButtonBeschliessenClick);
  knopf(m_nachtrag, QStringLiteral("Nachtrag…"), "ButtonNachtrag", &TForm_Haushaltsplan::ButtonNachtragClick);
  knopf(m_verwerfen, QStringLiteral("Entwurf verwerfen"), "ButtonVerwerfen", &TForm_Haushaltsplan::ButtonVerwerfenClick);
  // The stretch moves the print buttons and Schließen to the right end.
  reihe->addStretch();
  knopf(m_drucken_, QStringLiteral("Plan drucken"), "ButtonDrucken", &TForm_Haushaltsplan::ButtonDruckenClick);
  knopf(m_sollIst, QStringLiteral("Soll-Ist-Vergleich"), "ButtonSollIst", &TForm_Haushaltsplan::ButtonSollIstClick);
  auto* schliessen = dialogKnopf(QStringLiteral("Schließen"), "ButtonSchliessen", this);
  // Schließen goes through the overridden reject, which asks about unsaved changes.
  connect(schliessen, &QPushButton::clicked, this, &TForm_Haushaltsplan::reject);
  reihe->addWidget(schliessen);
  l->addLayout(reihe);
  m_speichern->setShortcut(QKeySequence::Save);
  // m_laden skips this while laden() clears and refills the list.
  connect(m_version, &QComboBox::activated, this, [this](int i) {
    if (m_laden || i < 0) return;
    // Keeping the changes returns the list to its last entry. Unsaved edits can only exist on the
    // newest version, because every path that sets m_geaendert requires bearbeitbar().
    if (!aenderungenBehandeln()) {
      m_laden = true;
      m_version->setCurrentIndex(m_version->count() - 1);
      m_laden = false;
      return;
    }
    // The version number is the item data set in laden().
    laden(m_version->itemData(i).toInt());
  });
}

void TForm_Haushaltsplan::FormShow() {
  try {
    // Accounts and actuals are read once per showing; every later laden() reuses them.
    m_konten = planbareKonten(m_dc, m_dc.IntegerAktJahr);
    // m_ist[0] is the previous year and m_ist[2] three years back; for 2024 they hold 2023, 2022
    // and 2021.
    for (int i = 0; i < 3; ++i) m_ist[i] = istJeKonto(m_dc, m_dc.IntegerAktJahr - 1 - i);
    laden();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  m_tabelle->setFocus();
  m_tabelle->setCurrentCell(0, Plan);
}

void TForm_Haushaltsplan::laden(std::optional<int> version) {
  m_laden = true;
  // Versions are re-read from the database on every load, so a save, an approval or a new
  // supplement shows up at once.
  m_versionen = versionen(m_dc.db(), m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr);
  m_plan.reset();
  // Without a number, the last version in the list is chosen. With a number, only that version is
  // chosen, and a number that matches nothing leaves no plan.
  for (const Planversion& p : m_versionen)
    if (!version || p.version == *version) m_plan = p;
  m_zeilen.clear();
  if (m_plan)
    for (const Planzeile& z : m_plan->zeilen) m_zeilen.insert(z.konto, z);
  m_version->clear();
  // Version 1 is the plan, and later versions are supplements counted from 1, so version 3 shows
  // as Nachtrag 2.
  for (const Planversion& p : m_versionen)
    m_version->addItem(p.version == 1 ? QStringLiteral("Plan (%1)").arg(p.beschlossen() ? Beschlossen : Entwurf)
                                      : QStringLiteral("Nachtrag %1 vom %2 (%3)")
                                            .arg(p.version - 1)
                                            .arg(formatDatum(p.nachtragDatum), p.beschlossen() ? Beschlossen : Entwurf),
                       p.version);
  if (m_plan) m_version->setCurrentIndex(m_plan->version - 1);
  // The list is offered only when there are at least two versions.
  m_version->setEnabled(m_versionen.size() > 1);
  QString stand = QStringLiteral("Haushaltsplan %1").arg(m_dc.IntegerAktJahr);
  if (m_plan && m_plan->version > 1) stand += QStringLiteral(", Nachtrag %1 (%2)").arg(m_plan->version - 1).arg(m_plan->nachtragGrund);
  if (!m_plan) stand += QStringLiteral(": noch nicht angelegt");
  else if (m_plan->beschlossen())
    stand += QStringLiteral(": beschlossen von %1 am %2")
                 .arg(m_plan->beschlossenDurch == Vorstand ? QStringLiteral("dem Vorstand") : QStringLiteral("der Mitgliederversammlung"),
                      formatDatum(m_plan->beschlussDatum));
  else stand += QStringLiteral(": Entwurf");
  m_stand->setText(stand);
  // The row count follows the accounts, not the plan: accounts without a plan line show empty plan
  // cells.
  m_tabelle->setRowCount(int(m_konten.size()));
  for (int r = 0; r < m_konten.size(); ++r) zeileZeigen(r);
  // A reload drops any edits, so the unsaved flag is cleared before the result line is drawn.
  m_geaendert = false;
  m_laden = false;
  ergebnisZeigen();
  knoepfe();
  m_tabelle->setFocus();
}

bool TForm_Haushaltsplan::bearbeitbar() const {
  // Editable only when a plan exists, is not approved and is the newest version; older versions
  // and approved plans are read-only.
  return m_plan && !m_plan->beschlossen() && m_versionen.size() && m_plan->version == m_versionen.last().version;
}

void TForm_Haushaltsplan::knoepfe() {
  // last() is reached only when m_plan is set, and m_plan always comes from m_versionen, so the
  // list is not empty then.
  const bool letzte = m_plan && m_plan->version == m_versionen.last().version;
  // A new plan can be created only while the year has no version at all.
  m_neu->setEnabled(m_versionen.isEmpty());
  m_speichern->setEnabled(bearbeitbar());
  m_unter->setEnabled(bearbeitbar());
  m_beschliessen->setEnabled(bearbeitbar());
  m_verwerfen->setEnabled(bearbeitbar());
  // A supplement can start only from the newest version, and only once it is approved.
  m_nachtrag->setEnabled(letzte && m_plan->beschlossen());
  m_drucken_->setEnabled(m_plan.has_value());
  m_sollIst->setEnabled(m_plan.has_value());
  // Read-only states also block the editor, so no cell can even be opened.
  m_tabelle->setEditTriggers(bearbeitbar() ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                                 QAbstractItemView::EditKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
}

Planzeile* TForm_Haushaltsplan::linie(int zeile) {
  // value() avoids an out-of-range access. The returned pointer points into m_zeilen and is used
  // before m_zeilen is next modified.
  const int konto = m_konten.value(zeile).nummer;
  auto it = m_zeilen.find(konto);
  return it == m_zeilen.end() ? nullptr : &*it;
}

void TForm_Haushaltsplan::zeileZeigen(int r) {
  const Planenkonto& k = m_konten[r];
  const Planzeile* z = linie(r);
  // Items are made once and then only given new texts: an open editor keeps its cell.
  auto setzen = [&](int c, const QString& text, bool zahl, bool editierbar) {
    QTableWidgetItem* i = m_tabelle->item(r, c);
    if (!i) {
      i = new QTableWidgetItem;
      if (zahl) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_tabelle->setItem(r, c, i);
    }
    i->setText(text);
    // The editable flag is set again on every refresh, since a line can gain or lose sub-lines.
    i->setFlags(editierbar ? i->flags() | Qt::ItemIsEditable : i->flags() & ~Qt::ItemIsEditable);
  };
  setzen(Konto, QString::number(k.nummer), false, false);
  // A one-letter area code is shown after the name in brackets, matching the hint about shares.
  setzen(Name, k.name + (k.bereich.size() == 1 ? QStringLiteral(" (%1)").arg(k.bereich) : QString()), false, false);
  // The plan cell is locked once the line has sub-lines, whose sum is the account's plan.
  setzen(Plan, z ? betragText(z->betrag.roh()) : QString(), true, !(z && !z->unterzeilen.isEmpty()));
  setzen(Anteile, z ? anteileText(z->anteile, m_dc.BooelanVierBereiche) : QString(), false, true);
  setzen(Unter, z && !z->unterzeilen.isEmpty() ? QString::number(z->unterzeilen.size()) : QString(), true, false);
  const Bereich spalten[] = {Ideell, Wirtschaftlich, Vermoegen, Zweck};
  for (int b = 0; b < 4; ++b) setzen(BereichI + b, z ? betragText(z->bereiche[spalten[b]].roh()) : QString(), true, false);
  for (int j = 0; j < 3; ++j) {
    const auto it = m_ist[j].constFind(k.nummer);
    // An actual is the sum of the four area values; an account with no entry for that year stays
    // empty.
    setzen(Ist1 + j, it == m_ist[j].cend() ? QString() : betragText((*it)[0] + (*it)[1] + (*it)[2] + (*it)[3]), true, false);
  }
}

QString TForm_Haushaltsplan::eingabeFehler(int spalte, const QString& text, std::optional<zv::Anteile>* anteile) const {
  // For Plan, the result is betragPruefen's message, which is empty when the amount is valid.
  if (spalte == Plan) return betragPruefen(text).meldung;
  // Any other column is refused with a non-empty marker.
  if (spalte != Anteile) return QStringLiteral("-");
  // Shares may be separated by slashes, blanks or semicolons: '60/40', '60 40' and '60;40' read
  // alike.
  const QStringList teile = text.trimmed().split(QRegularExpression(QStringLiteral("[/ ;]+")), Qt::SkipEmptyParts);
  // An empty entry clears the shares, so the account's own area applies.
  if (teile.isEmpty()) {
    if (anteile) anteile->reset();
    return {};
  }
  zv::Anteile a{};
  const Bereich folge[] = {Ideell, Wirtschaftlich, Vermoegen, Zweck};
  for (int i = 0; i < teile.size(); ++i) {
    bool ok = false;
    const int n = teile[i].toInt(&ok);
    // Each part must be an integer, with at most 2 parts, or 4 when the club keeps four areas;
    // '50/30/20' is refused in a two-area club.
    if (!ok || i >= (m_dc.BooelanVierBereiche ? 4 : 2))
      return QStringLiteral("Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne Komma) mit einem "
                            "Wert zwischen 0 und 100 eingetragen werden.");
    // Parts are taken in the order ideell, wirtschaftlich, Vermögen, Zweck, and missing ones stay
    // 0: '60' alone gives ideell 60 and wirtschaftlich 0 before anteilePruefen checks the whole
    // set.
    a[folge[i]] = n;
  }
  if (const QString f = anteilePruefen(a, m_dc.BooelanVierBereiche); !f.isEmpty()) return f;
  // The parsed shares are handed back only when the whole text has passed.
  if (anteile) *anteile = a;
  return {};
}

bool TForm_Haushaltsplan::eingabe(int zeile, int spalte, const QString& text) {
  // Ignored while a message is open (m_stumm), when the plan is read-only, for a row outside the
  // table, and for any column other than Plan and Anteile.
  if (m_stumm || !bearbeitbar() || zeile < 0 || zeile >= m_konten.size() || (spalte != Plan && spalte != Anteile)) return false;
  const Planenkonto& k = m_konten[zeile];
  // An account without a line starts from a new line that holds only its number.
  Planzeile z = linie(zeile) ? *linie(zeile) : Planzeile{k.nummer};
  std::optional<zv::Anteile> anteile;
  // On an error the row and the result line are redrawn from the stored line, which drops what was
  // typed.
  if (const QString f = eingabeFehler(spalte, text, &anteile); !f.isEmpty()) {
    m_dc.meldungen().info(f);
    zeileZeigen(zeile);
    ergebnisZeigen();
    return false;
  }
  // The amount is present because eingabeFehler found no message for this text.
  if (spalte == Plan) z.betrag = *betragPruefen(text).betrag;
  else z.anteile = anteile;
  // zeileRechnen brings the line up to date for the account's area and the club's number of areas
  // before it is compared and stored.
  zeileRechnen(z, k.bereich, m_dc.BooelanVierBereiche);
  // Retyping an identical value does not mark the plan as changed; a line for an account that had
  // none always does.
  if (m_zeilen.value(k.nummer, Planzeile{}) != z || !m_zeilen.contains(k.nummer)) m_geaendert = true;
  m_zeilen.insert(k.nummer, z);
  zeileZeigen(zeile);
  ergebnisZeigen();
  return true;
}

void TForm_Haushaltsplan::vorschau(int zeile, const QString& text) {
  const std::optional<double> w = betragLesen(text);
  // An amount that cannot be read or is out of range shows the result without any preview.
  if (!w || !betragImBereich(rundeCent(*w))) return ergebnisZeigen();
  // The preview uses the typed amount rounded to cents.
  ergebnisZeigen(std::pair{zeile, Geld::ausDouble(rundeCent(*w))});
}

void TForm_Haushaltsplan::ergebnisZeigen(const std::optional<std::pair<int, Geld>>& vorschau) {
  // The result is computed on a temporary version, so the preview never changes m_zeilen.
  Planversion p;
  p.zeilen = m_zeilen.values();
  // A preview row beyond the accounts is ignored.
  if (vorschau && vorschau->first < m_konten.size()) {
    const Planenkonto& k = m_konten[vorschau->first];
    Planzeile z = m_zeilen.value(k.nummer, Planzeile{k.nummer});
    // A line with sub-lines keeps its stored amount; the preview does not apply to it.
    if (z.unterzeilen.isEmpty()) {
      z.betrag = vorschau->second;
      zeileRechnen(z, k.bereich, m_dc.BooelanVierBereiche);
      // The stored line of that account, if there is one, is replaced by the preview line.
      p.zeilen.removeIf([&](const Planzeile& x) { return x.konto == k.nummer; });
      p.zeilen << z;
    }
  }
  try {
    const Planergebnis e = ergebnis(p);
    QString t = QStringLiteral("Planergebnis:  ideell %1 €   wirtschaftlich %2 €").arg(betragText(e.bereich[Ideell]), betragText(e.bereich[Wirtschaftlich]));
    if (m_dc.BooelanVierBereiche)
      t += QStringLiteral("   Vermögensverwaltung %1 €   Zweckbetrieb %2 €").arg(betragText(e.bereich[Vermoegen]), betragText(e.bereich[Zweck]));
    t += QStringLiteral("   gesamt %1 €  (Einnahmen %2 €, Ausgaben %3 €)").arg(betragText(e.gesamt), betragText(e.einnahmen), betragText(e.ausgaben));
    if (m_geaendert) t += QStringLiteral("   – nicht gespeichert");
    m_ergebnis->setText(t);
  } catch (const GeldUeberlauf&) {
    m_ergebnis->setText(QString::fromUtf8(GeldGrenzeMeldung));
  }
}

QString TForm_Haushaltsplan::ergebnisText() const { return m_ergebnis->text(); }

bool TForm_Haushaltsplan::eventFilter(QObject* o, QEvent* e) {
  if (o == m_tabelle && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int r = m_tabelle->currentRow(), c = m_tabelle->currentColumn();
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && r >= 0) {
      // Enter on the last row stays on that row.
      m_tabelle->setCurrentCell(qMin(r + 1, m_tabelle->rowCount() - 1), c);
      return true;
    }
    if (k->key() == Qt::Key_Delete && bearbeitbar() && r >= 0 && (c == Plan || c == Anteile)) {
      const int konto = m_konten[r].nummer;
      // Delete in the Plan cell removes the account's whole line, sub-lines and shares included.
      // It counts as a change only when there was a line.
      if (c == Plan && m_zeilen.remove(konto)) m_geaendert = true;
      // Delete in Anteile clears the shares through eingabe, as if an empty text were typed.
      if (c == Anteile && m_zeilen.contains(konto)) eingabe(r, Anteile, QString());
      zeileZeigen(r);
      ergebnisZeigen();
      return true;
    }
  }
  // Enter in an open editor commits the cell and moves down, as in the booking entry.
  if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(o) && o->parent() && o->parent()->parent() == m_tabelle) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      const int r = m_tabelle->currentRow(), c = m_tabelle->currentColumn();
      // A refused text keeps its editor open with the message; a good one is taken when the
      // cursor moves on (the view hands the editor's text to the delegate then).
      const QString text = static_cast<QLineEdit*>(o)->text();
      if (const QString f = eingabeFehler(c, text); !f.isEmpty()) {
        // The message takes the focus and with it the editor; what was typed comes back into
        // a new editor on the same cell, for correction.
        m_stumm = true;
        // m_stumm makes eingabe ignore the commit the view makes when the message takes the focus,
        // so the refused text is neither stored nor reported a second time.
        m_dc.meldungen().info(f);
        m_stumm = false;
        // Deferred until the closed editor is gone; the newest line edit in the viewport is taken
        // as the new editor.
        QTimer::singleShot(0, this, [this, r, c, text] {
          m_tabelle->setCurrentCell(r, c);
          m_tabelle->edit(m_tabelle->model()->index(r, c));
          const QList<QLineEdit*> editoren = m_tabelle->viewport()->findChildren<QLineEdit*>();
          if (!editoren.isEmpty()) {
            editoren.last()->setText(text);
            editoren.last()->selectAll();
            editoren.last()->setFocus();
          }
        });
        return true;
      }
      // A good text moves down a row, and the view commits it as the current cell changes; on the
      // last row the focus goes back to the table instead.
      if (r + 1 < m_tabelle->rowCount()) m_tabelle->setCurrentCell(r + 1, c);
      else m_tabelle->setFocus();
      return true;
    }
  }
  // All other events go to the dialog's own filter.
  return BelvoroDialog::eventFilter(o, e);
}

bool TForm_Haushaltsplan::aenderungenBehandeln() {
  if (!m_geaendert) return true;
  // True when the user agrees to discard the changes.
  return m_dc.meldungen().frage(QStringLiteral("Die Änderungen am Haushaltsplan sind noch nicht gespeichert.\r\rSollen sie "
                                               "verworfen werden?"));
}

void TForm_Haushaltsplan::reject() {
  if (!aenderungenBehandeln()) return;
  // Cleared so that nothing asks again while the dialog closes.
  m_geaendert = false;
  BelvoroDialog::reject();
}

void TForm_Haushaltsplan::ButtonNeuClick() {
  TForm_Haushalt_Start d(m_dc, this);
  zeigen(d);
  // Closed without Anlegen: nothing is created.
  if (d.result() != QDialog::Accepted) return;
  try {
    entwurfAnlegen(m_dc, d.start(), d.prozent());
    laden();
  } catch (const Abgelehnt& a) {
    m_dc.meldungen().info(a.meldung());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

void TForm_Haushaltsplan::ButtonSpeichernClick() {
  if (!bearbeitbar()) return;
  try {
    // Saves every line and then reloads, which also clears the unsaved flag.
    entwurfSpeichern(m_dc, m_zeilen.values());
    laden();
  } catch (const Abgelehnt& a) {
    m_dc.meldungen().info(a.meldung());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

void TForm_Haushaltsplan::ButtonUnterpositionenClick() {
  const int r = m_tabelle->currentRow();
  // Needs a selected row and an editable plan.
  if (!bearbeitbar() || r < 0) return;
  const Planenkonto& k = m_konten[r];
  Planzeile z = m_zeilen.value(k.nummer, Planzeile{k.nummer});
  TForm_Haushalt_Unterpositionen d(m_dc, QStringLiteral("%1 %2").arg(k.nummer).arg(k.name), z.unterzeilen, this);
  zeigen(d);
  if (d.result() != QDialog::Accepted) return;
  // The dialog's list replaces the sub-lines as a whole.
  z.unterzeilen = d.zeilen();
  try {
    zeileRechnen(z, k.bereich, m_dc.BooelanVierBereiche);
  } catch (const GeldUeberlauf&) {
    m_dc.meldungen().info(QString::fromUtf8(GeldGrenzeMeldung));
    return;
  }
  m_zeilen.insert(k.nummer, z);
  // Marked as changed even when the same sub-lines came back.
  m_geaendert = true;
  zeileZeigen(r);
  ergebnisZeigen();
}

void TForm_Haushaltsplan::ButtonBeschliessenClick() {
  if (!bearbeitbar()) return;
  // Unsaved edits are saved first. A save that is refused or fails skips laden(), the only step
  // that clears m_geaendert, so the next line stops here.
  if (m_geaendert) ButtonSpeichernClick();
  if (m_geaendert) return;  // refused
  TForm_Haushalt_Beschluss d(m_dc, false, this);
  mitDatum(d, [this, &d] { beschliessen(m_dc, d.datum(), d.text()); });
}

void TForm_Haushaltsplan::ButtonNachtragClick() {
  // The same dialog class with nachtrag set asks for a date and a reason.
  TForm_Haushalt_Beschluss d(m_dc, true, this);
  mitDatum(d, [this, &d] { nachtragAnlegen(m_dc, d.datum(), d.text()); });
}

void TForm_Haushaltsplan::mitDatum(TForm_Haushalt_Beschluss& d, const std::function<void()>& schritt) {
  // A refused date brings the dialog back with what was typed.
  for (int versuch = 0; versuch < 20; ++versuch) {
    zeigen(d);
    if (d.result() != QDialog::Accepted) return;
    try {
      schritt();
      // The reload shows the new approval or supplement as the current version.
      laden();
      return;
    } catch (const Abgelehnt& a) {
      m_dc.meldungen().info(a.meldung());
    } catch (const std::exception& e) {
      fehlerZeigen(e);
      return;
    }
  }
}

void TForm_Haushaltsplan::ButtonVerwerfenClick() {
  if (!bearbeitbar()) return;
  if (!m_dc.meldungen().frage(QStringLiteral("Soll der Entwurf wirklich verworfen werden? Beschlossene Fassungen bleiben erhalten.")))
    return;
  try {
    // Afterwards laden() shows whatever versions the database still holds.
    entwurfVerwerfen(m_dc);
    laden();
  } catch (const Abgelehnt& a) {
    m_dc.meldungen().info(a.meldung());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

void TForm_Haushaltsplan::ButtonDruckenClick() { drucken(VorlagePlan); }
void TForm_Haushaltsplan::ButtonSollIstClick() { drucken(VorlageSollIst); }

void TForm_Haushaltsplan::drucken(const QString& vorlage) {
  // Nothing is printed without a plan. Unsaved edits must be discarded first, since printing
  // closes the window.
  if (!m_plan || !aenderungenBehandeln()) return;
  m_geaendert = false;
  // The version number is taken before the window is closed.
  const int v = m_plan->version;
  // The dialog is accepted before the print callback runs.
  accept();
  // Without a callback the window only closes.
  if (m_drucken) m_drucken(vorlage, v);
}
