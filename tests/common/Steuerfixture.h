#pragma once
// A club "4711" for the tax view: a chart row per year, bookings written straight with their
// sphere amounts (financial account 100), and small makers of reserves and their entries.
#include "TestUmgebung.h"
#include "bookings/Buchungen.h"
#include "clubs/Passwort.h"
#include "data/Tabellen.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsspalten.h"
#include "steuer/Ruecklagen.h"
#include "steuer/Steuerzahlen.h"

#include <QRandomGenerator>

namespace zv::test {

inline const QString SteuerVerein = QStringLiteral("4711");
inline constexpr qint64 euro(qint64 e) { return e * 10000; }

inline void jahrOeffnen(TForm_DataCon& dc, int jahr) {
  vereinsjahr(dc, SteuerVerein, jahr);
  dc.WirtschaftsJahresbegin = QDate(jahr, 1, 1);
  dc.WirtschaftsJahresende = QDate(jahr, 12, 31);
}

inline TForm_DataCon& steuerverein(Umgebung& u, const QList<int>& jahre) {
  TForm_DataCon& dc = u.gestartet();
  dc.StringBenutzerName = QStringLiteral("Kassiererin");
  VereinZeile v;
  v.VEREINSNUMMER = SteuerVerein;
  v.VEREINSNAME = QStringLiteral("Sportfreunde Belvoro e.V.");
  v.VERSION = QStringLiteral("x");
  v.VERSION_RES = keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
  v.AKT_JAHR = jahre.last();
  tabellen::einfuegen(dc.db(), v);
  for (int j : jahre) {
    jahrOeffnen(dc, j);
    KontoZeile k = konto(dc, 100, QStringLiteral("Kasse"), QStringLiteral("F"));
    k.VEREINSNUMMER = SteuerVerein;
    k.SCHLUESSEL = dc.IntegerSchluesselKONTENPLAN_LIVE++;
    tabellen::einfuegen(dc.db(), k);
  }
  jahrOeffnen(dc, jahre.last());
  dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  return dc;
}

// A booking in one sphere; whole euros, + income, - expense.
inline qint64 steuerBuchen(TForm_DataCon& dc, int jahr, int gegen, qint64 euros, Bereich bereich) {
  BuchungZeile b = buchung(dc, 100, gegen, 0, QDate(jahr, 6, 1));
  b.JAHR = jahr;
  b.VEREINSNUMMER = SteuerVerein;
  b.BETRAG = Geld::ausRoh(euro(euros));
  Geld* teile[4] = {&b.I_BETRAG, &b.W_BETRAG, &b.Z_BETRAG, &b.V_BETRAG};
  *teile[bereich] = b.BETRAG;
  tabellen::einfuegen(dc.db(), b);
  return b.SCHLUESSEL;
}

// The year of the working notes: I 30.000, Z 5.000, V 3.500 (surplus 3.000), W 8.000
// (surplus 1.200) receipts; I 27.000 and Z 3.000 expenses.
inline void beispielBuchungen(TForm_DataCon& dc, int jahr) {
  steuerBuchen(dc, jahr, 200, 30000, Ideell);
  steuerBuchen(dc, jahr, 300, 5000, Zweck);
  steuerBuchen(dc, jahr, 400, 3500, Vermoegen);
  steuerBuchen(dc, jahr, 410, -500, Vermoegen);
  steuerBuchen(dc, jahr, 500, 8000, Wirtschaftlich);
  steuerBuchen(dc, jahr, 510, -6800, Wirtschaftlich);
  steuerBuchen(dc, jahr, 600, -27000, Ideell);
  steuerBuchen(dc, jahr, 610, -3000, Zweck);
}

// A random booking: amount split over the spheres, mostly with a remainder left to none;
// sometimes a reversed pair.
inline void zufallsbuchung(TForm_DataCon& dc, int jahr, int gegen, qint64 cent, QRandomGenerator& zufall) {
  BuchungZeile b = buchung(dc, 100, gegen, 0, QDate(jahr, 1 + int(zufall.bounded(12)), 1 + int(zufall.bounded(28))));
  b.JAHR = jahr;
  b.VEREINSNUMMER = SteuerVerein;
  b.BETRAG = Geld::ausRoh(cent * 100);
  Geld* teile[4] = {&b.I_BETRAG, &b.W_BETRAG, &b.Z_BETRAG, &b.V_BETRAG};
  qint64 rest = cent;
  for (Geld* t : teile) {
    const qint64 teil = zufall.bounded(3) == 0 ? 0 : rest / 2;
    *t = Geld::ausRoh(teil * 100);
    rest -= teil;
  }
  if (zufall.bounded(8) == 0) {
    BuchungZeile s = b;
    s.SCHLUESSEL = dc.IntegerSchluesselBuchungen++;
    s.BETRAG = -b.BETRAG;
    b.STORNOSCHLUESSEL = s.SCHLUESSEL;
    s.STORNOSCHLUESSEL = b.SCHLUESSEL;
    tabellen::einfuegen(dc.db(), s);
  }
  tabellen::einfuegen(dc.db(), b);
}

// Income and expense per sphere (I, W, Z, V; income then expense) over the nominal accounts'
// rows of the income statement's own query.
inline QList<qint64> guvSummen(TForm_DataCon& dc, int jahr) {
  jahrOeffnen(dc, jahr);
  BuchungsdateiVervollstaendigen(dc);
  auto q = berichte::oeffnen(dc.db(), berichte::guvAbfrage(dc));
  const QStringList namen{"I_BETRAG_EINNAHMEN", "I_BETRAG_AUSGABEN", "W_BETRAG_EINNAHMEN", "W_BETRAG_AUSGABEN",
                          "Z_BETRAG_EINNAHMEN", "Z_BETRAG_AUSGABEN", "V_BETRAG_EINNAHMEN", "V_BETRAG_AUSGABEN"};
  QList<int> felder;
  for (const QString& n : namen) felder << int(q->felder().indexOf(n));
  const int konto = int(q->felder().indexOf(QStringLiteral("GEGENKONTONUMMER")));
  QList<qint64> s(8, 0);
  while (q->naechste()) {
    const qint64 k = q->wert(konto).ganz;
    if (k < 200 || k > 998) continue;
    for (int i = 0; i < 8; ++i) s[i] += q->wert(felder[i]).ganz;
  }
  return s;
}

inline steuer::Ruecklage ruecklageAnlegen(TForm_DataCon& dc, steuer::Ruecklageart art, const QString& name) {
  steuer::Ruecklage r;
  r.bezeichnung = name;
  r.art = art;
  r.zweck = QStringLiteral("Zweck von ") + name;
  const QString m = steuer::ruecklageSpeichern(dc, SteuerVerein, r);
  if (!m.isEmpty()) qFatal("%s", qPrintable(m));
  return r;
}

inline steuer::Bewegung bildung(const steuer::Ruecklage& r, const QDate& datum, qint64 betrag) {
  steuer::Bewegung b;
  b.ruecklage = r.schluessel;
  b.datum = datum;
  b.betrag = betrag;
  b.text = betrag > 0 ? QStringLiteral("Bildung") : QStringLiteral("Auflösung");
  return b;
}

}  // namespace zv::test
