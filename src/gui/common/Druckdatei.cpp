#include "gui/common/Druckdatei.h"

#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

Druckdatei::Druckdatei() = default;
Druckdatei::~Druckdatei() = default;

QString Druckdatei::vorbereiten(const zv::TForm_DataCon& dc, QPrinter& drucker) {
  m_ziel = drucker.outputFileName();
  m_zwischen.reset();
  if (m_ziel.isEmpty()) return {};
  m_schutz = zv::schreibschutz(dc);
  if (const QString nein = m_schutz.abgelehnt(m_ziel); !nein.isEmpty()) return nein;
  // a missing folder is said before the printing, not after it
  if (const QString nein = zv::zielUngeeignet(m_ziel); !nein.isEmpty()) return nein;
  // The printer writes by name, so into a private folder; the finished file goes onto the
  // target through its opened folder.
  m_zwischen = std::make_unique<QTemporaryDir>();
  if (!m_zwischen->isValid())
    return zv::schreibfehlerMeldung(m_ziel, QStringLiteral("Der Ordner für Zwischendateien ist nicht beschreibbar"));
  drucker.setOutputFileName(m_zwischen->filePath(QStringLiteral("druck")));
  return {};
}

QString Druckdatei::uebernehmen() {
  if (!m_zwischen) return {};
  QFile gedruckt(m_zwischen->filePath(QStringLiteral("druck")));
  QString fehler;
  if (!gedruckt.open(QIODevice::ReadOnly) || !zv::dateiErsetzen(m_ziel, gedruckt.readAll(), &fehler, m_schutz))
    return fehler.isEmpty() ? zv::schreibfehlerMeldung(m_ziel, QStringLiteral("Die Druckdatei fehlt")) : fehler;
  return {};
}

QString Druckdatei::druckerNichtBereit() {
  return QStringLiteral("Der Drucker konnte nicht angesprochen werden. Bitte prüfen Sie, ob er eingeschaltet und bereit ist.");
}

QString Druckdatei::ausdruckUnvollstaendig() {
  return QStringLiteral("Beim Drucken ist ein Fehler aufgetreten; der Ausdruck ist unvollständig.");
}
