/*
 * Times a measuring run against one shared elapsed-time clock. programmBeginnt starts the clock
 * and ladenBeginnt records the click time. vereinGezeigt records the show time and starts a 10 ms
 * timer; after the run's seconds, the first tick and the longest gap between ticks are printed to
 * stderr and the application exits. Every entry point does nothing unless the environment variable
 * gives a valid duration, and the later two also need the clock to be started.
 */
#include "gui/common/Messlauf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace messlauf {
namespace {

QElapsedTimer& uhr() {
  static QElapsedTimer u;
  return u;
}

int sekunden() {
  bool ok = false;
  const int s = qEnvironmentVariableIntValue("QEL_ZV_MESSLAUF", &ok);
  // Text that is not a number, zero, negatives and values above HoechsteSekunden all give 0, which
  // turns the run off; for example, 700 gives 0.
  return ok && s > 0 && s <= HoechsteSekunden ? s : 0;
}

// Stays -1 in the output when the load button was not pressed during the run.
qint64 geklickt = -1;

}  // namespace

bool aktiv() { return sekunden() > 0; }

void programmBeginnt() {
  if (aktiv()) uhr().start();
}

void ladenBeginnt() {
  if (aktiv() && uhr().isValid()) geklickt = uhr().elapsed();
}

void vereinGezeigt() {
  if (!aktiv() || !uhr().isValid()) return;
  const qint64 gezeigt = uhr().elapsed();
  // A tick every 10 ms: the gap between two ticks is how long the window could not answer,
  // the first one counted from the show.
  auto* takt = new QTimer(QCoreApplication::instance());
  takt->setInterval(10);
  struct Stand {
    qint64 letzter = -1, erster = -1, laengste = 0;
  };
  auto stand = std::make_shared<Stand>();
  stand->letzter = gezeigt;
  QObject::connect(takt, &QTimer::timeout, takt, [stand] {
    const qint64 jetzt = uhr().elapsed();
    if (stand->erster < 0) stand->erster = jetzt;
    stand->laengste = std::max(stand->laengste, jetzt - stand->letzter);
    stand->letzter = jetzt;
  });
  takt->start();
  QTimer::singleShot(sekunden() * 1000, QCoreApplication::instance(), [gezeigt, stand] {
    std::fprintf(stderr, "messlauf geklickt_ms=%lld gezeigt_ms=%lld antwortet_ms=%lld laengste_pause_ms=%lld\n",
                 static_cast<long long>(geklickt), static_cast<long long>(gezeigt), static_cast<long long>(stand->erster),
                 static_cast<long long>(stand->laengste));
    std::fflush(stderr);
    QCoreApplication::exit(0);
  });
}

}  // namespace messlauf
