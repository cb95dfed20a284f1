#include "jahresabschluss/Pruefungen.h"

#include "belege/Belege.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace zv::jahresabschluss {
namespace {

constexpr int Eroeffnungskonto = 999;
bool istFinanzkonto(int konto) { return konto >= 100 && konto <= 199; }
bool istSachkonto(int konto) { return konto >= 200 && konto <= 998; }
bool istLebend(const BuchungZeile& b) { return !b.STORNOSCHLUESSEL; }

QString geld(Geld g) { return formatWaehrung(g.toDouble()); }

// A sum of amounts over a year: it may pass what one amount can hold, so it is kept in plain
// 64-bit ten-thousandths and printed exactly, digit by digit.
class Summe {
 public:
  Summe& operator+=(Geld g) {
    if (__builtin_add_overflow(m_roh, g.roh(), &m_roh)) throw GeldUeberlauf();
    return *this;
  }
  Summe& operator+=(Summe s) {
    if (__builtin_add_overflow(m_roh, s.m_roh, &m_roh)) throw GeldUeberlauf();
    return *this;
  }
  bool operator==(const Summe&) const = default;
  bool operator<(const Summe& o) const { return m_roh < o.m_roh; }
  qint64 roh() const { return m_roh; }

 private:
  qint64 m_roh = 0;
};

// "-19.999.999.999,98 €": rounded to cents half to even, without the detour through double.
QString geld(Summe s) {
  const qint64 roh = s.roh();
  quint64 betrag = roh < 0 ? quint64(0) - quint64(roh) : quint64(roh);
  quint64 cent = betrag / 100;
  const quint64 rest = betrag % 100;
  if (rest > 50 || (rest == 50 && cent % 2 == 1)) ++cent;
  QString ganz = QString::number(cent / 100);
  for (qsizetype i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, QLatin1Char('.'));
  return QStringLiteral("%1%2,%3 €")
      .arg(roh < 0 && cent > 0 ? QStringLiteral("-") : QString(), ganz)
      .arg(cent % 100, 2, 10, QLatin1Char('0'));
}

QString beschreibung(const BuchungZeile& b) {
  return QStringLiteral("Beleg %1 vom %2").arg(b.BELEGNUMMER).arg(formatDatum(b.DATUM));
}

// Financial accounts of the club-year's chart: number -> name.
QMap<int, QString> finanzkonten(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db,
                      "SELECT KONTONUMMER, KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND "
                      "JAHR = ? AND VEREINSBEREICH_KURZ = 'F' ORDER BY KONTONUMMER");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QMap<int, QString> m;
  while (q.executeStep()) m.insert(q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()));
  return m;
}

bool jahrVorhanden(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT 1 FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}

Pruefung neu(Pruefart art, const QString& titel) {
  Pruefung p;
  p.art = art;
  p.titel = titel;
  return p;
}

// The rows of transfers, each matched with the lowest-key live row of its pair that mirrors
// it (same link, accounts swapped, negated amount, same date).
QList<BuchungZeile> umbuchungenOhnePartner(const QList<BuchungZeile>& lebend) {
  QHash<qint64, QList<int>> nachVerknuepfung;
  QList<int> umbuchungen;
  for (int i = 0; i < lebend.size(); ++i) {
    const BuchungZeile& b = lebend[i];
    if (!istFinanzkonto(b.GEGENKONTONUMMER)) continue;
    umbuchungen << i;
    if (b.FINGEGENKTO.value_or(0) > 0) nachVerknuepfung[*b.FINGEGENKTO] << i;
  }
  QSet<int> vergeben;
  QList<BuchungZeile> ohne;
  for (int i : umbuchungen) {
    if (vergeben.contains(i)) continue;
    const BuchungZeile& b = lebend[i];
    bool gefunden = false;
    if (b.FINGEGENKTO.value_or(0) > 0) {
      for (int j : nachVerknuepfung.value(*b.FINGEGENKTO)) {
        const BuchungZeile& p = lebend[j];
        if (j == i || vergeben.contains(j)) continue;
        if (p.FINANZKONTONUMMER == b.GEGENKONTONUMMER && p.GEGENKONTONUMMER == b.FINANZKONTONUMMER &&
            p.BETRAG == -b.BETRAG && p.DATUM == b.DATUM) {
          vergeben << i << j;
          gefunden = true;
          break;
        }
      }
    }
    if (!gefunden) ohne << b;
  }
  return ohne;
}

Pruefung umbuchungspartner(const QList<BuchungZeile>& lebend) {
  Pruefung p = neu(Pruefart::Umbuchungspartner, QStringLiteral("Jede Umbuchung hat ihre Gegenbuchung"));
  for (const BuchungZeile& b : umbuchungenOhnePartner(lebend))
    p.befunde << Befund{QStringLiteral("%1: Umbuchung von %2 an %3 über %4 ohne Gegenbuchung.")
                            .arg(beschreibung(b))
                            .arg(b.FINANZKONTONUMMER)
                            .arg(b.GEGENKONTONUMMER)
                            .arg(geld(b.BETRAG)),
                        {b}};
  return p;
}

Pruefung eroeffnungsbestand(SQLite::Database& db, const QString& verein, int jahr, const QList<BuchungZeile>& lebend,
                            const QMap<int, QString>& konten) {
  Pruefung p = neu(Pruefart::Eroeffnungsbestand,
                   QStringLiteral("Eröffnungsbestände gleich den Schlussbeständen des Vorjahres"));
  if (!jahrVorhanden(db, verein, jahr - 1)) {
    p.hinweis = QStringLiteral("Das Vorjahr %1 ist nicht vorhanden.").arg(jahr - 1);
    p.nichtPruefbar = QStringLiteral("Vorjahr nicht vorhanden");
    return p;
  }
  QMap<int, Summe> schluss;
  for (const BuchungZeile& b : tabellen::buchungenDesJahres(db, verein, jahr - 1))
    if (istLebend(b) && istFinanzkonto(b.FINANZKONTONUMMER)) schluss[b.FINANZKONTONUMMER] += b.BETRAG;
  QMap<int, Summe> eroeffnung;
  QMap<int, QList<BuchungZeile>> eroeffnungsbuchungen;
  for (const BuchungZeile& b : lebend)
    if (b.GEGENKONTONUMMER == Eroeffnungskonto) {
      eroeffnung[b.FINANZKONTONUMMER] += b.BETRAG;
      eroeffnungsbuchungen[b.FINANZKONTONUMMER] << b;
    }
  QSet<int> alle;
  for (int k : konten.keys()) alle << k;
  for (int k : schluss.keys()) alle << k;
  for (int k : eroeffnung.keys()) alle << k;
  QList<int> sortiert(alle.cbegin(), alle.cend());
  std::sort(sortiert.begin(), sortiert.end());
  for (int k : sortiert) {
    const Summe vorher = schluss.value(k), jetzt = eroeffnung.value(k);
    if (vorher == jetzt) continue;
    p.befunde << Befund{QStringLiteral("Finanzkonto %1: Eröffnungsbestand %2, Schlussbestand %3: %4.")
                            .arg(k)
                            .arg(geld(jetzt))
                            .arg(jahr - 1)
                            .arg(geld(vorher)),
                        eroeffnungsbuchungen.value(k)};
  }
  return p;
}

Pruefung festschreibung(const QList<BuchungZeile>& alle) {
  Pruefung p = neu(Pruefart::Festschreibung, QStringLiteral("Alle Buchungen des Jahres sind festgeschrieben"));
  QList<BuchungZeile> offen;
  for (const BuchungZeile& b : alle)
    if (!b.istFestgeschrieben()) offen << b;
  if (!offen.isEmpty())
    p.befunde << Befund{offen.size() == 1 ? QStringLiteral("1 Buchung ist nicht festgeschrieben.")
                                          : QStringLiteral("%1 Buchungen sind nicht festgeschrieben.").arg(offen.size()),
                        offen};
  return p;
}

Summe bereichssumme(const BuchungZeile& b) {
  Summe s;
  for (Geld g : {b.I_BETRAG, b.W_BETRAG, b.Z_BETRAG, b.V_BETRAG}) s += g;
  return s;
}
Summe alsSumme(Geld g) { return Summe() += g; }

// Financial movement: every live row but the openings. Nominal movement: the sphere amounts
// of the rows booked against a nominal account. They differ by transfers that do not
// cancel, splits that do not add up and rows against no known kind of account.
Pruefung bewegungen(const QList<BuchungZeile>& lebend) {
  Pruefung p = neu(Pruefart::Bewegungen,
                   QStringLiteral("Bewegungen der Sachkonten gleich den Bewegungen der Finanzkonten"));
  Summe finanz, sach;
  for (const BuchungZeile& b : lebend) {
    if (b.GEGENKONTONUMMER != Eroeffnungskonto) finanz += b.BETRAG;
    if (istSachkonto(b.GEGENKONTONUMMER)) sach += bereichssumme(b);
  }
  p.hinweis = QStringLiteral("Bewegung der Finanzkonten %1, der Sachkonten %2.").arg(geld(finanz), geld(sach));
  // Transfer rows cancel within their pair; a pair that does not cancel is a finding.
  QMap<qint64, QList<BuchungZeile>> paare;
  for (const BuchungZeile& b : lebend) {
    if (istSachkonto(b.GEGENKONTONUMMER) && bereichssumme(b) != alsSumme(b.BETRAG))
      p.befunde << Befund{QStringLiteral("%1: Die Bereichsbeträge (%2) ergeben nicht den Betrag %3.")
                              .arg(beschreibung(b), geld(bereichssumme(b)), geld(b.BETRAG)),
                          {b}};
    else if (istFinanzkonto(b.GEGENKONTONUMMER))
      paare[b.FINGEGENKTO.value_or(0) > 0 ? *b.FINGEGENKTO : -b.SCHLUESSEL] << b;
    else if (!istSachkonto(b.GEGENKONTONUMMER) && b.GEGENKONTONUMMER != Eroeffnungskonto)
      p.befunde << Befund{QStringLiteral("%1: Das Gegenkonto %2 ist weder Finanz- noch Sachkonto.")
                              .arg(beschreibung(b))
                              .arg(b.GEGENKONTONUMMER),
                          {b}};
  }
  for (const QList<BuchungZeile>& paar : paare) {
    Summe summe;
    for (const BuchungZeile& b : paar) summe += b.BETRAG;
    if (summe != Summe())
      p.befunde << Befund{QStringLiteral("%1: Die Umbuchung gleicht sich nicht aus (Rest %2).")
                              .arg(beschreibung(paar.first()), geld(summe)),
                          paar};
  }
  if (p.befunde.isEmpty() && finanz != sach)  // cannot happen by the sums above; kept as a guard
    p.befunde << Befund{p.hinweis, {}};
  return p;
}

Pruefung kassenbestand(const QList<BuchungZeile>& lebend, const QMap<int, QString>& konten) {
  Pruefung p = neu(Pruefart::Kassenbestand, QStringLiteral("Kein negativer Kassenbestand an einem Tag"));
  QStringList kassen;
  for (auto it = konten.cbegin(); it != konten.cend(); ++it) {
    if (!istKasse(it.value())) continue;
    kassen << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    QList<BuchungZeile> zeilen;
    for (const BuchungZeile& b : lebend)
      if (b.FINANZKONTONUMMER == it.key()) zeilen << b;
    std::stable_sort(zeilen.begin(), zeilen.end(),
                     [](const BuchungZeile& a, const BuchungZeile& b) { return a.DATUM < b.DATUM; });
    Summe bestand;
    for (int i = 0; i < zeilen.size();) {
      const QDate tag = zeilen[i].DATUM;
      QList<BuchungZeile> desTages;
      for (; i < zeilen.size() && zeilen[i].DATUM == tag; ++i) {
        bestand += zeilen[i].BETRAG;
        desTages << zeilen[i];
      }
      if (bestand < Summe())
        p.befunde << Befund{QStringLiteral("Finanzkonto %1 %2: Bestand am Ende des %3: %4.")
                                .arg(it.key())
                                .arg(it.value(), formatDatum(tag), geld(bestand)),
                            desTages};
    }
  }
  p.hinweis = kassen.isEmpty() ? QStringLiteral("Kein Finanzkonto ist als Kasse erkennbar.")
                               : QStringLiteral("Geprüfte Kassen: %1.").arg(kassen.join(QStringLiteral(", ")));
  return p;
}

Pruefung buchungsdatum(const QList<BuchungZeile>& alle, const QDate& beginn, const QDate& ende) {
  Pruefung p = neu(Pruefart::Buchungsdatum, QStringLiteral("Keine Buchung außerhalb des Wirtschaftsjahres"));
  p.hinweis = QStringLiteral("Wirtschaftsjahr %1 - %2.").arg(formatDatum(beginn), formatDatum(ende));
  QList<BuchungZeile> ausserhalb;
  for (const BuchungZeile& b : alle)
    if (!b.DATUM.isValid() || b.DATUM < beginn || b.DATUM > ende) ausserhalb << b;
  if (!ausserhalb.isEmpty())
    p.befunde << Befund{ausserhalb.size() == 1
                            ? QStringLiteral("1 Buchung liegt außerhalb des Wirtschaftsjahres.")
                            : QStringLiteral("%1 Buchungen liegen außerhalb des Wirtschaftsjahres.").arg(ausserhalb.size()),
                        ausserhalb};
  return p;
}

// A sum as a journal prints it against the same sum as the balance list prints it, each
// the total of a value per row.
struct Vergleich {
  QString was;
  Geld (*journal)(const BuchungZeile&);
  Geld (*liste)(const BuchungZeile&);
};

// The financial journals print from the amounts; the balance lists and the nominal
// journals' income and expense columns from the report columns.
const QList<Vergleich>& finanzVergleiche() {
  static const QList<Vergleich> v = {
      {QStringLiteral("Veränderung"),
       [](const BuchungZeile& b) { return b.GEGENKONTONUMMER == Eroeffnungskonto ? Geld() : b.BETRAG; },
       [](const BuchungZeile& b) { return b.BETRAG_EINNAHMEN + b.BETRAG_AUSGABEN + b.BETRAG_UMBUCHUNG; }},
      {QStringLiteral("Endbestand"), [](const BuchungZeile& b) { return b.BETRAG; },
       [](const BuchungZeile& b) { return b.BETRAG_EROEFFNUNG + b.BETRAG_ZUWACHS; }},
      {QStringLiteral("ideeller Bereich"), [](const BuchungZeile& b) { return b.I_BETRAG; },
       [](const BuchungZeile& b) { return b.I_BETRAG_EINNAHMEN + b.I_BETRAG_AUSGABEN; }},
      {QStringLiteral("wirtschaftlicher Geschäftsbetrieb"), [](const BuchungZeile& b) { return b.W_BETRAG; },
       [](const BuchungZeile& b) { return b.W_BETRAG_EINNAHMEN + b.W_BETRAG_AUSGABEN; }},
      {QStringLiteral("Vermögensverwaltung"), [](const BuchungZeile& b) { return b.V_BETRAG; },
       [](const BuchungZeile& b) { return b.V_BETRAG_EINNAHMEN + b.V_BETRAG_AUSGABEN; }},
      {QStringLiteral("Zweckbetrieb"), [](const BuchungZeile& b) { return b.Z_BETRAG; },
       [](const BuchungZeile& b) { return b.Z_BETRAG_EINNAHMEN + b.Z_BETRAG_AUSGABEN; }}};
  return v;
}

void vergleichen(Pruefung& p, const QString& konto, const QList<BuchungZeile>& zeilen, const QList<Vergleich>& vergleiche) {
  for (const Vergleich& v : vergleiche) {
    // sums, not amounts: a year's sum may exceed what one booking can hold
    Summe journal, liste;
    QList<BuchungZeile> abweichend;
    for (const BuchungZeile& b : zeilen) {
      const Geld j = v.journal(b), l = v.liste(b);
      journal += j;
      liste += l;
      if (j != l) abweichend << b;
    }
    if (journal != liste)
      p.befunde << Befund{QStringLiteral("%1, %2: %3 im Journal, %4 in der Saldenliste.")
                              .arg(konto, v.was, geld(journal), geld(liste)),
                          abweichend};
  }
}

Pruefung journalsummen(const QList<BuchungZeile>& lebend, const QDate& beginn, const QDate& ende) {
  Pruefung p = neu(Pruefart::Journalsummen, QStringLiteral("Journalsummen stimmen mit den Saldenlisten überein"));
  p.hinweis = QStringLiteral(
      "Verglichen: je Finanzkonto Veränderung, Endbestand und Bereichssummen, je Sachkonto die Bereichssummen.");
  // The rows the journals and balance lists of the whole fiscal year print.
  QMap<int, QList<BuchungZeile>> finanz, sach;
  for (const BuchungZeile& b : lebend) {
    if (!b.DATUM.isValid() || b.DATUM < beginn || b.DATUM > ende) continue;
    finanz[b.FINANZKONTONUMMER] << b;
    if (istSachkonto(b.GEGENKONTONUMMER)) sach[b.GEGENKONTONUMMER] << b;
  }
  for (auto it = finanz.cbegin(); it != finanz.cend(); ++it)
    vergleichen(p, QStringLiteral("Finanzkonto %1 %2").arg(it.key()).arg(it.value().first().FINANZKONTO_BEZEICHNUNG).trimmed(),
                it.value(), finanzVergleiche());
  // The nominal journal and balance list print income and expense from the same columns;
  // they part only in the spheres.
  const QList<Vergleich> bereiche = finanzVergleiche().mid(2);
  for (auto it = sach.cbegin(); it != sach.cend(); ++it)
    vergleichen(p, QStringLiteral("Sachkonto %1 %2").arg(it.key()).arg(it.value().first().GEGENKONTOBEZEICHNUNG).trimmed(),
                it.value(), bereiche);
  return p;
}

}  // namespace

QString Pruefung::ergebnis() const {
  if (!nichtPruefbar.isEmpty()) return QStringLiteral("nicht prüfbar (%1)").arg(nichtPruefbar);
  if (erfuellt()) return QStringLiteral("erfüllt");
  return befunde.size() == 1 ? QStringLiteral("1 Befund") : QStringLiteral("%1 Befunde").arg(befunde.size());
}

bool istKasse(const QString& bezeichnung) {
  static const QRegularExpression trenner(QStringLiteral("[\\s\\-/]+"));
  const QString erstes = bezeichnung.trimmed().split(trenner, Qt::SkipEmptyParts).value(0).toLower();
  return erstes == QStringLiteral("kasse") || erstes == QStringLiteral("barkasse") ||
         erstes == QStringLiteral("handkasse") || erstes == QStringLiteral("bargeld");
}

void wirtschaftsjahr(SQLite::Database& db, const QString& verein, int jahr, QDate& beginn, QDate& ende) {
  SQLite::Statement q(db,
                      "SELECT GEAENDERT_VON FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "GEAENDERT_VON IS NOT NULL ORDER BY SCHLUESSEL LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  const QString monat = q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
  if (!wirtschaftsjahrGrenzen(monat, jahr, beginn, ende)) wirtschaftsjahrGrenzen(monatsnamen().first(), jahr, beginn, ende);
}

// A year without a single receipt in the program is kept on paper: nothing to check here.
Pruefung belegpruefung(SQLite::Database& db, const QString& verein, int jahr, const QList<BuchungZeile>& lebend) {
  Pruefung p = neu(Pruefart::Belege, QStringLiteral("Jede Buchung hat einen Beleg"));
  p.hinweis = QStringLiteral("Eröffnungsbuchungen und Umbuchungen ausgenommen");
  const QHash<qint64, int> anzahl = belege::anzahlJeBuchung(db, verein, jahr);
  if (anzahl.isEmpty()) {
    p.nichtPruefbar = QStringLiteral("keine Belege erfasst");
    return p;
  }
  QList<BuchungZeile> ohne;
  for (const BuchungZeile& b : lebend)
    if (istSachkonto(b.GEGENKONTONUMMER) && anzahl.value(b.SCHLUESSEL) == 0) ohne << b;
  if (!ohne.isEmpty())
    p.befunde << Befund{ohne.size() == 1 ? QStringLiteral("1 Buchung hat keinen Beleg.")
                                         : QStringLiteral("%1 Buchungen haben keinen Beleg.").arg(ohne.size()),
                        ohne};
  return p;
}

QList<Pruefung> pruefungen(SQLite::Database& db, const QString& verein, int jahr) {
  const QList<BuchungZeile> alle = tabellen::buchungenDesJahres(db, verein, jahr);
  QList<BuchungZeile> lebend;
  for (const BuchungZeile& b : alle)
    if (istLebend(b)) lebend << b;
  const QMap<int, QString> konten = finanzkonten(db, verein, jahr);
  QDate beginn, ende;
  wirtschaftsjahr(db, verein, jahr, beginn, ende);
  return {umbuchungspartner(lebend),      eroeffnungsbestand(db, verein, jahr, lebend, konten),
          festschreibung(alle),           bewegungen(lebend),
          kassenbestand(lebend, konten),  buchungsdatum(alle, beginn, ende),
          journalsummen(lebend, beginn, ende), belegpruefung(db, verein, jahr, lebend)};
}

QList<Pruefung> pruefungen(TForm_DataCon& dc) {
  return pruefungen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
}

}  // namespace zv::jahresabschluss
