#pragma once
// A backup is a set of files that belong together: the backup file itself (its layout fixed
// for every reader of the format), the companion ".ZVZ" with what the program keeps beyond
// that layout (donations, the bank import's settings) and the receipts file ".ZVB". This is
// the one place that says which files a set has, what they are called and how they are named
// to the treasurer. See docs/sicherung-zusatzdatei.md.
#include <QList>
#include <QString>
#include <stdexcept>

namespace zv::satz {

enum class Teil { Sicherung, Zusatz, Belege };

// A part of the set that does not fit the rest, found while the restore writes: the whole
// restore is rolled back and `meldung` (German, complete) is shown as it is.
struct Satzfehler : std::runtime_error {
  explicit Satzfehler(const QString& m) : std::runtime_error("Satzfehler"), meldung(m) {}
  QString meldung;
};

// What a written file is: a backup (a set), or the export for the tax adviser (one file).
enum class Art { Sicherung, Export };

// The path of a part: the backup's path with its extension replaced ("S.ZVS" → "S.ZVZ",
// "Backup/4711_3" → "Backup/4711_3.ZVZ"; a backup ending in the part's extension gets it appended).
QString pfad(const QString& sicherung, Teil teil);
QString pfadMitEndung(const QString& sicherung, const QString& endung);
QString endung(Teil teil);  // "ZVZ", "ZVB"; empty for the backup itself
// What the part holds, for messages: "Buchungen", "Zuwendungen und Importeinstellungen", "Belege".
QString inhalt(Teil teil);

// Why the file at `pfad` cannot be read as a part (German: a link or no regular file); empty
// when it is a regular file. A part is never followed elsewhere.
QString keineDateiGrund(const QString& pfad);

// The set's files named for the treasurer: the folder, then each file with what it holds, and
// that they belong together.
QString dateienText(const QString& sicherung, const QList<Teil>& teile);

// The parts of the set at `sicherung` that lie there now (the backup itself first).
QList<Teil> vorhandeneTeile(const QString& sicherung);

}  // namespace zv::satz
