#include "data/Ausgabeschutz.h"

#include "backup/Datensicherung.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"
#include "update/Update.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace zv {

QString zielAufgeloest(const QString& datei) {
  QString pfad = QDir::cleanPath(QFileInfo(datei).absoluteFilePath());
  // A link is written through to what it names, even when that does not exist yet.
  for (int schritt = 0; schritt < 40; ++schritt) {
    const QFileInfo fi(pfad);
    if (!fi.isSymLink()) break;
    const QString naechstes = fi.symLinkTarget();
    if (naechstes.isEmpty() || naechstes == pfad) break;
    pfad = QDir::cleanPath(naechstes);
  }
  const QFileInfo fi(pfad);
  const QString ordner = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return QDir::cleanPath((ordner.isEmpty() ? fi.absolutePath() : ordner) + QLatin1Char('/') + fi.fileName());
}

namespace {

bool gleich(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool dieselbe(const QString& ziel, const QString& geschuetzt) {
  if (gleich(ziel, geschuetzt)) return true;
  // Hard links and other second names of an existing file.
  std::error_code fehler;
  return std::filesystem::equivalent(ziel.toStdWString(), geschuetzt.toStdWString(), fehler) && !fehler;
}

bool darin(const QString& ziel, const QString& ordner) {
  for (QString teil = QFileInfo(ziel).absolutePath();; ) {
    if (dieselbe(teil, ordner)) return true;
    const QString hoeher = QFileInfo(teil).absolutePath();
    if (hoeher == teil) return false;
    teil = hoeher;
  }
}

}  // namespace

void Schreibschutz::dateiSchuetzen(const QString& datei) { m_dateien << zielAufgeloest(datei); }

void Schreibschutz::ordnerSchuetzen(const QString& ordner) { m_ordner << zielAufgeloest(ordner); }

void Schreibschutz::erlauben(const QString& datei) { m_erlaubt = zielAufgeloest(datei); }

QString Schreibschutz::abgelehnt(const QString& ziel) const {
  const QString z = zielAufgeloest(ziel);
  if (!m_erlaubt.isEmpty() && dieselbe(z, m_erlaubt)) return {};
  bool verboten = false;
  for (const QString& d : m_dateien) verboten = verboten || dieselbe(z, d);
  for (const QString& o : m_ordner) verboten = verboten || darin(z, o);
  if (!verboten) return {};
  return QStringLiteral(
             "Die Datei \"%1\" kann nicht als Ziel verwendet werden, weil das Programm sie selbst "
             "verwendet.\r\rBitte wählen Sie einen anderen Dateinamen oder einen anderen Ordner.")
      .arg(QDir::toNativeSeparators(ziel));
}

QString Schreibschutz::abgelehnt(const QStringList& ziele) const {
  for (const QString& z : ziele)
    if (QString m = abgelehnt(z); !m.isEmpty()) return m;
  return {};
}

Schreibschutz schreibschutz(const TForm_DataCon& dc) {
  Schreibschutz s;
  const QString ordner = dc.datenbankOrdner();
  for (const QString& begleiter : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
    s.dateiSchuetzen(dc.StringDatenbank + begleiter);
  for (const QString& name :
       {dateinamen::Datenbank, dateinamen::DatenbankInstallation, dateinamen::DatenbankInstallation + QStringLiteral(".neu"),
        dateinamen::Einstellungen, dateinamen::Kontenvorlage, dateinamen::Sperre, Benutzerdatei, Arbeitsdatei,
        Uebergabedatei, Rueckmeldedatei, UpdatePaket, UpdatePaket + QStringLiteral(".part"),
        UpdatePaket + QStringLiteral(".sig")})
    s.dateiSchuetzen(ordner + name);
  s.ordnerSchuetzen(ordner + dateinamen::Berichte);
  s.ordnerSchuetzen(ordner + dateinamen::Hilfe);
  if (!dc.StringBerichtsPfad.isEmpty()) s.ordnerSchuetzen(dc.StringBerichtsPfad);
  return s;
}

}  // namespace zv
