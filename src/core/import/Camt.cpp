// CAMT.053 (ISO 20022 bank-to-customer statement), versions 001.02 to 001.08, read in
// one streaming pass. Only booked entries become lines; a batch entry becomes one line
// per transaction, and those must add up to the entry.
#include "import/Kontoauszug.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace zv::import {
namespace {

// Only the first ten characters are parsed, so a date-time reads as its date; unreadable text
// gives an invalid date.
QDate isoDatum(const QString& t) { return QDate::fromString(t.trimmed().left(10), Qt::ISODate); }
// Spaces removed and upper case, so IBANs compare with the statement's own account regardless of
// spacing.
QString kompakt(const QString& iban) { return QString(iban).remove(QLatin1Char(' ')).toUpper(); }

// Raw texts of one TxDtls; they are checked only when the entry is closed.
struct Transaktion {
  QString betrag, vorzeichen, ref, endToEnd, dbtrName, cdtrName, dbtrIban, cdtrIban, strdRef, dbtrBic, cdtrBic;
  QStringList ustrd;
};

// One Ntry as read; zeile is where the entry starts, used for errors found after its children have
// been read.
struct Eintrag {
  QString betrag, waehrung, vorzeichen, status, buchungstag, valuta, ref, text, storno;
  int zeile = 0;
  QList<Transaktion> tx;
};

struct Bilanz {
  QString typ, betrag, vorzeichen, datum, waehrung;
};

QString fremdeWaehrung(const QString& ccy) {
  return QStringLiteral("Der Kontoauszug ist in der Währung %1, nicht in Euro. Es können nur Kontoauszüge in Euro "
                        "importiert werden.")
      .arg(ccy);
}

// One reader per file. m_pfad is the stack of open element names; every value's meaning is taken
// from its path below the current statement, entry, transaction or balance.
class CamtLeser {
 public:
  CamtLeser(const QByteArray& daten, const Fortschritt& fortschritt)
      : m_xml(daten), m_groesse(daten.size()), m_fortschritt(fortschritt) {}

  // GeldUeberlauf can only come from adding batch parts; it is turned into an error with the
  // entry's line, and an empty result carrying only the message is returned.
  Leseergebnis lesen() {
    try {
      return lesenOhneUeberlauf();
    } catch (const GeldUeberlauf&) {
      // A sum of amounts beyond the money range (parts of a batch).
      fehler(QStringLiteral("Die Summe der Einzelbeträge <TxDtls>/<Amt> der Sammelbuchung ist zu groß. Beträge "
                            "dürfen höchstens 9.999.999.999,99 € betragen."),
             m_eintrag.zeile);
      Leseergebnis r;
      r.fehler = m_fehler;
      return r;
    }
  }

 private:
  Leseergebnis lesenOhneUeberlauf() {
    Leseergebnis r;
    bool wurzel = false;
    int schritte = 0;
    // The loop ends with the first error, since fehler keeps only the first message.
    while (!m_xml.atEnd() && m_fehler.isEmpty()) {
      // Progress is reported every 4096 tokens; a false answer ends reading with AbbruchMeldung
      // and returns nothing read.
      if (m_fortschritt && ++schritte % 4096 == 0 && !m_fortschritt(m_xml.characterOffset(), m_groesse)) {
        r.fehler = QString::fromUtf8(AbbruchMeldung);
        return r;
      }
      switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
          // No document type declarations: nothing from outside the file is resolved.
          fehler(QStringLiteral("Die Datei enthält eine Dokumenttyp-Deklaration."));
          break;
        case QXmlStreamReader::StartElement: {
          const QString name = m_xml.name().toString();
          // The first start element decides the document type; a wrong root sets the error, which
          // ends the loop.
          if (!wurzel) {
            wurzel = true;
            const QString ns = m_xml.namespaceUri().toString();
            if (name != QLatin1String("Document") ||
                !ns.startsWith(QLatin1String("urn:iso:std:iso:20022:tech:xsd:camt.053.")))
              fehler(QStringLiteral("Das Wurzelelement ist nicht <Document> im Namensraum camt.053."));
          }
          // Too deep an element is not pushed, and the error ends the loop, so the path never
          // grows past the limit.
          if (m_pfad.size() >= GroessteXmlTiefe) {
            fehler(QStringLiteral("Die Elemente sind tiefer als %1 Ebenen verschachtelt.").arg(GroessteXmlTiefe));
            break;
          }
          m_pfad << name;
          beginn(name);
          break;
        }
        case QXmlStreamReader::Characters:
          // Text may arrive in several chunks, which are joined; whitespace-only chunks are
          // skipped.
          if (!m_xml.isWhitespace()) m_text += m_xml.text();
          break;
        case QXmlStreamReader::EndElement:
          // wert and ende run before the element is popped, so unter() still sees the closing
          // element in the path.
          wert(m_text.trimmed());
          m_text.clear();
          ende(m_pfad.last());
          m_pfad.removeLast();
          break;
        default:
          break;
      }
    }
    // A parser error is reported only when no error of this reader came first.
    if (m_fehler.isEmpty() && m_xml.hasError()) fehler(m_xml.errorString());
    if (m_fehler.isEmpty() && !wurzel) fehler(QStringLiteral("Die Datei enthält kein XML-Dokument."));
    if (!m_fehler.isEmpty()) {
      r.fehler = m_fehler;
      return r;
    }
    r.auszuege = m_auszuege;
    r.vorgemerkt = m_vorgemerkt;
    steuerzeichenEntfernen(r);
    return r;
  }

  // The first error wins. Without a line number the reader's current line is used, and the
  // innermost open element is named.
  void fehler(const QString& grund, int zeile = 0) {
    if (!m_fehler.isEmpty()) return;
    const QString element = m_pfad.isEmpty() ? QString() : m_pfad.last();
    m_fehler = QStringLiteral("Die Datei ist kein lesbarer Kontoauszug im Format CAMT.053.\r\r") +
               QStringLiteral("Zeile %1").arg(zeile > 0 ? zeile : m_xml.lineNumber()) +
               (element.isEmpty() ? QString() : QStringLiteral(", Element <%1>").arg(element)) +
               QStringLiteral(": ") + grund + QStringLiteral("\r\rEs wurde nichts importiert.");
  }

  // The path below the innermost element `anker`, or a null string when not inside one.
  QString unter(const QString& anker) const {
    // Example: with path Document/BkToCstmrStmt/Stmt/Ntry/Amt, unter("Ntry") gives "Amt".
    const qsizetype i = m_pfad.lastIndexOf(anker);
    if (i < 0) return {};
    return m_pfad.mid(i + 1).join(QLatin1Char('/'));
  }

  void beginn(const QString& name) {
    m_text.clear();
    // Only a Stmt directly below BkToCstmrStmt starts a statement; outside one, no other element
    // is tracked.
    if (name == QLatin1String("Stmt") && m_pfad.size() >= 2 && m_pfad[m_pfad.size() - 2] == QLatin1String("BkToCstmrStmt")) {
      m_auszug = Kontoauszug{};
      m_imAuszug = true;
    } else if (!m_imAuszug) {
      return;
    } else if (name == QLatin1String("Ntry") && unter(QStringLiteral("Stmt")) == QLatin1String("Ntry")) {
      m_eintrag = Eintrag{};
      m_eintrag.zeile = int(m_xml.lineNumber());
      m_imEintrag = true;
    } else if (name == QLatin1String("TxDtls") && m_imEintrag) {
      m_eintrag.tx << Transaktion{};
    } else if (name == QLatin1String("Bal") && unter(QStringLiteral("Stmt")) == QLatin1String("Bal")) {
      m_bilanz = Bilanz{};
    } else if (name == QLatin1String("Amt") && m_imEintrag && unter(QStringLiteral("Ntry")) == QLatin1String("Amt")) {
      m_eintrag.waehrung = m_xml.attributes().value(QLatin1String("Ccy")).toString();
    } else if (name == QLatin1String("Amt") && !m_imEintrag && unter(QStringLiteral("Bal")) == QLatin1String("Amt")) {
      m_bilanz.waehrung = m_xml.attributes().value(QLatin1String("Ccy")).toString();
    }
  }

  void wert(const QString& t) {
    // An element with children ends without text of its own.
    if (!m_imAuszug || t.isEmpty()) return;
    if (m_imEintrag) {
      // When no TxDtls is open, tx is null and the value belongs to the entry itself, even after
      // earlier transactions.
      const QString tx = m_eintrag.tx.isEmpty() ? QString() : unter(QStringLiteral("TxDtls"));
      if (!tx.isNull()) {
        Transaktion& x = m_eintrag.tx.last();
        // Both amount paths fill the same field; the later one read wins.
        if (tx == QLatin1String("AmtDtls/TxAmt/Amt") || tx == QLatin1String("Amt")) x.betrag = t;
        else if (tx == QLatin1String("CdtDbtInd")) x.vorzeichen = t;
        else if (tx == QLatin1String("Refs/AcctSvcrRef")) x.ref = t;
        else if (tx == QLatin1String("Refs/EndToEndId")) x.endToEnd = t;
        else if (tx == QLatin1String("RltdPties/Dbtr/Nm") || tx == QLatin1String("RltdPties/Dbtr/Pty/Nm")) x.dbtrName = t;
        else if (tx == QLatin1String("RltdPties/Cdtr/Nm") || tx == QLatin1String("RltdPties/Cdtr/Pty/Nm")) x.cdtrName = t;
        else if (tx == QLatin1String("RltdPties/DbtrAcct/Id/IBAN") || tx == QLatin1String("RltdPties/DbtrAcct/Id/Othr/Id"))
          x.dbtrIban = t;
        else if (tx == QLatin1String("RltdPties/CdtrAcct/Id/IBAN") || tx == QLatin1String("RltdPties/CdtrAcct/Id/Othr/Id"))
          x.cdtrIban = t;
        else if (tx == QLatin1String("RmtInf/Ustrd")) x.ustrd << t;
        else if (tx == QLatin1String("RltdAgts/DbtrAgt/FinInstnId/BIC") ||
                 tx == QLatin1String("RltdAgts/DbtrAgt/FinInstnId/BICFI"))
          x.dbtrBic = t;
        else if (tx == QLatin1String("RltdAgts/CdtrAgt/FinInstnId/BIC") ||
                 tx == QLatin1String("RltdAgts/CdtrAgt/FinInstnId/BICFI"))
          x.cdtrBic = t;
        else if (tx == QLatin1String("RmtInf/Strd/CdtrRefInf/Ref")) x.strdRef = t;
        return;
      }
      const QString e = unter(QStringLiteral("Ntry"));
      if (e == QLatin1String("Amt")) m_eintrag.betrag = t;
      else if (e == QLatin1String("CdtDbtInd")) m_eintrag.vorzeichen = t;
      else if (e == QLatin1String("Sts") || e == QLatin1String("Sts/Cd")) m_eintrag.status = t;
      else if (e == QLatin1String("BookgDt/Dt") || e == QLatin1String("BookgDt/DtTm")) m_eintrag.buchungstag = t;
      else if (e == QLatin1String("ValDt/Dt") || e == QLatin1String("ValDt/DtTm")) m_eintrag.valuta = t;
      else if (e == QLatin1String("AcctSvcrRef")) m_eintrag.ref = t;
      else if (e == QLatin1String("AddtlNtryInf")) m_eintrag.text = t;
      else if (e == QLatin1String("RvslInd")) m_eintrag.storno = t;
      return;
    }
    const QString b = unter(QStringLiteral("Bal"));
    if (!b.isNull()) {
      if (b == QLatin1String("Tp/CdOrPrtry/Cd")) m_bilanz.typ = t;
      else if (b == QLatin1String("Amt")) m_bilanz.betrag = t;
      else if (b == QLatin1String("CdtDbtInd")) m_bilanz.vorzeichen = t;
      else if (b == QLatin1String("Dt/Dt") || b == QLatin1String("Dt/DtTm")) m_bilanz.datum = t;
      return;
    }
    const QString s = unter(QStringLiteral("Stmt"));
    // An account currency other than EUR ends reading. An IBAN overrides Othr/Id, and ElctrncSeqNb
    // overrides Id; the second form of each only fills an empty field.
    if (s == QLatin1String("Acct/Ccy") && t != QLatin1String("EUR")) fehler(fremdeWaehrung(t));
    if (s == QLatin1String("Acct/Id/IBAN") || (s == QLatin1String("Acct/Id/Othr/Id") && m_auszug.iban.isEmpty()))
      m_auszug.iban = t;
    else if (s == QLatin1String("ElctrncSeqNb") || (s == QLatin1String("Id") && m_auszug.nummer.isEmpty()))
      m_auszug.nummer = t;
  }

  // Checks run in the order presence, form, parse, sign. Example: "1234.5" with DBIT gives
  // -1234,50, while "1,000" is refused.
  std::optional<Geld> betrag(const QString& text, const QString& vorzeichen, int zeile) {
    if (text.isEmpty()) {
      fehler(QStringLiteral("Der Betrag <Amt> fehlt."), zeile);
      return std::nullopt;
    }
    // Always positive with a decimal point; the sign is <CdtDbtInd>. Anything else
    // ("-10.00", "10.00-", "1,000") is refused rather than guessed at.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,18}(\\.[0-9]{1,5})?$"));
    if (!form.match(text).hasMatch()) {
      fehler(QStringLiteral("Der Betrag <Amt> „%1“ ist ungültig: Beträge stehen ohne Vorzeichen (das Vorzeichen "
                            "gibt <CdtDbtInd> an) und mit Dezimalpunkt.")
                 .arg(text),
             zeile);
      return std::nullopt;
    }
    QString grund;
    const auto g = betragAusText(text, false, &grund);
    if (!g) {
      fehler(grund, zeile);
      return std::nullopt;
    }
    if (vorzeichen == QLatin1String("DBIT")) return -*g;
    // Any indicator other than CRDT or DBIT, an empty one included, is an error.
    if (vorzeichen != QLatin1String("CRDT")) {
      fehler(QStringLiteral("Das Kennzeichen <CdtDbtInd> ist „%1“ statt CRDT oder DBIT.").arg(vorzeichen), zeile);
      return std::nullopt;
    }
    return g;
  }

  void ende(const QString& name) {
    if (!m_imAuszug) return;
    // A completed statement is appended whole, including its lines and balances.
    if (name == QLatin1String("Stmt") && unter(QStringLiteral("BkToCstmrStmt")) == QLatin1String("Stmt")) {
      m_auszuege << m_auszug;
      m_imAuszug = false;
    } else if (name == QLatin1String("Bal") && !m_imEintrag && unter(QStringLiteral("Stmt")) == QLatin1String("Bal")) {
      // Only opening (OPBD, PRCD) and closing (CLBD) balances are used; other types are skipped. A
      // missing currency is accepted.
      const bool anfang = m_bilanz.typ == QLatin1String("OPBD") || m_bilanz.typ == QLatin1String("PRCD");
      const bool schluss = m_bilanz.typ == QLatin1String("CLBD");
      if (!anfang && !schluss) return;
      if (!m_bilanz.waehrung.isEmpty() && m_bilanz.waehrung != QLatin1String("EUR")) {
        fehler(fremdeWaehrung(m_bilanz.waehrung));
        return;
      }
      const auto g = betrag(m_bilanz.betrag, m_bilanz.vorzeichen, int(m_xml.lineNumber()));
      if (!g) return;
      const Saldo s{*g, isoDatum(m_bilanz.datum)};
      // OPBD wins over PRCD when a bank sends both.
      if (anfang && (!m_auszug.anfangssaldo || m_bilanz.typ == QLatin1String("OPBD"))) m_auszug.anfangssaldo = s;
      // A later CLBD replaces an earlier one.
      if (schluss) m_auszug.endsaldo = s;
    } else if (name == QLatin1String("Ntry") && m_imEintrag && unter(QStringLiteral("Stmt")) == QLatin1String("Ntry")) {
      m_imEintrag = false;
      eintragAbschliessen();
    }
  }

  void eintragAbschliessen() {
    const Eintrag& e = m_eintrag;
    // Entries not booked are only counted, never turned into lines.
    if (e.status.trimmed().toUpper() != QLatin1String("BOOK")) {  // pending or information only
      ++m_vorgemerkt;
      return;
    }
    if (!e.waehrung.isEmpty() && e.waehrung != QLatin1String("EUR")) {
      fehler(QStringLiteral("Die Buchung ist in der Währung %1, nicht in Euro. Es können nur Umsätze in Euro "
                            "importiert werden.")
                 .arg(e.waehrung),
             e.zeile);
      return;
    }
    const auto summe = betrag(e.betrag, e.vorzeichen, e.zeile);
    if (!summe) return;
    const QDate buchungstag = isoDatum(e.buchungstag);
    if (!buchungstag.isValid()) {
      fehler(QStringLiteral("Das Buchungsdatum <BookgDt> fehlt oder ist ungültig."), e.zeile);
      return;
    }
    Auszugszeile basis;
    basis.buchungstag = buchungstag;
    basis.valuta = isoDatum(e.valuta);
    basis.betrag = *summe;
    basis.referenz = e.ref;
    basis.buchungstext = e.text;
    basis.storno = e.storno.trimmed().toLower() == QLatin1String("true");
    const bool gutschrift = summe->roh() >= 0 && e.vorzeichen == QLatin1String("CRDT");
    // A return keeps the parties of the payment it returns: the member whose direct debit
    // came back is still the debtor, the club the creditor.
    const bool vomSchuldner = gutschrift != basis.storno;
    const QString eigene = kompakt(m_auszug.iban);

    // The side facing the club is taken first. When it is the club's own IBAN, or has neither name
    // nor IBAN, the opposite side is used unless that is the club's own.
    auto mitDetails = [&](Auszugszeile z, const Transaktion& x) {
      const QString iban = kompakt(vomSchuldner ? x.dbtrIban : x.cdtrIban);
      const QString andereIban = kompakt(vomSchuldner ? x.cdtrIban : x.dbtrIban);
      const QString& name = vomSchuldner ? x.dbtrName : x.cdtrName;
      const QString& andererName = vomSchuldner ? x.cdtrName : x.dbtrName;
      // The club's own account is never the other party.
      const bool eigen = !eigene.isEmpty() && iban == eigene;
      const bool andereEigen = !eigene.isEmpty() && andereIban == eigene;
      if (!eigen && (!name.isEmpty() || !iban.isEmpty())) {
        z.name = name;
        z.iban = iban;
        z.bic = vomSchuldner ? x.dbtrBic : x.cdtrBic;
      } else if (!andereEigen) {
        z.name = andererName;
        z.iban = andereIban;
        z.bic = vomSchuldner ? x.cdtrBic : x.dbtrBic;
      }
      z.zweck = x.ustrd.join(QLatin1Char(' ')).simplified();
      // Without unstructured text, the structured creditor reference becomes the purpose; an
      // end-to-end id of NOTPROVIDED is dropped.
      if (z.zweck.isEmpty()) z.zweck = x.strdRef;
      if (x.endToEnd != QLatin1String("NOTPROVIDED")) z.endToEnd = x.endToEnd;
      return z;
    };

    // With no transaction or one, the entry gives a single line with the entry's amount; a single
    // transaction's own amount is not read.
    if (e.tx.size() <= 1) {
      m_auszug.zeilen << (e.tx.isEmpty() ? basis : mitDetails(basis, e.tx.first()));
      return;
    }
    Geld gesamt;
    QList<Auszugszeile> teile;
    for (int i = 0; i < e.tx.size(); ++i) {
      const Transaktion& x = e.tx[i];
      // A transaction without its own indicator takes the entry's.
      const auto g = betrag(x.betrag, x.vorzeichen.isEmpty() ? e.vorzeichen : x.vorzeichen, e.zeile);
      if (!g) return;
      Auszugszeile z = mitDetails(basis, x);
      z.betrag = *g;
      z.sammelIndex = i + 1;
      // Each part of a batch keeps a reference of its own, so a later import finds it.
      z.referenz = !x.ref.isEmpty() ? x.ref : (e.ref.isEmpty() ? QString() : e.ref + QStringLiteral("/%1").arg(i + 1));
      // The addition may throw GeldUeberlauf, which lesen catches.
      gesamt = gesamt + *g;
      teile << z;
    }
    // Example: entry 100.00 CRDT with parts 60.00 and 30.00 sums to 90 and is refused; none of its
    // parts is added.
    if (gesamt != *summe) {
      fehler(QStringLiteral("Die Einzelbeträge der Sammelbuchung ergeben nicht den Betrag der Buchung."), e.zeile);
      return;
    }
    m_auszug.zeilen << teile;
  }

  QXmlStreamReader m_xml;
  qint64 m_groesse = 0;
  // A reference: the Fortschritt passed in must outlive the reader, which camtLesen ensures by
  // using the reader only within the call.
  const Fortschritt& m_fortschritt;
  int m_vorgemerkt = 0;
  QStringList m_pfad;
  QString m_text;
  QString m_fehler;
  QList<Kontoauszug> m_auszuege;
  Kontoauszug m_auszug;
  Eintrag m_eintrag;
  Bilanz m_bilanz;
  bool m_imAuszug = false;
  bool m_imEintrag = false;
};

}  // namespace

Leseergebnis camtLesen(const QByteArray& daten, const Fortschritt& fortschritt) {
  return CamtLeser(daten, fortschritt).lesen();
}

}  // namespace zv::import
