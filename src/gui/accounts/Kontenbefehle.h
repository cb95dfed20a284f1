#pragma once
// Commands around the chart of accounts: the financial-account loop, the
// counter-account loop of the booking entry, chart maintenance and the chart shown as
// a report. The two buttons sit on the bookings tab ("Konten verwalten").
#include <QObject>
#include <functional>

class QAbstractButton;
class QDialog;
class Hauptfenster;
class TForm_Buchung_FinKto_Wechsel;
class TForm_Buchung_Konto_Anpassen;
class TForm_Buchung_Konto_Auswaehlen;
class TForm_Buchung_Konto_Eroeffnen;

class Kontenbefehle : public QObject {
  Q_OBJECT
 public:
  Kontenbefehle(Hauptfenster& fenster, QAbstractButton* finanzkonto, QAbstractButton* kontenplan,
                QObject* parent = nullptr);

  struct Dialoge {
    TForm_Buchung_FinKto_Wechsel* finKtoWechsel = nullptr;
    TForm_Buchung_Konto_Anpassen* kontoAnpassen = nullptr;
    TForm_Buchung_Konto_Eroeffnen* kontoEroeffnen = nullptr;
    TForm_Buchung_Konto_Auswaehlen* kontoAuswaehlen = nullptr;
    // The chart report in its preview (token "Kontenplan anzeigen").
    QDialog* kontenplan = nullptr;
  };
  void DialogeSetzen(const Dialoge& d) { m_d = d; }

  // What the bookings tab does around these commands: its fields unbound for the
  // loop and bound again, its entry mode ended before chart maintenance.
  struct Buchungsseite {
    std::function<void()> felderTrennen, felderVerbinden, erfassungBeenden;
  };
  void BuchungsseiteSetzen(Buchungsseite s) { m_seite = std::move(s); }

  // What the booking entry does around the counter-account loop. Every hook is
  // optional.
  struct GegenkontoHaken {
    std::function<void()> bindungAus;  // the booking grid's binding off ...
    std::function<void()> bindungAn;   // ... and on again
    // After chart maintenance: reopen the list of a booking being changed, or prepare
    // the entry again keeping the amount text.
    std::function<void()> nachKontenpflege;
    // The chosen account goes into the counter-account and account-name fields.
    std::function<void(int konto, const QString& bezeichnung)> uebernehmen;
    // In every case: recompute the split and move the focus through the
    // counter-account field, so that its checks run.
    std::function<void()> danach;
  };
  // The counter-account picker's list for a booking that is started or changed.
  void GegenkontenVorbereiten();
  // Counter-account loop of the booking entry; true when an account was taken over.
  bool GegenkontoSchleife(const GegenkontoHaken& haken = {});
  // The financial-account loop; `listeNeuAufbauen` rebuilds the booking list after
  // each chart maintenance.
  virtual void FinanzkontoSchleife(const QString& ersterToken, bool listeNeuAufbauen);
  // The chart of accounts as the loops show it ("Kontenplan anzeigen"); the one
  // place the chart report will take over.
  virtual void KontenplanAnzeigen();

 public slots:
  void SpeedButtonFinanzkontoClick();
  void SpeedButtonKontenplanClick();

 private:
  Hauptfenster& m_fenster;
  Dialoge m_d;
  Buchungsseite m_seite;
};
