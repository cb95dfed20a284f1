#pragma once
// Body of the journals tab: the report preview, the report columns and datasets, the
// dispatch of every report command and the commands of the journal tab.
#include "reports/Berichtsaufruf.h"

#include <QFrame>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QDialog;
class Berichtsvorschau;
class JournalZeitraumDialog;
class TForm_Journal_Finanz_Journal;
class TForm_Journal_Sach_Journal;
class TForm_Journal_Finanz_Salden;
class TForm_Journal_Sach_Salden;

namespace zv {
class FileChooser;
class TForm_DataCon;
}
namespace zv::bericht {
struct Vorlage;
}

class TForm_Journal_Frame_Haupt : public QFrame {
  Q_OBJECT
 public:
  explicit TForm_Journal_Frame_Haupt(QWidget* parent = nullptr);
  ~TForm_Journal_Frame_Haupt() override;

  // Data module, the main window's way of showing a dialog and the file choice; creates
  // the preview and the four period dialogs.
  void Anbinden(zv::TForm_DataCon& dc, std::function<void(QDialog&)> dialogZeigen,
                std::function<zv::FileChooser&()> dateiwahl);
  // The journal tab's commands, in the order of the tab.
  void BefehleAnschliessen(QAbstractButton* vermoegen, QAbstractButton* guv, QAbstractButton* finJournale,
                           QAbstractButton* finSalden, QAbstractButton* sachJournale, QAbstractButton* sachSalden,
                           QAbstractButton* hauptbuch, QAbstractButton* mappe = nullptr,
                           QAbstractButton* kassenbericht = nullptr, QAbstractButton* belegmappe = nullptr);
  // "Fingerabdruck prüfen" asks for the value read from a printout, showing the current one;
  // empty: the current value is shown once more, cancelled: nothing.
  using Pruefwertabfrage = std::function<std::optional<QString>(const QString& text)>;
  void PruefwertabfrageSetzen(Pruefwertabfrage abfrage) { m_pruefwertAbfrage = std::move(abfrage); }

  // Detaches the club and chart datasets (on every tab change).
  void DisconnectData();
  // Completes the report columns of the year's bookings.
  void BuchungsdateiVervollstaendigen();
  void ConnectData();
  bool datenVerbunden() const { return m_verbunden; }

  void Aufruf_Leer();
  void Aufruf_Kontenplan();
  void Aufruf_Hauptbuch();
  void Aufruf_Journal_SachKonto();
  void Aufruf_Salden_SachKonto();
  void Aufruf_Journal_FinanzKonto();
  void Aufruf_Salden_FinanzKonto();
  void Aufruf_Abschluss_GUV();
  // The budget's reports of a version of the current year.
  void Aufruf_Haushalt(const QString& vorlage, int version);
  void Aufruf_Abschluss_Vermoegen();
  void Aufruf_Kassenbericht();
  // A report of the tax view (steuer::berichtsnamen()) of the current club-year.
  void Aufruf_Steuerbericht(const QString& name);

  Berichtsvorschau* vorschau() const { return m_vorschau; }
  // File name of the template shown last ("leer.fr3", ...).
  QString geladeneVorlage() const { return m_vorlageName; }

  TForm_Journal_Finanz_Journal* Form_Journal_Finanz_Journal = nullptr;
  TForm_Journal_Sach_Journal* Form_Journal_Sach_Journal = nullptr;
  TForm_Journal_Finanz_Salden* Form_Journal_Finanz_Salden = nullptr;
  TForm_Journal_Sach_Salden* Form_Journal_Sach_Salden = nullptr;

 public slots:
  void SpeedButtonVermoegenClick();
  void SpeedButtonGuVClick();
  void SpeedButtonFinJournaleClick();
  void SpeedButtonFinSaldenClick();
  void SpeedButtonJSachJournaleClick();
  void SpeedButtonSaldenSaldenClick();
  void SpeedButtonHauptbuchClick();
  // "Jahresabschluss-Mappe": the pack of the current club-year into one PDF file.
  void SpeedButtonMappeClick();
  // "Belegmappe": every receipt of the current club-year, stamped with its booking, into one PDF.
  void SpeedButtonBelegmappeClick();
  // "Kassenbericht": the one-page cash report of the current club-year for the members' meeting.
  void SpeedButtonKassenberichtClick();
  // The chart report in this tab's preview, like every other report here.
  void SpeedButtonKontenplanDruckenClick();
  // A printout belongs to these books when its footer shows the same fingerprint.
  void SpeedButtonFingerabdruckClick();

 private:
  zv::TForm_DataCon* m_dc = nullptr;
  std::function<void(QDialog&)> m_dialogZeigen;
  std::function<zv::FileChooser&()> m_dateiwahl;
  Pruefwertabfrage m_pruefwertAbfrage;
  Berichtsvorschau* m_vorschau = nullptr;
  bool m_verbunden = false;
  zv::berichte::Abfrage m_buchungen;  // the bookings the next report prints
  std::shared_ptr<zv::bericht::Vorlage> m_vorlage;
  QString m_vorlageName;

  // Runs a period dialog; its report only when it left a report token.
  void dialogBericht(JournalZeitraumDialog& d, void (TForm_Journal_Frame_Haupt::*aufruf)());
  void nachToken();
  // Loads the template (a missing one: message, the last one stays) and shows it with the current data.
  void zeigen(const QString& vorlage);
};

// The value read from a printout, asked in a small input window over `eltern`.
std::optional<QString> pruefwertErfragen(QWidget* eltern, const QString& text);
