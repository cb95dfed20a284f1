// The long run of the register's laws: random sequences of ordinary work on donations, the
// laws checked after every step.   zuwendungsgesetze_lang [schritte] [seed] [je Lauf]
// A run is split into sequences of `je Lauf` steps (each a fresh database), so that the
// books stay the size of a club's year.
#include "Zuwendungsgesetze.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long schritte = argc > 1 ? std::atol(argv[1]) : 1000000;
  const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1u;
  const long jeLauf = argc > 3 ? std::atol(argv[3]) : 5000;
  long getan = 0, ausgestellt = 0;
  for (unsigned s = seed; getan < schritte; ++s) {
    const int n = int(std::min(jeLauf, schritte - getan));
    zv::test::Gesetzeslauf lauf(s);
    const QString fehler = lauf.laufen(n);
    if (!fehler.isEmpty()) {
      std::printf("Seed %u: %s\n", s, qPrintable(fehler));
      return 1;
    }
    getan += n;
    ausgestellt += lauf.ausgestellt();
    std::printf("%ld Schritte, %ld Bestätigungen ausgestellt (bis Seed %u)\n", getan, ausgestellt, s);
    std::fflush(stdout);
  }
  return 0;
}
