/*
 * Parses the command-line options of the window-less commands into name/value pairs, reads a
 * password from a file, and checks whether output files already exist. Each refusal is a German
 * message, and every option error ends with hinweis().
 */
#include "common/Aufrufoptionen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::kommandozeile {

QString hinweis() { return QStringLiteral("\n\nEine Übersicht zeigt: qel_zv --help"); }

std::optional<Optionen> optionenLesen(const QStringList& argumente, const QStringList& mitWert,
                                      const QStringList& schalter, QString& fehler) {
  Optionen o;
  // Index 0 is the program name, so parsing starts at 1.
  for (qsizetype i = 1; i < argumente.size(); ++i) {
    const QString& a = argumente[i];
    // A word without a leading dash, a lone "-" or a lone "--" is refused, since values only ever
    // follow their option.
    if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-") || a == QLatin1String("--")) {
      fehler = QStringLiteral("Mit „%1“ kann das Programm nichts anfangen: Werte stehen hinter ihrer Option, z. B. "
                              "--jahr 2024.")
                   .arg(a) +
               hinweis();
      return std::nullopt;
    }
    QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
    std::optional<QString> wert;
    // Example: "--jahr=2024" gives name "jahr" and value "2024"; without '=' the value stays unset
    // at this point.
    if (const qsizetype gleich = name.indexOf(QLatin1Char('=')); gleich >= 0) {
      wert = name.mid(gleich + 1);
      name.truncate(gleich);
    }
    // Switches are checked before options that take a value, and a repeated switch is accepted.
    if (schalter.contains(name)) {
      if (wert) {
        fehler = QStringLiteral("Die Option --%1 hat keinen Wert.").arg(name) + hinweis();
        return std::nullopt;
      }
      o.werte.insert(name, QString());
      continue;
    }
    if (!mitWert.contains(name)) {
      // The message shows the argument as typed, dashes included, cut before any '='.
      fehler = QStringLiteral("Die Option „%1“ gibt es nicht.").arg(a.section(QLatin1Char('='), 0, 0)) + hinweis();
      return std::nullopt;
    }
    if (!wert) {
      // The next argument is taken as the value unless it is missing or begins with "--"; one with
      // a single dash, such as "-5", is taken as the value.
      if (i + 1 >= argumente.size() || argumente[i + 1].startsWith(QLatin1String("--"))) {
        fehler = QStringLiteral("Hinter --%1 fehlt der Wert.").arg(name) + hinweis();
        return std::nullopt;
      }
      wert = argumente[++i];
    }
    if (wert->isEmpty()) {
      fehler = QStringLiteral("Hinter --%1 steht ein leerer Wert.").arg(name) + hinweis();
      return std::nullopt;
    }
    // Bytes that are no UTF-8 arrive as U+FFFD: a file of that name could not be found again.
    if (wert->contains(QChar::ReplacementCharacter)) {
      fehler = QStringLiteral("Der Wert hinter --%1 enthält Zeichen, die nicht gültig kodiert sind (kein UTF-8). Bitte "
                              "verwenden Sie einen Namen aus gewöhnlichen Buchstaben.")
                   .arg(name) +
               hinweis();
      return std::nullopt;
    }
    // Repeating an option with the same value is accepted; only a different value is refused.
    if (o.werte.contains(name) && o.werte.value(name) != *wert) {
      fehler = QStringLiteral("Die Option --%1 steht zweimal mit verschiedenen Werten im Aufruf.").arg(name) + hinweis();
      return std::nullopt;
    }
    o.werte.insert(name, *wert);
  }
  return o;
}

std::optional<QString> passwortLesen(const QString& datei, QString& fehler) {
  if (datei.isEmpty()) {
    fehler = QStringLiteral("Hinter --passwort-datei steht ein leerer Wert.") + hinweis();
    return std::nullopt;
  }
  // Opened without waiting (a pipe would hang the call), then judged by what was opened.
  const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    fehler = QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden.").arg(datei);
    return std::nullopt;
  }
  QFile f;
  struct stat art {};
  // By short-circuit order, a failed fstat or a non-regular file stops before QFile gets the
  // descriptor, and a failed QFile open leaves it unowned, so in these cases it is closed by hand;
  // once QFile has opened it, AutoCloseHandle closes it.
  if (::fstat(fd, &art) != 0 || !S_ISREG(art.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    fehler = QStringLiteral("Die Passwortdatei %1 ist keine gewöhnliche Datei (sondern ein Ordner, eine Pipe oder ein "
                            "Gerät).")
                 .arg(datei);
    return std::nullopt;
  }
  // A password others can read is no secret: such a file is refused.
  if (art.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
    fehler = QStringLiteral("Die Passwortdatei %1 darf nur von Ihnen gelesen werden (chmod 600).").arg(datei);
    return std::nullopt;
  }
  // Only the first line is read, bounded by the 4096 limit, and every CR and LF is removed from
  // it; an empty file gives an empty password.
  return QString::fromUtf8(f.readLine(4096)).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

QString vorhandeneDatei(const QStringList& dateien, bool ueberschreiben) {
  if (ueberschreiben) return {};
  for (const QString& d : dateien)
    // a folder is no file to replace: the writer names it as what it is
    if (!QFileInfo(d).isDir() && (QFileInfo(d).exists() || QFileInfo(d).isSymLink()))
      return QStringLiteral("Die Datei „%1“ gibt es schon; sie wird nicht überschrieben. Mit --ueberschreiben wird sie "
                            "ersetzt.")
          .arg(QDir::toNativeSeparators(d));
  return {};
}

}  // namespace zv::kommandozeile
