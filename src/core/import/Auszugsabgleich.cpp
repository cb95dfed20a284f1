/*
 * Helpers for importing bank statements: choosing the financial account a statement is booked to,
 * ordering lines by date, finding lines repeated by overlapping statements in one file, and
 * building the counts and texts of the import summary. Lines are handled as pointers into the read
 * result, so that result must outlive the lists and sets returned.
 */
#include "import/Auszugsabgleich.h"

#include "jahresabschluss/Pruefungen.h"

#include <algorithm>

namespace zv::import {

namespace {
// Looks the number up among the accounts offered for selection. Its name, or empty when not
// offered; `offen` tells the two cases apart, since a name alone could be empty.
QString offenesKonto(TForm_DataCon& dc, int konto, bool* offen = nullptr) {
  for (const auto& [nr, name] : finanzkontenZurWahl(dc))
    if (nr == konto) {
      if (offen) *offen = true;
      return name;
    }
  if (offen) *offen = false;
  return {};
}
}  // namespace

bool istKassenkonto(TForm_DataCon& dc, int konto) {
  bool offen = false;
  const QString name = offenesKonto(dc, konto, &offen);
  return offen && jahresabschluss::istKasse(name);
}

QString kasseMeldung(TForm_DataCon& dc, int konto, const QString& iban) {
  return QStringLiteral("Das Finanzkonto %1 %2 ist eine Kasse. Der Kontoauszug gehört zum Bankkonto %3 und kann nicht "
                        "in eine Kasse gebucht werden. Bitte wählen Sie das Finanzkonto dieses Bankkontos.")
      .arg(konto)
      .arg(offenesKonto(dc, konto), iban);
}

// Order of preference: the chosen account if it fits, then the first fitting offered account, then
// the chosen account if it is no cash box, else 0. With an empty IBAN no stored IBAN is read, so
// every offered account that is no cash box fits.
int kontoVorschlag(TForm_DataCon& dc, const QString& iban, int gewaehlt) {
  const QList<std::pair<int, QString>> offene = finanzkontenZurWahl(dc);
  auto passt = [&](int konto, const QString& name) {
    if (jahresabschluss::istKasse(name)) return false;
    const QString gespeichert = iban.isEmpty() ? QString() : kontoIban(dc, konto);
    return gespeichert.isEmpty() || gleichesKonto(gespeichert, iban) || gleichesKonto(iban, gespeichert);
  };
  for (const auto& [nr, name] : offene)
    if (nr == gewaehlt && passt(nr, name)) return nr;
  for (const auto& [nr, name] : offene)
    if (passt(nr, name)) return nr;
  // Nothing fits: the current account, so the review names why it does not; never the cash box.
  for (const auto& [nr, name] : offene)
    if (nr == gewaehlt && !jahresabschluss::istKasse(name)) return nr;
  return 0;
}

QList<const Auszugszeile*> zeilenNachDatum(const Leseergebnis& gelesen) {
  QList<const Auszugszeile*> zeilen;
  for (const Kontoauszug& a : gelesen.auszuege)
    for (const Auszugszeile& z : a.zeilen) zeilen << &z;
  // Stable sort: lines of the same booking day keep their order from the file.
  std::stable_sort(zeilen.begin(), zeilen.end(),
                   [](const Auszugszeile* a, const Auszugszeile* b) { return a->buchungstag < b->buchungstag; });
  return zeilen;
}

// A line counts as repeated only while earlier statements still hold an unused copy of its key.
// Example: statement 1 has A, B and statement 2 has B, B, C; only the first B of statement 2 is
// marked. Counts of a statement are added only after it, so repeats inside one statement are never
// marked.
QSet<const Auszugszeile*> wiederholteZeilen(const Leseergebnis& gelesen) {
  QSet<const Auszugszeile*> r;
  if (gelesen.auszuege.size() < 2) return r;
  auto schluessel = [](const Auszugszeile& z) {
    return z.referenz.isEmpty() ? QStringLiteral("#") + zeilenHash(z) : z.referenz;
  };
  // How often the earlier statements hold each entry; each repeat takes one of them.
  QHash<QString, int> frueher;
  for (const Kontoauszug& k : gelesen.auszuege) {
    QHash<QString, int> diese;
    for (const Auszugszeile& z : k.zeilen) {
      const QString key = schluessel(z);
      ++diese[key];
      if (int& n = frueher[key]; n > 0) {
        --n;
        r.insert(&z);
      }
    }
    for (auto it = diese.cbegin(); it != diese.cend(); ++it) frueher[it.key()] += it.value();
  }
  return r;
}

void gebuchteZaehlen(Abgleich& a, const QList<Importposten>& posten) {
  for (const Importposten& p : posten) {
    // Locked items and items with a positive earlier file line are not counted.
    if (!p.sperre.isEmpty() || p.frueher.dateizeile > 0) continue;
    if (p.duplikatart == Duplikatart::Sicher) ++a.gebucht;
    else if (p.duplikatart == Duplikatart::Moeglich) ++a.vielleicht;
  }
}

// Starts with a space so it can be appended to a sum text, e.g. doppelt 2 and ausserhalb 0 give "
// (2 davon … zählen einmal)"; with both at zero it is empty.
QString summenZusatz(const Abgleich& a) {
  QStringList teile;
  if (a.doppelt > 0)
    teile << QStringLiteral("%1 davon stehen in zwei sich überschneidenden Auszügen der Datei und zählen einmal")
                 .arg(a.doppelt);
  if (a.ausserhalb > 0)
    teile << QStringLiteral("%1 Umsätze außerhalb des Buchungsjahres nicht berücksichtigt").arg(a.ausserhalb);
  return teile.isEmpty() ? QString() : QStringLiteral(" (") + teile.join(QStringLiteral("; ")) + QLatin1Char(')');
}

QString gebuchtText(const Abgleich& a) {
  // Booked already is no gap in the file: those lines are only not booked again.
  QStringList teile;
  if (a.gebucht > 0) teile << QStringLiteral("%1 bereits gebucht").arg(a.gebucht);
  if (a.vielleicht > 0) teile << QStringLiteral("%1 möglicherweise schon von Hand gebucht").arg(a.vielleicht);
  // E.g. gebucht 3 and vielleicht 1 give "Von den Umsätzen der Datei sind 3 bereits gebucht, 1
  // möglicherweise schon von Hand gebucht."
  return teile.isEmpty() ? QString()
                         : QStringLiteral("Von den Umsätzen der Datei sind %1.").arg(teile.join(QStringLiteral(", ")));
}

}  // namespace zv::import
