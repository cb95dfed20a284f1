#pragma once
// Commands of the tab "Buchungsjahre und Vereine verwalten": switch, create and delete
// clubs, create, switch and delete booking years, refresh the opening balances and
// the deviating fiscal year; and the club selection loop the start-up runs too.
#include <QObject>
#include <functional>

class MenueButton;
class Hauptfenster;
class TForm_System_Eroefnung_Aktualisieren;
class TForm_System_Jahr_wechseln;
class TForm_System_Neues_Jahr;
class TForm_System_Pass_aendern;
class TForm_System_Registrier;
class TForm_System_Verein_wechseln;
class TForm_System_Wirtschaftsjahr;
class TForm_System_loeschen_Verein_Jahr;

class Vereinsbefehle : public QObject {
  Q_OBJECT
 public:
  struct Knoepfe {
    MenueButton* VereinWechseln = nullptr;
    MenueButton* VereinLoeschen = nullptr;
    MenueButton* NeuerVerein = nullptr;
    MenueButton* BuchungsjahrNeu = nullptr;
    MenueButton* BuchungsjahrWechseln = nullptr;
    MenueButton* JahrLoeschen = nullptr;
    MenueButton* EroeffnungAktualisieren = nullptr;
    MenueButton* Wirtschaftsjahr = nullptr;
  };
  Vereinsbefehle(Hauptfenster& fenster, const Knoepfe& knoepfe, QObject* parent = nullptr);

  struct Dialoge {
    TForm_System_Registrier* registrier = nullptr;
    TForm_System_Verein_wechseln* vereinWechseln = nullptr;
    TForm_System_Pass_aendern* passAendern = nullptr;
    TForm_System_Wirtschaftsjahr* wirtschaftsjahr = nullptr;
    TForm_System_Neues_Jahr* neuesJahr = nullptr;
    TForm_System_Eroefnung_Aktualisieren* eroeffnungAktualisieren = nullptr;
    TForm_System_Jahr_wechseln* jahrWechseln = nullptr;
    TForm_System_loeschen_Verein_Jahr* loeschen = nullptr;
  };
  void DialogeSetzen(const Dialoge& d) { m_d = d; }
  // An opened year goes on to the choice of its financial account (the accounts command).
  std::function<void()> finanzkontoWaehlen;

  // Shows club selection, creation and password dialogs until a club is chosen or the
  // selection is cancelled.
  void Vereinsschleife();
  // The year loop: new-year and year-switch dialogs until a year is opened or the
  // loop is cancelled; an opened year is loaded with its financial account.
  void JahreAnlagenWechselnAufruf();

 public slots:
  void SpeedButtonVereinWechselnClick();
  void SpeedButtonNeuerVereinClick();
  void SpeedButtonVereinLoeschenClick();
  void SpeedButtonBuchungsjahrNeuClick();
  void SpeedButtonBuchungsjahrWechselnClick();
  void SpeedButtonJahrLoeschenClick();
  void SpeedButtonEroeffnungAktualisierenClick();
  void SpeedButton_WirtschaftsjahrClick();

 protected:
  // The automatic backup copy before a club switch; its error is shown.
  virtual void AutomatischeSicherung();

 private:
  // Writes the club's master data back; false (error shown) when that failed.
  bool stammdatenZurueckschreiben();
  // The deletion dialog for a year or a club; a done deletion ends the program.
  void loeschen(const QString& token);

  Hauptfenster& m_fenster;
  Dialoge m_d;
};
