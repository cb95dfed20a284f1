/*
 * Holds three modal budget forms. Each is a vertical layout with an OK button wired to
 * ButtonOKClick, plus Abbrechen. ButtonOKClick checks the entries: on bad input it shows a message
 * and refocuses the field; otherwise it stores the parsed value and accepts. Callers read
 * start/prozent, datum/text or zeilen only after acceptance, since before that they hold defaults.
 * One Beschluss class serves both approval and supplementary budget and picks its fields by
 * `nachtrag`.
 */
#include "gui/haushalt/Haushaltsdialoge.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::haushalt;

namespace {

// OK and Abbrechen at the bottom right; OK is the default of these small forms.
void knoepfe(QVBoxLayout* l, QDialog* d, QPushButton* ok) {
  auto* abbrechen = dialogKnopf(QStringLiteral("Abbrechen"), "ButtonAbbrechen", d);
  QObject::connect(abbrechen, &QPushButton::clicked, d, &QDialog::reject);
  // Default plus autoDefault lets Enter anywhere in the form press OK.
  ok->setDefault(true);
  ok->setAutoDefault(true);
  auto* reihe = new QHBoxLayout;
  reihe->addStretch();
  reihe->addWidget(ok);
  reihe->addWidget(abbrechen);
  // The stretch before the row keeps the buttons at the bottom of the fixed-size dialog.
  l->addStretch();
  l->addLayout(reihe);
}

}  // namespace

// ---------------------------------------------------------------- start

TForm_Haushalt_Start::TForm_Haushalt_Start(TForm_DataCon& dc, QWidget* parent) : BelvoroDialog(dc, QSize(520, 330), parent) {
  setObjectName(QStringLiteral("TForm_Haushalt_Start"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(feldTitel(QStringLiteral("Haushaltsplan %1 anlegen").arg(dc.IntegerAktJahr), this));
  m_art = new QButtonGroup(this);
  const char* const texte[] = {"leer beginnen", "aus den Ist-Zahlen des Vorjahres", "Plan aus Vorjahr übernehmen"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(texte[i]), this);
    r->setObjectName(QStringLiteral("RadioStart%1").arg(i));
    // The ids 0, 1 and 2 are what start() and waehlen() convert to and from Start.
    m_art->addButton(r, i);
    l->addWidget(r);
  }
  // The second choice, the previous year's actual figures, is preselected.
  m_art->button(1)->setChecked(true);
  l->addSpacing(8);
  l->addWidget(feldTitel(QStringLiteral("Verändert um (Prozent, z. B. 3 oder -5)"), this));
  m_prozent = new QLineEdit(QStringLiteral("0"), this);
  m_prozent->setObjectName(QStringLiteral("EditProzent"));
  m_prozent->setMaximumWidth(120);
  l->addWidget(m_prozent);
  l->addWidget(feldNotiz(QStringLiteral("Jeder Betrag wird um diesen Prozentsatz verändert und auf Cent gerundet."), this));
  auto* ok = dialogKnopf(QStringLiteral("Anlegen"), "ButtonOK", this);
  connect(ok, &QPushButton::clicked, this, &TForm_Haushalt_Start::ButtonOKClick);
  knoepfe(l, this, ok);
}

Start TForm_Haushalt_Start::start() const { return Start(m_art->checkedId()); }
// Stays 0 until ButtonOKClick accepts a value.
double TForm_Haushalt_Start::prozent() const { return m_wert; }

void TForm_Haushalt_Start::waehlen(Start s, const QString& prozent) {
  m_art->button(int(s))->setChecked(true);
  m_prozent->setText(prozent);
}

void TForm_Haushalt_Start::ButtonOKClick() {
  const QString t = m_prozent->text().trimmed();
  // An empty field counts as 0. A dot is turned into a comma before parsing, so 3.5 is read the
  // same as 3,5.
  const std::optional<double> p = t.isEmpty() ? std::optional<double>(0.0) : parseZahl(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')));
  // The bounds are inclusive: -100 and 1000 pass, while -100.5 and 1000.5 are refused and the
  // field is selected for retyping.
  if (!p || *p < -100.0 || *p > 1000.0) {
    m_dc.meldungen().info(QStringLiteral("Die Veränderung muss eine Zahl zwischen -100 und 1000 sein."));
    m_prozent->setFocus();
    m_prozent->selectAll();
    return;
  }
  m_wert = *p;
  accept();
}

// ---------------------------------------------------------------- approval, supplementary budget

TForm_Haushalt_Beschluss::TForm_Haushalt_Beschluss(TForm_DataCon& dc, bool nachtrag, QWidget* parent)
    : BelvoroDialog(dc, QSize(520, 300), parent), m_nachtrag(nachtrag) {
  setObjectName(nachtrag ? QStringLiteral("TForm_Haushalt_Nachtrag") : QStringLiteral("TForm_Haushalt_Beschluss"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(feldTitel(nachtrag ? QStringLiteral("Nachtrag zum Haushaltsplan %1").arg(dc.IntegerAktJahr)
                                  : QStringLiteral("Haushaltsplan %1 beschließen").arg(dc.IntegerAktJahr),
                         this));
  QLabel* hinweis = feldNotiz(nachtrag ? QStringLiteral("Der beschlossene Plan bleibt unverändert erhalten. Der Nachtrag beginnt "
                                                   "als Kopie und wird nach der Änderung wieder beschlossen.")
                                  : QStringLiteral("Nach dem Beschluss ändern Sie den Plan nur noch mit einem Nachtrag."),
                         this);
  hinweis->setWordWrap(true);
  l->addWidget(hinweis);
  l->addWidget(feldTitel(nachtrag ? QStringLiteral("Datum des Nachtrags (TT.MM.JJJJ)") : QStringLiteral("Datum des Beschlusses (TT.MM.JJJJ)"), this));
  // Prefilled with today's date from the data connection's clock.
  m_datum = new QLineEdit(formatDatum(dc.uhr().heute()), this);
  m_datum->setObjectName(QStringLiteral("EditDatum"));
  m_datum->setMaximumWidth(140);
  l->addWidget(m_datum);
  // Only one of m_grund and m_durch is created, so the other stays null. text() and ausfuellen
  // choose by m_nachtrag and touch only the one that exists.
  if (nachtrag) {
    l->addWidget(feldTitel(QStringLiteral("Grund"), this));
    m_grund = new QLineEdit(this);
    m_grund->setObjectName(QStringLiteral("EditGrund"));
    eingabeBegrenzen(m_grund, GrundLaenge);
    l->addWidget(m_grund);
  } else {
    l->addWidget(feldTitel(QStringLiteral("Beschlossen durch"), this));
    m_durch = new QComboBox(this);
    m_durch->setObjectName(QStringLiteral("ComboDurch"));
    m_durch->addItems({Mitgliederversammlung, Vorstand});
    l->addWidget(m_durch);
  }
  auto* ok = dialogKnopf(nachtrag ? QStringLiteral("Nachtrag anlegen") : QStringLiteral("Beschließen"), "ButtonOK", this);
  connect(ok, &QPushButton::clicked, this, &TForm_Haushalt_Beschluss::ButtonOKClick);
  knoepfe(l, this, ok);
}

QString TForm_Haushalt_Beschluss::text() const { return m_nachtrag ? m_grund->text().trimmed() : m_durch->currentText(); }

void TForm_Haushalt_Beschluss::ausfuellen(const QString& datum, const QString& text) {
  m_datum->setText(datum);
  if (m_nachtrag) m_grund->setText(text);
  else m_durch->setCurrentText(text);
}

void TForm_Haushalt_Beschluss::ButtonOKClick() {
  const std::optional<QDate> d = parseDatum(m_datum->text().trimmed());
  if (!d) {
    m_dc.meldungen().info(QStringLiteral("Bitte geben Sie das Datum vollständig ein, zum Beispiel 15.03.%1.").arg(m_dc.IntegerAktJahr));
    m_datum->setFocus();
    return;
  }
  // A supplement needs a reason. An approval always has a body, since the combo box offers only
  // the two choices.
  if (m_nachtrag && text().isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Bitte geben Sie den Grund des Nachtrags an."));
    m_grund->setFocus();
    return;
  }
  // The date is stored only after every check has passed.
  m_wert = *d;
  accept();
}

// ---------------------------------------------------------------- sub-lines

TForm_Haushalt_Unterpositionen::TForm_Haushalt_Unterpositionen(TForm_DataCon& dc, const QString& konto,
                                                               const QList<Unterzeile>& zeilen, QWidget* parent)
    : BelvoroDialog(dc, QSize(560, 460), parent) {
  setObjectName(QStringLiteral("TForm_Haushalt_Unterpositionen"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(feldTitel(QStringLiteral("Unterpositionen: %1").arg(konto), this));
  QLabel* hinweis = feldNotiz(QStringLiteral("Ihre Summe ist der Plan des Kontos. Einnahmen positiv, Ausgaben mit Minus (z. B. 250-). "
                                             "Eine Zeile ohne Text und Betrag entfällt."),
                              this);
  hinweis->setWordWrap(true);
  l->addWidget(hinweis);
  // Three empty rows beyond the given lines, and at least eight rows in all: 2 lines give 8 rows,
  // 7 lines give 10.
  m_tabelle = new QTableWidget(qMax(int(zeilen.size()) + 3, 8), 2, this);
  m_tabelle->setObjectName(QStringLiteral("StringGrid_Unterpositionen"));
  m_tabelle->setHorizontalHeaderLabels({QStringLiteral("Text"), QStringLiteral("Betrag in €")});
  m_tabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_tabelle->setColumnWidth(1, 140);
  for (int i = 0; i < zeilen.size(); ++i) {
    m_tabelle->setItem(i, 0, new QTableWidgetItem(zeilen[i].text));
    // Existing amounts are shown through formatBetrag and read back by betragPruefen on OK.
    auto* b = new QTableWidgetItem(formatBetrag(zeilen[i].betrag.toDouble()));
    b->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tabelle->setItem(i, 1, b);
  }
  l->addWidget(m_tabelle, 1);
  auto* ok = dialogKnopf(QStringLiteral("Übernehmen"), "ButtonOK", this);
  connect(ok, &QPushButton::clicked, this, &TForm_Haushalt_Unterpositionen::ButtonOKClick);
  knoepfe(l, this, ok);
  // Undoes the default set in knoepfe, so Enter while typing in the grid does not press
  // Übernehmen.
  ok->setDefault(false);
}

void TForm_Haushalt_Unterpositionen::ButtonOKClick() {
  QList<Unterzeile> l;
  for (int r = 0; r < m_tabelle->rowCount(); ++r) {
    // Cells that were never typed into have no item and count as empty.
    const QString text = m_tabelle->item(r, 0) ? m_tabelle->item(r, 0)->text().trimmed() : QString();
    const QString betrag = m_tabelle->item(r, 1) ? m_tabelle->item(r, 1)->text().trimmed() : QString();
    // Rows with neither text nor amount are skipped. A row with only one of the two is checked in
    // full.
    if (text.isEmpty() && betrag.isEmpty()) continue;
    // The first bad row stops the loop, selects the faulty cell and leaves the previous result
    // unchanged.
    if (text.size() > TextLaenge) {
      m_dc.meldungen().info(QStringLiteral("Der Text einer Unterposition darf höchstens %1 Zeichen lang sein.").arg(TextLaenge));
      m_tabelle->setCurrentCell(r, 0);
      return;
    }
    const Betragseingabe e = betragPruefen(betrag);
    if (!e.betrag) {
      m_dc.meldungen().info(e.meldung);
      m_tabelle->setCurrentCell(r, 1);
      return;
    }
    l << Unterzeile{text, *e.betrag};
  }
  // Only a table that passes every check replaces the result, in row order.
  m_ergebnis = l;
  accept();
}
