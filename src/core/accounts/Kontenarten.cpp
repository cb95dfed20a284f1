#include "accounts/Kontenarten.h"

namespace zv {

// Maps an account number to its sphere letter by ranges. The sphere ranges depend on whether the
// club uses four spheres or two.
QString bereichKurzFuerKonto(int kontonummer, bool vierBereiche) {
  const int n = kontonummer;
  if (n < 100 || n > 999) return {};
  if (n <= 199) return QStringLiteral("F");
  // Checked before the sphere ranges, so 999 is "S" in both modes.
  if (n == 999) return QStringLiteral("S");
  if (vierBereiche) {
    if (n <= 259) return QStringLiteral("I");
    if (n <= 279) return QStringLiteral("V");
    if (n <= 499) return QStringLiteral("Z");
    if (n <= 599) return QStringLiteral("W");
    return QStringLiteral("A");
  }
  // A two-sphere club books asset management and Zweckbetrieb as ideell.
  if (n <= 299) return QStringLiteral("I");
  if (n <= 399) return QStringLiteral("W");
  return QStringLiteral("A");
}

// The reverse lookup for the letters bereichKurzFuerKonto produces.
QString bereichLangFuerKurz(const QString& kurz) {
  if (kurz == QLatin1String("I")) return QStringLiteral("Einnahmen ideell");
  if (kurz == QLatin1String("W")) return QStringLiteral("Einnahmen wirtschaftlich");
  if (kurz == QLatin1String("V")) return QStringLiteral("Einnahmen Vermögensverw.");
  if (kurz == QLatin1String("Z")) return QStringLiteral("Einnahmen Zweckbetrieb");
  if (kurz == QLatin1String("A")) return QStringLiteral("Ausgaben zuteilbar");
  if (kurz == QLatin1String("F")) return QStringLiteral("Finanzkonto");
  if (kurz == QLatin1String("S")) return QStringLiteral("Kontoeröffnung");
  return {};
}

}  // namespace zv
