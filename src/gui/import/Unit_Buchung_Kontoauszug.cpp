/*
 * Two dialogs of the statement import. TForm_Buchung_CsvZuordnung maps the columns of a CSV file
 * to statement fields, with a live preview. TForm_Buchung_Kontoauszug reads a statement file
 * (showing the mapping dialog first for CSV), settles the bank account and the financial account,
 * fills an ImportpostenModel with the rows and shows counts and the balance comparison. It then
 * books the marked rows. Control runs KontoauszugImportieren → dateiLaden → neuAufbauen →
 * anzeigen, and on the button ButtonBuchenClick → buchen. State shared across these steps is
 * m_gelesen, m_zuordnung, m_konto, m_endsaldo and m_auszugsbeleg.
 */
#include "gui/import/Unit_Buchung_Kontoauszug.h"

#include "common/Formate.h"
#include "common/Services.h"
#include "hilfe/Hilfe.h"
#include "data/Unit_DataCon.h"
#include "gui/belege/Belegablage.h"
#include "gui/common/GemalterKopf.h"
#include "gui/import/ImportpostenModel.h"
#include "import/Auszugsabgleich.h"
#include "import/Bankkonten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

using namespace zv;
using namespace zv::import;

// --- CSV mapping

namespace {
// The order must match the field array in spaltenZiel: title i labels the combo box that writes
// field i.
const QStringList spaltenTitel{QStringLiteral("Buchungstag"),      QStringLiteral("Valutadatum"),
                               QStringLiteral("Betrag"),           QStringLiteral("Verwendungszweck"),
                               QStringLiteral("Name"),             QStringLiteral("IBAN"),
                               QStringLiteral("Kundenreferenz"),   QStringLiteral("Buchungstext"),
                               QStringLiteral("Info (vorgemerkt)"), QStringLiteral("BIC"),
                               QStringLiteral("Eigenes Konto (IBAN)")};
// i must lie from 0 to 10; callers loop over m_spalten, which has one combo box per title.
int* spaltenZiel(CsvZuordnung& z, int i) {
  int* ziele[] = {&z.datum, &z.valuta,   &z.betrag,       &z.zweck, &z.name, &z.iban,
                  &z.referenz, &z.buchungstext, &z.info, &z.bic, &z.konto};
  return ziele[i];
}
}  // namespace

TForm_Buchung_CsvZuordnung::TForm_Buchung_CsvZuordnung(TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(900, 640), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_CsvZuordnung"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(new QLabel(QStringLiteral("Spalten der CSV-Datei zuordnen"), this));
  auto* form = new QFormLayout;
  m_vorlage = new QComboBox(this);
  m_vorlage->addItem(QStringLiteral("(eigene Zuordnung)"));
  for (const CsvVorlage& v : csvVorlagen()) m_vorlage->addItem(v.name);
  form->addRow(QStringLiteral("Vorlage"), m_vorlage);
  m_trenner = new QComboBox(this);
  m_trenner->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("Tabulator")});
  form->addRow(QStringLiteral("Trennzeichen"), m_trenner);
  m_komma = new QCheckBox(QStringLiteral("Dezimalkomma"), this);
  form->addRow(QString(), m_komma);
  m_kodierung = new QComboBox(this);
  m_kodierung->addItems({QStringLiteral("Windows-1252"), QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1")});
  form->addRow(QStringLiteral("Kodierung"), m_kodierung);
  // From 0 to 50 leading lines can be skipped.
  m_kopf = new QSpinBox(this);
  m_kopf->setRange(0, 50);
  form->addRow(QStringLiteral("Kopfzeilen überspringen"), m_kopf);
  l->addLayout(form);
  // The columns two by two, so the preview keeps its room.
  auto* spalten = new QGridLayout;
  // Title i goes to row i/2 in column (i%2)*2, with its combo box beside it. For example, i=3
  // lands in row 1, columns 2 and 3.
  for (int i = 0; i < spaltenTitel.size(); ++i) {
    auto* c = new QComboBox(this);
    m_spalten << c;
    auto* titel = new QLabel(spaltenTitel[i], this);
    titel->setBuddy(c);
    spalten->addWidget(titel, i / 2, (i % 2) * 2);
    spalten->addWidget(c, i / 2, (i % 2) * 2 + 1);
  }
  // Only the combo box columns stretch, so the labels keep their natural width.
  spalten->setColumnStretch(1, 1);
  spalten->setColumnStretch(3, 1);
  l->addLayout(spalten);
  m_vorschau = new QTableWidget(this);
  m_vorschau->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->addWidget(m_vorschau, 1);
  m_fehler = new QLabel(this);
  m_fehler->setWordWrap(true);
  l->addWidget(m_fehler);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch();
  QPushButton* ok = dialogKnopf(QStringLiteral("Übernehmen"), "ButtonOK", this);
  ok->setProperty("rolle", QStringLiteral("corner"));
  QPushButton* ab = dialogKnopf(QStringLiteral("Abbrechen"), "ButtonAbbrechen", this);
  knoepfe->addWidget(ok);
  knoepfe->addWidget(ab);
  l->addLayout(knoepfe);
  connect(ok, &QPushButton::clicked, this, &TForm_Buchung_CsvZuordnung::ButtonOKClick);
  connect(ab, &QPushButton::clicked, this, &QDialog::reject);
  // Index 0 is the own mapping, so preset i-1 applies; choosing index 0 changes nothing. A fitting
  // preset refills every control through vorbereiten.
  connect(m_vorlage, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i <= 0) return;
    if (auto z = csvVorlageAnwenden(csvVorlagen()[i - 1], m_daten)) vorbereiten(m_daten, *z);
    else m_fehler->setText(QStringLiteral("Die Datei hat nicht die Spalten dieser Vorlage."));
  });
  // Any change of separator, encoding, decimal comma, header lines or a column rebuilds the
  // preview.
  for (QComboBox* c : {m_trenner, m_kodierung})
    connect(c, &QComboBox::currentIndexChanged, this, &TForm_Buchung_CsvZuordnung::VorschauAktualisieren);
  connect(m_komma, &QCheckBox::toggled, this, &TForm_Buchung_CsvZuordnung::VorschauAktualisieren);
  connect(m_kopf, &QSpinBox::valueChanged, this, &TForm_Buchung_CsvZuordnung::VorschauAktualisieren);
  for (QComboBox* c : m_spalten)
    connect(c, &QComboBox::currentIndexChanged, this, &TForm_Buchung_CsvZuordnung::VorschauAktualisieren);
}

// Must be called before exec, because the preview and zuordnung depend on m_daten and m_layout.
void TForm_Buchung_CsvZuordnung::vorbereiten(const QByteArray& daten, const CsvZuordnung& z) {
  m_daten = daten;
  m_layout = z;
  // Blocked so that each control set here does not redraw the preview; one explicit redraw follows
  // at the end.
  const QSignalBlocker b1(m_trenner), b2(m_kodierung), b3(m_komma), b4(m_kopf);
  // A separator other than comma or tab is shown as ';', and an unknown encoding as Windows-1252.
  m_trenner->setCurrentIndex(z.trenner == QLatin1Char(',') ? 1 : z.trenner == QLatin1Char('\t') ? 2 : 0);
  m_kodierung->setCurrentIndex(z.kodierung == Kodierung::Utf8 ? 1 : z.kodierung == Kodierung::Latin1 ? 2 : 0);
  m_komma->setChecked(z.dezimalkomma);
  m_kopf->setValue(z.kopfzeilen);
  {
    // The bank's layout is named when the mapping is its own.
    const QSignalBlocker b(m_vorlage);
    // The first preset whose applied mapping has the same zuordnungText as z is selected; if none
    // matches, the own mapping stays.
    int vorlage = 0;
    for (int i = 0; i < csvVorlagen().size() && vorlage == 0; ++i)
      if (const auto v = csvVorlageAnwenden(csvVorlagen()[i], daten); v && zuordnungText(*v) == zuordnungText(z))
        vorlage = i + 1;
    m_vorlage->setCurrentIndex(vorlage);
  }
  // spaltenZiel takes a non-const mapping, so it reads from a copy.
  CsvZuordnung kopie = z;
  for (int i = 0; i < m_spalten.size(); ++i) {
    const QSignalBlocker b(m_spalten[i]);
    m_spalten[i]->clear();
    m_spalten[i]->addItem(QStringLiteral("(keine)"));
    // Each box has 41 entries, where entry n is column n. A field value of -1 selects "(keine)",
    // and a value of 0 selects "Spalte 1".
    for (int n = 1; n <= 40; ++n) m_spalten[i]->addItem(QStringLiteral("Spalte %1").arg(n));
    m_spalten[i]->setCurrentIndex(*spaltenZiel(kopie, i) + 1);
  }
  VorschauAktualisieren();
}

CsvZuordnung TForm_Buchung_CsvZuordnung::zuordnung() const {
  // What a bank's layout knows beyond the columns shown here (currency, own account, fee).
  CsvZuordnung z = m_layout;
  z.trenner = m_trenner->currentIndex() == 1 ? QLatin1Char(',') : m_trenner->currentIndex() == 2 ? QLatin1Char('\t')
                                                                                                 : QLatin1Char(';');
  z.kodierung = m_kodierung->currentIndex() == 1   ? Kodierung::Utf8
                : m_kodierung->currentIndex() == 2 ? Kodierung::Latin1
                                                   : Kodierung::Windows1252;
  z.dezimalkomma = m_komma->isChecked();
  z.kopfzeilen = m_kopf->value();
  // The index minus one gives the field value, so "(keine)" gives -1 and "Spalte 3" gives 2.
  for (int i = 0; i < m_spalten.size(); ++i) *spaltenZiel(z, i) = m_spalten[i]->currentIndex() - 1;
  return z;
}

void TForm_Buchung_CsvZuordnung::VorschauAktualisieren() {
  const CsvZuordnung z = zuordnung();
  QString fehler;
  // Only the first 64 KiB are decoded, which keeps the preview fast on large files; decoding
  // problems go to fehler.
  const QString text = csvText(m_daten.left(64 * 1024), z.kodierung, &fehler);
  QList<int> nummern;
  // nummern receives one number per record; it is compared with kopfzeilen below to grey out
  // skipped lines.
  const QList<QStringList> saetze = csvZerlegen(text, z.trenner, &nummern);
  int spalten = 0;
  // The table is as wide as the longest record.
  for (const QStringList& s : saetze) spalten = std::max(spalten, int(s.size()));
  // Enough rows to see the header lines and a good part of the data below them.
  const int zeilen = std::min<int>(z.kopfzeilen + 25, saetze.size());
  m_vorschau->clear();
  m_vorschau->setColumnCount(spalten);
  m_vorschau->setRowCount(zeilen);
  QStringList kopf;
  for (int c = 0; c < spalten; ++c) {
    QString t = QStringLiteral("Spalte %1").arg(c + 1);
    for (int i = 0; i < m_spalten.size(); ++i)
      if (m_spalten[i]->currentIndex() - 1 == c) t += QStringLiteral("\n") + spaltenTitel[i];
    kopf << t;
  }
  m_vorschau->setHorizontalHeaderLabels(kopf);
  for (int r = 0; r < zeilen; ++r) {
    for (int c = 0; c < saetze[r].size(); ++c) {
      auto* item = new QTableWidgetItem(saetze[r][c]);
      // With 2 header lines, the records numbered 1 and 2 are drawn in grey.
      if (nummern[r] <= z.kopfzeilen) item->setForeground(QColor(0x80, 0x80, 0x80));  // skipped
      m_vorschau->setItem(r, c, item);
    }
  }
  // Each column as wide as its titles and first lines, so no title is cut; a long text is
  // held to a width that leaves room for the others.
  m_vorschau->resizeColumnsToContents();
  const QFontMetrics fm(m_vorschau->horizontalHeader()->font());
  for (int c = 0; c < spalten; ++c) {
    int titel = 0;
    // The width is the widest title line plus 16, or the content width capped at 200, whichever is
    // larger. For example, content of 350 and a title of 120 give 200.
    for (const QString& t : kopf[c].split(QLatin1Char('\n'))) titel = std::max(titel, fm.horizontalAdvance(t) + 16);
    m_vorschau->setColumnWidth(c, std::max(titel, std::min(m_vorschau->columnWidth(c), 200)));
  }
  m_fehler->setText(fehler);
}

void TForm_Buchung_CsvZuordnung::ButtonOKClick() {
  // An invalid mapping keeps the dialog open with the reason from csvZuordnungFehlt.
  if (!zuordnung().gueltig()) {
    m_fehler->setText(csvZuordnungFehlt(zuordnung()) +
                      QStringLiteral(" Bitte ordnen Sie mindestens die Spalten Buchungstag und Betrag zu."));
    return;
  }
  accept();
}

// --- review

TForm_Buchung_Kontoauszug::TForm_Buchung_Kontoauszug(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl,
                                                     QWidget* parent)
    : BelvoroDialog(dc, QSize(1280, 700), parent), m_dateiwahl(std::move(dateiwahl)) {
  setObjectName(QStringLiteral("TForm_Buchung_Kontoauszug"));
  auto* l = new QVBoxLayout(this);
  auto* titel = new QLabel(QStringLiteral("Kontoauszug prüfen und buchen"), this);
  titel->setObjectName(QStringLiteral("TextTitel"));
  titel->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(titel);
  auto* kontozeile = new QHBoxLayout;
  kontozeile->addWidget(feldTitel(QStringLiteral("Buchen in das Finanzkonto:"), this));
  m_kontowahl = new QComboBox(this);
  m_kontowahl->setObjectName(QStringLiteral("ComboBoxFinanzkonto"));
  m_kontowahl->setMinimumWidth(320);
  kontozeile->addWidget(m_kontowahl);
  kontozeile->addStretch();
  l->addLayout(kontozeile);
  m_kopf = feldNotiz(QString(), this);
  m_kopf->setWordWrap(true);
  l->addWidget(m_kopf);
  m_abgleich = new QLabel(this);
  m_abgleich->setObjectName(QStringLiteral("TextAbgleich"));
  m_abgleich->setWordWrap(true);
  m_abgleich->setTextFormat(Qt::RichText);
  l->addWidget(m_abgleich);
  // activated fires only on user choice; the item data holds the financial account number.
  connect(m_kontowahl, &QComboBox::activated, this, [this](int i) { zielkontoWaehlen(m_kontowahl->itemData(i).toInt()); });
  m_model = new ImportpostenModel(dc.meldungen(), this);
  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("StringGrid_Kontoauszug"));
  // The dark-red header of the program's grids, with the model's titles.
  m_grid->setHorizontalHeader(new GemalterKopf(
      [this](QPainter* p, const QRect& r, int spalte) {
        p->save();
        p->fillRect(r, QColor(0x8B, 0x00, 0x00));
        p->setFont(font());
        p->setPen(Qt::white);
        const bool rechts = spalte == ImportpostenModel::Betrag ||
                            (spalte >= ImportpostenModel::I && spalte <= ImportpostenModel::V) ||
                            spalte == ImportpostenModel::Beleg;
        const QRect text = r.adjusted(4, 0, -4, 0);
        p->drawText(text, (rechts ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(m_model->headerData(spalte, Qt::Horizontal).toString(),
                                                Qt::ElideRight, text.width()));
        p->setPen(QColor(0xB0, 0x40, 0x40));
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
        return true;
      },
      m_grid));
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setShowGrid(true);
  m_grid->setWordWrap(false);
  m_grid->setTextElideMode(Qt::ElideRight);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setMinimumSectionSize(16);
  m_grid->verticalHeader()->setDefaultSectionSize(21);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setHighlightSections(false);
  m_grid->horizontalHeader()->setMinimumSectionSize(24);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  // Fixed columns; the purpose takes what is left, so the grid fits the dialog's width.
  // Long texts are elided and shown whole as tooltips.
  const int breiten[] = {26, 78, 90, 160, 0, 54, 150, 40, 40, 40, 40, 56, 165, 130};
  // Every column is fixed first, and then only the purpose column is switched to stretch.
  for (int i = 0; i < ImportpostenModel::Anzahl; ++i) {
    m_grid->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
    if (breiten[i] > 0) m_grid->setColumnWidth(i, breiten[i]);
  }
  m_grid->horizontalHeader()->setSectionResizeMode(ImportpostenModel::Zweck, QHeaderView::Stretch);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the grid for the buttons; the arrow keys move inside it.
  m_grid->setTabKeyNavigation(false);
  auswahlFarbenSetzen(m_grid);
  l->addWidget(m_grid, 1);
  connect(m_grid, &QWidget::customContextMenuRequested, this, &TForm_Buchung_Kontoauszug::kontextmenue);
  connect(m_model, &QAbstractItemModel::dataChanged, this, &TForm_Buchung_Kontoauszug::anzeigen);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch();
  QPushButton* hilfe = dialogKnopf(QStringLiteral("Hilfe (F1)"), "ButtonHilfe", this);
  QPushButton* buchen = dialogKnopf(QStringLiteral("Markierte Zeilen buchen"), "ButtonBuchen", this);
  buchen->setProperty("rolle", QStringLiteral("corner"));  // the dialog's main command, dark red
  // Enter outside an open cell editor books, after the questions of the booking.
  buchen->setDefault(true);
  QPushButton* ab = dialogKnopf(QStringLiteral("Abbrechen"), "ButtonAbbrechen", this);
  QPushButton* beleg = dialogKnopf(QStringLiteral("Auszug als Beleg …"), "ButtonAuszugsbeleg", this);
  beleg->setToolTip(QStringLiteral("Den Kontoauszug als PDF oder Bild an jede gebuchte Zeile hängen"));
  m_ohneBeleg = dialogKnopf(QStringLiteral("Ohne Beleg"), "ButtonOhneBeleg", this);
  m_ohneBeleg->hide();
  m_belegText = feldNotiz(QStringLiteral("Kein Beleg gewählt"), this);
  m_belegText->setObjectName(QStringLiteral("TextAuszugsbeleg"));
  // Inserted at 0 in reverse, the row reads help, voucher button, voucher text, "Ohne Beleg",
  // space, book, cancel.
  knoepfe->insertWidget(0, m_ohneBeleg);
  knoepfe->insertWidget(0, m_belegText);
  knoepfe->insertWidget(0, beleg);
  knoepfe->insertWidget(0, hilfe);
  knoepfe->addWidget(buchen);
  knoepfe->addWidget(ab);
  l->addLayout(knoepfe);
  // Tab walks the window as it reads: account, grid, then the buttons from left to right.
  QWidget* kette[] = {m_kontowahl, m_grid, hilfe, beleg, m_ohneBeleg, buchen, ab};
  // Each widget follows the one before it in the Tab chain.
  for (size_t i = 1; i < std::size(kette); ++i) setTabOrder(kette[i - 1], kette[i]);
  connect(hilfe, &QPushButton::clicked, this, [this] { hilfe::kapitelOeffnen(m_dc, hilfe::kapitelFuer(objectName())); });
  connect(buchen, &QPushButton::clicked, this, &TForm_Buchung_Kontoauszug::ButtonBuchenClick);
  connect(ab, &QPushButton::clicked, this, &TForm_Buchung_Kontoauszug::reject);
  connect(beleg, &QPushButton::clicked, this, &TForm_Buchung_Kontoauszug::ButtonAuszugsbelegClick);
  connect(m_ohneBeleg, &QPushButton::clicked, this, &TForm_Buchung_Kontoauszug::ButtonOhneBelegClick);
}

void TForm_Buchung_Kontoauszug::ButtonAuszugsbelegClick() {
  // The chooser opens in the folder of the loaded statement.
  const QString datei = m_dateiwahl().oeffnen(QStringLiteral("Kontoauszug als Beleg anhängen"),
                                              QFileInfo(m_datei).absolutePath(), belegdateiFilter());
  if (datei.isEmpty()) return;
  const Belegauswahl a = belegdateienLesen({datei});
  if (!a.fehler.isEmpty()) {
    m_dc.meldungen().info(a.fehler);
    return;
  }
  // Only the first file read is used as the voucher attached to every booked row.
  m_auszugsbeleg = zv::import::Auszugsbeleg{a.dateien[0].name, a.dateien[0].inhalt};
  m_belegText->setText(QStringLiteral("Beleg zu jeder gebuchten Zeile: %1").arg(m_auszugsbeleg->name));
  m_ohneBeleg->show();
}

void TForm_Buchung_Kontoauszug::ButtonOhneBelegClick() {
  // The voucher is dropped and the button that drops it hides again.
  m_auszugsbeleg.reset();
  m_belegText->setText(QStringLiteral("Kein Beleg gewählt"));
  m_ohneBeleg->hide();
}

// The header and comparison texts are exposed as shown to the user.
QString TForm_Buchung_Kontoauszug::hinweis() const { return m_kopf->text(); }
QString TForm_Buchung_Kontoauszug::abgleich() const { return m_abgleich->text(); }

void TForm_Buchung_Kontoauszug::anzeigen() {
  int gebucht = 0, doppelt = 0;
  // A row with a duplicate text counts as doubled in the file when frueher.dateizeile is above 0;
  // otherwise it counts as already booked.
  for (const Importposten& p : m_model->posten())
    if (!p.duplikat.isEmpty()) ++(p.frueher.dateizeile > 0 ? doppelt : gebucht);
  // The count in the file adds the pre-booked entries, which the grid does not show.
  const int inDatei = m_gelesen.zeilenAnzahl() + m_gelesen.vorgemerkt;
  QString kopf = QStringLiteral("Kontoauszug %1: Die Datei enthält %2 Umsätze").arg(QFileInfo(m_datei).fileName()).arg(inDatei);
  if (m_gelesen.vorgemerkt > 0)
    kopf += QStringLiteral(" (davon %1 vorgemerkt, nicht angezeigt)").arg(m_gelesen.vorgemerkt);
  kopf += QStringLiteral("; angezeigt werden %1 Zeilen, davon %2 bereits gebucht").arg(m_model->rowCount()).arg(gebucht);
  if (doppelt > 0) kopf += QStringLiteral(", %1 doppelt in der Datei").arg(doppelt);
  kopf += QStringLiteral(", %1 zum Buchen markiert.").arg(m_model->markierte());
  if (m_zuordnung.iban.isEmpty())
    kopf += QStringLiteral("\nDie Datei nennt kein Bankkonto. Bitte wählen Sie das Finanzkonto, zu dem der Auszug gehört.");
  else if (m_zuordnung.verknuepft)
    kopf += QStringLiteral("\nBankkonto %1, verknüpft mit dem Finanzkonto %2.").arg(m_zuordnung.iban).arg(m_zuordnung.konto);
  else
    kopf += QStringLiteral("\nBankkonto %1, noch mit keinem Finanzkonto verknüpft: Beim Buchen wird gefragt, ob es mit "
                           "dem gewählten Finanzkonto verknüpft werden soll.")
                .arg(m_zuordnung.iban);
  m_kopf->setText(kopf);
  QStringList zeilen;
  // A mismatch between statement and chosen account comes first, in bold dark red.
  const QString falsch = zielkontoPruefen(m_dc, m_zuordnung, m_konto);
  if (!falsch.isEmpty()) zeilen << QStringLiteral("<b style=\"color:#8B0000\">%1</b>").arg(falsch.toHtmlEscaped());
  // Without a target account there is no balance comparison, only a possible mismatch line.
  if (m_konto == 0) {
    m_abgleich->setText(zeilen.join(QStringLiteral("<br>")));
    return;
  }
  const Abgleich a = abgleichen(m_dc, m_konto, m_gelesen, m_model->posten());
  const QStringList texte = abgleichText(a);
  for (int i = 0; i < texte.size(); ++i) {
    // What does not agree is shown in dark red.
    const bool warnung = texte[i].contains(QStringLiteral("Differenz")) || a.eigenFehler.contains(texte[i]) ||
                         texte[i].startsWith(QStringLiteral("Der Kontoauszug nennt keinen"));
    zeilen << (warnung ? QStringLiteral("<span style=\"color:#8B0000\">%1</span>").arg(texte[i].toHtmlEscaped())
                       : texte[i].toHtmlEscaped());
  }
  m_abgleich->setText(zeilen.join(QStringLiteral("<br>")));
}

void TForm_Buchung_Kontoauszug::neuAufbauen() {
  // The treasurer's assignments stay when the account changes; duplicates and voucher
  // numbers are those of the new account.
  const QList<Importposten> alt = m_model->posten();
  // Account 0 reads the state for 0 and strips it through ohneZielkonto.
  const Importstand stand =
      m_konto == 0 ? ohneZielkonto(importstandLesen(m_dc, m_konto)) : importstandLesen(m_dc, m_konto);
  // Rows are rebuilt from the file for the current account, starting at its first free voucher
  // number.
  QList<Importposten> posten = importVorbereiten(stand, m_gelesen, stand.ersterBeleg);
  // Old and new rows are paired by index, so carrying over needs user changes and an equal row
  // count.
  const bool uebernehmen = m_model->geaendert() && alt.size() == posten.size();
  if (uebernehmen)
    for (int i = 0; i < posten.size(); ++i) {
      Importposten& p = posten[i];
      // The counter account is applied again against the new state; its source is kept only when
      // that succeeds. The remark is always kept, and the mark only for rows with no duplicate and
      // no lock.
      if (alt[i].gegenkonto != 0 && gegenkontoSetzen(stand, p, QString::number(alt[i].gegenkonto), &alt[i].anteile).isEmpty())
        p.quelle = alt[i].quelle;
      p.bemerkung = alt[i].bemerkung;
      if (p.duplikatart == Duplikatart::Keins && p.sperre.isEmpty()) p.markiert = alt[i].markiert;
    }
  // Carried-over rows can shift voucher numbers, so the vouchers are renumbered against the new
  // account's used numbers.
  if (uebernehmen) belegeNummerieren(posten, stand.ersterBeleg, stand.belegt);
  // Still the treasurer's work: a second change of account or Escape must not drop it.
  m_model->setzen(stand, posten, uebernehmen);
  const bool vier = m_dc.BooelanVierBereiche;
  // The columns Z and V are shown only with four areas.
  m_grid->setColumnHidden(ImportpostenModel::Z, !vier);
  m_grid->setColumnHidden(ImportpostenModel::V, !vier);
  anzeigen();
}

void TForm_Buchung_Kontoauszug::zielkontoWaehlen(int konto) {
  // Choosing the current account again keeps the rows as they are.
  if (konto == m_konto) return;
  m_konto = konto;
  const int i = m_kontowahl->findData(konto);
  if (i >= 0) m_kontowahl->setCurrentIndex(i);
  neuAufbauen();
}

std::optional<CsvZuordnung> TForm_Buchung_Kontoauszug::csvZuordnungZeigen(const QByteArray& daten,
                                                                          const CsvZuordnung& z) {
  // The dialog is modal; cancelling gives nullopt, which stops the loading.
  TForm_Buchung_CsvZuordnung d(m_dc, this);
  d.vorbereiten(daten, z);
  if (d.exec() != Accepted) return std::nullopt;
  return d.zuordnung();
}

QString TForm_Buchung_Kontoauszug::stichwortFragen(const QString& vorschlag) {
  bool ok = false;
  const QString t = QInputDialog::getText(this, QStringLiteral("QEL Belvoro"),
                                          QStringLiteral("Stichwort im Verwendungszweck oder Namen:"), QLineEdit::Normal,
                                          vorschlag, &ok);
  // A cancelled input gives an empty string, which the caller treats as no keyword.
  return ok ? t : QString();
}

bool TForm_Buchung_Kontoauszug::nurAuszuegeDesKontos(Leseergebnis& gelesen) {
  // A bank account is never paired with the cash box: with the cash box current, the bank
  // account's financial account proposed for the statement is asked about.
  int konto = kontoVorschlag(m_dc, QString(), m_dc.IntegerAktFinKto);
  if (konto == 0) konto = m_dc.IntegerAktFinKto;
  Kontenauswahl auswahl = kontenDerDatei(m_dc, gelesen, konto);
  if (!auswahl.fehler.isEmpty()) {
    m_dc.meldungen().info(auswahl.fehler);
    return false;
  }
  // The user is asked only when the file holds several bank accounts and none was determined;
  // cancelling stops the loading.
  if (auswahl.bankkonto.isEmpty() && auswahl.zurWahl.size() > 1) {
    bool ok = false;
    auswahl.bankkonto = QInputDialog::getItem(
        this, QStringLiteral("QEL Belvoro"),
        QStringLiteral("Die Datei enthält Auszüge mehrerer Bankkonten.\nWelches Bankkonto gehört zum Finanzkonto %1?")
            .arg(konto),
        auswahl.zurWahl, 0, false, &ok);
    if (!ok) return false;
  }
  // With no bank account chosen, the statements stay as read.
  if (auswahl.bankkonto.isEmpty()) return true;
  // With a chosen bank account, a hint about the other accounts in the file is shown from
  // nurBankkonto's result.
  m_dc.meldungen().info(andereKontenHinweis(nurBankkonto(gelesen, auswahl.bankkonto)));
  return true;
}

bool TForm_Buchung_Kontoauszug::dateiLaden(const QString& pfad) {
  // The path is stored before opening, so the voucher chooser and the header use it even after a
  // failure.
  m_datei = pfad;
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) {
    m_dc.meldungen().info(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(pfad));
    return false;
  }
  const QByteArray daten = f.readAll();
  // A large file shows how far the reading is and can be cancelled.
  std::unique_ptr<QProgressDialog> fortschritt;
  // The progress dialog is created on the first callback. The value is scaled to 0 to 1000, so 3
  // MiB of 6 gives 500. processEvents lets the cancel click arrive, and returning false stops the
  // reading.
  const Fortschritt melden = [&](qint64 gelesen, qint64 gesamt) {
    if (!fortschritt) {
      fortschritt = std::make_unique<QProgressDialog>(QStringLiteral("Der Kontoauszug wird gelesen …"),
                                                      QStringLiteral("Abbrechen"), 0, 1000, this);
      fortschritt->setWindowTitle(QStringLiteral("QEL Belvoro"));
      fortschritt->setWindowModality(Qt::WindowModal);
      fortschritt->setMinimumDuration(400);
    }
    fortschritt->setValue(gesamt > 0 ? int(gelesen * 1000 / gesamt) : 0);
    QCoreApplication::processEvents();
    return !fortschritt->wasCanceled();
  };
  std::optional<CsvZuordnung> csv;
  if (formatErkennen(pfad, daten) == Format::Csv) {
    // The mapping remembered for this bank's layout (its header line), else a preset
    // that fits; never simply the last file's.
    const std::optional<CsvZuordnung> gemerkt = csvZuordnungFuerDatei(m_dc, daten);
    csv = csvZuordnungZeigen(daten, gemerkt ? *gemerkt : csvZuordnungVorschlagen(daten));
    if (!csv) return false;
  }
  // The progress dialog is used only for files larger than 2 MiB.
  Leseergebnis gelesen = dateiLesen(daten, pfad, csv, daten.size() > 2 * 1024 * 1024 ? melden : Fortschritt{});
  // The progress dialog is closed before any message can appear.
  fortschritt.reset();
  if (!gelesen.ok()) {
    m_dc.meldungen().info(gelesen.fehler);
    return false;
  }
  // The mapping is remembered under the file's header line only after the file was read
  // successfully.
  if (csv) csvZuordnungMerken(m_dc, csvKopfzeile(daten, *csv), *csv);
  if (!nurAuszuegeDesKontos(gelesen)) return false;
  // A file whose rows were all filtered out gives a message and loads nothing.
  if (gelesen.zeilenAnzahl() == 0) {
    m_dc.meldungen().info(keineUmsaetzeMeldung(gelesen));
    return false;
  }
  // Nothing is stored in the dialog until the account assignment has succeeded, so a failed load
  // leaves the previous review's data in place.
  const Kontozuordnung zuordnung = kontoZuordnen(m_dc, gelesen, m_dc.IntegerAktFinKto);
  if (!zuordnung.fehler.isEmpty()) {
    m_dc.meldungen().info(zuordnung.fehler);
    return false;
  }
  m_gelesen = gelesen;
  m_zuordnung = zuordnung;
  // A receipt belongs to one statement: every review starts without one.
  ButtonOhneBelegClick();
  m_konto = zuordnung.konto;
  m_endsaldo.reset();
  // The latest closing balance by date is kept; on equal dates the later statement in the list
  // wins.
  for (const Kontoauszug& a : gelesen.auszuege)
    if (a.endsaldo && (!m_endsaldo || a.endsaldo->datum >= m_endsaldo->datum)) m_endsaldo = a.endsaldo;
  {
    const QSignalBlocker b(m_kontowahl);
    m_kontowahl->clear();
    // The list is rebuilt for each load, and each item's data holds the account number used by
    // findData and activated.
    for (const auto& [nr, name] : finanzkontenZurWahl(m_dc))
      m_kontowahl->addItem(QStringLiteral("%1 %2").arg(nr).arg(name), nr);
    m_kontowahl->setCurrentIndex(m_kontowahl->findData(m_konto));
    // A linked statement goes into its account and nowhere else.
    m_kontowahl->setEnabled(!zuordnung.verknuepft);
  }
  // The model is emptied first, so the carry-over in neuAufbauen finds no rows of the previous
  // statement.
  m_model->setzen(Importstand{}, {});
  neuAufbauen();
  // The window is used again: every review starts at its first row, not where the last one ended.
  m_grid->scrollToTop();
  // The current cell starts in the first row's account column.
  m_grid->setCurrentIndex(m_model->index(0, ImportpostenModel::Konto));
  return true;
}

bool TForm_Buchung_Kontoauszug::KontoauszugImportieren() {
  // Reset on each import, so the return value reports only this review.
  m_gebucht = false;
  const QString pfad = m_dateiwahl().oeffnen(
      QStringLiteral("Kontoauszug importieren"), QString(),
      QStringLiteral("Kontoauszüge (*.xml *.zip *.sta *.mt940 *.txt *.csv);;CAMT.053 (*.xml *.zip);;MT940 (*.sta *.mt940 *.txt);;"
                     "CSV (*.csv);;Alle Dateien (*)"));
  if (pfad.isEmpty()) return false;
  try {
    if (!dateiLaden(pfad)) return false;
    m_grid->setFocus();
    pruefungZeigen();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  return m_gebucht;
}

void TForm_Buchung_Kontoauszug::ButtonBuchenClick() {
  try {
    // The checks run in order: account mismatch, marked rows, the link question or the no-IBAN
    // question, then each duplicate. Any refusal books nothing.
    const QString falsch = zielkontoPruefen(m_dc, m_zuordnung, m_konto);
    if (!falsch.isEmpty()) {
      m_dc.meldungen().info(falsch + QStringLiteral("\r\rEs wurde nichts gebucht."));
      return;
    }
    if (m_model->markierte() == 0) {
      m_dc.meldungen().info(QStringLiteral("Es ist keine Zeile zum Buchen markiert."));
      return;
    }
    // The target is shown as the account number plus the combo box text after its first space.
    const QString ziel = QStringLiteral("%1 %2").arg(m_konto).arg(m_kontowahl->currentText().section(QLatin1Char(' '), 1));
    // A link is offered only when the file names an IBAN that is not yet linked.
    const bool verknuepfen = !m_zuordnung.iban.isEmpty() && !m_zuordnung.verknuepft;
    if (verknuepfen) {
      // Booking into an account means the statement belongs to it: only with the link.
      if (!m_dc.meldungen().frage(QStringLiteral("Der Kontoauszug gehört zum Bankkonto %1, das noch mit keinem "
                                                 "Finanzkonto verknüpft ist.\r\rSoll das Bankkonto mit dem Finanzkonto "
                                                 "%2 verknüpft und der Auszug dorthin gebucht werden? Spätere "
                                                 "Kontoauszüge dieses Bankkontos werden dann immer in dieses Finanzkonto "
                                                 "gebucht.")
                                      .arg(m_zuordnung.iban, ziel))) {
        m_dc.meldungen().info(QStringLiteral("Ohne Verknüpfung wird der Kontoauszug nicht in das Finanzkonto %1 "
                                             "gebucht. Wählen Sie ein anderes Finanzkonto oder brechen Sie ab.\r\rEs "
                                             "wurde nichts gebucht.")
                                  .arg(ziel));
        return;
      }
    } else if (m_zuordnung.iban.isEmpty() &&
               !m_dc.meldungen().frage(QStringLiteral("Die Datei nennt kein Bankkonto.\r\rGehört der Kontoauszug zum "
                                                      "Finanzkonto %1, und sollen die markierten Zeilen dorthin gebucht "
                                                      "werden?")
                                           .arg(ziel))) {
      return;
    }
    // A duplicate is booked only when the treasurer says so, row by row; "Nein" unchecks it.
    for (int i = 0; i < m_model->rowCount(); ++i) {
      const Importposten& p = m_model->posten()[i];
      if (!p.markiert || p.gebucht || p.duplikatart == Duplikatart::Keins || p.duplikatBestaetigt) continue;
      if (m_dc.meldungen().frage(duplikatFrage(p, i + 1))) {
        m_model->duplikatBestaetigen(i);
      } else {
        m_model->markieren(i, false);
        m_grid->selectRow(i);
        return;
      }
    }
    // The IBAN is passed only when it is to be linked; an empty string means no link.
    buchen(verknuepfen ? m_zuordnung.iban : QString());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    // After an exception the header is refreshed, because some rows may have changed.
    anzeigen();
  }
}

void TForm_Buchung_Kontoauszug::buchen(const QString& verknuepfen) {
  const Buchungsergebnis r = markierteZeilenBuchen(m_dc, m_konto, QFileInfo(m_datei).fileName(), m_model->posten(),
                                                   m_endsaldo, m_auszugsbeleg, verknuepfen);
  // What was committed is shown as booked before anything else can fail; the link was
  // saved with it.
  if (!r.zeilen.isEmpty()) {
    // The committed rows are marked as booked before any error is reported, so they cannot be
    // booked twice.
    m_model->alsGebucht(r.zeilen);
    m_gebucht = true;
    if (!verknuepfen.isEmpty()) {
      m_zuordnung.verknuepft = true;
      m_zuordnung.konto = m_konto;
      m_kontowahl->setEnabled(false);
    }
  }
  anzeigen();
  // A partial failure keeps the dialog open with the rows that are left.
  if (!r.fehler.isEmpty()) {
    m_dc.meldungen().info(r.fehler);
    return;
  }
  QString gebucht = QStringLiteral("Es wurden %1 Zeilen des Kontoauszugs gebucht.").arg(r.gebucht);
  if (m_auszugsbeleg) gebucht += QStringLiteral(" Jede hat den Beleg \"%1\".").arg(m_auszugsbeleg->name);
  // A note is added when the bookings went to an account other than the current one.
  if (m_konto != m_dc.IntegerAktFinKto)
    gebucht += QStringLiteral("\r\rDie Buchungen stehen im Finanzkonto %1.").arg(m_kontowahl->currentText());
  m_dc.meldungen().info(gebucht);
  if (!r.saldoHinweis.isEmpty()) m_dc.meldungen().info(r.saldoHinweis);
  // The dialog closes only when the booking ran without error.
  accept();
}

void TForm_Buchung_Kontoauszug::reject() {
  // The user is asked only when assignments changed and rows are still marked.
  if (m_model->geaendert() && m_model->markierte() > 0 &&
      !m_dc.meldungen().frage(QStringLiteral("Die Zuordnungen, die Sie in der Prüfung vorgenommen haben, gehen "
                                             "verloren; nicht gebuchte Zeilen werden nicht gebucht.\r\rMöchten Sie die "
                                             "Prüfung wirklich verlassen?")))
    return;
  BelvoroDialog::reject();
}

void TForm_Buchung_Kontoauszug::RegelAusZeile(int zeile, const QString& stichwort) {
  // A row outside the model is ignored.
  if (zeile < 0 || zeile >= m_model->rowCount()) return;
  const Importposten& p = m_model->posten()[zeile];
  if (p.gegenkonto == 0) {
    m_dc.meldungen().info(QStringLiteral("Bitte tragen Sie zuerst ein Gegenkonto in die Zeile ein."));
    return;
  }
  // The rule stores the keyword with the row's counter account and shares; a failure shows its
  // reason and changes no row.
  const QString fehler = regelAnlegen(m_dc, stichwort, p.gegenkonto, p.anteile);
  if (!fehler.isEmpty()) {
    m_dc.meldungen().info(fehler);
    return;
  }
  // The new rule proposes for the rows that have no counter account yet.
  Importstand stand = m_model->stand();
  // The rules are read again, so the new rule takes part in the proposals.
  stand.regeln = regelnLesen(m_dc);
  QList<Importposten> posten = m_model->posten();
  for (Importposten& q : posten) {
    // Rows that already have a counter account keep it.
    if (q.gegenkonto != 0) continue;
    const Importstand::Zuletzt v = vorschlag(stand, q.zeile, &q.quelle);
    if (v.gegenkonto == 0) continue;
    gegenkontoSetzen(stand, q, QString::number(v.gegenkonto), &v.anteile);
  }
  // The model's change flag is kept, so the question in reject still applies.
  m_model->setzen(stand, posten, m_model->geaendert());
  anzeigen();
}

void TForm_Buchung_Kontoauszug::kontextmenue(const QPoint& pos) {
  const QModelIndex i = m_grid->indexAt(pos);
  // A click outside a cell opens no menu.
  if (!i.isValid()) return;
  QMenu menue(this);
  QAction* regel = menue.addAction(QStringLiteral("Regel aus dieser Zeile anlegen"));
  if (menue.exec(m_grid->viewport()->mapToGlobal(pos)) != regel) return;
  const Importposten& p = m_model->posten()[i.row()];
  // The proposed keyword is the name, or the first 30 characters of the purpose when the name is
  // empty; a blank answer creates no rule.
  const QString wort = stichwortFragen(p.zeile.name.isEmpty() ? p.zeile.zweck.left(30) : p.zeile.name);
  if (!wort.trimmed().isEmpty()) RegelAusZeile(i.row(), wort);
}
