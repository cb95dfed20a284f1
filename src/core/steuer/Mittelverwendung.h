#pragma once
// The Mittelverwendungsrechnung: per year of origin the funds still to be used, what the
// year used of them (oldest first), the reserves formed from them and the carry-forward with
// its deadline.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace zv {
class TForm_DataCon;
}

namespace zv::steuer {

// One year's input, all in ten-thousandths (positive).
struct Mitteleingang {
  int jahr = 0;
  QMap<int, qint64> vortrag;  // unused funds at the start, by year of origin
  qint64 zufluss = 0;         // funds of the year to be used timely
  qint64 aufgeloest = 0;      // reserves dissolved: funds to be used again, of this year
  qint64 verwendung = 0;      // I and Z expenses
  qint64 gebildet = 0;        // reserves formed
};

struct Mittelzeile {
  int herkunft = 0;
  qint64 anfang = 0, zugang = 0, verwendet = 0, ruecklagen = 0, ende = 0;
  int fristJahr = 0;        // to be used by the end of this year
  QDate frist;              // filled when read from the database
  bool ueberfaellig = false;  // left over at or after the end of its deadline year
};

struct Mittelrechnung {
  int jahr = 0;
  QList<Mittelzeile> zeilen;  // oldest origin first
  qint64 ungedeckt = 0;       // use and reserves beyond the funds at hand
  QMap<int, qint64> vortragNeu() const;  // the carry-forward into the next year
  Mittelzeile summe() const;
};

Mittelrechnung mittelRechnen(const Mitteleingang& e);

// --- from the database

// The club-year's computation: figures of each year from the first one the program can chain
// to (a year with an entered opening carry-forward, or the earliest year in the program).
struct Mittelverwendung {
  Mittelrechnung rechnung;
  qint64 zufluss = 0, vermoegen = 0, aufgeloest = 0, verwendung = 0, gebildet = 0;
  int startjahr = 0;          // where the chain starts
  bool vortragErfasst = false;  // the start year has an opening carry-forward entered
};
Mittelverwendung mittelverwendung(TForm_DataCon& dc, const QString& verein, int jahr);

// The opening carry-forward of a year (funds from years not in the program).
QMap<int, qint64> mittelvortrag(TForm_DataCon& dc, const QString& verein, int jahr);
// Replaces it; each year of origin before `jahr`, each amount above 0. The message when refused.
QString mittelvortragSpeichern(TForm_DataCon& dc, const QString& verein, int jahr, const QMap<int, qint64>& vortrag);

}  // namespace zv::steuer
