#pragma once
// The Kassenprüfer's binder ("Belegmappe"): every receipt of a club-year in one PDF, in voucher
// order. Each page gets a band above its content naming date, voucher, accounts and amount of
// its booking; the outline has an entry per booking. PDF receipts are merged page by page,
// images become pages of their own; a receipt that cannot be shown gets a page saying so.
#include <QByteArray>
#include <QString>
#include <functional>

namespace zv {
class TForm_DataCon;
}

namespace zv::belegmappe {

inline const QString Name = QStringLiteral("Belegmappe");

// "Belegmappe_4711_2024.pdf"
QString dateiname(const QString& verein, int jahr);
// Empty when the year has receipts to bind, else the message that says there is no binder.
QString ohneBelege(TForm_DataCon& dc, const QString& verein, int jahr);

struct Ergebnis {
  qint64 groesse = 0;  // bytes written; 0 when nothing was (nothing to bind, cancelled or failed)
  QString fehler;  // German
  int belege = 0;
  int seiten = 0;
  int unlesbar = 0;  // receipts shown by a page that says they cannot be shown
};
// Called after every receipt with done and total; false cancels (then the result is empty).
using Fortschritt = std::function<bool(int erledigt, int gesamt)>;

// Where the binder goes, byte by byte as it is written: the binder is never whole in memory.
class Ausgabe {
 public:
  virtual ~Ausgabe() = default;
  virtual bool beginnen(QString& fehler) = 0;  // called once, when the pages are ready
  virtual bool schreiben(const char* daten, qint64 laenge) = 0;
  virtual bool beenden(QString& fehler) = 0;   // after the last byte, or after a failed write
};

Ergebnis erstellen(TForm_DataCon& dc, const QString& verein, int jahr, Ausgabe& ausgabe, const Fortschritt& fortschritt = {});
// Builds the binder and writes it to `datei` through the output guard, complete or not at all.
Ergebnis schreiben(TForm_DataCon& dc, const QString& verein, int jahr, const QString& datei,
                   const Fortschritt& fortschritt = {});

}  // namespace zv::belegmappe
