#include "gui/common/Druckdatei.h"

#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

Druckdatei::Druckdatei() = default;
Druckdatei::~Druckdatei() = default;

QString Druckdatei::vorbereiten(const zv::TForm_DataCon& dc, QPrinter& drucker) {
  m_ziel = drucker.outputFileName();
  m_zwischen.reset();
  if (m_ziel.isEmpty()) return {};
  if (const QString nein = zv::schreibschutz(dc).abgelehnt(m_ziel); !nein.isEmpty()) return nein;
  m_zwischen = std::make_unique<QTemporaryFile>(QFileInfo(zv::zielAufgeloest(m_ziel)).absolutePath() +
                                                QStringLiteral("/.druck.XXXXXX"));
  if (!m_zwischen->open())
    return zv::schreibfehlerMeldung(m_ziel, QStringLiteral("Der Ordner fehlt oder ist nicht beschreibbar"));
  m_zwischen->close();
  drucker.setOutputFileName(m_zwischen->fileName());
  return {};
}

QString Druckdatei::uebernehmen() {
  if (!m_zwischen) return {};
  QFile gedruckt(m_zwischen->fileName());
  QString fehler;
  if (!gedruckt.open(QIODevice::ReadOnly) || !zv::dateiErsetzen(m_ziel, gedruckt.readAll(), &fehler))
    return fehler.isEmpty() ? zv::schreibfehlerMeldung(m_ziel, QStringLiteral("Die Druckdatei fehlt")) : fehler;
  return {};
}

QString Druckdatei::druckerNichtBereit() {
  return QStringLiteral("Der Drucker konnte nicht angesprochen werden. Bitte prüfen Sie, ob er eingeschaltet und bereit ist.");
}

QString Druckdatei::ausdruckUnvollstaendig() {
  return QStringLiteral("Beim Drucken ist ein Fehler aufgetreten; der Ausdruck ist unvollständig.");
}
