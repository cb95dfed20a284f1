#pragma once
// The bookings tab's commands: enter, change, reverse, delete, sort, lock and import
// bookings, and the entry mode that locks the other commands while a booking is typed.
#include <QMetaObject>
#include <QObject>

class Belegfenster;
class MenueButton;
class Hauptfenster;
class Kontenbefehle;
class TForm_Buchung_Buchungsbestaetigung;
class TForm_Buchung_Frame_Haupt;
class TForm_Buchung_Konto_Eroeffnen;
class TForm_Buchung_Kontoauszug;
class TForm_Buchung_Sortieren;
namespace zv {
struct BuchungZeile;
}

class Buchungsbefehle : public QObject {
  Q_OBJECT
 public:
  // The tab's buttons; the two of the accounts group are only locked and unlocked here.
  struct Knoepfe {
    MenueButton* Buchen = nullptr;
    MenueButton* BuchungAendern = nullptr;
    MenueButton* BuchungLoeschen = nullptr;
    MenueButton* Buchungstornieren = nullptr;
    MenueButton* Finanzkonto = nullptr;
    MenueButton* Kontenplan = nullptr;
    MenueButton* BuchungenSortieren = nullptr;
    MenueButton* Kontoauszug = nullptr;
    MenueButton* Festschreiben = nullptr;
    MenueButton* BuchungAbbrechen = nullptr;
    MenueButton* Belege = nullptr;
  };
  Buchungsbefehle(Hauptfenster& fenster, const Knoepfe& knoepfe, QObject* parent = nullptr);

  // The body frame exists after the window; the dialogs after the data module.
  // Escape inside the frame then leaves entry mode like the button.
  void RahmenSetzen(TForm_Buchung_Frame_Haupt* frame);
  struct Dialoge {
    TForm_Buchung_Buchungsbestaetigung* bestaetigung = nullptr;
    TForm_Buchung_Konto_Eroeffnen* kontoEroeffnen = nullptr;
    TForm_Buchung_Sortieren* sortieren = nullptr;
    TForm_Buchung_Kontoauszug* kontoauszug = nullptr;
    Belegfenster* belege = nullptr;
  };
  // Also lends the frame what it borrows: dialogs, wait window, the counter-account
  // loop of `konten`; and tells `konten` what the tab does around its commands.
  void DialogeSetzen(const Dialoge& d, Kontenbefehle& konten);

  // Ends booking entry mode.
  void ButtonSetzenBuchenAbschliessen();
  // Begins booking entry mode: only saving and ending stay available.
  void ButtonSetzenBuchenBeginnen();

 public slots:
  void SpeedButtonBuchenClick();
  void SpeedButtonBuchungAbbrechenClick();
  void SpeedButtonBuchungAendernClick();
  void SpeedButtonBuchungLoeschenClick();
  void SpeedButtonBuchungstornierenClick();
  void SpeedButtonBuchungenSortierenClick();
  void SpeedButtonKontoauszugClick();
  void SpeedButtonFestschreibenClick();
  // The receipts window of the selected booking.
  void SpeedButtonBelegeClick();
  // Lock state of the selected booking (EditFestgeschrieben changed).
  void EditFestgeschriebenChange();
  // Key handlers on the booking frame's commercial and Vermögensverwaltung shares;
  // true when the key was used.
  bool Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(int key);
  bool Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(int key);

 private:
  // The lock-state handler on the booking frame's EditFestgeschrieben.
  void SperrBindungAnhaengen();
  void SperrBindungAbhaengen();
  void BuchungSpeichernInEingabe();
  // The opening-balance dialog on the selected opening booking, then the list again.
  void EroeffnungsdialogZeigen(const zv::BuchungZeile& b, const QString& modus);

  Hauptfenster& m_fenster;
  Knoepfe m_k;
  TForm_Buchung_Frame_Haupt* m_frame = nullptr;
  Dialoge m_d;
  QMetaObject::Connection m_sperrBindung;
};
