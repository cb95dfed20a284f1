#pragma once
// DECIMAL(14,4): stored as ten-thousandths in an integer column. Arithmetic is done
// in double where the bookkeeping rules say so; this type only converts exactly.
#include <QtGlobal>
#include <cmath>

namespace zv {

class Geld {
 public:
  constexpr Geld() = default;
  static Geld ausDouble(double wert) {
    Q_ASSERT(std::isfinite(wert));
    return Geld(static_cast<qint64>(std::nearbyint(wert * 10000.0)));  // half to even
  }
  static constexpr Geld ausRoh(qint64 zehntausendstel) { return Geld(zehntausendstel); }
  constexpr qint64 roh() const { return m_roh; }
  double toDouble() const { return static_cast<double>(m_roh) / 10000.0; }
  constexpr bool operator==(const Geld&) const = default;
  constexpr auto operator<=>(const Geld&) const = default;
  constexpr Geld operator+(Geld o) const { return Geld(m_roh + o.m_roh); }
  constexpr Geld operator-(Geld o) const { return Geld(m_roh - o.m_roh); }
  constexpr Geld operator-() const { return Geld(-m_roh); }

 private:
  constexpr explicit Geld(qint64 roh) : m_roh(roh) {}
  qint64 m_roh = 0;
};

}  // namespace zv
