// The Kassenprüfer's binder of a year with 1,000 receipts: scanned PDFs of one or two pages,
// photos (JPEG) and scans (PNG), each a file of its own. And the memory the whole process
// needs at its peak for a binder of many large receipts.
#include "Generator.h"
#include "belege/Belege.h"
#include "report/Belegmappe.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <random>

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

// A scan or photo as a receiver makes it: text on paper with grain, which compresses poorly.
QByteArray grosserBeleg(int nr, const char* format, QSize groesse, QImage::Format art) {
  QImage i(groesse, art);
  std::mt19937 rauschen{quint32(nr)};
  for (int y = 0; y < i.height(); ++y) {
    uchar* z = i.scanLine(y);
    for (qsizetype x = 0; x < i.bytesPerLine(); ++x) z[x] = uchar(232 + rauschen() % 12);
  }
  QPainter p(&i);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 60));
  for (int z = 0; z < 40; ++z) p.drawText(QPointF(200, 200 + z * 130), QStringLiteral("Rechnung %1 Zeile %2  1.234,56 €").arg(nr).arg(z));
  p.end();
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  i.save(&b, format, 80);
  return b.data();
}

struct Belegdatei {
  QByteArray daten;
  QString name, typ;
};

// `anzahl` receipts, one per booking, as `beleg(i)` makes them.
std::unique_ptr<Installation> mitBelegen(TForm_DataCon*& dc, int anzahl, const std::function<Belegdatei(int)>& belegVon) {
  Vereinsjahr p;
  p.buchungen = 5000;
  auto inst = installationMit(p);
  dc = &inst->starten();
  SQLite::Database& db = dc->db();
  db.exec("DELETE FROM QELZV_BELEGE; DELETE FROM QELZV_BELEG_INHALTE");
  SQLite::Statement q(db, "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER >= 200 "
                          "ORDER BY SCHLUESSEL LIMIT ?");
  q.bind(1, anzahl);
  QList<qint64> buchungen;
  while (q.executeStep()) buchungen << q.getColumn(0).getInt64();
  SQLite::Statement inhalt(db, "INSERT OR IGNORE INTO QELZV_BELEG_INHALTE (HASH, GROESSE, INHALT) VALUES (?, ?, ?)");
  SQLite::Statement beleg(db, "INSERT INTO QELZV_BELEGE (SCHLUESSEL, VEREINSNUMMER, JAHR, BUCHUNGSSCHLUESSEL, HASH, DATEINAME, "
                              "DATEITYP, GROESSE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  db.exec("BEGIN");
  for (int i = 0; i < buchungen.size(); ++i) {
    const auto [d, name, typ] = belegVon(i);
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

// 1,000 receipts on as many bookings: 500 PDFs, 300 photos of 1200 × 1600, 200 scans of 1240 × 1754.
Belegdatei gemischt(int i) {
  if (i % 10 < 5) return {pdfBeleg(i), QStringLiteral("rechnung_%1.pdf").arg(i), QStringLiteral("application/pdf")};
  if (i % 10 < 8)
    return {bildBeleg(i, "JPG", {1200, 1600}, QImage::Format_RGB32), QStringLiteral("foto_%1.jpg").arg(i), QStringLiteral("image/jpeg")};
  return {bildBeleg(i, "PNG", {1240, 1754}, QImage::Format_Grayscale8), QStringLiteral("scan_%1.png").arg(i), QStringLiteral("image/png")};
}

double hoechsterSpeicherMb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_maxrss) / 1024.0;
}

// The peak since `spitzeZuruecksetzen` (Linux: the kernel's high-water mark of this process), so
// that the receipts made above do not hide the binder's own peak.
void spitzeZuruecksetzen() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double spitzeSeitherMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& z : f.readAll().split('\n'))
    if (z.startsWith("VmHWM:")) return z.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

}  // namespace

// Goal: at most 30 s for 1,000 receipts, written to the file.
static void BM_Belegmappe(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = mitBelegen(dc, 1000, gemischt);
  const QString datei = inst->tmp.filePath(QStringLiteral("Belegmappe.pdf"));
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    const belegmappe::Ergebnis e = belegmappe::schreiben(*dc, QStringLiteral("4711"), 2024, datei);
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    if (e.belege != 1000 || e.unlesbar != 0) state.SkipWithError("Die Belegmappe ist nicht vollständig.");
    state.counters["Seiten"] = e.seiten;
    state.counters["MB"] = double(e.groesse) / (1024.0 * 1024.0);
  }
  zielMelden(state, "Belegmappe 1.000 Belege", sekunden / double(state.iterations()), 30.0);
}
BENCHMARK(BM_Belegmappe)->Unit(benchmark::kSecond)->Iterations(1);

// The peak memory of the whole process (getrusage's max RSS) for a binder of 300 large
// receipts: grey scans of 5600 × 5600 (31 megapixels, about 9 MB as PNG) and colour photos of
// 4000 × 3000 (about 7 MB as JPEG), grainy, so they compress poorly. Goal: the peak stays
// below 400 MB whatever the number of receipts (docs/grenzen.md); held in memory, these
// receipts alone would need several GB.
static void BM_BelegmappeSpeicher(benchmark::State& state) {
  std::vector<Belegdatei> muster;
  for (int i = 0; i < 4; ++i)
    muster.push_back(i % 2 == 0 ? Belegdatei{grosserBeleg(i, "PNG", {5600, 5600}, QImage::Format_Grayscale8),
                                             QStringLiteral("scan_%1.png").arg(i), QStringLiteral("image/png")}
                                : Belegdatei{grosserBeleg(i, "JPG", {4000, 3000}, QImage::Format_RGB32),
                                             QStringLiteral("foto_%1.jpg").arg(i), QStringLiteral("image/jpeg")});
  for (const Belegdatei& b : muster) std::printf("%s: %.1f MB\n", qPrintable(b.name), double(b.daten.size()) / 1048576.0);
  TForm_DataCon* dc = nullptr;
  auto inst = mitBelegen(dc, 300, [&muster](int i) { return muster[size_t(i) % muster.size()]; });
  muster.clear();
  const QString datei = inst->tmp.filePath(QStringLiteral("Belegmappe.pdf"));
  const double vorher = hoechsterSpeicherMb();
  spitzeZuruecksetzen();
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    const belegmappe::Ergebnis e = belegmappe::schreiben(*dc, QStringLiteral("4711"), 2024, datei);
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    if (e.belege != 300 || e.unlesbar != 0) {
      std::printf("%d Belege, %d nicht darstellbar: %s\n", e.belege, e.unlesbar, qPrintable(e.fehler));
      state.SkipWithError("Die Belegmappe ist nicht vollständig.");
    }
    state.counters["MB"] = double(e.groesse) / (1024.0 * 1024.0);
  }
  const double spitze = hoechsterSpeicherMb(), mappe = spitzeSeitherMb();
  state.counters["RSS_vorher_MB"] = vorher;
  state.counters["RSS_Spitze_MB"] = spitze;
  state.counters["RSS_Mappe_MB"] = mappe;
  state.counters["Ziel_MB"] = 400;
  std::printf("Belegmappe 300 große Belege: Speicherspitze des Prozesses %.0f MB (vor der Mappe %.0f MB, während der Mappe "
              "%.0f MB), Ziel höchstens 400 MB (%s); %.1f s\n",
              spitze, vorher, mappe, std::max(spitze, mappe) <= 400 ? "erreicht" : "nicht erreicht",
              sekunden / double(state.iterations()));
}
BENCHMARK(BM_BelegmappeSpeicher)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the receipts drawn here
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
