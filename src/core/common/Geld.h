#pragma once
// DECIMAL(14,4): stored as ten-thousandths in an integer column. Arithmetic is done
// in double where the bookkeeping rules say so; this type only converts exactly.
// A value outside the column's range is refused with GeldUeberlauf, never wrapped.
#include <QtGlobal>
#include <cmath>
#include <stdexcept>

namespace zv {

// The largest amount the user may enter (and any sphere amount or balance may reach).
inline constexpr double GeldGrenze = 9999999999.99;
inline constexpr const char* GeldGrenzeMeldung =
    "Der Betrag ist zu groß. Beträge dürfen höchstens 9.999.999.999,99 € betragen.";

inline bool betragImBereich(double wert) { return std::isfinite(wert) && std::fabs(wert) <= GeldGrenze + 0.000001; }

class GeldUeberlauf : public std::range_error {
 public:
  GeldUeberlauf() : std::range_error(GeldGrenzeMeldung) {}
};

class Geld {
 public:
  // 9.999.999.999,9999: the most a DECIMAL(14,4) column holds.
  static constexpr qint64 MaxRoh = 99'999'999'999'999;

  constexpr Geld() = default;
  static Geld ausDouble(double wert) {
    if (!std::isfinite(wert) || std::fabs(wert) * 10000.0 > static_cast<double>(MaxRoh) + 0.5) throw GeldUeberlauf();
    return Geld(pruefen(static_cast<qint64>(std::nearbyint(wert * 10000.0))));  // half to even
  }
  static constexpr Geld ausRoh(qint64 zehntausendstel) { return Geld(zehntausendstel); }
  constexpr qint64 roh() const { return m_roh; }
  double toDouble() const { return static_cast<double>(m_roh) / 10000.0; }
  constexpr bool operator==(const Geld&) const = default;
  constexpr auto operator<=>(const Geld&) const = default;
  constexpr Geld operator+(Geld o) const {
    qint64 r = 0;
    if (__builtin_add_overflow(m_roh, o.m_roh, &r)) throw GeldUeberlauf();
    return Geld(pruefen(r));
  }
  constexpr Geld operator-(Geld o) const {
    qint64 r = 0;
    if (__builtin_sub_overflow(m_roh, o.m_roh, &r)) throw GeldUeberlauf();
    return Geld(pruefen(r));
  }
  constexpr Geld operator-() const { return Geld(-m_roh); }

 private:
  constexpr explicit Geld(qint64 roh) : m_roh(roh) {}
  static constexpr qint64 pruefen(qint64 roh) {
    if (roh > MaxRoh || roh < -MaxRoh) throw GeldUeberlauf();
    return roh;
  }
  qint64 m_roh = 0;
};

}  // namespace zv
