#pragma once
// A typed value as the report engine sees it: one field of a row, or the result of an
// expression. Money stays in ten-thousandths so that sums are exact.
#include <QDate>
#include <QString>
#include <QTime>

namespace zv::berichte {

struct Wert {
  enum class Art : quint8 { Leer, Text, Ganz, Geld, Zahl, Datum, Zeit, Bool };
  Art art = Art::Leer;
  qint64 ganz = 0;   // Ganz, Geld (ten-thousandths), Bool, Datum (julian day), Zeit (ms of day)
  double zahl = 0;   // Zahl
  QString text;      // Text

  static Wert leer() { return {}; }
  static Wert ausText(const QString& t) { Wert w; w.art = Art::Text; w.text = t; return w; }
  static Wert ausGanz(qint64 v) { Wert w; w.art = Art::Ganz; w.ganz = v; return w; }
  static Wert ausGeld(qint64 zehntausendstel) { Wert w; w.art = Art::Geld; w.ganz = zehntausendstel; return w; }
  static Wert ausZahl(double v) { Wert w; w.art = Art::Zahl; w.zahl = v; return w; }
  static Wert ausBool(bool v) { Wert w; w.art = Art::Bool; w.ganz = v ? 1 : 0; return w; }
  static Wert ausDatum(const QDate& d) {
    if (!d.isValid()) return {};
    Wert w; w.art = Art::Datum; w.ganz = d.toJulianDay(); return w;
  }
  static Wert ausZeit(const QTime& t) {
    if (!t.isValid()) return {};
    Wert w; w.art = Art::Zeit; w.ganz = t.msecsSinceStartOfDay(); return w;
  }

  bool istLeer() const { return art == Art::Leer; }
  bool istZahlartig() const { return art == Art::Ganz || art == Art::Geld || art == Art::Zahl || art == Art::Bool; }
  QDate datum() const { return art == Art::Datum ? QDate::fromJulianDay(ganz) : QDate(); }
  QTime zeit() const { return art == Art::Zeit ? QTime::fromMSecsSinceStartOfDay(int(ganz)) : QTime(); }
  double alsDouble() const {
    switch (art) {
      case Art::Ganz: case Art::Bool: return double(ganz);
      case Art::Geld: return double(ganz) / 10000.0;
      case Art::Zahl: return zahl;
      default: return 0.0;
    }
  }
};

}  // namespace zv::berichte
