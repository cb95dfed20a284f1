/*
 * Modal editor for a report template, with a draggable field list, a design surface and a preview
 * in tabs, and a properties panel. All changes go through the Entwurf, which holds the template
 * and its undo stack. A change of selection or template rebuilds the panel, whose editors write
 * back through Entwurf with an undo caption. Saving writes only this window's file, under the data
 * module's write protection. The preview compiles a copy of the template and fills it from the
 * club, donation-form and booking sources. Closing with unsaved changes asks whether to save.
 */
#include "gui/reports/designer/Berichtsdesigner.h"
#include "reports/Vorlagenablage.h"
#include "zuwendungen/Formulardaten.h"

#include "common/Services.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/designer/Entwurfsflaeche.h"
#include "report/Aufbereitung.h"
#include "reports/Berichtsdaten.h"
#include "reports/Journalzeitraum.h"
#include "reports/SqlQuelle.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::bericht;

namespace {

// Clipboard format for copied objects; einfuegen ignores clipboard content that does not carry
// this format.
const char ObjektMime[] = "application/x-belvoro-objekte";
// Resource folder of the shipped templates; mitgelieferteLaden appends only the file name of the
// edited template to it.
const QString Mitgeliefert = QStringLiteral(":/installation/Berichte/");

// The field list: every column of the three datasets, dragged as "Datensatz\nFELD".
class Feldliste : public QTreeWidget {
 public:
  // Datasets appear sorted as top-level items, each with its fields sorted beneath it. Top-level
  // items are only enabled, so they can't be selected or dragged. Each field item stores its
  // dataset name in Qt::UserRole for mimeData.
  explicit Feldliste(const Feldkatalog& k, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("Feldliste"));
    setHeaderLabel(QStringLiteral("Felder"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    QStringList namen = k.keys();
    namen.sort();
    for (const QString& ds : namen) {
      auto* top = new QTreeWidgetItem(this, {ds});
      top->setFlags(Qt::ItemIsEnabled);
      QStringList felder = k.value(ds);
      felder.sort();
      for (const QString& f : felder) {
        auto* it = new QTreeWidgetItem(top, {f});
        it->setData(0, Qt::UserRole, ds);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
      }
    }
  }

 protected:
  // Only the field format is offered, so a drop target that accepts this format gets the dataset
  // and field pair.
  QStringList mimeTypes() const override { return {QString::fromLatin1(FeldMime)}; }
  // Only the first dragged item counts. An empty drag, or a dataset item (one without a parent),
  // yields no data. Dataset A with field F is sent as the UTF-8 bytes "A\nF".
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
    if (items.isEmpty() || !items.first()->parent()) return nullptr;
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(FeldMime),
               (items.first()->data(0, Qt::UserRole).toString() + QLatin1Char('\n') + items.first()->text(0)).toUtf8());
    return m;
  }
};

// An expression field that checks as you type: red with the message and position of the
// fault; only a sound expression is handed on.
class Ausdrucksfeld : public QWidget {
 public:
  // inhalt selects the content check (inhaltPruefen) over the expression check. leerErlaubt lets a
  // blank text skip the expression check. The first pruefen call marks a faulty text from the
  // template as soon as the field is built. Typing only rechecks; the text is handed on only when
  // editing ends and the check passes.
  Ausdrucksfeld(const QString& text, bool inhalt, bool leerErlaubt, const Feldkatalog& k,
                std::function<void(const QString&)> uebernehmen, QWidget* parent)
      : QWidget(parent), m_inhalt(inhalt), m_leer(leerErlaubt), m_k(k), m_uebernehmen(std::move(uebernehmen)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    m_feld = new QLineEdit(text, this);
    m_meldung = new QLabel(this);
    m_meldung->setWordWrap(true);
    m_meldung->setStyleSheet(QStringLiteral("color: #8B0000;"));
    m_meldung->setObjectName(QStringLiteral("meldung"));
    l->addWidget(m_feld);
    l->addWidget(m_meldung);
    pruefen();
    connect(m_feld, &QLineEdit::textChanged, this, [this] { pruefen(); });
    connect(m_feld, &QLineEdit::editingFinished, this, [this] {
      if (pruefen()) m_uebernehmen(m_feld->text());
    });
  }
  QLineEdit* feld() const { return m_feld; }

 private:
  bool m_inhalt, m_leer;
  // Held by reference: the catalogue passed in must outlive this field. The designer passes the
  // Entwurf's catalogue, which lives as long as the window.
  const Feldkatalog& m_k;
  std::function<void(const QString&)> m_uebernehmen;
  QLineEdit* m_feld;
  QLabel* m_meldung;

  // A blank text where blank is allowed is not checked, so p keeps its default value. The content
  // check runs even on a blank text. The position is shown counted from 1, so a fault at position
  // 4 reads "Stelle 5".
  bool pruefen() {
    const QString t = m_feld->text();
    Pruefung p;
    if (m_inhalt) p = inhaltPruefen(t, m_k);
    else if (!(m_leer && t.trimmed().isEmpty())) p = ausdruckPruefen(t, m_k);
    m_feld->setStyleSheet(p.ok() ? QString() : QStringLiteral("QLineEdit { background: #FFD8D8; }"));
    m_meldung->setVisible(!p.ok());
    if (!p.ok()) {
      m_meldung->setText(QStringLiteral("Fehler an Stelle %1: %2").arg(p.position + 1).arg(p.fehler));
      m_feld->setToolTip(m_meldung->text());
    } else {
      m_feld->setToolTip({});
    }
    return p.ok();
  }
};

// Lengths are kept in hundredths of a millimetre and shown in millimetres with two decimals, range
// 0 to 1000 mm. A value of 1250 shows as 12.50 mm. The value is handed on only when editing ends,
// rounded, so 12.345 mm becomes lround(1234.5) = 1235.
QDoubleSpinBox* mmFeld(int wert, QWidget* parent, std::function<void(int)> setzen) {
  auto* s = new QDoubleSpinBox(parent);
  s->setRange(0, 1000);
  s->setDecimals(2);
  s->setSingleStep(1);
  s->setSuffix(QStringLiteral(" mm"));
  s->setValue(wert / 100.0);
  s->setKeyboardTracking(false);
  QObject::connect(s, &QDoubleSpinBox::editingFinished, s,
                   [s, setzen = std::move(setzen)] { setzen(int(std::lround(s->value() * 100))); });
  return s;
}

// The initial value is set before the connection, so building the box does not fire setzen; every
// later toggle does.
QCheckBox* jaNein(bool wert, QWidget* parent, std::function<void(bool)> setzen) {
  auto* c = new QCheckBox(parent);
  c->setChecked(wert);
  QObject::connect(c, &QCheckBox::toggled, c, std::move(setzen));
  return c;
}

// activated fires only when the user makes a choice, not for setCurrentIndex. An index of -1
// leaves the box without a selection.
QComboBox* auswahl(const QStringList& texte, int index, QWidget* parent, std::function<void(int)> setzen) {
  auto* c = new QComboBox(parent);
  c->addItems(texte);
  c->setCurrentIndex(index);
  QObject::connect(c, &QComboBox::activated, c, std::move(setzen));
  return c;
}

QLineEdit* textFeld(const QString& wert, QWidget* parent, std::function<void(const QString&)> setzen) {
  auto* e = new QLineEdit(wert, parent);
  QObject::connect(e, &QLineEdit::editingFinished, e, [e, setzen = std::move(setzen)] { setzen(e->text()); });
  return e;
}

// "#rrggbb"; empty is allowed where the colour is optional (no fill).
QLineEdit* farbFeld(const QColor& wert, bool leerErlaubt, QWidget* parent, std::function<void(const QColor&)> setzen) {
  auto* e = new QLineEdit(wert.isValid() ? wert.name() : QString(), parent);
  e->setPlaceholderText(leerErlaubt ? QStringLiteral("keine") : QStringLiteral("#000000"));
  QObject::connect(e, &QLineEdit::editingFinished, e, [e, leerErlaubt, setzen = std::move(setzen)] {
    const QString t = e->text().trimmed();
    if (t.isEmpty() && leerErlaubt) return setzen(QColor());
    const QColor c = QColor::fromString(t);
    const bool ok = t.startsWith(QLatin1Char('#')) && t.size() == 7 && c.isValid();
    e->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { background: #FFD8D8; }"));
    e->setToolTip(ok ? QString() : QStringLiteral("Eine Farbe wird als #rrggbb angegeben, z. B. #8b0000."));
    if (ok) setzen(c);
  });
  return e;
}

// Names of the object kinds, used in the properties title such as "Text in …".
QString artName(ObjektArt a) {
  switch (a) {
    case ObjektArt::Text: return QStringLiteral("Text");
    case ObjektArt::Linie: return QStringLiteral("Linie");
    case ObjektArt::Rechteck: return QStringLiteral("Rechteck");
    case ObjektArt::Bild: return QStringLiteral("Bild");
  }
  return {};
}

// The datasets a template may name: the program's three, and the donation receipts' own for
// their forms and reports.
Feldkatalog katalogFuer(const QString& datei) {
  Feldkatalog k = berichte::datensatzFelder();
  if (berichte::zuwendungsvorlagen().contains(QFileInfo(datei).fileName())) {
    const auto eigene = zuwendungen::formularFelder();
    for (auto it = eigene.begin(); it != eigene.end(); ++it) k.insert(it.key(), it.value());
  }
  return k;
}

}  // namespace

// The Entwurf works on its own copy built from vorlage, with the catalogue of this file's name.
Berichtsdesigner::Berichtsdesigner(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl, const QString& datei,
                                   const Vorlage& vorlage, QWidget* parent)
    : QDialog(parent), m_dc(dc), m_dateiwahl(std::move(dateiwahl)), m_datei(datei),
      m_entwurf(std::make_unique<Entwurf>(vorlage, katalogFuer(datei))) {
  setObjectName(QStringLiteral("Berichtsdesigner"));
  setModal(true);
  // as large as the screen allows, so that the page shows at its real size beside the panels
  QSize groesse(1480, 940);
  if (const QScreen* schirm = parent ? parent->screen() : QGuiApplication::primaryScreen())
    groesse = groesse.boundedTo(schirm->availableGeometry().size() * 0.96);
  resize(groesse);
  setSizeGripEnabled(true);

  // A member function object, so the closing question can be replaced. Closing the box without a
  // button, or choosing "Abbrechen", gives Schliessen::Abbrechen.
  schliessenFrage = [this] {
    QMessageBox m(QMessageBox::Question, QStringLiteral("QEL Belvoro"),
                  QStringLiteral("Die Berichtsvorlage „%1“ wurde geändert.\nSollen die Änderungen gespeichert werden?")
                      .arg(QFileInfo(m_datei).fileName()),
                  QMessageBox::NoButton, this);
    auto* ja = m.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    auto* nein = m.addButton(QStringLiteral("Nicht speichern"), QMessageBox::DestructiveRole);
    m.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    m.exec();
    if (m.clickedButton() == ja) return Schliessen::Speichern;
    if (m.clickedButton() == nein) return Schliessen::Verwerfen;
    return Schliessen::Abbrechen;
  };

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(6, 6, 6, 6);
  // two rows, so that every command shows its caption
  auto* leiste1 = new QToolBar(this);
  auto* leiste2 = new QToolBar(this);
  for (QToolBar* t : {leiste1, leiste2}) {
    t->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(t);
  }
  QToolBar* leiste = leiste1;

  // leiste is captured by reference, so after leiste is switched to leiste2 further down, every
  // later action lands in the second row. The order of the calls below therefore decides which row
  // each command appears in.
  const auto neu = [this, &leiste](const QString& text, const char* name, auto slot, const QKeySequence& taste = {}) {
    auto* a = leiste->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!taste.isEmpty()) a->setShortcut(taste);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  neu(QStringLiteral("Speichern"), "aktionSpeichern", [this] { speichern(); }, QKeySequence::Save);
  neu(QStringLiteral("Speichern unter …"), "aktionSpeichernUnter", &Berichtsdesigner::speichernUnter);
  neu(QStringLiteral("Mitgelieferte Vorlage"), "aktionMitgeliefert", &Berichtsdesigner::mitgelieferteLaden);
  leiste->addSeparator();
  // fixed captions; what would be undone shows as the tooltip
  QUndoStack* stapel = m_entwurf->stapel();
  // The undo and redo actions call the stack directly. They start disabled because the stack's
  // signals report only changes, not the state at construction.
  QAction* undo = neu(QStringLiteral("Rückgängig"), "aktionRueckgaengig", [stapel] { stapel->undo(); },
                      QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = neu(QStringLiteral("Wiederholen"), "aktionWiederholen", [stapel] { stapel->redo(); },
                      QKeySequence(Qt::CTRL | Qt::Key_Y));
  // Redo answers to both Ctrl+Y and Ctrl+Shift+Z; this replaces the single shortcut set by neu.
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(stapel, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(stapel, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  connect(stapel, &QUndoStack::undoTextChanged, undo, [undo](const QString& t) { undo->setToolTip(QStringLiteral("Rückgängig: ") + t); });
  connect(stapel, &QUndoStack::redoTextChanged, redo, [redo](const QString& t) { redo->setToolTip(QStringLiteral("Wiederholen: ") + t); });
  leiste->addSeparator();
  neu(QStringLiteral("Kopieren"), "aktionKopieren", &Berichtsdesigner::kopieren, QKeySequence::Copy);
  neu(QStringLiteral("Einfügen"), "aktionEinfuegen", &Berichtsdesigner::einfuegen, QKeySequence::Paste);
  neu(QStringLiteral("Löschen"), "aktionLoeschen", &Berichtsdesigner::loeschen);
  leiste = leiste2;
  neu(QStringLiteral("Text"), "aktionText", [this] { neuesObjekt(int(ObjektArt::Text)); });
  neu(QStringLiteral("Linie"), "aktionLinie", [this] { neuesObjekt(int(ObjektArt::Linie)); });
  neu(QStringLiteral("Rechteck"), "aktionRechteck", [this] { neuesObjekt(int(ObjektArt::Rechteck)); });
  neu(QStringLiteral("Bild …"), "aktionBild", [this] { neuesObjekt(int(ObjektArt::Bild)); });
  leiste->addSeparator();
  auto* bandMenue = new QMenu(this);
  for (BandArt art : {BandArt::Seitenkopf, BandArt::Berichtskopf, BandArt::Spaltenkopf, BandArt::Gruppenkopf,
                      BandArt::Daten, BandArt::Gruppenfuss, BandArt::Zusammenfassung, BandArt::Seitenfuss}) {
    // Each band action keeps its band kind in data(), so the aboutToShow handler can ask
    // bandMoeglich again every time the menu opens.
    QAction* a = bandMenue->addAction(bandArtName(art), this, [this, art] { bandHinzufuegen(int(art)); });
    a->setObjectName(QStringLiteral("band_") + bandArtName(art));
    a->setData(int(art));
  }
  connect(bandMenue, &QMenu::aboutToShow, this, [this, bandMenue] {
    for (QAction* a : bandMenue->actions()) a->setEnabled(m_entwurf->bandMoeglich(BandArt(a->data().toInt())));
  });
  auto* bandKnopf = new QToolButton(leiste);
  bandKnopf->setText(QStringLiteral("Band hinzufügen"));
  bandKnopf->setObjectName(QStringLiteral("knopfBandHinzufuegen"));
  bandKnopf->setMenu(bandMenue);
  bandKnopf->setPopupMode(QToolButton::InstantPopup);
  leiste->addWidget(bandKnopf);
  neu(QStringLiteral("Band entfernen"), "aktionBandEntfernen", &Berichtsdesigner::bandEntfernen);
  leiste->addSeparator();
  neu(QStringLiteral("Links"), "aktionLinks", [this] { ausrichten(int(Ausrichten::Links)); });
  neu(QStringLiteral("Rechts"), "aktionRechts", [this] { ausrichten(int(Ausrichten::Rechts)); });
  neu(QStringLiteral("Oben"), "aktionOben", [this] { ausrichten(int(Ausrichten::Oben)); });
  neu(QStringLiteral("Unten"), "aktionUnten", [this] { ausrichten(int(Ausrichten::Unten)); });
  neu(QStringLiteral("Gleiche Breite"), "aktionGleicheBreite", [this] { ausrichten(int(Ausrichten::GleicheBreite)); });
  leiste->addSeparator();
  // triggered carries the checked state, so the grid flag follows the check mark on every click.
  QAction* raster = neu(QStringLiteral("Raster 1 mm"), "aktionRaster", [this](bool an) { m_entwurf->raster = an; });
  raster->setCheckable(true);
  raster->setChecked(true);

  auto* teiler = new QSplitter(Qt::Horizontal, this);
  l->addWidget(teiler, 1);
  m_feldliste = new Feldliste(m_entwurf->katalog(), teiler);
  m_tabs = new QTabWidget(teiler);
  auto* flaechenRahmen = new QScrollArea(m_tabs);
  flaechenRahmen->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  flaechenRahmen->setBackgroundRole(QPalette::Dark);
  m_flaeche = new Entwurfsflaeche(*m_entwurf, flaechenRahmen);
  flaechenRahmen->setWidget(m_flaeche);
  m_tabs->addTab(flaechenRahmen, QStringLiteral("Entwurf"));
  m_vorschau = new Seitenflaeche(m_tabs);
  m_tabs->addTab(m_vorschau, QStringLiteral("Vorschau"));
  // The preview is built only when its tab (index 1) is selected, and again on each return to it;
  // edits made while it is shown don't refresh it.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) vorschauAktualisieren();
  });

  auto* rechts = new QScrollArea(teiler);
  rechts->setWidgetResizable(true);
  rechts->setMinimumWidth(320);
  m_eigenschaften = new QWidget(rechts);
  m_eigenschaften->setObjectName(QStringLiteral("Eigenschaften"));
  auto* el = new QVBoxLayout(m_eigenschaften);
  m_eigenschaftenTitel = new QLabel(m_eigenschaften);
  QFont f = m_eigenschaftenTitel->font();
  f.setBold(true);
  m_eigenschaftenTitel->setFont(f);
  el->addWidget(m_eigenschaftenTitel);
  el->addStretch(1);
  rechts->setWidget(m_eigenschaften);
  teiler->addWidget(m_feldliste);
  teiler->addWidget(m_tabs);
  teiler->addWidget(rechts);
  // Only the middle part (design and preview) takes extra width when the window grows; 190, 710
  // and 380 are the starting widths of the field list, the tabs and the panel.
  teiler->setStretchFactor(1, 1);
  teiler->setSizes({190, 710, 380});

  // A new selection on the surface replaces the panel with editors for that selection.
  connect(m_flaeche, &Entwurfsflaeche::auswahlGeaendert, this, &Berichtsdesigner::eigenschaftenAufbauen);
  // rebuilt after the signal, never inside the handler of the field that changed the template
  connect(m_entwurf.get(), &Entwurf::geaendert, this, [this] {
    QMetaObject::invokeMethod(this, &Berichtsdesigner::eigenschaftenAufbauen, Qt::QueuedConnection);
  });
  // The title gains or loses its " *" whenever the undo stack passes its clean state, that is on
  // saving, undoing or redoing.
  connect(m_entwurf->stapel(), &QUndoStack::cleanChanged, this, &Berichtsdesigner::titelSetzen);
  titelSetzen();
  eigenschaftenAufbauen();
  m_flaeche->setFocus();
}

Berichtsdesigner::~Berichtsdesigner() = default;

// When the template can't be loaded, the reason is shown and nullptr is returned, so the caller
// has to check the result before showing a window.
std::unique_ptr<Berichtsdesigner> Berichtsdesigner::oeffnen(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl,
                                                            const QString& datei, QWidget* parent) {
  const LadeErgebnis l = vorlageLaden(datei, katalogFuer(datei));
  if (!l.vorlage) {
    dc.meldungen().info(l.fehler);
    return nullptr;
  }
  return std::make_unique<Berichtsdesigner>(dc, std::move(dateiwahl), datei, *l.vorlage, parent);
}

// Looks up a toolbar or menu action by its object name (for example "aktionSpeichern"); returns
// null for an unknown name.
QAction* Berichtsdesigner::aktion(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// For example "Berichtsdesigner – leer.fr3 *" while changes are unsaved.
void Berichtsdesigner::titelSetzen() {
  setWindowTitle(QStringLiteral("Berichtsdesigner – %1%2")
                     .arg(QFileInfo(m_datei).fileName(), m_entwurf->ungespeichert() ? QStringLiteral(" *") : QString()));
}

// The program's files stay untouchable; of the templates only the one this window edits.
Schreibschutz Berichtsdesigner::schutz() const {
  Schreibschutz s = schreibschutz(m_dc);
  s.erlauben(m_datei);
  return s;
}

// Returns false after showing the reason when Entwurf refuses or fails to write. reject relies on
// this to keep the window open. m_gespeichert records that this window has written its file at
// least once.
bool Berichtsdesigner::speichern() {
  QString fehler;
  if (!m_entwurf->speichern(m_datei, schutz(), &fehler)) {
    m_dc.meldungen().info(fehler);
    return false;
  }
  m_gespeichert = true;
  titelSetzen();
  return true;
}

// An empty path means the file choice was cancelled. The template is checked before writing, so a
// faulty copy is never saved. m_datei and the undo stack's clean state are left alone: a later
// "Speichern" still writes the original file, and the title keeps its " *".
void Berichtsdesigner::speichernUnter() {
  const QString ziel = m_dateiwahl().speichern(QStringLiteral("Berichtsvorlage speichern unter"), m_datei,
                                               QStringLiteral("Berichtsvorlagen (*.fr3)"));
  if (ziel.isEmpty()) return;
  // a copy: the window keeps working on its own template
  const QString f = m_entwurf->pruefen();
  if (!f.isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Die Vorlage enthält einen Fehler und wurde nicht gespeichert: %1.").arg(f));
    return;
  }
  QString fehler;
  if (!vorlageSpeichern(m_entwurf->vorlage(), ziel, schutz(), &fehler)) m_dc.meldungen().info(fehler);
}

// Looks for a shipped template with the same file name. The selection is cleared first, so the
// surface and panel hold no references to objects of the template being replaced.
void Berichtsdesigner::mitgelieferteLaden() {
  const QString name = QFileInfo(m_datei).fileName();
  QFile f(Mitgeliefert + name);
  if (!f.open(QIODevice::ReadOnly)) {
    m_dc.meldungen().info(QStringLiteral("Zur Berichtsvorlage „%1“ gibt es keine mitgelieferte Fassung.").arg(name));
    return;
  }
  const LadeErgebnis l = vorlageAusXml(f.readAll(), name, m_entwurf->katalog());
  if (!l.vorlage) {
    m_dc.meldungen().info(l.fehler);
    return;
  }
  // undoable; the file itself changes only when the user saves
  m_flaeche->waehlen({});
  m_entwurf->ersetzen(*l.vorlage, QStringLiteral("Mitgelieferte Vorlage laden"));
}

// An empty selection gives empty data, and then the clipboard is left as it was.
void Berichtsdesigner::kopieren() {
  const QByteArray daten = m_entwurf->kopieren(m_flaeche->auswahl());
  if (daten.isEmpty()) return;
  auto* m = new QMimeData;
  m->setData(QString::fromLatin1(ObjektMime), daten);
  QGuiApplication::clipboard()->setMimeData(m);
}

// Without a target band on the surface nothing happens and no message is shown. A message appears
// only when nothing was inserted and Entwurf gave a reason. The inserted objects become the new
// selection.
void Berichtsdesigner::einfuegen() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m || !m->hasFormat(QString::fromLatin1(ObjektMime))) return;
  const int band = m_flaeche->zielBand();
  if (band < 0) return;
  QString fehler;
  const auto neu = m_entwurf->einfuegen(band, m->data(QString::fromLatin1(ObjektMime)), &fehler);
  if (neu.isEmpty() && !fehler.isEmpty()) m_dc.meldungen().info(fehler);
  if (!neu.isEmpty()) m_flaeche->waehlen(neu);
}

// The selection is cleared before deleting, so the surface never refers to objects that are gone.
void Berichtsdesigner::loeschen() {
  const auto a = m_flaeche->auswahl();
  if (a.isEmpty()) return;
  m_flaeche->waehlen({});
  m_entwurf->loeschen(a);
}

// Sizes are in hundredths of a millimetre. A new object is 40 mm wide, and its height follows the
// band's height but is kept between 1 and 5 mm: a band of 800 gives 500, one of 50 gives 100, one
// of 300 gives 300.
void Berichtsdesigner::neuesObjekt(int art) {
  const int band = m_flaeche->zielBand();
  if (band < 0) {
    m_dc.meldungen().info(QStringLiteral("Bitte fügen Sie zuerst ein Band hinzu."));
    return;
  }
  const Band& b = m_entwurf->vorlage().baender[size_t(band)];
  Objekt o;
  o.art = ObjektArt(art);
  o.breite = 4000;
  o.hoehe = std::min(500, std::max(100, b.hoehe));
  if (o.art == ObjektArt::Text) o.inhalt = QStringLiteral("Text");
  // A line is flat and spans the page between the margins. A page width of 21000 with margins of
  // 2000 and 1500 gives 17500.
  if (o.art == ObjektArt::Linie) {
    o.hoehe = 0;
    o.breite = m_entwurf->vorlage().seite.breite() - m_entwurf->vorlage().seite.randLinks -
               m_entwurf->vorlage().seite.randRechts;
  }
  // Cancelling the file choice or picking an unreadable file adds no object. The picture is stored
  // as PNG bytes, 30 mm wide, with its height in the image's proportions: a 1200 × 800 image gives
  // 3000 × 800 / 1200 = 2000. The width is taken as at least 1 so there is no division by zero,
  // and the height is at least 100.
  if (o.art == ObjektArt::Bild) {
    const QString datei = m_dateiwahl().oeffnen(QStringLiteral("Bild einfügen"), {},
                                                QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp)"));
    if (datei.isEmpty()) return;
    const QImage img(datei);
    if (img.isNull()) {
      m_dc.meldungen().info(QStringLiteral("Die Datei „%1“ ist kein lesbares Bild.").arg(QFileInfo(datei).fileName()));
      return;
    }
    QBuffer puffer(&o.bild);
    puffer.open(QIODevice::WriteOnly);
    img.save(&puffer, "PNG");
    o.breite = 3000;
    o.hoehe = std::max(100, int(3000.0 * img.height() / std::max(1, img.width())));
  }
  const ObjektRef r = m_entwurf->objektHinzufuegen(band, o);
  m_flaeche->waehlen({r});
}

// A negative index means the band was not added. Otherwise the new band is selected, with no
// objects, so the panel shows its properties.
void Berichtsdesigner::bandHinzufuegen(int art) {
  const int i = m_entwurf->bandHinzufuegen(BandArt(art));
  if (i >= 0) m_flaeche->waehlen({}, i);
}

// When no band is selected, the band of the first selected object is used. Entwurf returns a
// reason when it refuses to remove the band, and that reason is shown.
void Berichtsdesigner::bandEntfernen() {
  int band = m_flaeche->band();
  if (band < 0 && !m_flaeche->auswahl().isEmpty()) band = m_flaeche->auswahl().first().band;
  if (band < 0) return;
  m_flaeche->waehlen({});
  const QString grund = m_entwurf->bandEntfernen(band);
  if (!grund.isEmpty()) m_dc.meldungen().info(grund);
}

void Berichtsdesigner::ausrichten(int wie) { m_entwurf->ausrichten(m_flaeche->auswahl(), Ausrichten(wie)); }

// Works on a copy of the template, so compiling doesn't touch the edited one. On any failure
// (compile error, failed layout or exception) a single blank page is shown, and the preview never
// keeps pages from an earlier run. quellen holds plain pointers: buchungsQuelle, verein and muster
// stay in scope until aufbereiten has finished.
void Berichtsdesigner::vorschauAktualisieren() {
  Vorlage v = m_entwurf->vorlage();
  const QString fehler = kompilieren(v, m_entwurf->katalog());
  auto leer = std::make_shared<Seitenliste>();
  leer->seiten.emplace_back();
  if (!fehler.isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Die Vorschau ist nicht möglich: %1.").arg(fehler));
    m_vorschau->setzen(leer);
    return;
  }
  try {
    std::unique_ptr<berichte::Datenquelle> buchungsQuelle;
    QHash<QString, berichte::Datenquelle*> quellen;
    const auto verein =
        berichte::vereinsquellenErgaenzen(m_dc.db(), m_dc.StringAktVereinsNummer, m_dc.IntegerAktJahr, v.datensaetze, quellen);
    const auto muster = zuwendungen::musterQuellen(m_dc, v.datensaetze, quellen);  // the donation receipts' forms
    if (v.datensaetze.contains(QStringLiteral("Buchungen"))) {
      // without the bookings of the report shown, those of the whole year as the report reads them
      buchungsQuelle = buchungen ? buchungen() : berichte::oeffnen(m_dc.db(), vorschauAbfrage(m_dc, m_datei));
      if (buchungsQuelle) quellen.insert(QStringLiteral("Buchungen"), buchungsQuelle.get());
    }
    // The report gets the current date and time from the data module's clock.
    auto e = aufbereiten(v, quellen, QDateTime(m_dc.uhr().heute(), m_dc.uhr().jetzt()));
    if (!e.seiten) {
      m_dc.meldungen().info(QStringLiteral("Die Vorschau ist nicht möglich.\r%1").arg(e.fehler));
      m_vorschau->setzen(leer);
      return;
    }
    m_vorschau->setzen(e.seiten);
  } catch (const std::exception& ex) {
    m_dc.meldungen().info(QString::fromUtf8(ex.what()));
    m_vorschau->setzen(leer);
  }
}

// Runs when the window is closed or Escape is pressed. The question comes only when there are
// unsaved changes. A failed save keeps the window and the changes open.
void Berichtsdesigner::reject() {
  if (m_entwurf->ungespeichert()) {
    switch (schliessenFrage()) {
      case Schliessen::Speichern:
        if (!speichern()) return;  // the reason was shown; the changes stay open
        break;
      case Schliessen::Verwerfen: break;
      case Schliessen::Abbrechen: return;
    }
  }
  QDialog::reject();
}

// ---------- properties ----------

void Berichtsdesigner::eigenschaftenAufbauen() {
  // the old editors go after the event that may come from one of them
  auto* el = static_cast<QVBoxLayout*>(m_eigenschaften->layout());
  // the field that has the focus keeps it in the new panel (Tab from one field to the next)
  QString fokus;
  // Walks up from the focused widget to the panel, looking for an editor named "eigenschaft_…".
  // Every row gets such a name, and a rebuilt panel reuses the same names, so the matching editor
  // can be found again. For a line edit inside an Ausdrucksfeld, the Ausdrucksfeld's name is
  // found.
  for (QWidget* w = QApplication::focusWidget(); w && w != m_eigenschaften; w = w->parentWidget())
    if (w->objectName().startsWith(QLatin1String("eigenschaft_"))) fokus = w->objectName();
  // The old editors' container is taken out of the layout and hidden at once, but deleted only
  // once control returns to the event loop.
  if (m_form) {
    QWidget* alt = m_form->parentWidget();
    el->removeWidget(alt);
    alt->hide();
    alt->deleteLater();
  }
  auto* inhalt = new QWidget(m_eigenschaften);
  m_form = new QFormLayout(inhalt);
  m_form->setContentsMargins(0, 0, 0, 0);
  m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  // Position 1 puts the new editors below the title and above the stretch added in the
  // constructor.
  el->insertWidget(1, inhalt);
  const auto& a = m_flaeche->auswahl();
  // One selected object shows its editors. Several objects show only a count, with an empty form.
  // With no objects, the selected band is shown, and with neither, the page.
  if (a.size() == 1) objektEigenschaften(a.first());
  else if (a.size() > 1) {
    m_eigenschaftenTitel->setText(QStringLiteral("%1 Objekte gewählt").arg(a.size()));
  } else if (m_flaeche->band() >= 0) bandEigenschaften(m_flaeche->band());
  else seitenEigenschaften();
  if (!fokus.isEmpty())
    if (auto* w = inhalt->findChild<QWidget*>(fokus)) {
      // For a composite editor such as Ausdrucksfeld, the focus goes to its inner line edit so
      // typing can continue.
      if (auto* a = w->findChild<QLineEdit*>()) a->setFocus();
      else w->setFocus();
    }
}

// An object that no longer exists leaves the form empty. Every editor below writes through
// objektAendern with the text shown in the undo tooltip; x and y share the caption "Position",
// width and height share "Größe". Each editor holds r by value.
void Berichtsdesigner::objektEigenschaften(ObjektRef r) {
  const Objekt* o = m_entwurf->objekt(r);
  if (!o) return;
  QWidget* w = m_form->parentWidget();
  Entwurf* e = m_entwurf.get();
  m_eigenschaftenTitel->setText(QStringLiteral("%1 in %2").arg(artName(o->art), bandBezeichnung(m_entwurf->vorlage().baender[size_t(r.band)])));
  const auto aendern = [e, r](const QString& text, std::function<void(Objekt&)> f) { e->objektAendern(r, text, f); };
  const auto zeile = [this](const QString& label, QWidget* feld, const char* name) {
    feld->setObjectName(QStringLiteral("eigenschaft_") + QLatin1String(name));
    m_form->addRow(label, feld);
  };

  zeile(QStringLiteral("Name:"), textFeld(o->name, w, [aendern](const QString& t) {
          aendern(QStringLiteral("Name"), [t](Objekt& x) { x.name = t; });
        }), "name");
  zeile(QStringLiteral("Links (x):"), mmFeld(o->x, w, [aendern](int v) { aendern(QStringLiteral("Position"), [v](Objekt& x) { x.x = v; }); }), "x");
  zeile(QStringLiteral("Oben (y):"), mmFeld(o->y, w, [aendern](int v) { aendern(QStringLiteral("Position"), [v](Objekt& x) { x.y = v; }); }), "y");
  zeile(QStringLiteral("Breite:"), mmFeld(o->breite, w, [aendern](int v) { aendern(QStringLiteral("Größe"), [v](Objekt& x) { x.breite = v; }); }), "breite");
  zeile(QStringLiteral("Höhe:"), mmFeld(o->hoehe, w, [aendern](int v) { aendern(QStringLiteral("Größe"), [v](Objekt& x) { x.hoehe = v; }); }), "hoehe");

  // A warning row appears only when schnittWarnung returns text for this object.
  if (const QString warnung = schnittWarnung(*o); !warnung.isEmpty()) {
    auto* hinweis = new QLabel(warnung, w);
    hinweis->setWordWrap(true);
    hinweis->setStyleSheet(QStringLiteral("color: #8B0000;"));
    zeile(QStringLiteral("Achtung:"), hinweis, "schnittwarnung");
  }
  if (o->art == ObjektArt::Text) {
    // Content check with blank allowed, unlike the expression check of "Sichtbar wenn".
    zeile(QStringLiteral("Inhalt:"), new Ausdrucksfeld(o->inhalt, true, true, e->katalog(), [aendern](const QString& t) {
            aendern(QStringLiteral("Inhalt"), [t](Objekt& x) { x.inhalt = t; });
          }, w), "inhalt");
    auto* schrift = new QFontComboBox(w);
    schrift->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    schrift->setMinimumContentsLength(12);
    schrift->setCurrentFont(QFont(o->schrift.familie));
    // activated fires only when the user picks a font, so setting the current font above writes
    // nothing.
    connect(schrift, &QFontComboBox::activated, schrift, [schrift, aendern](int) {
      const QString fam = schrift->currentFont().family();
      aendern(QStringLiteral("Schriftart"), [fam](Objekt& x) { x.schrift.familie = fam; });
    });
    zeile(QStringLiteral("Schriftart:"), schrift, "schrift");
    // Font sizes run from 2 to 200 pt with one decimal, handed on when editing ends.
    auto* groesse = new QDoubleSpinBox(w);
    groesse->setRange(2, 200);
    groesse->setDecimals(1);
    groesse->setSuffix(QStringLiteral(" pt"));
    groesse->setValue(o->schrift.groesse);
    connect(groesse, &QDoubleSpinBox::editingFinished, groesse, [groesse, aendern] {
      const double g = groesse->value();
      aendern(QStringLiteral("Schriftgröße"), [g](Objekt& x) { x.schrift.groesse = g; });
    });
    zeile(QStringLiteral("Schriftgröße:"), groesse, "groesse");
    zeile(QStringLiteral("Fett:"), jaNein(o->schrift.fett, w, [aendern](bool b) { aendern(QStringLiteral("Fett"), [b](Objekt& x) { x.schrift.fett = b; }); }), "fett");
    zeile(QStringLiteral("Kursiv:"), jaNein(o->schrift.kursiv, w, [aendern](bool b) { aendern(QStringLiteral("Kursiv"), [b](Objekt& x) { x.schrift.kursiv = b; }); }), "kursiv");
    // The position in the list is cast to the enum, so the order links, mitte, rechts (and oben,
    // mitte, unten below) has to match the order of HAusrichtung and VAusrichtung.
    zeile(QStringLiteral("Ausrichtung:"), auswahl({QStringLiteral("links"), QStringLiteral("mitte"), QStringLiteral("rechts")}, int(o->hAusrichtung), w,
                                                  [aendern](int i) { aendern(QStringLiteral("Ausrichtung"), [i](Objekt& x) { x.hAusrichtung = HAusrichtung(i); }); }), "ausrichtung");
    zeile(QStringLiteral("Vertikal:"), auswahl({QStringLiteral("oben"), QStringLiteral("mitte"), QStringLiteral("unten")}, int(o->vAusrichtung), w,
                                               [aendern](int i) { aendern(QStringLiteral("Vertikale Ausrichtung"), [i](Objekt& x) { x.vAusrichtung = VAusrichtung(i); }); }), "vertikal");
    zeile(QStringLiteral("Umbruch:"), jaNein(o->umbruch, w, [aendern](bool b) { aendern(QStringLiteral("Umbruch"), [b](Objekt& x) { x.umbruch = b; }); }), "umbruch");
    zeile(QStringLiteral("Wachsen:"), jaNein(o->wachsen, w, [aendern](bool b) { aendern(QStringLiteral("Wachsen"), [b](Objekt& x) { x.wachsen = b; }); }), "wachsen");
    auto* rahmen = new QWidget(w);
    auto* rl = new QGridLayout(rahmen);
    rl->setContentsMargins(0, 0, 0, 0);
    int stelle = 0;
    // Each box sets or clears only its own bit in rahmen and leaves the other sides as they are.
    // The 2 × 2 grid puts links and oben in the first row, and rechts and unten in the second.
    const std::pair<Rahmen, const char*> seiten[] = {{RahmenLinks, "links"}, {RahmenOben, "oben"}, {RahmenRechts, "rechts"}, {RahmenUnten, "unten"}};
    for (const auto& [bit, text] : seiten) {
      auto* c = new QCheckBox(QString::fromLatin1(text), rahmen);
      c->setObjectName(QStringLiteral("rahmen_") + QLatin1String(text));
      c->setChecked(o->rahmen & bit);
      connect(c, &QCheckBox::toggled, c, [aendern, b = bit](bool an) {
        aendern(QStringLiteral("Rahmen"), [b, an](Objekt& x) { x.rahmen = an ? quint8(x.rahmen | b) : quint8(x.rahmen & ~b); });
      });
      rl->addWidget(c, stelle / 2, stelle % 2);
      ++stelle;
    }
    zeile(QStringLiteral("Rahmen:"), rahmen, "rahmen");
  }
  // The same stored thickness is the frame for text and the stroke for lines, rectangles and
  // pictures; only the label changes.
  zeile(o->art == ObjektArt::Text ? QStringLiteral("Rahmenstärke:") : QStringLiteral("Linienstärke:"),
        mmFeld(o->staerke, w, [aendern](int v) { aendern(QStringLiteral("Stärke"), [v](Objekt& x) { x.staerke = v; }); }), "staerke");
  // Pictures have no colours. The stroke colour must be given; the fill may be blank, meaning no
  // fill.
  if (o->art != ObjektArt::Bild) {
    zeile(QStringLiteral("Farbe:"), farbFeld(o->farbe, false, w, [aendern](const QColor& c) { aendern(QStringLiteral("Farbe"), [c](Objekt& x) { x.farbe = c; }); }), "farbe");
    zeile(QStringLiteral("Füllung:"), farbFeld(o->fuellung, true, w, [aendern](const QColor& c) { aendern(QStringLiteral("Füllung"), [c](Objekt& x) { x.fuellung = c; }); }), "fuellung");
  }
  if (o->art == ObjektArt::Text) {
    // An editable list whose first entry is empty, meaning no format. A text that formatGueltig
    // rejects is marked red and not stored. Both picking an entry and finishing the typing run the
    // same check.
    auto* format = new QComboBox(w);
    format->setEditable(true);
    format->addItems({QString(), QStringLiteral("#.##0,00"), QStringLiteral("0,00"), QStringLiteral("#.##0"), QStringLiteral("0"),
                      QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yy"), QStringLiteral("mm.yyyy"), QStringLiteral("yyyy"),
                      QStringLiteral("hh:nn"), QStringLiteral("hh:nn:ss")});
    format->setCurrentText(o->format);
    const auto formatSetzen = [format, aendern] {
      const QString t = format->currentText().trimmed();
      const bool ok = formatGueltig(t);
      format->setStyleSheet(ok ? QString() : QStringLiteral("QComboBox { background: #FFD8D8; }"));
      format->setToolTip(ok ? QString() : QStringLiteral("Unbekanntes Format"));
      if (ok) aendern(QStringLiteral("Format"), [t](Objekt& x) { x.format = t; });
    };
    connect(format, &QComboBox::activated, format, formatSetzen);
    connect(format->lineEdit(), &QLineEdit::editingFinished, format, formatSetzen);
    zeile(QStringLiteral("Format:"), format, "format");
    zeile(QStringLiteral("Leer bei null:"), jaNein(o->leerBeiNull, w, [aendern](bool b) { aendern(QStringLiteral("Leer bei null"), [b](Objekt& x) { x.leerBeiNull = b; }); }), "leerBeiNull");
  }
  // A blank condition is allowed; the stored text is trimmed.
  zeile(QStringLiteral("Sichtbar wenn:"), new Ausdrucksfeld(o->sichtbarWenn, false, true, e->katalog(), [aendern](const QString& t) {
          aendern(QStringLiteral("Sichtbar wenn"), [t](Objekt& x) { x.sichtbarWenn = t.trimmed(); });
        }, w), "sichtbarWenn");
  if (o->art == ObjektArt::Bild) {
    auto* laden = new QPushButton(QStringLiteral("Bild laden …"), w);
    // Replaces the picture of this object as PNG bytes, keeping its size. A cancelled or
    // unreadable choice changes nothing.
    connect(laden, &QPushButton::clicked, this, [this, aendern] {
      const QString datei = m_dateiwahl().oeffnen(QStringLiteral("Bild laden"), {}, QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp)"));
      if (datei.isEmpty()) return;
      const QImage img(datei);
      if (img.isNull()) {
        m_dc.meldungen().info(QStringLiteral("Die Datei „%1“ ist kein lesbares Bild.").arg(QFileInfo(datei).fileName()));
        return;
      }
      QByteArray png;
      QBuffer puffer(&png);
      puffer.open(QIODevice::WriteOnly);
      img.save(&puffer, "PNG");
      aendern(QStringLiteral("Bild"), [png](Objekt& x) { x.bild = png; });
    });
    zeile(QStringLiteral("Bild:"), laden, "bild");
  }
}

// Height goes through bandHoeheSetzen instead of bandAendern; the other editors use bandAendern
// with an undo caption. The group level is shown only, not edited.
void Berichtsdesigner::bandEigenschaften(int band) {
  const Band& b = m_entwurf->vorlage().baender[size_t(band)];
  QWidget* w = m_form->parentWidget();
  Entwurf* e = m_entwurf.get();
  m_eigenschaftenTitel->setText(QStringLiteral("Band %1").arg(bandBezeichnung(b)));
  const auto aendern = [e, band](const QString& text, std::function<void(Band&)> f) { e->bandAendern(band, text, f); };
  const auto zeile = [this](const QString& label, QWidget* feld, const char* name) {
    feld->setObjectName(QStringLiteral("eigenschaft_") + QLatin1String(name));
    m_form->addRow(label, feld);
  };
  zeile(QStringLiteral("Höhe:"), mmFeld(b.hoehe, w, [e, band](int v) { e->bandHoeheSetzen(band, v); }), "hoehe");
  if (b.art == BandArt::Gruppenkopf || b.art == BandArt::Gruppenfuss) {
    auto* ebene = new QLabel(QString::number(b.ebene), w);
    zeile(QStringLiteral("Gruppenebene:"), ebene, "ebene");
  }
  if (b.art == BandArt::Gruppenkopf) {
    // leerErlaubt is false here, so a blank group condition is marked as a fault and never stored.
    zeile(QStringLiteral("Bedingung:"), new Ausdrucksfeld(b.bedingung, false, false, e->katalog(), [aendern](const QString& t) {
            aendern(QStringLiteral("Bedingung"), [t](Band& x) { x.bedingung = t.trimmed(); });
          }, w), "bedingung");
    zeile(QStringLiteral("Mit erster Zeile:"), jaNein(b.mitErsterZeile, w, [aendern](bool v) { aendern(QStringLiteral("Mit erster Zeile"), [v](Band& x) { x.mitErsterZeile = v; }); }), "mitErsterZeile");
    zeile(QStringLiteral("Wiederholen:"), jaNein(b.wiederholen, w, [aendern](bool v) { aendern(QStringLiteral("Wiederholen"), [v](Band& x) { x.wiederholen = v; }); }), "wiederholen");
    zeile(QStringLiteral("Neue Seite:"), jaNein(b.neueSeite, w, [aendern](bool v) { aendern(QStringLiteral("Neue Seite"), [v](Band& x) { x.neueSeite = v; }); }), "neueSeite");
  }
  if (b.art == BandArt::Zusammenfassung)
    zeile(QStringLiteral("Zusammenhalten:"), jaNein(b.zusammenhalten, w, [aendern](bool v) { aendern(QStringLiteral("Zusammenhalten"), [v](Band& x) { x.zusammenhalten = v; }); }), "zusammenhalten");
  if (b.art == BandArt::Daten) {
    QStringList namen = e->katalog().keys();
    namen.sort();
    // If the band's dataset is not in the catalogue, indexOf gives -1 and the box shows no
    // selection. namen is captured by value, so the chosen index maps back to the same sorted
    // name.
    auto* ds = auswahl(namen, int(namen.indexOf(b.datensatz)), w, [aendern, namen](int i) {
      const QString n = namen.value(i);
      aendern(QStringLiteral("Datensatz"), [n](Band& x) { x.datensatz = n; });
    });
    zeile(QStringLiteral("Datensatz:"), ds, "datensatz");
    // The text is split at commas and each part is trimmed; blank parts are dropped. "DATUM,
    // BETRAG DESC" gives ["DATUM", "BETRAG DESC"], and "a,, ,b" gives ["a", "b"].
    auto* sort = textFeld(b.sortierung.join(QStringLiteral(", ")), w, [aendern](const QString& t) {
      QStringList s;
      for (const QString& teil : t.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!teil.trimmed().isEmpty()) s << teil.trimmed();
      aendern(QStringLiteral("Sortierung"), [s](Band& x) { x.sortierung = s; });
    });
    sort->setPlaceholderText(QStringLiteral("z. B. DATUM, BETRAG DESC"));
    zeile(QStringLiteral("Sortierung:"), sort, "sortierung");
  }
}

// The paper size is shown only. Index 1 of the orientation box means landscape, and the margins
// use the same hundredths-of-a-millimetre fields as objects.
void Berichtsdesigner::seitenEigenschaften() {
  const Vorlage& v = m_entwurf->vorlage();
  QWidget* w = m_form->parentWidget();
  Entwurf* e = m_entwurf.get();
  m_eigenschaftenTitel->setText(QStringLiteral("Seite"));
  const auto aendern = [e](const QString& text, std::function<void(Vorlage&)> f) { e->vorlageAendern(text, f); };
  const auto zeile = [this](const QString& label, QWidget* feld, const char* name) {
    feld->setObjectName(QStringLiteral("eigenschaft_") + QLatin1String(name));
    m_form->addRow(label, feld);
  };
  zeile(QStringLiteral("Titel:"), textFeld(v.titel, w, [aendern](const QString& t) { aendern(QStringLiteral("Titel"), [t](Vorlage& x) { x.titel = t; }); }), "titel");
  auto* format = new QLabel(v.seite.groesse, w);
  zeile(QStringLiteral("Papierformat:"), format, "groesse");
  zeile(QStringLiteral("Ausrichtung:"), auswahl({QStringLiteral("hoch"), QStringLiteral("quer")}, v.seite.quer ? 1 : 0, w,
                                                [aendern](int i) { aendern(QStringLiteral("Seitenausrichtung"), [i](Vorlage& x) { x.seite.quer = i == 1; }); }), "ausrichtung");
  zeile(QStringLiteral("Rand links:"), mmFeld(v.seite.randLinks, w, [aendern](int m) { aendern(QStringLiteral("Rand"), [m](Vorlage& x) { x.seite.randLinks = m; }); }), "randLinks");
  zeile(QStringLiteral("Rand rechts:"), mmFeld(v.seite.randRechts, w, [aendern](int m) { aendern(QStringLiteral("Rand"), [m](Vorlage& x) { x.seite.randRechts = m; }); }), "randRechts");
  zeile(QStringLiteral("Rand oben:"), mmFeld(v.seite.randOben, w, [aendern](int m) { aendern(QStringLiteral("Rand"), [m](Vorlage& x) { x.seite.randOben = m; }); }), "randOben");
  zeile(QStringLiteral("Rand unten:"), mmFeld(v.seite.randUnten, w, [aendern](int m) { aendern(QStringLiteral("Rand"), [m](Vorlage& x) { x.seite.randUnten = m; }); }), "randUnten");
}
