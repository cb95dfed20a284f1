#pragma once
// What every command of the program without a window shares: reading the options with
// German messages, the password file, the check of the output files, the exit codes.
#include <QHash>
#include <QStringList>
#include <optional>

namespace zv::kommandozeile {

// Exit codes.
inline constexpr int Erfolg = 0;
inline constexpr int Fehler = 2;           // wrong call, or the command failed (nothing written then)
inline constexpr int DatenordnerFehlt = 3;  // no installation, folder in use, database not usable

// The options of one call: name without dashes → value ("" for a switch).
struct Optionen {
  QHash<QString, QString> werte;
  bool gesetzt(const QString& name) const { return werte.contains(name); }
  QString wert(const QString& name) const { return werte.value(name); }
};

// Reads "--name wert", "--name=wert" (also with one dash) and the switches. Anything else —
// an unknown option, a missing value, a loose word — gives `fehler` in German with the hint
// to --help. `argumente` starts with the program name.
std::optional<Optionen> optionenLesen(const QStringList& argumente, const QStringList& mitWert,
                                      const QStringList& schalter, QString& fehler);

// The first line of a file that only its owner may read; nullopt with `fehler` otherwise.
std::optional<QString> passwortLesen(const QString& datei, QString& fehler);

// Empty when all `dateien` may be written: none exists, or `ueberschreiben` is set;
// otherwise the German message naming the first one that exists.
QString vorhandeneDatei(const QStringList& dateien, bool ueberschreiben);

// The line every refusal of a call ends with.
QString hinweis();

}  // namespace zv::kommandozeile
