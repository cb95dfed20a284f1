/*
 * Shows a one-line hint built by grenzanzeige from the current data connection, coloured by its
 * ampel level. Each call to spaeterAktualisieren stores the connection and restarts a single-shot
 * timer, so a burst of calls leads to one read in aktualisieren.
 */
#include "gui/steuer/Grenzzeile.h"

#include "data/Unit_DataCon.h"
#include "steuer/Steuerregeln.h"
#include "steuer/Steuerzahlen.h"

#include <QTimer>

Grenzzeile::Grenzzeile(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("TextSteuergrenze"));
  setTextFormat(Qt::PlainText);
  // Single-shot with a 300 ms interval: restarting it in spaeterAktualisieren pushes the read
  // back, so only the last call of a burst reads.
  m_timer->setSingleShot(true);
  m_timer->setInterval(300);
  connect(m_timer, &QTimer::timeout, this, &Grenzzeile::aktualisieren);
}

void Grenzzeile::spaeterAktualisieren(zv::TForm_DataCon* dc) {
  m_dc = dc;
  m_timer->start();
}

void Grenzzeile::aktualisieren() {
  // Without a connection, club number or year, there is nothing to measure, so the line is
  // emptied.
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty() || m_dc->IntegerAktJahr == 0) {
    clear();
    return;
  }
  try {
    const zv::steuer::Grenzanzeige g = zv::steuer::grenzanzeige(*m_dc);
    setText(g.text);
    // g.ampel indexes these styles: 0 grey, 1 amber bold, 2 red bold.
    static const char* const farben[] = {"color: #5a5a5a;", "color: #9a6200; font-weight: bold;",
                                         "color: #c00000; font-weight: bold;"};
    setStyleSheet(QString::fromLatin1(farben[g.ampel]));
    setProperty("ampel", g.ampel);
  } catch (const std::exception&) {
    clear();  // a quiet hint: a failure here must never interrupt the booking
  }
}
