/*
 * Lists the fixed sentences of the official receipt forms that apply to one draft and checks a
 * printed page text for them. pflichtsaetze picks the sentences by form, by the origin of an
 * in-kind gift, by the kind of tax notice and by whether fees may be confirmed. vergleichstext
 * normalises both sides so that line wrapping and hyphenation on the page do not defeat the match.
 * fehlenderSatz returns the first sentence not found, and pflichttextFehltMeldung turns it into
 * the refusal shown to the user.
 */
#include "zuwendungen/Pflichttexte.h"

#include <QRegularExpression>

namespace zv::zuwendungen {

// Any value outside the three forms yields an empty name.
QString vorlageFuer(Formular f) {
  switch (f) {
    case Formular::Einzel: return VorlageGeld;
    case Formular::Sammel: return VorlageSammel;
    case Formular::Sach: return VorlageSach;
  }
  return {};
}

// Many entries are fragments, split where the form inserts data such as the purposes or the tax
// office. Each must appear as given, so the wording here must stay exactly as the form prints it.
QStringList pflichtsaetze(const Entwurf& e) {
  QStringList s;
  const QString empfaenger = QStringLiteral(
      "im Sinne des § 10b des Einkommensteuergesetzes an eine der in § 5 Abs. 1 Nr. 9 des Körperschaftsteuergesetzes "
      "bezeichneten Körperschaften, Personenvereinigungen oder Vermögensmassen");
  switch (e.formular) {
    case Formular::Einzel:
      s << QStringLiteral("Bestätigung über Geldzuwendungen/Mitgliedsbeitrag") << empfaenger
        << QStringLiteral("Name und Anschrift des Zuwendenden:") << QStringLiteral("Betrag der Zuwendung - in Ziffern -")
        << QStringLiteral("- in Buchstaben -") << QStringLiteral("Tag der Zuwendung:")
        << QStringLiteral("Es handelt sich um den Verzicht auf Erstattung von Aufwendungen");
      break;
    case Formular::Sammel:
      s << QStringLiteral("Sammelbestätigung über Geldzuwendungen/Mitgliedsbeiträge") << empfaenger
        << QStringLiteral("Name und Anschrift des Zuwendenden:") << QStringLiteral("Gesamtbetrag der Zuwendung - in Ziffern -")
        << QStringLiteral("- in Buchstaben -") << QStringLiteral("Zeitraum der Sammelbestätigung:");
      break;
    case Formular::Sach:
      s << QStringLiteral("Bestätigung über Sachzuwendungen") << empfaenger
        << QStringLiteral("Name und Anschrift des Zuwendenden:") << QStringLiteral("Wert der Zuwendung - in Ziffern -")
        << QStringLiteral("- in Buchstaben -") << QStringLiteral("Tag der Zuwendung:")
        << QStringLiteral("Genaue Bezeichnung der Sachzuwendung mit Alter, Zustand, Kaufpreis usw.");
      // Exactly one origin sentence is added, chosen by the stated origin of the gift.
      switch (e.sach.herkunft) {
        case Sachangaben::Betrieb:
          s << QStringLiteral("Die Sachzuwendung stammt nach den Angaben des Zuwendenden aus dem Betriebsvermögen. Die "
                              "Zuwendung ist mit dem Entnahmewert (ggf. mit dem niedrigeren gemeinen Wert) bewertet.");
          break;
        case Sachangaben::Privat:
          s << QStringLiteral("Die Sachzuwendung stammt nach den Angaben des Zuwendenden aus dem Privatvermögen.");
          break;
        case Sachangaben::Unbekannt:
          s << QStringLiteral("Der Zuwendende hat trotz Aufforderung keine Angaben zur Herkunft der Sachzuwendung gemacht.");
          break;
      }
      if (e.sach.unterlagen)
        s << QStringLiteral("Geeignete Unterlagen, die zur Wertermittlung gedient haben, z. B. Rechnung, Gutachten, liegen vor.");
      break;
  }
  // Receipts based on a § 60a determination carry the determination sentences; all others carry
  // the exemption-notice sentences.
  if (e.steuer.bescheidart == Bescheidart::Feststellung60a)
    s << QStringLiteral("Die Einhaltung der satzungsmäßigen Voraussetzungen nach den §§ 51, 59, 60 und 61 AO wurde vom Finanzamt")
      << QStringLiteral("nach § 60a AO gesondert festgestellt. Wir fördern nach unserer Satzung");
  else
    s << QStringLiteral("Wir sind wegen Förderung")
      << QStringLiteral("nach dem Freistellungsbescheid bzw. nach der Anlage zum Körperschaftsteuerbescheid des Finanzamtes")
      << QStringLiteral("nach § 5 Abs. 1 Nr. 9 des Körperschaftsteuergesetzes von der Körperschaftsteuer und nach § 3 Nr. 6 "
                        "des Gewerbesteuergesetzes von der Gewerbesteuer befreit.");
  s << QStringLiteral("Es wird bestätigt, dass die Zuwendung nur zur Förderung");
  // The sentence that the amount is no excluded membership fee applies only to cash forms of clubs
  // that may not confirm fees.
  if (e.formular != Formular::Sach && !e.steuer.beitraegeBestaetigen)
    s << QStringLiteral("Es wird bestätigt, dass es sich nicht um einen Mitgliedsbeitrag handelt, dessen Abzug nach § 10b "
                        "Abs. 1 des Einkommensteuergesetzes ausgeschlossen ist.");
  // Collective receipts add the no-further-receipts statement, the pointer to the annex and,
  // further down, the annex headings.
  if (e.formular == Formular::Sammel)
    s << QStringLiteral("Es wird bestätigt, dass über die in der Gesamtsumme enthaltenen Zuwendungen keine weiteren "
                        "Bestätigungen, weder formelle Zuwendungsbestätigungen noch Beitragsquittungen oder ähnliches "
                        "ausgestellt wurden und werden.")
      << QStringLiteral("Ob es sich um den Verzicht auf Erstattung von Aufwendungen handelt, ist der Anlage zur "
                        "Sammelbestätigung zu entnehmen.");
  s << QStringLiteral("(Ort, Datum und Unterschrift des Zuwendungsempfängers)") << QStringLiteral("Hinweis:")
    << QStringLiteral("Wer vorsätzlich oder grob fahrlässig eine unrichtige Zuwendungsbestätigung erstellt oder veranlasst, "
                      "dass Zuwendungen nicht zu den in der Zuwendungsbestätigung angegebenen steuerbegünstigten Zwecken "
                      "verwendet werden, haftet für die entgangene Steuer (§ 10b Abs. 4 EStG, § 9 Abs. 3 KStG, § 9 Nr. 5 "
                      "GewStG).")
    << QStringLiteral("Diese Bestätigung wird nicht als Nachweis für die steuerliche Berücksichtigung der Zuwendung "
                      "anerkannt, wenn das Datum des Freistellungsbescheides länger als 5 Jahre bzw. das Datum der "
                      "Feststellung der Einhaltung der satzungsmäßigen Voraussetzungen nach § 60a Abs. 1 AO länger als 3 "
                      "Jahre seit Ausstellung des Bescheides zurückliegt (§ 63 Abs. 5 AO).");
  if (e.formular == Formular::Sammel)
    s << QStringLiteral("Anlage zur Sammelbestätigung vom") << QStringLiteral("Verzicht auf die Erstattung von Aufwendungen (ja/nein)");
  return s;
}

QString vergleichstext(const QString& text) {
  QString t = text;
  t.remove(QChar(0x00AD));
  t.replace(QChar(0x00A0), QLatin1Char(' '));
  return t.simplified();
}

// The page is normalised once. Each sentence is then looked for anywhere in it as a plain
// substring, and the first one not found, in list order, is returned. An empty list always yields
// an empty result.
QString fehlenderSatz(const QStringList& saetze, const QString& seitentext) {
  const QString seiten = vergleichstext(seitentext);
  for (const QString& s : saetze)
    if (!seiten.contains(vergleichstext(s))) return s;
  return {};
}

// "\r\r" puts the quoted sentence on its own paragraph. The two-argument arg fills both places in
// one pass, so a percent sign inside the sentence is not substituted again.
QString pflichttextFehltMeldung(const QString& vorlage, const QString& satz) {
  return QStringLiteral("Die Vorlage „%1“ enthält einen Pflichttext des amtlichen Musters nicht (mehr) vollständig und "
                        "unverändert:\r\r„%2“\r\rDie Bestätigung wird so nicht gedruckt. Bitte stellen Sie den Text in der "
                        "Vorlage wieder her (Wortlaut und Reihenfolge des amtlichen Musters) oder löschen Sie die Vorlage "
                        "im Ordner „Berichte“, damit das Programm die mitgelieferte wieder einrichtet.")
      .arg(vorlage, satz);
}

}  // namespace zv::zuwendungen
