// Writes inputs that random mutation hardly reaches: deep nesting and long chains, long
// words and fields, many objects. scripts/fuzz.sh adds them to a target's corpus:
//   fuzz_erzeuger <target> <folder>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Joins n copies of s, so mal("(", 3) gives "((("; any n of 0 or below gives an empty string.
std::string mal(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Joins n copies of glied with op between them, so kette("1", "+", 3) gives "1+1+1" with n-1
// operators; an n of 1 or below still gives glied once.
std::string kette(const std::string& glied, const std::string& op, int n) {
  std::string r = glied;
  for (int i = 1; i < n; ++i) r += op + glied;
  return r;
}

// Wraps the bands in a report root, with the page element first and the bands after it; callers
// that need margins or orientation pass their own page element.
std::string vorlage(const std::string& baender, const std::string& seite = "<seite/>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bericht format=\"belvoro-bericht\" version=\"1\" titel=\"Fuzz\">\n" +
         seite + "\n" + baender + "\n</bericht>\n";
}

// One data band over the dataset Buchungen holding a single text box 40 wide and 5 high; attr is
// placed inside the text's start tag after the fixed attributes.
std::string text(const std::string& inhalt, const std::string& attr = "") {
  return "<band art=\"daten\" hoehe=\"5\" datensatz=\"Buchungen\"><text x=\"0\" y=\"0\" breite=\"40\" hoehe=\"5\" " + attr +
         ">" + inhalt + "</text></band>";
}

// A statement with one opening balance; the entries are placed after that balance and before the
// end of the statement.
std::string camt(const std::string& eintraege) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
         "<BkToCstmrStmt><Stmt><Id>1</Id><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>"
         "<Bal><Tp><CdOrPrtry><Cd>PRCD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">100.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
         "<Dt><Dt>2024-01-31</Dt></Dt></Bal>" +
         eintraege + "</Stmt></BkToCstmrStmt></Document>\n";
}

// One complete credit entry of 1.00 with booking date, value date and a purpose line; it is
// repeated by the cases below.
const std::string Ntry =
    "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-02-01</Dt></BookgDt>"
    "<ValDt><Dt>2024-02-01</Dt></ValDt><NtryDtls><TxDtls><RmtInf><Ustrd>Beitrag</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";

// The statement's header fields up to the opening balance, each ending in CR LF; each case adds
// its own turnover, information and closing lines.
const std::string Mt940Kopf = ":20:STARTUMS\r\n:25:12030000/202051\r\n:28C:1/1\r\n:60F:C240131EUR100,00\r\n";

// Gives the named inputs for one target; a target not listed here gets an empty list, so main
// writes nothing and still returns 0.
std::vector<std::pair<std::string, std::string>> eingaben(const std::string& ziel) {
  std::vector<std::pair<std::string, std::string>> e;
  if (ziel == "vorlage") {
    e.push_back({"kette_plus", vorlage(text("[" + kette("1", "+", 20000) + "]"))});
    // 199 field references joined by 198 plus signs; the quotes are written as entities because
    // they stand in element text.
    e.push_back({"kette_an_grenze", vorlage(text("[" + kette("Buchungen.&quot;BETRAG&quot;", " + ", 199) + "]"))});
    e.push_back({"kette_and", vorlage(text("x", "sichtbar-wenn=\"" + kette("1 = 1", " AND ", 5000) + "\""))});
    e.push_back({"klammern", vorlage(text("[" + mal("(", 3000) + "1" + mal(")", 3000) + "]"))});
    // Each opening "IIF(1, " is closed by one ", 3)", so the 300 calls nest with 2 at the
    // innermost level and stay balanced.
    e.push_back({"iif_tief", vorlage(text("[" + mal("IIF(1, ", 300) + "2" + mal(", 3)", 300) + "]"))});
    // A single word of 2500 * 23 = 57500 characters with wrapping and growing switched on, so it
    // cannot break at a space.
    e.push_back({"langes_wort", vorlage(text(mal("Beitragsrueckerstattung", 2500), "umbruch=\"ja\" wachsen=\"ja\""))});
    e.push_back({"langes_wort_schmal",
                 vorlage("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"0.3\" hoehe=\"5\" umbruch=\"ja\" "
                         "wachsen=\"ja\">" + mal("W", 30000) + "</text></band>")});
    e.push_back({"viele_objekte", vorlage("<band art=\"berichtskopf\" hoehe=\"5\">" +
                                          mal("<linie x=\"0\" y=\"0\" breite=\"1\" hoehe=\"0\"/>", 2100) + "</band>")});
    e.push_back({"viele_baender", vorlage(mal("<band art=\"gruppenfuss\" hoehe=\"5\"/>", 400))});
    // Nine group header levels, each 280 high, starting a new page and repeated; the condition
    // uses single quotes so the field's double quotes stay literal.
    e.push_back({"gruppen_neun", vorlage([] {
                   std::string b;
                   for (int i = 1; i <= 9; ++i)
                     b += "<band art=\"gruppenkopf\" ebene=\"" + std::to_string(i) + "\" hoehe=\"280\" neue-seite=\"ja\" wiederholen=\"ja\" "
                          "bedingung='Buchungen.\"BETRAG\"'><text x=\"0\" y=\"0\" breite=\"40\" hoehe=\"5\">[SUM(Buchungen.\"BETRAG\")]</text></band>";
                   return b + "<band art=\"daten\" hoehe=\"280\" datensatz=\"Buchungen\"/>";
                 }())});
    e.push_back({"raender", vorlage(text("x"), "<seite ausrichtung=\"quer\" rand-links=\"148\" rand-rechts=\"148\" rand-oben=\"104\" rand-unten=\"104\"/>")});
    // Entity b expands to four copies of a, which is 400 characters; the substr drops the
    // template's own XML declaration so that only the one above the DOCTYPE remains.
    e.push_back({"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE bericht [<!ENTITY a \"" + mal("x", 100) + "\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n" +
                                [] {
                                  const std::string v = vorlage(text("&b;"));
                                  return v.substr(v.find("<bericht"));
                                }()});
    e.push_back({"summe_gross", vorlage(text("[SUM(Buchungen.&quot;BETRAG&quot; * 100000000000000)]"))});
  } else if (ziel == "ausdruck") {
    // Each of the eight operators gets a chain of 199 field references and a chain of 5000
    // literals.
    const std::pair<const char*, const char*> ops[] = {{"plus", "+"},   {"minus", "-"}, {"mal", "*"},      {"durch", "/"},
                                                       {"und", " AND "}, {"oder", " OR "}, {"gleich", " = "}, {"ungleich", " <> "}};
    for (const auto& [name, op] : ops) {
      e.push_back({std::string("kette199_") + name, kette("D.\"BETRAG\"", op, 199)});
      e.push_back({std::string("kette5000_") + name, kette("1", op, 5000)});
    }
    e.push_back({"klammern", mal("(", 5000) + "1" + mal(")", 5000)});
    e.push_back({"not", mal("NOT ", 5000) + "1"});
    e.push_back({"minus", mal("-", 5000) + "1"});
    e.push_back({"iif", mal("IIF(1, ", 200) + "2" + mal(", 3)", 200)});
    e.push_back({"summe_gross", "SUM(D.\"BETRAG\" * 100000000000000)"});
    // 9223372036854775807 is the largest signed 64-bit value, so both the sum and the subtraction
    // of its negative go past that range.
    e.push_back({"grenzen", "9223372036854775807 + D.\"GROSS\" * 92233720368 - -9223372036854775807"});
    e.push_back({"datum", "D.\"DATUM\" + 9223372036854775807 - D.\"DATUM\""});
    e.push_back({"text", "'" + mal("a''", 10000) + "' + D.\"NAME\""});
  } else if (ziel == "camt") {
    e.push_back({"viele_eintraege", camt(mal(Ntry, 200))});
    e.push_back({"tief_ntry", camt(mal("<Ntry>", 3000) + mal("</Ntry>", 3000))});
    e.push_back({"tief_fremd", camt(mal("<X>", 5000) + mal("</X>", 5000))});
    e.push_back({"langer_zweck", camt("<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2024-02-01</Dt></BookgDt>"
                                      "<NtryDtls><TxDtls><RmtInf>" + mal("<Ustrd>" + mal("x", 100) + "</Ustrd>", 300) +
                                      "</RmtInf></TxDtls></NtryDtls></Ntry>")});
    e.push_back({"grosse_betraege", camt(mal("<Ntry><Amt Ccy=\"EUR\">9999999999.99</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-02-01</Dt></BookgDt>"
                                             "<NtryDtls><Btch><NbOfTxs>2</NbOfTxs></Btch><TxDtls><Amt Ccy=\"EUR\">9999999999.99</Amt></TxDtls>"
                                             "<TxDtls><Amt Ccy=\"EUR\">9999999999.99</Amt></TxDtls></NtryDtls></Ntry>", 3))});
  } else if (ziel == "mt940") {
    // One information field with 2000 subfields ?20, each holding 27 characters and separated by
    // CR LF.
    e.push_back({"viele_86", Mt940Kopf + ":61:2402010201CR1,00NMSCNONREF\r\n:86:166?00GUTSCHRIFT" + mal("\r\n?20" + mal("x", 27), 2000) + "\r\n:62F:C240201EUR101,00\r\n-\r\n"});
    e.push_back({"viele_61", Mt940Kopf + mal(":61:2402010201DR1,00NMSCNONREF\r\n:86:?20Beitrag\r\n", 1500) + ":62F:C240201EUR100,00\r\n-\r\n"});
    e.push_back({"langes_feld", Mt940Kopf + ":86:" + mal("y", 60000) + "\r\n"});
    // 700 statements in a row, each only a header and a closing balance with no turnovers.
    e.push_back({"viele_auszuege", mal(Mt940Kopf + ":62F:C240131EUR100,00\r\n-\r\n", 700)});
  } else if (ziel == "csv") {
    // 6 bytes of layout: 0x80 takes the bank preset that fits the file
    const std::string preset = std::string("\x80\0\0\0\0\0", 6);
    // Nine column names separated by semicolons; the preset byte 0x80 lets the reader choose the
    // bank layout from this header.
    const std::string kopf = "Auftragskonto;Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Beguenstigter/Zahlungspflichtiger;Kontonummer/IBAN;Betrag;Info\r\n";
    e.push_back({"langes_feld", preset + kopf + "DE02;01.02.24;01.02.24;GUTSCHR;\" " + mal("\"\"x", 20000) + "\";Name;DE02;1,00;Umsatz gebucht\r\n"});
    // The quote opened in the name field is never closed, so the 300 rows after it fall inside
    // that field.
    e.push_back({"offenes_anfuehrungszeichen", preset + kopf + "DE02;01.02.24;01.02.24;GUTSCHR;Beitrag;\"Name;DE02;1,00;Umsatz gebucht\r\n" +
                                                 mal("DE02;02.02.24;02.02.24;GUTSCHR;Beitrag;Name;DE02;2,00;Umsatz gebucht\r\n", 300)});
    e.push_back({"viele_zeilen", preset + kopf + mal("DE02;01.02.24;01.02.24;GUTSCHR;Beitrag;Name;DE02;-1.234,56;Umsatz gebucht\r\n", 600)});
    // Traced through the CSV target: 0x21 gives the comma as separator, no decimal comma, UTF-8
    // and one header line; the nibbles give columns 0 to 7, and 15 means none for the last column;
    // since the rows use semicolons, each line is read as one field.
    e.push_back({"viele_spalten", std::string("\x21\x10\x32\x54\x76\xff", 6) + mal(mal("a;", 2000) + "\r\n", 10)});
  } else if (ziel == "belegdatei") {
    // header (the target sets format, version and backup hash), index length, index, contents
    const auto datei = [](const std::string& index, const std::string& inhalte) {
      // 8 bytes of format marker followed by 36 zero bytes; the target overwrites these with the
      // version (4 bytes) and the backup hash (32 bytes).
      std::string kopf = "BVBELEG\n" + std::string(4 + 32, '\0');
      // The index length in 8 bytes, most significant first; for an index of 300 bytes the last
      // two bytes are 0x01 and 0x2C, and the bytes before them are zero.
      for (int s = 56; s >= 0; s -= 8) kopf += char((index.size() >> s) & 0xff);
      return kopf + index + inhalte;
    };
    // The quotes are part of the string so that it can be inserted as a JSON value; the content
    // entry and the receipt row both use it.
    const std::string abc = "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"";
    // The receipt's HASH matches the content entry's hash, which the target requires of every
    // accepted row.
    const std::string beleg = "{\"JAHR\":2024,\"HASH\":" + abc +
                              ",\"_buchung\":\"x\",\"_platz\":0,\"DATEINAME\":\"a.pdf\",\"DATEITYP\":\"application/pdf\"}";
    // The content declared with size 3 is the three bytes that follow the index.
    e.push_back({"ein_beleg", datei("{\"verein\":\"4711\",\"inhalte\":[{\"hash\":" + abc + ",\"groesse\":3}],\"belege\":[" +
                                        beleg + "]}", "abc")});
    e.push_back({"viele_belege", datei("{\"verein\":\"4711\",\"inhalte\":[{\"hash\":" + abc + ",\"groesse\":3}],\"belege\":[" +
                                           kette(beleg, ",", 300) + "]}", "abc")});
    // 5000 nested arrays in place of the contents list, with no content bytes behind the index.
    e.push_back({"tief", datei("{\"verein\":\"4711\",\"inhalte\":" + mal("[", 5000) + mal("]", 5000) + ",\"belege\":[]}", "")});
  } else {
    return {};
  }
  return e;
}

}  // namespace

// Exits with 2 and a usage line unless exactly a target and a folder are given.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: %s <Ziel> <Ordner>\n", argv[0]);
    return 2;
  }
  const auto e = eingaben(argv[1]);
  for (const auto& [name, inhalt] : e) {
    // Binary mode keeps the CR LF line ends of the MT940 and CSV inputs unchanged.
    std::ofstream f(std::string(argv[2]) + "/erzeugt_" + name, std::ios::binary);
    f << inhalt;
    // Stops with 1 at the first file that cannot be written; the files written before it remain in
    // the folder.
    if (!f) return 1;
  }
  return 0;
}
