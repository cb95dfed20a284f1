#pragma once
// What a receipt file may be: a PDF or an image (JPEG, PNG, TIFF) that is what its name says,
// not empty and within the limits of belege/Grenzen.h. Checked on the bytes before anything is
// stored, and again before a stored receipt is drawn.
#include "belege/Grenzen.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zv::belege {

inline constexpr qint64 Hoechstgroesse = grenzen::Dateigroesse;

enum class Belegart { Pdf, Jpeg, Png, Tiff };

struct Belegdatei {
  QString name;  // the original file name, without folder
  QByteArray inhalt;
};

// The type a file name claims ("beleg.JPG" -> Jpeg), none for anything else.
std::optional<Belegart> artNachName(const QString& name);
QString mimeTyp(Belegart art);  // "application/pdf", "image/jpeg", …
std::optional<Belegart> artNachMimeTyp(const QString& typ);
QString artName(Belegart art);  // "PDF", "JPEG", …

// Empty when the bytes are a sound file of the type the name claims; otherwise the German
// message saying why the file cannot be attached.
QString inhaltPruefen(const QString& name, const QByteArray& inhalt);
// The same for the type a stored receipt was attached as: the viewer and the Belegmappe trust no
// stored receipt (it may come from a restore or an older version).
QString artPruefen(Belegart art, const QString& name, const QByteArray& inhalt);

struct Leseergebnis {
  std::optional<Belegdatei> datei;
  QString fehler;  // German, when there is no file
};
// Reads a file the user chose and checks it. Links, folders and devices are refused before
// anything is read; so is a file above the limit.
Leseergebnis dateiLesen(const QString& pfad);

}  // namespace zv::belege
