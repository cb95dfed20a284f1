// The Kassenprüfer's binder of a year with 1,000 receipts: scanned PDFs of one or two pages,
// photos (JPEG) and scans (PNG), each a file of its own.
#include "Generator.h"
#include "belege/Belege.h"
#include "report/Belegmappe.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>

using namespace zv;
using namespace zv::bench;

namespace {

QByteArray pdfBeleg(int nr) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  QPdfWriter w(&b);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  for (int s = 1; s <= 1 + nr % 2; ++s) {
    if (s > 1) w.newPage();
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    for (int z = 0; z < 40; ++z) p.drawText(QPointF(500, 400 + z * 200), QStringLiteral("Rechnung %1, Position %2: 12,34 €").arg(nr).arg(z));
  }
  p.end();
  return b.data();
}

QByteArray bildBeleg(int nr, const char* format, QSize groesse, QImage::Format art) {
  QImage i(groesse, art);
  i.fill(Qt::white);
  QPainter p(&i);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
  for (int z = 0; z < 30; ++z) p.drawText(QPointF(40, 60 + z * 45), QStringLiteral("Kassenbon %1 Zeile %2  4,99 €").arg(nr).arg(z));
  p.fillRect(QRect(40, groesse.height() - 200, 300, 150), QColor(90, 120, 200));
  p.end();
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  i.save(&b, format, 85);
  return b.data();
}

// 1,000 receipts on as many bookings: 500 PDFs, 300 photos of 1200 × 1600, 200 scans of 1240 × 1754.
std::unique_ptr<Installation> mitBelegen(TForm_DataCon*& dc) {
  Vereinsjahr p;
  p.buchungen = 5000;
  auto inst = installationMit(p);
  dc = &inst->starten();
  SQLite::Database& db = dc->db();
  db.exec("DELETE FROM QELZV_BELEGE; DELETE FROM QELZV_BELEG_INHALTE");
  SQLite::Statement q(db, "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER >= 200 "
                          "ORDER BY SCHLUESSEL LIMIT 1000");
  QList<qint64> buchungen;
  while (q.executeStep()) buchungen << q.getColumn(0).getInt64();
  SQLite::Statement inhalt(db, "INSERT INTO QELZV_BELEG_INHALTE (HASH, GROESSE, INHALT) VALUES (?, ?, ?)");
  SQLite::Statement beleg(db, "INSERT INTO QELZV_BELEGE (SCHLUESSEL, VEREINSNUMMER, JAHR, BUCHUNGSSCHLUESSEL, HASH, DATEINAME, "
                              "DATEITYP, GROESSE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  db.exec("BEGIN");
  for (int i = 0; i < buchungen.size(); ++i) {
    QByteArray d;
    QString name, typ;
    if (i % 10 < 5) {
      d = pdfBeleg(i);
      name = QStringLiteral("rechnung_%1.pdf").arg(i);
      typ = QStringLiteral("application/pdf");
    } else if (i % 10 < 8) {
      d = bildBeleg(i, "JPG", {1200, 1600}, QImage::Format_RGB32);
      name = QStringLiteral("foto_%1.jpg").arg(i);
      typ = QStringLiteral("image/jpeg");
    } else {
      d = bildBeleg(i, "PNG", {1240, 1754}, QImage::Format_Grayscale8);
      name = QStringLiteral("scan_%1.png").arg(i);
      typ = QStringLiteral("image/png");
    }
    const std::string h = belege::sha256(d).toStdString();
    inhalt.reset();
    inhalt.bind(1, h);
    inhalt.bind(2, static_cast<int64_t>(d.size()));
    inhalt.bind(3, d.constData(), int(d.size()));
    inhalt.exec();
    beleg.reset();
    beleg.bind(1, i + 1);
    beleg.bind(2, p.verein.toStdString());
    beleg.bind(3, p.jahr);
    beleg.bind(4, static_cast<int64_t>(buchungen[i]));
    beleg.bind(5, h);
    beleg.bind(6, name.toStdString());
    beleg.bind(7, typ.toStdString());
    beleg.bind(8, static_cast<int64_t>(d.size()));
    beleg.exec();
  }
  db.exec("COMMIT");
  return inst;
}

}  // namespace

// Goal: at most 30 s for 1,000 receipts, written to the file.
static void BM_Belegmappe(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = mitBelegen(dc);
  const QString datei = inst->tmp.filePath(QStringLiteral("Belegmappe.pdf"));
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    const belegmappe::Ergebnis e = belegmappe::schreiben(*dc, QStringLiteral("4711"), 2024, datei);
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    if (e.belege != 1000 || e.unlesbar != 0) state.SkipWithError("Die Belegmappe ist nicht vollständig.");
    state.counters["Seiten"] = e.seiten;
    state.counters["MB"] = double(e.pdf.size()) / (1024.0 * 1024.0);
  }
  zielMelden(state, "Belegmappe 1.000 Belege", sekunden / double(state.iterations()), 30.0);
}
BENCHMARK(BM_Belegmappe)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the receipts drawn here
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
