#include "import/Kontoauszugimport.h"

#include "accounts/Kontenwahl.h"
#include "clubs/Vereine.h"
#include "common/Codec1252.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>

namespace zv::import {
namespace {

std::string s(const QString& t) { return t.toStdString(); }
QString q(const SQLite::Column& c) { return QString::fromStdString(c.getString()); }

QString schluesselDatumBetrag(const QDate& d, Geld g) { return datumDb(d) + QLatin1Char('|') + QString::number(g.roh()); }

// "1234,50" / "-0,05": the amount exactly as the entry form's field would hold it.
QString betragFeld(Geld g) {
  const qint64 cent = g.roh() / 100;
  const qint64 a = cent < 0 ? -cent : cent;
  return (cent < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char(',') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 naechsterSchluessel(SQLite::Database& db, const char* tabelle) {
  SQLite::Statement st(db, std::string("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM ") + tabelle);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

const KontoZeile* kontoIn(const QList<KontoZeile>& konten, int nummer) {
  for (const KontoZeile& k : konten)
    if (k.KONTONUMMER == nummer) return &k;
  return nullptr;
}

// The entry form's checks of a counter account; the reason without its question.
QString gegenkontoFehler(TForm_DataCon& dc, const QList<KontoZeile>& konten, int nummer) {
  const GegenkontoPruefung p = gegenkontoPruefen(dc, QString::number(nummer), konten);
  if (p.angenommen && nummer != 0) return {};
  if (nummer == 0) return QStringLiteral("Es ist kein Gegenkonto eingetragen.");
  return p.frage.section(QStringLiteral("\r\r"), 0, 0).trimmed();
}

QString anteilePruefen(const Anteile& a, bool vier, int gegenkonto) {
  if (gegenkonto < 200) return {};
  for (int x : a)
    if (x < 0 || x > 100) return QStringLiteral("Die Anteile müssen zwischen 0 und 100 liegen.");
  const int summe = a[Ideell] + a[Wirtschaftlich] + (vier ? a[Zweck] + a[Vermoegen] : 0);
  if (summe != 100) return QStringLiteral("Die Summe der Anteile ergibt nicht 100.");
  return {};
}

}  // namespace

// --- rules

QList<Regel> regelnLesen(TForm_DataCon& dc) {
  QList<Regel> r;
  SQLite::Statement st(dc.db(),
                       "SELECT SCHLUESSEL, STICHWORT, GEGENKONTONUMMER, I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL "
                       "FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ? ORDER BY SCHLUESSEL");
  st.bind(1, s(dc.StringAktVereinsNummer));
  while (st.executeStep())
    r << Regel{st.getColumn(0).getInt64(), q(st.getColumn(1)), st.getColumn(2).getInt(),
               {st.getColumn(3).getInt(), st.getColumn(4).getInt(), st.getColumn(5).getInt(), st.getColumn(6).getInt()}};
  return r;
}

QString regelAnlegen(TForm_DataCon& dc, const QString& stichwort, int gegenkonto, const Anteile& anteile) {
  const QString wort = limitToCp1252(stichwort.simplified(), 50);
  if (wort.isEmpty()) return QStringLiteral("Bitte geben Sie ein Stichwort für die Regel ein.");
  const QString f = gegenkontoFehler(dc, GegenkontenLesen(dc), gegenkonto);
  if (!f.isEmpty()) return f;
  const QString a = anteilePruefen(anteile, dc.BooelanVierBereiche, gegenkonto);
  if (!a.isEmpty()) return a;
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement st(db,
                       "INSERT INTO QELZV_IMPORT_REGELN (SCHLUESSEL, VEREINSNUMMER, STICHWORT, GEGENKONTONUMMER, "
                       "I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, static_cast<int64_t>(naechsterSchluessel(db, "QELZV_IMPORT_REGELN")));
  st.bind(2, s(dc.StringAktVereinsNummer));
  st.bind(3, s(wort));
  st.bind(4, gegenkonto);
  const bool transfer = gegenkonto < 200;
  for (int i = 0; i < 4; ++i) st.bind(5 + i, transfer ? 0 : anteile[i]);
  st.bind(9, s(dc.StringBenutzerName));
  st.bind(10, s(datumDb(dc.uhr().heute())));
  st.bind(11, s(zeitDb(dc.uhr().jetzt())));
  st.exec();
  t.commit();
  return {};
}

// --- what is known before a file

Importstand importstandLesen(TForm_DataCon& dc) {
  SQLite::Database& db = dc.db();
  Importstand st;
  st.regeln = regelnLesen(dc);
  st.gegenkonten = GegenkontenLesen(dc);
  st.jahresbeginn = dc.WirtschaftsJahresbegin;
  st.jahresende = dc.WirtschaftsJahresende;
  st.vierBereiche = dc.BooelanVierBereiche;
  const std::string verein = s(dc.StringAktVereinsNummer);
  {
    // Oldest first, so the last booked line's choice stays in the maps.
    SQLite::Statement z(db,
                        "SELECT IBAN, NAME, GEGENKONTONUMMER, I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL, "
                        "FINANZKONTONUMMER, REFERENZ, HASH FROM QELZV_IMPORT_ZEILEN WHERE VEREINSNUMMER = ? "
                        "ORDER BY SCHLUESSEL");
    z.bind(1, verein);
    while (z.executeStep()) {
      const Importstand::Zuletzt w{z.getColumn(2).getInt(),
                                   {z.getColumn(3).getInt(), z.getColumn(4).getInt(), z.getColumn(5).getInt(),
                                    z.getColumn(6).getInt()}};
      const QString iban = q(z.getColumn(0));
      const QString name = zweckNormalisiert(q(z.getColumn(1)));
      if (w.gegenkonto != 0) {
        if (!iban.isEmpty()) st.nachIban.insert(iban, w);
        if (!name.isEmpty()) st.nachName.insert(name, w);
      }
      if (z.getColumn(7).getInt() == dc.IntegerAktFinKto) {
        const QString ref = q(z.getColumn(8));
        if (!ref.isEmpty()) st.referenzen.insert(ref);
        st.hashes.insert(q(z.getColumn(9)));
      }
    }
  }
  // Typed bookings only: an imported one is known exactly by its reference or line key.
  SQLite::Statement b(db,
                      "SELECT DATUM, BETRAG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999 AND SCHLUESSEL NOT IN "
                      "(SELECT BUCHUNGSSCHLUESSEL FROM QELZV_IMPORT_ZEILEN WHERE BUCHUNGSSCHLUESSEL IS NOT NULL)");
  b.bind(1, verein);
  b.bind(2, dc.IntegerAktJahr);
  b.bind(3, dc.IntegerAktFinKto);
  while (b.executeStep())
    st.buchungen.insert(schluesselDatumBetrag(datumAusDb(q(b.getColumn(0))), Geld::ausRoh(b.getColumn(1).getInt64())));
  return st;
}

QString zeilenHash(const Auszugszeile& z) {
  const QString text = datumDb(z.buchungstag) + QLatin1Char('|') + QString::number(z.betrag.roh()) + QLatin1Char('|') +
                       z.iban.toUpper() + QLatin1Char('|') + zweckNormalisiert(z.zweck);
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Importstand::Zuletzt vorschlag(const Importstand& s, const Auszugszeile& z, Vorschlagsquelle* quelle) {
  auto nutzbar = [&](int konto) { return konto != 0 && kontoIn(s.gegenkonten, konto); };
  // The longest keyword is the most specific rule; on equal length the older one.
  const Regel* beste = nullptr;
  for (const Regel& r : s.regeln) {
    if (!nutzbar(r.gegenkonto) || (beste && r.stichwort.size() <= beste->stichwort.size())) continue;
    if (z.zweck.contains(r.stichwort, Qt::CaseInsensitive) || z.name.contains(r.stichwort, Qt::CaseInsensitive))
      beste = &r;
  }
  if (beste) {
    *quelle = Vorschlagsquelle::Regel;
    return {beste->gegenkonto, beste->anteile};
  }
  if (!z.iban.isEmpty()) {
    const auto it = s.nachIban.constFind(z.iban);
    if (it != s.nachIban.cend() && nutzbar(it->gegenkonto)) {
      *quelle = Vorschlagsquelle::Iban;
      return *it;
    }
  }
  const QString name = zweckNormalisiert(z.name);
  if (!name.isEmpty()) {
    const auto it = s.nachName.constFind(name);
    if (it != s.nachName.cend() && nutzbar(it->gegenkonto)) {
      *quelle = Vorschlagsquelle::Name;
      return *it;
    }
  }
  *quelle = Vorschlagsquelle::Keine;
  return {};
}

QString duplikatGrund(const Importstand& s, const Auszugszeile& z, const QSet<QString>& inDatei) {
  if (!z.referenz.isEmpty()) {
    if (s.referenzen.contains(z.referenz)) return QStringLiteral("Bankreferenz %1 bereits importiert").arg(z.referenz);
    if (inDatei.contains(z.referenz)) return QStringLiteral("Bankreferenz %1 mehrfach in der Datei").arg(z.referenz);
    return {};
  }
  if (s.hashes.contains(zeilenHash(z))) return QStringLiteral("gleiche Zeile bereits importiert");
  if (s.buchungen.contains(schluesselDatumBetrag(z.buchungstag, z.betrag)))
    return QStringLiteral("Buchung mit gleichem Datum und Betrag vorhanden");
  return {};
}

QString bemerkungAus(const Auszugszeile& z) {
  const QString text = (z.name.isEmpty() ? z.zweck : z.name + QLatin1Char(' ') + z.zweck).simplified();
  return limitToCp1252(text, 30).trimmed();
}

int naechsterBeleg(TForm_DataCon& dc) {
  SQLite::Statement st(dc.db(),
                       "SELECT COALESCE(MAX(BELEGNUMMER), 0) + 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND "
                       "JAHR = ? AND FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, dc.IntegerAktFinKto);
  st.executeStep();
  return st.getColumn(0).getInt();
}

QList<Importposten> importVorbereiten(const Importstand& st, const Leseergebnis& gelesen, int ersterBeleg) {
  QList<Importposten> l;
  QSet<QString> inDatei;
  int beleg = ersterBeleg;
  for (const Kontoauszug& a : gelesen.auszuege)
    for (const Auszugszeile& z : a.zeilen) {
      Importposten p;
      p.zeile = z;
      p.hash = zeilenHash(z);
      p.duplikat = duplikatGrund(st, z, inDatei);
      if (!z.referenz.isEmpty()) inDatei.insert(z.referenz);
      if (z.buchungstag < st.jahresbeginn || z.buchungstag > st.jahresende)
        p.sperre = QStringLiteral("liegt nicht im Buchungsjahr");
      else if (z.betrag == Geld())
        p.sperre = QStringLiteral("Betrag 0,00 kann nicht gebucht werden");
      const Importstand::Zuletzt v = vorschlag(st, z, &p.quelle);
      p.gegenkonto = v.gegenkonto;
      p.anteile = p.gegenkonto < 200 ? Anteile{} : v.anteile;
      if (const KontoZeile* k = kontoIn(st.gegenkonten, p.gegenkonto)) p.kontenbezeichnung = k->KONTENBEZEICHNUNG;
      p.bemerkung = bemerkungAus(z);
      p.markiert = p.duplikat.isEmpty() && p.sperre.isEmpty();
      if (p.sperre.isEmpty()) p.beleg = QString::number(beleg++);
      l << p;
    }
  return l;
}

QList<Importposten> importVorbereiten(TForm_DataCon& dc, const Leseergebnis& gelesen) {
  return importVorbereiten(importstandLesen(dc), gelesen, naechsterBeleg(dc));
}

QString gegenkontoSetzen(const Importstand& st, Importposten& p, const QString& text) {
  bool ok = false;
  const int nummer = text.trimmed().toInt(&ok);
  const KontoZeile* k = ok ? kontoIn(st.gegenkonten, nummer) : nullptr;
  if (!k) return QStringLiteral("„%1“ ist kein gültiges Konto.").arg(text.trimmed());
  if (nummer == 999) return QStringLiteral("Das Konto 999 kann nicht manuell bebucht werden.");
  if (nummer < 200 && k->STATUS == QStringLiteral("nicht eröffnet"))
    return QStringLiteral("„%1“ ist ein Finanzkonto, welches noch nicht eröffnet ist.").arg(nummer);
  p.gegenkonto = nummer;
  p.kontenbezeichnung = k->KONTENBEZEICHNUNG;
  if (nummer < 200) p.anteile = {};
  else if (p.anteile == Anteile{}) p.anteile = anteilVorschlag(k->VEREINSBEREICH_KURZ, p.anteile);
  return {};
}

// --- account settings

QString kontoIban(TForm_DataCon& dc, int finanzkonto) {
  SQLite::Statement st(dc.db(),
                       "SELECT IBAN FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, finanzkonto);
  return st.executeStep() ? q(st.getColumn(0)) : QString();
}

namespace {
void kontoSpalteSpeichern(TForm_DataCon& dc, int finanzkonto, const char* spalte, const QString& wert) {
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement neu(db,
                        "INSERT OR IGNORE INTO QELZV_IMPORT_KONTEN (VEREINSNUMMER, FINANZKONTONUMMER) VALUES (?, ?)");
  neu.bind(1, s(dc.StringAktVereinsNummer));
  neu.bind(2, finanzkonto);
  neu.exec();
  // `spalte` is one of two fixed names.
  SQLite::Statement st(db, std::string("UPDATE QELZV_IMPORT_KONTEN SET ") + spalte +
                               " = ? WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(wert));
  st.bind(2, s(dc.StringAktVereinsNummer));
  st.bind(3, finanzkonto);
  st.exec();
  t.commit();
}
}  // namespace

void kontoIbanSpeichern(TForm_DataCon& dc, int finanzkonto, const QString& iban) {
  kontoSpalteSpeichern(dc, finanzkonto, "IBAN", iban.trimmed().remove(QLatin1Char(' ')).toUpper());
}

std::optional<CsvZuordnung> kontoCsvZuordnung(TForm_DataCon& dc, int finanzkonto) {
  SQLite::Statement st(dc.db(),
                       "SELECT CSV_ZUORDNUNG FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, finanzkonto);
  if (!st.executeStep() || st.getColumn(0).isNull()) return std::nullopt;
  return zuordnungAusText(q(st.getColumn(0)));
}

void kontoCsvZuordnungSpeichern(TForm_DataCon& dc, int finanzkonto, const CsvZuordnung& z) {
  kontoSpalteSpeichern(dc, finanzkonto, "CSV_ZUORDNUNG", zuordnungText(z));
}

bool gleichesKonto(const QString& gespeichert, const QString& auszug) {
  const QString a = gespeichert.trimmed().remove(QLatin1Char(' ')).toUpper();
  const QString b = auszug.trimmed().remove(QLatin1Char(' ')).toUpper();
  if (a == b) return true;
  // MT940 "BLZ/Kontonummer" against a German IBAN: DE, check digits, BLZ, account to ten digits.
  const qsizetype strich = b.indexOf(QLatin1Char('/'));
  if (strich < 0 || !a.startsWith(QLatin1String("DE")) || a.size() != 22) return false;
  return a.mid(4, 8) == b.left(strich) && a.mid(12).toLongLong() == b.mid(strich + 1).toLongLong();
}

// --- booking

Geld saldoAm(TForm_DataCon& dc, int finanzkonto, const QDate& datum) {
  SQLite::Statement st(dc.db(),
                       "SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                       "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND DATUM <= ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, finanzkonto);
  st.bind(4, s(datumDb(datum)));
  st.executeStep();
  return Geld::ausRoh(st.getColumn(0).getInt64());
}

QString saldoVergleich(TForm_DataCon& dc, const std::optional<Saldo>& endsaldo) {
  if (!endsaldo || !endsaldo->datum.isValid()) return {};
  const Geld konto = saldoAm(dc, dc.IntegerAktFinKto, endsaldo->datum);
  if (konto == endsaldo->betrag) return {};
  return QStringLiteral("Der Endsaldo des Kontoauszugs vom %1 beträgt %2.\rDer Saldo des Finanzkontos %3 an diesem "
                        "Tag beträgt %4.\r\rDifferenz: %5")
      .arg(formatDatum(endsaldo->datum), formatWaehrung(endsaldo->betrag.toDouble()))
      .arg(dc.IntegerAktFinKto)
      .arg(formatWaehrung(konto.toDouble()), formatWaehrung((endsaldo->betrag - konto).toDouble()));
}

Buchungsergebnis markierteZeilenBuchen(TForm_DataCon& dc, const QString& datei, const QList<Importposten>& posten,
                                       const std::optional<Saldo>& endsaldo) {
  Buchungsergebnis r;
  // Every checked row is checked before the first is written.
  const QList<KontoZeile> konten = GegenkontenLesen(dc);
  QList<std::pair<const Importposten*, Buchungseingabe>> eingaben;
  for (int i = 0; i < posten.size(); ++i) {
    const Importposten& p = posten[i];
    if (!p.markiert) continue;
    const QString wo = QStringLiteral("Zeile %1 (%2, %3 €): ")
                           .arg(i + 1)
                           .arg(formatDatum(p.zeile.buchungstag), formatZahl(p.zeile.betrag.toDouble()));
    auto abgelehnt = [&](const QString& grund) {
      r.fehler = wo + grund + QStringLiteral("\r\rEs wurde nichts gebucht.");
      return r;
    };
    if (!p.sperre.isEmpty()) return abgelehnt(p.sperre);
    if (p.zeile.buchungstag < dc.WirtschaftsJahresbegin || p.zeile.buchungstag > dc.WirtschaftsJahresende)
      return abgelehnt(QStringLiteral("liegt nicht im Buchungsjahr"));
    const QString kf = gegenkontoFehler(dc, konten, p.gegenkonto);
    if (!kf.isEmpty()) return abgelehnt(kf);
    const QString af = anteilePruefen(p.anteile, dc.BooelanVierBereiche, p.gegenkonto);
    if (!af.isEmpty()) return abgelehnt(af);
    Buchungseingabe e;
    e.beleg = p.beleg.trimmed();
    e.datum = formatDatum(p.zeile.buchungstag);
    e.betrag = betragFeld(p.zeile.betrag);
    e.gegenkonto = QString::number(p.gegenkonto);
    e.kontenbezeichnung = kontoIn(konten, p.gegenkonto)->KONTENBEZEICHNUNG;
    e.bemerkung = limitToCp1252(p.bemerkung, tabellen::BemerkungBreite);
    for (int b = 0; b < 4; ++b) e.anteile[b] = QString::number(p.anteile[b]);
    const Pruefergebnis pr = BuchungPruefenMitFeld(e, dc.BooelanVierBereiche);
    if (!pr.meldung.isEmpty()) return abgelehnt(pr.meldung.section(QStringLiteral("\r\r"), 0, 0));
    eingaben << std::pair{&p, e};
  }
  if (eingaben.isEmpty()) {
    r.fehler = QStringLiteral("Es ist keine Zeile zum Buchen markiert.");
    return r;
  }

  const double saldoVorher = dc.FloatVevOvTot;
  const int belegVorher = dc.IntegerLetzteBelegnummer;
  const QDate datumVorher = dc.DateLetztesBuchungsdatum;
  const QString statusVorher = dc.StringVerarbeitungsStatus;
  dc.StringVerarbeitungsStatus = QStringLiteral("neu");  // never replaces a booking being changed
  SQLite::Database& db = dc.db();
  try {
    Transaktion t(db);
    // Each booking checks the running balance it makes; it starts from the account as stored.
    dc.FloatVevOvTot = kontosaldo(dc, dc.IntegerAktFinKto).toDouble();
    qint64 schluessel = naechsterSchluessel(db, "QELZV_IMPORT_ZEILEN");
    SQLite::Statement ins(db,
                          "INSERT INTO QELZV_IMPORT_ZEILEN (SCHLUESSEL, VEREINSNUMMER, JAHR, FINANZKONTONUMMER, DATEI, "
                          "REFERENZ, HASH, BUCHUNGSSCHLUESSEL, DATUM, BETRAG, IBAN, NAME, GEGENKONTONUMMER, I_ANTEIL, "
                          "W_ANTEIL, Z_ANTEIL, V_ANTEIL, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string heute = s(datumDb(dc.uhr().heute())), jetzt = s(zeitDb(dc.uhr().jetzt()));
    for (const auto& [p, e] : eingaben) {
      const qint64 buchung = BuchungSchreiben(dc, e);
      ins.reset();
      ins.bind(1, static_cast<int64_t>(schluessel++));
      ins.bind(2, s(dc.StringAktVereinsNummer));
      ins.bind(3, dc.IntegerAktJahr);
      ins.bind(4, dc.IntegerAktFinKto);
      ins.bind(5, s(datei.right(260)));
      if (p->zeile.referenz.isEmpty()) ins.bind(6);
      else ins.bind(6, s(p->zeile.referenz));
      ins.bind(7, s(p->hash.isEmpty() ? zeilenHash(p->zeile) : p->hash));
      ins.bind(8, static_cast<int64_t>(buchung));
      ins.bind(9, s(datumDb(p->zeile.buchungstag)));
      ins.bind(10, static_cast<int64_t>(p->zeile.betrag.roh()));
      ins.bind(11, s(p->zeile.iban));
      ins.bind(12, s(p->zeile.name.left(140)));
      ins.bind(13, p->gegenkonto);
      for (int b = 0; b < 4; ++b) ins.bind(14 + b, p->anteile[b]);
      ins.bind(18, s(dc.StringBenutzerName));
      ins.bind(19, heute);
      ins.bind(20, jetzt);
      ins.exec();
      ++r.gebucht;
    }
    t.commit();
  } catch (const std::exception& ex) {
    dc.FloatVevOvTot = saldoVorher;
    dc.IntegerLetzteBelegnummer = belegVorher;
    dc.DateLetztesBuchungsdatum = datumVorher;
    dc.StringVerarbeitungsStatus = statusVorher;
    r.gebucht = 0;
    r.fehler = QStringLiteral("Die Zeilen konnten nicht gebucht werden: %1\r\rEs wurde nichts gebucht.")
                   .arg(QString::fromUtf8(ex.what()));
    return r;
  }
  dc.StringVerarbeitungsStatus = statusVorher;
  r.saldoHinweis = saldoVergleich(dc, endsaldo);
  return r;
}

}  // namespace zv::import
