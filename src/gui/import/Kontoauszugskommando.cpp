/*
 * Runs the statement check from the command line. It validates the options, loads the club year
 * into the data connection in memory only, reads the statement through the import without booking,
 * and writes the result as a CSV file. aufrufLesen is shared by kontoauszugVorpruefen, which only
 * needs an exit code before the data folder is opened, and by kontoauszugAusfuehren, which parses
 * the call again and then does the work. Every failure leaves its message in ausgabe and returns
 * kommandozeile::Fehler; on success ausgabe holds the output path.
 */
#include "gui/import/Kontoauszugskommando.h"

#include "clubs/Wirtschaftsjahr.h"
#include "common/Aufrufoptionen.h"
#include "common/Codec1252.h"
#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "import/Auszugspruefung.h"
#include "reports/Berichtsauftrag.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>

using namespace zv;

namespace {

// The value-taking options, built once in a function-local static and returned by reference.
const QStringList& optionen() {
  static const QStringList o{QStringLiteral("verein"), QStringLiteral("jahr"),    QStringLiteral("konto"),
                             QStringLiteral("format"), QStringLiteral("ausgabe"), QStringLiteral("passwort-datei")};
  return o;
}

struct Aufruf {
  QString datei, verein, ausgabe;
  int jahr = 0, konto = 0;
  std::optional<QString> passwort;
  bool ueberschreiben = false;
};

// ergebnis is assigned only here, so every call that fails reports kommandozeile::Fehler.
std::optional<Aufruf> aufrufLesen(const QStringList& argumente, QString& ausgabe, int& ergebnis) {
  ergebnis = kommandozeile::Fehler;
  // help and ueberschreiben are passed apart from the value options; ueberschreiben is later read
  // with gesetzt.
  const auto p = kommandozeile::optionenLesen(argumente, QStringList{QStringLiteral("kontoauszug")} + optionen(),
                                              {QStringLiteral("help"), QStringLiteral("ueberschreiben")}, ausgabe);
  if (!p) return std::nullopt;
  // Required options are checked in this order, and only the first missing one is named. For
  // example, a missing --jahr gives "Es fehlt --jahr." followed by the help text.
  for (const char* pflicht : {"kontoauszug", "verein", "jahr", "konto", "format", "ausgabe"})
    if (p->wert(QString::fromLatin1(pflicht)).isEmpty()) {
      ausgabe = QStringLiteral("Es fehlt --%1.\n\n").arg(QString::fromLatin1(pflicht)) + kontoauszugHilfe();
      return std::nullopt;
    }
  Aufruf a;
  a.datei = p->wert(QStringLiteral("kontoauszug"));
  a.verein = p->wert(QStringLiteral("verein"));
  a.ausgabe = p->wert(QStringLiteral("ausgabe"));
  a.ueberschreiben = p->gesetzt(QStringLiteral("ueberschreiben"));
  bool ok = false;
  // toInt with a flag rejects partial numbers, so "2024x" fails here instead of becoming 2024.
  a.jahr = p->wert(QStringLiteral("jahr")).toInt(&ok);
  if (!ok) {
    ausgabe = QStringLiteral("Das Jahr „%1“ ist keine Zahl.").arg(p->wert(QStringLiteral("jahr")));
    return std::nullopt;
  }
  a.konto = p->wert(QStringLiteral("konto")).toInt(&ok);
  if (!ok) {
    ausgabe = QStringLiteral("Das Konto „%1“ ist keine Zahl.").arg(p->wert(QStringLiteral("konto")));
    return std::nullopt;
  }
  // The comparison ignores case, so "CSV" and "Csv" are accepted as well.
  if (p->wert(QStringLiteral("format")).compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
    ausgabe = QStringLiteral("Das Format „%1“ gibt es für --kontoauszug nicht; es gibt nur csv.")
                  .arg(p->wert(QStringLiteral("format")));
    return std::nullopt;
  }
  // The password file is read only when given; if reading fails, the message from passwortLesen
  // stays in ausgabe.
  if (p->gesetzt(QStringLiteral("passwort-datei"))) {
    const QString datei = p->wert(QStringLiteral("passwort-datei"));
    a.passwort = kommandozeile::passwortLesen(datei, ausgabe);
    if (!a.passwort) return std::nullopt;
  }
  // A non-empty text from vorhandeneDatei ends the call; on success ausgabe is left empty for the
  // caller.
  ausgabe = kommandozeile::vorhandeneDatei({a.ausgabe}, a.ueberschreiben);
  if (!ausgabe.isEmpty()) return std::nullopt;
  return a;
}

// Club and year into the program state, in memory only: the check writes nothing.
void vereinsjahrSetzen(TForm_DataCon& dc, const Aufruf& a, const QString& bereiche, const QString& sortierung) {
  dc.StringAktVereinsNummer = a.verein;
  dc.IntegerAktJahr = a.jahr;
  dc.BooelanVierBereiche = bereiche == QLatin1String("4");
  dc.StringAktSort = sortierung;
  dc.IntegerAktFinKto = a.konto;
  // The first month of the business year defaults to January when the query finds no row or the
  // column is null or empty.
  QString monat = QStringLiteral("Januar");
  // The month is taken from GEAENDERT_VON of the lowest account number of this club and year.
  SQLite::Statement q(dc.db(),
                      "SELECT GEAENDERT_VON FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                      "ORDER BY KONTONUMMER ASC LIMIT 1");
  q.bind(1, a.verein.toStdString());
  q.bind(2, a.jahr);
  if (q.executeStep() && !q.getColumn(0).isNull() && !q.getColumn(0).getString().empty())
    monat = QString::fromStdString(q.getColumn(0).getString());
  dc.StringWirtschaftsJahrMonat = monat;
  QDate beginn, ende;
  // The year's bounds are set only when wirtschaftsjahrGrenzen succeeds; otherwise the earlier
  // values in dc remain.
  if (wirtschaftsjahrGrenzen(monat, a.jahr, beginn, ende)) {
    dc.WirtschaftsJahresbegin = beginn;
    dc.WirtschaftsJahresende = ende;
  }
}

}  // namespace

QStringList kontoauszugsoptionen() { return optionen(); }

// The optional is inverted: nullopt means the call is valid, and a value is the exit code of a
// wrong call.
std::optional<int> kontoauszugVorpruefen(const QStringList& argumente, QString& ausgabe) {
  int ergebnis = kommandozeile::Fehler;
  if (aufrufLesen(argumente, ausgabe, ergebnis)) return std::nullopt;
  return ergebnis;
}

QString kontoauszugHilfe() {
  return QStringLiteral(
      "Aufruf: qel_zv --kontoauszug <Datei> --verein <Nummer> --jahr <Jahr> --konto <Nummer> --format csv\n"
      "              --ausgabe <Datei> [--passwort-datei <Datei>] [--ueberschreiben]\n\n"
      "Liest einen Kontoauszug (CAMT.053, auch als ZIP, MT940 oder CSV) wie der Import und schreibt die Prüfung:\n"
      "je Umsatz eine Zeile mit Buchungstag, Valuta, Betrag, Auftraggeber/Empfänger, IBAN, BIC, Verwendungszweck,\n"
      "Bankreferenz, Sammelposten, Duplikat von, außerhalb des Buchungsjahres, vorgeschlagenem Gegenkonto und\n"
      "Aufteilung, danach die Salden und den Abgleich mit dem Finanzkonto. Es wird nichts gebucht.\n"
      "Eine CSV-Datei wird mit der im Programm für diese Bank gemerkten Spaltenzuordnung gelesen.\n");
}

int kontoauszugAusfuehren(TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe) {
  int ergebnis = kommandozeile::Fehler;
  const auto a = aufrufLesen(argumente, ausgabe, ergebnis);
  if (!a) return ergebnis;
  // Write protection of the output path is checked before the statement file is even opened.
  if (ausgabe = schreibschutz(dc).abgelehnt(a->ausgabe); !ausgabe.isEmpty()) return kommandozeile::Fehler;
  QFile f(a->datei);
  if (!QFileInfo(a->datei).isFile() || !f.open(QIODevice::ReadOnly)) {
    ausgabe = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(a->datei);
    return kommandozeile::Fehler;
  }
  const QByteArray daten = f.readAll();
  QString bereiche, sortierung;
  // vereinsjahrPruefen fills bereiche and sortierung, which vereinsjahrSetzen needs, so the check
  // must come first.
  if (ausgabe = vereinsjahrPruefen(dc, a->verein, a->jahr, a->passwort, &bereiche, &sortierung); !ausgabe.isEmpty())
    return kommandozeile::Fehler;
  vereinsjahrSetzen(dc, *a, bereiche, sortierung);
  const import::Auszugspruefung p = import::auszugOhneBuchen(dc, daten, a->datei, a->konto);
  if (!p.fehler.isEmpty()) {
    ausgabe = p.fehler;
    return kommandozeile::Fehler;
  }
  QString fehler;
  QByteArray csv;
  // Each line of the check is converted to Windows-1252 and ended with CRLF.
  for (const QString& zeile : splitLines(import::pruefungAlsCsv(p, dc.BooelanVierBereiche))) csv += toCp1252(zeile) + "\r\n";
  if (!dateiErsetzen(a->ausgabe, csv, &fehler, schreibschutz(dc))) {
    // The fallback message is used only when dateiErsetzen fails without giving a reason.
    ausgabe = fehler.isEmpty() ? QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(a->ausgabe) : fehler;
    return kommandozeile::Fehler;
  }
  ausgabe = a->ausgabe;
  return kommandozeile::Erfolg;
}
