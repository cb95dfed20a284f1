#pragma once
// The data module: connection, settings file, program state, record keys, stamping,
// change log, upgrades and repairs. One instance per program run, passed by reference.
#include "common/Services.h"
#include "data/Datenordnersperre.h"
#include "data/Zeilen.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <exception>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace zv {

// Fixed names of the installation.
namespace dateinamen {
inline const QString Datenbank = QStringLiteral("QEL_ZV_X.IB");
inline const QString DatenbankInstallation = QStringLiteral("QEL_ZV_X_INST.IB");
inline const QString Einstellungen = QStringLiteral("Belvoro.ini");
inline const QString Kontenvorlage = QStringLiteral("KONTENVORLAGE.ZVS");
inline const QString Berichte = QStringLiteral("Berichte");
inline const QString Hilfe = QStringLiteral("Hilfe");
// Held by the program that works on the data folder, for its whole run.
inline const QString Sperre = QStringLiteral("Belvoro.lock");
inline const QString InstallerX64 = QStringLiteral("vcredist_x64.exe");
inline const QString InstallerX86 = QStringLiteral("vcredist_x86.exe");
}  // namespace dateinamen

// Four digits made from the project version by the build.
inline const QString ProgrammVersion = QStringLiteral(ZV_PROGRAMMVERSION);

// One change of a chart row, as collected by a dialog until it writes.
struct KontenplanAenderung {
  enum Art { Neu, Geaendert, Geloescht };
  Art art = Neu;
  KontoZeile zeile;  // Neu/Geaendert: the row as it is to be; Geloescht: the row (its key counts)
};

// Why a database file cannot be used.
enum class DatenbankProblem {
  Gesperrt,     // another program holds it
  Beschaedigt,  // not readable as a database ("file is not a database", malformed)
  Fremd,        // a database, but not one of this program (tables missing)
  Sonstiges     // anything else: missing file, no access, disk errors
};

// Outcome of the template import.
struct KontenvorlageErgebnis {
  bool eingelesen = false;  // false: the old templates stayed and the file was kept
  int zeilen = 0;
  QString fehler;           // German, for the user
};

class TForm_DataCon {
 public:
  struct Dienste {
    Messages& meldungen;
    Shell& shell;
    ProcessScan& prozesse;
    Clock& uhr;
  };
  // programmOrdner: folder of the executable; datenOrdner: the platform's shared data folder.
  TForm_DataCon(Dienste dienste, QString programmOrdner, QString datenOrdner);
  ~TForm_DataCon();
  TForm_DataCon(const TForm_DataCon&) = delete;
  TForm_DataCon& operator=(const TForm_DataCon&) = delete;

  // The whole start-up of the data module: formats, paths, settings file, connection,
  // upgrades, template import, key counters.
  void FormCreate();

  // --- start-up steps
  void Erstinstallation();  // lays out a fresh installation where none exists
  void PfadelesenWIN();
  void Versionspruefen();
  void Datenbankeinrichten_Schluessellesen();
  // Another program (window or command line) works on this data folder: its lock is
  // held by someone else. Two data folders (two users) run side by side.
  bool ProcessExistsBoth() const { return zweiteInstanz; }
  bool ProcessExistsInstaller() const;

  // --- connection
  bool istVerbunden() const { return static_cast<bool>(m_db); }
  // Throws std::runtime_error when not connected. Runs the pending write first.
  SQLite::Database& db();

  // A write every reader of the connection must see but nobody need wait for (the running
  // balances behind an early booking): it runs before `db()` hands out the connection, in
  // the window's idle time (`nachtragen`) and at program end. It returns true while it
  // wants to be asked again (written inside a transaction that may still roll back).
  // A failed write stays pending; its error reaches the caller of `db()`.
  void nachtragVormerken(std::function<bool(SQLite::Database&)> schreiben);
  void nachtragen();
  bool hatNachtrag() const { return static_cast<bool>(m_nachtrag); }
  // The connection with the pending write left pending: only for the code that registered
  // it, and for readers that read no running balance and write nothing (the receipts marks).
  SQLite::Database& dbOhneNachtrag();

  // --- record keys and stamping (every insert path of these tables goes through them)
  BuchungZeile neueBuchung();         // key drawn, creator stamped, club and year set
  KontoZeile neueKontenplanZeile();   // key drawn, creator stamped, fiscal-year month set
  qint64 naechsterAuditSchluessel() { return IntegerSchluesselAUDITLOG++; }
  qint64 naechsterVorlageSchluessel() { return IntegerSchluesselKONTENPLAN_VORLAGE++; }

  // Writes the chart changes in the given order; with BooleanAuditLogSchreiben each
  // inserted, renamed or deleted account gets its change-log record. Chart rows and
  // log records commit together. Throws on failure (nothing written then).
  void KontenplanAnwenden(const QList<KontenplanAenderung>& aenderungen);
  // The same with change logging switched on for this one write.
  void KontenplanProtokolliertAnwenden(const QList<KontenplanAenderung>& aenderungen);
  // A new chart row of `jahr` carrying the account of another year's or a template's row;
  // financial accounts start "nicht eröffnet".
  KontoZeile kontoUebernehmen(int jahr, const QString& anzahlBereiche, int nummer, const QString& bezeichnung,
                              const QString& bereichLang, const QString& bereichKurz);

  // --- upgrades and repairs
  void FelderInDatenbankAktualisieren();
  bool braucht_Floatumstellung();
  void Floatumstellung();
  KontenvorlageErgebnis Kontenvorlagelesen();
  void Finanzkontenumbuchungenkorregieren();
  void DoppelanalgenKontenplanLiveLoeschen();
  void KontenbezeichnungenNachtragen();
  void StammdatenZurueckschreiben();

  // --- services
  Messages& meldungen() { return m_dienste.meldungen; }
  Clock& uhr() { return m_dienste.uhr; }
  Shell& shell() { return m_dienste.shell; }
  // Pause of the installer wait; tests replace it.
  std::function<void(int ms)> warten;

  // --- program state
  QString StringAktVersion;
  QString StringVorgerigeVersion;
  QString StringInstallationspfad;
  QString StringDatenbank;
  QString StringBerichtsPfad;
  QString StringBenutzerName;
  QString StringAktVereinsNummer;
  QString StringAktVereinsname;
  int IntegerAktJahr = 0;
  int IntegerAktFinKto = 0;
  QString StringAktFinKtoBez;
  QString StringAktSort;
  bool BooelanVierBereiche = false;
  QDate WirtschaftsJahresbegin;
  QDate WirtschaftsJahresende;
  QString StringWirtschaftsJahrMonat;
  QString StringAbbruchSteuerung;
  QString StringVerarbeitungsStatus;
  bool BooelanDatenFestgeschrieben = false;
  qint64 IntegerAenderungsschluesselMerker = 0;
  int IntegerLetzteBelegnummer = 0;
  QDate DateLetztesBuchungsdatum;
  double FloatVevOvTot = 0;
  int IntegerUebergabeKto = 0;
  QString StringUebergabeKtoBezeichnung;
  qint64 IntegerSchluesselBuchungen = 0;
  qint64 IntegerSchluesselKONTENPLAN_LIVE = 0;
  qint64 IntegerSchluesselKONTENPLAN_VORLAGE = 0;
  qint64 IntegerSchluesselAUDITLOG = 0;
  bool BooleanAuditLogSchreiben = false;
  bool BooleanFestschreibenProgrammEnde = false;
  bool BooleanDatenbanktreiberNachinstallieren = false;

  // Set when FormCreate stopped because another instance runs.
  bool zweiteInstanz = false;
  // Cause of a failed open, in German.
  QString verbindungsFehler;
  // What was wrong with the database file when it could not be used.
  std::optional<DatenbankProblem> datenbankProblem;
  // Where an unusable database was moved aside (empty when nothing was moved).
  QString beiseitegelegteDatenbank;
  // Only where a run-time installer exists does a failed open hand over to it.
#ifdef Q_OS_WIN
  bool treiberInstallerPlattform = true;
#else
  bool treiberInstallerPlattform = false;
#endif

  QString datenbankOrdner() const;  // folder of StringDatenbank, with trailing separator
  QString installerPfad() const;     // the run-time installer this installation would start
  // A line "NAME=value" of the settings file; `vorgabe` when there is none.
  QString einstellung(const QString& name, const QString& vorgabe = {}) const;
  // The report designer's access code: setting DESIGNERCODE, the old fixed code when it is missing.
  QString designerZugangscode() const;

 private:
  void datenbankOeffnen(bool nachNeuinstallation);
  void verbindungHerstellen();
  // Tells the user what is wrong; true when the file was moved aside for a fresh start.
  bool datenbankUnbrauchbar(const std::exception& e, bool nachNeuinstallation);
  QString datenbankBeiseitelegen();
  void neuInstallieren();
  void treiberUebergabe(const QString& ursache);
  qint64 hoechsterSchluessel(const char* tabelle);
  qint64 hoechsterBelegBuchungsschluessel();

  Dienste m_dienste;
  QString m_programmOrdner;
  QString m_datenOrdner;
  std::unique_ptr<SQLite::Database> m_db;
  std::function<bool(SQLite::Database&)> m_nachtrag;
  bool m_imNachtrag = false;
  std::unique_ptr<Datenordnersperre> m_sperre;
  bool datenordnerSperren();
};

// Hand-over text shown when the database cannot be opened.
QString treiberMeldung();

// Classifies an error raised while opening a database.
DatenbankProblem datenbankProblemVon(const std::exception& e);
// The cause of a database error in German, for the user (SQLite's own texts are English).
QString datenbankFehlerUrsache(const std::exception& e);

}  // namespace zv
