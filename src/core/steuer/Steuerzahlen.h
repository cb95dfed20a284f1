#pragma once
// A club-year's figures for the tax view, read through the income statement's own reader
// (`berichte::ergebnisJeSachkonto`), and the nominal accounts the treasurer marks.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace zv {
class TForm_DataCon;
}

namespace zv::steuer {

// A sum of year figures; an overflow is refused with GeldUeberlauf, never wraps.
qint64 plus(qint64 a, qint64 b);

// Marks of a nominal account.
inline const QString MarkeVermoegen = QStringLiteral("VERMOEGEN");  // "Zuführung zum Vermögen"
inline const QString MarkeSport = QStringLiteral("SPORT");          // receipts of sports events
QList<int> markierteKonten(TForm_DataCon& dc, const QString& verein, const QString& marke);
void kontoMarkieren(TForm_DataCon& dc, const QString& verein, int konto, const QString& marke, bool an);

// Ten-thousandths; sphere index as `Bereich` (I, W, Z, V).
struct Jahreszahlen {
  int jahr = 0;
  bool vorhanden = false;     // the year is in the program
  qint64 einnahmen[4]{};      // accounts not marked as capital
  qint64 ausgaben[4]{};       // negative or zero
  qint64 vermoegen = 0;       // receipts of the accounts marked as capital, every sphere
  qint64 sport = 0;           // receipts of the accounts marked as sports events
  qint64 gesamtEinnahmen = 0; // receipts of every sphere and account
  qint64 wEinnahmen = 0;      // gross receipts of W, every account
  qint64 ueberschuss(int bereich) const { return einnahmen[bereich] + ausgaben[bereich]; }
  // Funds to be used timely: I and Z receipts, the surpluses of V and W (a loss counts as nothing).
  qint64 zufluss() const;
  qint64 verwendung() const;  // I and Z expenses, positive
  qint64 vUeberschuss() const;
};

// The year's figures up to `bis` (the whole year without it). Reads through the current
// club-year's connection state and restores it.
Jahreszahlen jahreszahlen(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QDate>& bis = {});

// W's gross receipts of the year, the same figure as `jahreszahlen(...).wEinnahmen`, but
// kept with the year's state instead of read over its bookings.
qint64 wEinnahmen(TForm_DataCon& dc, const QString& verein, int jahr);

// The quiet line of the bookings tab: W's gross receipts so far against their limit.
struct Grenzanzeige {
  QString text;
  int ampel = 0;  // steuer::Ampel
};
Grenzanzeige grenzanzeige(TForm_DataCon& dc);

QList<int> jahreImProgramm(TForm_DataCon& dc, const QString& verein);
// The last day funds of `herkunft` may be used: the end of the second club-year after it.
QDate verwendungsfrist(TForm_DataCon& dc, int herkunft);

}  // namespace zv::steuer
