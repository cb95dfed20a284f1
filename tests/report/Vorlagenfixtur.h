/*
 * Fills a test database with a club, its accounts and a year of bookings, either the small
 * realistic year of fixturJahr or the large edge case of fixturGross, then lays installed report
 * templates out over that data. abfrageFuer maps a template name to the query the program would
 * use, Beobachtet wraps the SQL source to record whether grouping was handed to it, and
 * aufbereitet ties template, sources and a fixed timestamp together. summen recomputes expected
 * totals from the same fixture list, and betraege reads amounts back from CSV output so both can
 * be compared; programm and ausgabe find and run external tools.
 */
#pragma once
// The report fixtures of the template tests: a year of a four-sphere club, the worst case the
// program accepts, and the bookings' source as the dispatch and the dialogs open it.
#include "TestUmgebung.h"

#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "clubs/Passwort.h"
#include "common/Codec1252.h"
#include "common/Formate.h"
#include "jahresabschluss/Aenderungsspur.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "jahresabschluss/Pruefbericht.h"
#include "report/Aufbereitung.h"
#include "report/Export.h"
#include "report/PdfDirekt.h"
#include "report/Spaltenangleich.h"
#include "report/Textmass.h"
#include "report/Vorlage.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsdaten.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"
#include "reports/Vorlagenablage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QBuffer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>


namespace zv::test::vorlagen {

using namespace zv;
using namespace zv::test;

inline const QString Verein = QStringLiteral("4711");

struct Fixbuchung {
  // fin is written as the finance account and named Kasse or Girokonto, gegen as the counter
  // account; summen counts a counter account of 999 as an opening.
  int fin, gegen;
  qint64 cent;
  QDate datum;
  std::array<qint64, 4> iwvz;  // sphere amounts in cents
  // Set on both rows of a reversal pair; fixturAnlegen writes it as STORNOSCHLUESSEL 1 and summen
  // skips such rows.
  bool storniert = false;
  QString text = QStringLiteral("Buchung");
};

// One year of a four-sphere club: openings, income and expense in every sphere, a transfer
// pair, a reversed booking with its reversal, and texts with umlauts, "&", quotes and "€".
inline QList<Fixbuchung> fixturJahr() {
  // The sphere amounts of each row add up to its cent amount, e.g. -4590 = -3060 - 1530 and -31240
  // = -23430 - 2604 - 2603 - 2603; openings and transfers carry none, and the transfer pair nets
  // to zero.
  return {
      {100, 999, 100000, {2024, 1, 1}, {0, 0, 0, 0}},
      {120, 999, 500000, {2024, 1, 1}, {0, 0, 0, 0}},
      {100, 200, 15000, {2024, 3, 3}, {15000, 0, 0, 0}, false, QStringLiteral("Beitrag März")},
      {100, 615, -4590, {2024, 3, 5}, {-3060, -1530, 0, 0}, false, QStringLiteral("Druckerpapier & Toner")},
      {100, 120, -20000, {2024, 4, 10}, {0, 0, 0, 0}, false, QStringLiteral("Einzahlung")},
      {120, 100, 20000, {2024, 4, 10}, {0, 0, 0, 0}, false, QStringLiteral("Einzahlung")},
      {100, 503, 321250, {2024, 6, 1}, {0, 321250, 0, 0}, false, QStringLiteral("Grün & Weiß „Fest“ 'x' 5 €")},
      {120, 264, 60000, {2024, 7, 1}, {0, 0, 0, 60000}, false, QStringLiteral("Pacht <Gaststätte>")},
      {120, 210, -31240, {2024, 8, 1}, {-23430, -2604, -2603, -2603}, false, QStringLiteral("Reparatur")},
      {100, 615, -9999, {2024, 9, 1}, {-9999, 0, 0, 0}, true, QStringLiteral("Fehlbuchung")},
      {100, 615, 9999, {2024, 9, 1}, {9999, 0, 0, 0}, true, QStringLiteral("Storno Fehlbuchung")},
      {100, 400, -150050, {2024, 11, 30}, {0, 0, -150050, 0}, false, QStringLiteral("Zuschuss Jugend")},
  };
}

// vier switches the club between four and two spheres; the sphere amounts of the rows are written
// the same either way.
inline void fixturAnlegen(Umgebung& u, bool vier) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.STEUERNUMMER = QStringLiteral("12/345/67890");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  dc.BooelanVierBereiche = vier;
  dc.WirtschaftsJahresbegin = QDate(2024, 1, 1);
  dc.WirtschaftsJahresende = QDate(2024, 12, 31);
  dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  const std::pair<int, const char*> konten[] = {{100, "Kasse"}, {120, "Girokonto"}, {200, "Mitgliedsbeiträge"},
                                                {210, "Instandhaltung"}, {264, "Pacht"}, {400, "Zuschüsse"},
                                                {503, "Verkauf Getränke"}, {615, "Büromaterial"}, {999, "Eröffnung"}};
  // Accounts are inserted before the bookings that refer to them.
  for (const auto& [nr, name] : konten) tabellen::einfuegen(dc.db(), konto(dc, nr, QString::fromUtf8(name)));
  int beleg = 0;
  for (const Fixbuchung& f : fixturJahr()) {
    BuchungZeile b = buchung(dc, f.fin, f.gegen, 0, f.datum, f.text);
    // Voucher numbers run 1, 2, 3 in list order, so the reversal pair gets two consecutive
    // numbers.
    b.BELEGNUMMER = ++beleg;
    b.FINANZKONTO_BEZEICHNUNG = f.fin == 100 ? QStringLiteral("Kasse") : QStringLiteral("Girokonto");
    for (const auto& [nr, name] : konten)
      if (nr == f.gegen) b.GEGENKONTOBEZEICHNUNG = QString::fromUtf8(name);
    // Amounts reach ausRoh as cents times 100, e.g. 15000 cents become 1500000.
    b.BETRAG = Geld::ausRoh(f.cent * 100);
    b.I_BETRAG = Geld::ausRoh(f.iwvz[0] * 100);
    b.W_BETRAG = Geld::ausRoh(f.iwvz[1] * 100);
    b.Z_BETRAG = Geld::ausRoh(f.iwvz[2] * 100);
    b.V_BETRAG = Geld::ausRoh(f.iwvz[3] * 100);
    if (f.storniert) b.STORNOSCHLUESSEL = 1;
    tabellen::einfuegen(dc.db(), b);
  }
  // Runs once after every booking is in, so it sees the complete year.
  BuchungsdateiVervollstaendigen(dc);
}

// The worst case the program accepts: the longest club and account names, a tax number, six-
// digit vouchers, 30-character remarks, amounts and totals of -9.999.999.999,99 and a
// running balance that reaches it, a quiet account with a balance, a split that leaves one
// cent to no sphere, and enough rows for page breaks.
inline const QString GrossVerein = QStringLiteral("9876543210");
// left(70) cuts the 71-character name to 70, removing its final character.
inline const QString GrossName =
    QStringLiteral("Förderverein der Freiwilligen Feuerwehr Grün-Weiß Oberammergau-Süd e.V.").left(70);

inline void fixturGross(Umgebung& u, bool vier, int kleine = 150) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = GrossVerein;
  v.VEREINSNAME = GrossName;
  v.VERSION = QStringLiteral("x");
  v.VERSION_RES = keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
  v.AKT_SORT = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  v.STEUERNUMMER = QStringLiteral("123/456/78901");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, GrossVerein, 2024);
  dc.BooelanVierBereiche = vier;
  dc.WirtschaftsJahresbegin = QDate(2024, 1, 1);
  dc.WirtschaftsJahresende = QDate(2024, 12, 31);
  dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  const QString lang = QStringLiteral("Mitgliedsbeiträge Jugendabteil");  // 30 characters
  const std::pair<int, QString> konten[] = {{100, QStringLiteral("Kasse Hauptkasse Vereinsheimes")},
                                            {120, QStringLiteral("Girokonto Sparkasse Oberammerg")},
                                            {130, QStringLiteral("Sparbuch Rücklage Jugendabteil")},
                                            {200, lang},
                                            {615, QStringLiteral("Büromaterial und Verbrauchsgüt")},
                                            {999, QStringLiteral("Eröffnungsbilanzkonto Vereinsj")}};
  for (const auto& [nr, name] : konten) tabellen::einfuegen(dc.db(), konto(dc, nr, name));
  // In two-sphere mode Z and V are written as zero and their amounts added to I, so the split
  // still adds up: the year-end booking gets I = -374999887499 and W = -124999962500, together
  // -499999849999.
  auto schreiben = [&](int fin, int gegen, qint64 cent, QDate datum, int beleg, std::array<qint64, 4> iwzv,
                       const QString& text) {
    BuchungZeile b = buchung(dc, fin, gegen, 0, datum, text);
    b.BELEGNUMMER = beleg;
    for (const auto& [nr, name] : konten) {
      if (nr == fin) b.FINANZKONTO_BEZEICHNUNG = name;
      if (nr == gegen) b.GEGENKONTOBEZEICHNUNG = name;
    }
    b.BETRAG = Geld::ausRoh(cent * 100);
    b.I_BETRAG = Geld::ausRoh(iwzv[0] * 100);
    b.W_BETRAG = Geld::ausRoh(iwzv[1] * 100);
    b.Z_BETRAG = Geld::ausRoh((vier ? iwzv[2] : 0) * 100);
    b.V_BETRAG = Geld::ausRoh((vier ? iwzv[3] : 0) * 100);
    if (!vier) b.I_BETRAG = Geld::ausRoh((iwzv[0] + iwzv[2] + iwzv[3]) * 100);
    tabellen::einfuegen(dc.db(), b);
  };
  const QString bemerkung = QStringLiteral("Jahresbeitrag Familie Oberhube");  // 30 characters
  schreiben(100, 999, -500000000000, {2024, 1, 1}, 999990, {0, 0, 0, 0}, QStringLiteral("Eröffnung"));
  schreiben(130, 999, 123456, {2024, 1, 1}, 999991, {0, 0, 0, 0}, QStringLiteral("Eröffnung"));
  // Girokonto reaches 999999999994 + 5 = 999999999999 cents after the next booking.
  schreiben(120, 200, 999999999994, {2024, 2, 1}, 999992, {999999999994, 0, 0, 0}, bemerkung);
  schreiben(120, 200, 5, {2024, 2, 2}, 999993, {0, 4, 0, 0}, QStringLiteral("Rundungsrest Anteile"));
  schreiben(100, 615, -499999849999, {2024, 12, 31}, 999999,
            {-124999962499, -124999962500, -124999962500, -124999962500}, bemerkung);
  // forty expense accounts: the statements run over more than one page
  for (int k = 0; k < 40 && kleine > 0; ++k)
    tabellen::einfuegen(dc.db(), konto(dc, 700 + k, QStringLiteral("Aufwand Abteilung ") + QChar(u'A' + k % 26) + QChar(u'a' + k / 26)));
  for (int i = 0; i < kleine; ++i) {
    // Odd rows go to 615 and even rows cycle through 700 to 739, so 150 rows give 75 even rows
    // that reach all forty accounts.
    const int gegen = i % 2 ? 615 : 700 + (i / 2) % 40;
    BuchungZeile b = buchung(dc, 100, gegen, 0, QDate(2024, 3, 1).addDays(i), bemerkung);
    b.BELEGNUMMER = 999000 + i;
    b.FINANZKONTO_BEZEICHNUNG = konten[0].second;
    // Repeats the naming formula of the account loop so the booking's counter-account name matches
    // the account row.
    b.GEGENKONTOBEZEICHNUNG = gegen == 615 ? konten[4].second : QStringLiteral("Aufwand Abteilung ") + QChar(u'A' + (gegen - 700) % 26) + QChar(u'a' + (gegen - 700) / 26);
    // Only BETRAG and I_BETRAG are set here; W, Z and V are left as buchung returns them.
    b.BETRAG = b.I_BETRAG = Geld::ausRoh(-1000 * 100);
    tabellen::einfuegen(dc.db(), b);
  }
  BuchungsdateiVervollstaendigen(dc);
}

// The bookings and their statement for a template, as the dispatch and the dialogs make them.
inline berichte::Abfrage abfrageFuer(TForm_DataCon& dc, const QString& vorlage, const Zeitraum& z) {
  // Fixed template names map to their own queries; every other name is read as a journal or
  // balance list.
  if (vorlage == berichte::VorlageHauptbuch) return berichte::hauptbuchAbfrage(dc);
  if (vorlage.startsWith(QLatin1String("Abschluss_GuV"))) return berichte::guvAbfrage(dc);
  if (vorlage == berichte::VorlageVermoegen) return berichte::vermoegenAbfrage(dc);
  if (vorlage == berichte::VorlageKassenbericht) return berichte::kassenberichtAbfrage(dc);
  Journalwahl w;
  w.zeitraum = z;
  // Flags come from parts of the name: _0_ drops details, Gesamt selects all accounts, and _Sach_
  // chooses account 615 and the Sach kinds, otherwise account 100. A name starting with Journal
  // and holding _Sach_ becomes a SachJournal over 615.
  w.mitDetails = !vorlage.contains(QLatin1String("_0_"));
  w.alleKonten = vorlage.contains(QLatin1String("Gesamt"));
  const bool sach = vorlage.contains(QLatin1String("_Sach_"));
  w.konto = sach ? 615 : 100;
  if (vorlage.startsWith(QLatin1String("Journal"))) w.art = sach ? Journalart::SachJournal : Journalart::FinanzJournal;
  else w.art = sach ? Journalart::SachSalden : Journalart::FinanzSalden;
  return journalVorbereiten(dc, w);
}

// The bookings' source as the engine sees it; `falten` false keeps it to single rows.
class Beobachtet : public berichte::Datenquelle {
 public:
  // Owns the SQL source; every call except grouping is passed on unchanged.
  Beobachtet(std::unique_ptr<berichte::SqlQuelle> q, bool falten) : m_q(std::move(q)), m_falten(falten) {}
  QStringList felder() const override { return m_q->felder(); }
  bool naechste() override { return m_q->naechste(); }
  berichte::Wert wert(int feld) const override { return m_q->wert(feld); }
  void felderWaehlen(const QStringList& gebraucht) override { m_q->felderWaehlen(gebraucht); }
  bool jeGruppeSummieren(const QStringList& schluessel, const QStringList& summen, bool sortiert) override {
    // With m_falten false the SQL source is never asked to group and false is returned; gefaltet
    // keeps the answer of the latest call.
    gefaltet = m_falten && m_q->jeGruppeSummieren(schluessel, summen, sortiert);
    return gefaltet;
  }
  bool gefaltet = false;

 private:
  std::unique_ptr<berichte::SqlQuelle> m_q;
  bool m_falten;
};

inline std::shared_ptr<bericht::Seitenliste> aufbereitet(TForm_DataCon& dc, const QString& vorlage, const Zeitraum& z, QString* fehler,
                                                 const berichte::Abfrage* abfrage = nullptr, bool falten = true,
                                                 bool* gefaltet = nullptr) {
  // Templates are loaded by name from the resource tree against the program's dataset fields.
  const auto v = bericht::vorlageLaden(QStringLiteral(":/installation/Berichte/") + vorlage, berichte::datensatzFelder());
  if (!v.vorlage) {
    *fehler = v.fehler;
    return nullptr;
  }
  std::unique_ptr<Beobachtet> buchungen;
  // The Kontenplan and Leer templates get no Buchungen source, and no booking query is built for
  // them.
  if (vorlage != berichte::VorlageKontenplan && vorlage != berichte::VorlageLeer)
    buchungen = std::make_unique<Beobachtet>(berichte::oeffnen(dc.db(), abfrage ? *abfrage : abfrageFuer(dc, vorlage, z)), falten);
  // Account plan and club data always come from the current club and year held in dc.
  auto konten = berichte::kontenplanQuelle(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  auto verein = berichte::vereinsdatenQuelle(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  QHash<QString, berichte::Datenquelle*> q{{QStringLiteral("Kontenplan"), konten.get()},
                                           {QStringLiteral("Vereinsdaten"), verein.get()}};
  if (buchungen) q.insert(QStringLiteral("Buchungen"), buchungen.get());
  auto e = bericht::aufbereiten(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  *fehler = e.fehler;
  // Stays false when no Buchungen source was made.
  if (gefaltet) *gefaltet = buchungen && buchungen->gefaltet;
  return e.seiten;
}

inline QString programm(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

inline QByteArray ausgabe(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.start(programm, argumente);
  // A timeout or nonzero exit returns "Fehler: " and stderr in place of stdout, so a comparison
  // with expected output fails and shows the message.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return "Fehler: " + p.readAllStandardError();
  return p.readAllStandardOutput();
}

// The amounts of the first CSV row holding `marke`, in cents.
inline QList<qint64> betraege(const QByteArray& csv, const QString& marke, int vorkommen = 0) {
  // Only fields shaped like -1234,56 count; fields with thousands dots or without exactly two
  // decimals are ignored.
  static const QRegularExpression zahl(QStringLiteral("^-?\\d+,\\d\\d$"));
  for (const QString& zeile : fromCp1252(csv).split(QStringLiteral("\r\n"))) {
    // vorkommen counts down only on rows holding marke, so vorkommen = 1 skips the first such row
    // and returns the second; with no match the result is empty.
    if (!zeile.contains(marke) || vorkommen-- > 0) continue;
    QList<qint64> out;
    for (const QString& feld : zeile.split(QLatin1Char(';')))
      if (zahl.match(feld).hasMatch()) out << QString(feld).remove(QLatin1Char(',')).toLongLong();
    return out;
  }
  return {};
}

struct Summen {
  qint64 einnahmen = 0, ausgaben = 0, eroeffnung = 0, bestand = 0;
  std::array<qint64, 4> bereich{};  // I, W, Z, V results
  // Only positive W amounts: 321250 for the full year.
  qint64 wEinnahmen = 0;
};
// Sums straight from the fixture, reversed bookings left out.
inline Summen summen(int nurKonto = 0, QDate bis = QDate(2024, 12, 31)) {
  Summen s;
  for (const Fixbuchung& f : fixturJahr()) {
    if (f.storniert || (nurKonto && f.fin != nurKonto) || f.datum > bis) continue;
    // bestand takes every remaining row, openings and transfers included: 810370 cents for the
    // full year.
    s.bestand += f.cent;
    if (f.gegen == 999) s.eroeffnung += f.cent;
    // Counter accounts below 200 and 999 are transfers or openings and stay out of income, expense
    // and spheres; for the full year einnahmen is 396250 and ausgaben -185880.
    if (f.gegen < 200 || f.gegen > 998) continue;
    (f.cent < 0 ? s.ausgaben : s.einnahmen) += f.cent;
    for (int i = 0; i < 4; ++i) s.bereich[size_t(i)] += f.iwvz[size_t(i)];
    if (f.iwvz[1] > 0) s.wEinnahmen += f.iwvz[1];
  }
  return s;
}


}  // namespace zv::test::vorlagen
