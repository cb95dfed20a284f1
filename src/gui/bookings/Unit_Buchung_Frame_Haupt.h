#pragma once
// Body of the bookings tab: above, the entry form of one booking; below, the list of
// the current financial account with its running balance. In display mode the fields
// show the selected row; in entry mode they collect a booking, check each field through
// core when it is left, and save it after the confirmation dialog.
#include "bookings/Buchungen.h"

#include <QFrame>
#include <array>
#include <functional>

namespace zv {
class TForm_DataCon;
}

class Grenzzeile;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class Belegvormerkung;
class BuchungslisteModel;
class TForm_Buchung_Buchungsbestaetigung;

class TForm_Buchung_Frame_Haupt : public QFrame {
  Q_OBJECT
 public:
  explicit TForm_Buchung_Frame_Haupt(QWidget* parent = nullptr);

  // The data module arrives after the frame was built.
  void DataConSetzen(zv::TForm_DataCon* dc) { m_dc = dc; }

  // What the main window lends the frame: its way of showing dialogs, the wait window,
  // the counter-account picker loop and the two share-field key handlers it owns.
  struct Anbindung {
    TForm_Buchung_Buchungsbestaetigung* bestaetigung = nullptr;
    std::function<void(QDialog&)> dialogZeigen;
    std::function<void()> geduldAn, geduldAus;
    std::function<void()> gegenkontenVorbereiten;
    // Runs the picker loop; the frame supplies what happens around it.
    std::function<void()> gegenkontoSchleife;
    // Key handlers of the commercial and Vermögensverwaltung shares; true = handled.
    std::function<bool(int key)> wirtschaftlichTaste, vermoegenTaste;
    // The file chooser of "Beleg anhängen …": a path, or empty.
    std::function<QString()> belegWaehlen;
  };
  void AnbindungSetzen(Anbindung a) { m_an = std::move(a); }

  // --- modes and the list
  // Display mode: the fields show the selected row, read-only.
  void ConnectFields();
  // Entry mode: fields unbound and writable, shares and amount "0".
  void DisconnectFields();
  bool eingabemodus() const { return !m_feldBindung; }
  // Layout for two or four spheres and the grid columns.
  void PrepareScreen();
  // Rebuilds the list of the current financial account; leaves display mode on its last row.
  void FinanzkontoWechseln();
  const zv::Buchungsliste& liste() const { return m_liste; }
  BuchungslisteModel* listenModel() const { return m_model; }
  // The selected row, or none.
  std::optional<zv::BuchungZeile> aktuelleZeile() const;
  // The paper clips of the list, read again after receipts were attached or removed.
  void BelegmarkenAktualisieren();
  // Receipt files dropped onto row `zeile` of the list: attached to its booking, or the
  // message why not.
  void BelegeAblegen(int zeile, const QStringList& pfade);
  void gitterBindung(bool an);
  // Grid width rule of the booking screen; `grenzeZwei` is the base width above which a
  // two-sphere grid gets its full 1000.
  void GitterbreiteSetzen(int grenzeZwei);

  // --- entry
  void VerbuchungVorbereiten();
  void NeueBuchung();
  // A new booking has been typed into but not saved.
  bool buchungBegonnen() const;
  void VerbuchungAbschliessen();
  // Fills the form with the selected booking for a change.
  void Buchung_Aendern();
  // Result in the token: "Buchungsbestätigung_Buchen" when written.
  void BuchungSpeichern();
  void AnteilAktualisieren();
  zv::Buchungseingabe eingabe() const;
  // The share field shows grey text: the counter account allows no manual split.
  bool anteilGrau(const QLineEdit* feld) const;
  // Reads the accounts the counter-account check and the picker offer.
  void gegenkontenLesen();
  // The booking side of the counter-account picker loop.
  void gegenkontoNachKontenpflege();
  void gegenkontoUebernehmen(int konto, const QString& bezeichnung);
  void gegenkontoDanach();

  // Header of the list.
  QLabel* TextFinKto = nullptr;
  QLabel* TextBuchungsjahr = nullptr;
  QLabel* TextSortierung = nullptr;
  QLabel* TextSaldoGesamt = nullptr;
  Grenzzeile* TextSteuergrenze = nullptr;  // W's receipts against their tax limit
  // Entry form.
  QLineEdit* EditBeleg = nullptr;
  QLineEdit* EditDatum = nullptr;
  QLineEdit* EditBetrag = nullptr;
  QLineEdit* EditGegenkonto = nullptr;
  QPushButton* Button1Gegenkonto = nullptr;
  QLineEdit* EditKontenbezeichnung = nullptr;
  QLineEdit* EditBemerkung = nullptr;
  QLineEdit* EditIdeellAnteil = nullptr;
  QLineEdit* EditWirtschaftlichAnteil = nullptr;
  QLineEdit* EditZweckAnteil = nullptr;
  QLineEdit* EditVermoegenAnteil = nullptr;
  QLabel* TextIdeellBetrag2 = nullptr;
  QLabel* TextWirtschaftlichBetrag2 = nullptr;
  QLabel* TextZweckBetrag2 = nullptr;
  QLabel* TextVermogenBetrag2 = nullptr;
  QFrame* RectIdeell = nullptr;
  QFrame* RectWirtschaftlich = nullptr;
  QFrame* RectZweck = nullptr;
  QFrame* RectVermoegen = nullptr;
  QLabel* TextVerteilung = nullptr;
  Belegvormerkung* BelegVormerkung = nullptr;  // receipts saved with the booking being entered
  QLineEdit* EditFestgeschrieben = nullptr;  // hidden; FESTGESCHRIEBEN_VON of the row
  // List.
  QLabel* TextStatus1 = nullptr;
  QTableView* StringGridBuch = nullptr;
  QWidget* Navigator = nullptr;
  QToolButton* NavErster = nullptr;
  QToolButton* NavZurueck = nullptr;
  QToolButton* NavWeiter = nullptr;
  QToolButton* NavLetzter = nullptr;
  QLabel* TextSaldoZeile = nullptr;
  QLabel* TextSaldoZeileBetrag = nullptr;
  QLabel* TextStatus = nullptr;  // hint line
  QWidget* RectBase = nullptr;

 public slots:
  void EditBelegEnter();
  void EditDatumEnter();
  void EditGegenkontoEnter();
  // Exit of document number, date or amount.
  void EditBelegExit(QLineEdit* feld);
  void EditGegenkontoExit();
  // Exit of any share field.
  void EditIdeellAnteilExit();
  // Keys of the fields the frame handles itself; true when the key was used.
  bool EditBelegKeyDown(QLineEdit* feld, int key);
  void Button1GegenkontoClick();

 protected:
  bool eventFilter(QObject* objekt, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* baueEingabe();
  QWidget* baueListe();
  void zeileAnzeigen();
  void meldung(const QString& text, QLineEdit* zurueck);
  void feldSetzen(QLineEdit* feld, const QString& text);
  void anteileSetzen(const zv::Anteile& a);
  std::array<QLineEdit*, 4> anteilFelder() const;  // I, W, Z, V
  void anteileGrau(bool grau);
  void listeZeigen(const zv::Listenzeilen& zeilen, bool letzteWaehlen);
  zv::Buchungsliste listeNeuLesen();
  void hinweis(const QString& text);
  void enterWeiter(QLineEdit* feld);
  void gegenkontoSchleifeStarten();
  void belegvormerkungAnbinden();
  void lockZustandMelden();
  void geduld(bool an);

  zv::TForm_DataCon* m_dc = nullptr;
  Anbindung m_an;
  QWidget* m_spalte = nullptr;
  zv::Buchungsliste m_liste;
  BuchungslisteModel* m_model = nullptr;
  QList<zv::KontoZeile> m_gegenkonten;
  QString m_bereich = QStringLiteral("A");  // StringBereich
  bool m_feldBindung = false;
  bool m_gitterBindung = false;
  int m_gegenkontoPruefungen = 0;
  bool m_inEingabe = false;             // a booking is being entered or changed
  zv::Buchungseingabe m_frischeEingabe;  // the form as a new entry or a change began
};
