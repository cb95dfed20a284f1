#pragma once
// The budget's two reports, laid out from templates like every report: their rows are put
// into a temporary table of the connection in the columns of "Buchungen" (as the cash
// report does), so that the designer, the preview, every export and the command line
// read them as any other report.
//
// "Haushaltsplan.fr3": one row per sphere and account (FINANZKONTONUMMER = the sphere's place
//   1..4 in the order I, V, Z, W, its name in FINANZKONTO_BEZEICHNUNG; GEGENKONTONUMMER and
//   GEGENKONTOBEZEICHNUNG the account): BETRAG the plan, BETRAG_EINNAHMEN/_AUSGABEN the same by
//   sign, I_BETRAG last year's plan, W_BETRAG last year's actual figure. A sub-line follows its
//   account in the sphere of the account's largest share: BELEGNUMMER its place (1, 2 …),
//   BEMERKUNG its text, TOT_LINE its amount (BETRAG 0).
// "Soll-Ist-Vergleich.fr3": the same sections; BETRAG the plan, BETRAG_ZUWACHS the actual
//   figure up to DATUM, TOT_LINE what is left (plan − actual), TOT_TOTAL the deviation (actual −
//   plan), I_ANTEIL the deviation in per cent of the plan (empty without plan); BEMERKUNG marks
//   a line beyond the threshold and an account the plan did not foresee ("ohne Plan").
// Every row: JAHR; ANGELEGT_VON the plan's state ("Haushaltsplan 2024, beschlossen …"),
// GEAENDERT_VON the period ("01.01.2024 bis 31.12.2024"), FESTGESCHRIEBEN_VON the version's
// Nachtrag line or empty.
#include "reports/Berichtsauftrag.h"

#include <QDate>
#include <optional>

namespace zv::haushalt {

inline const QString VorlagePlan = QStringLiteral("Haushaltsplan.fr3");
inline const QString VorlageSollIst = QStringLiteral("Soll-Ist-Vergleich.fr3");
inline constexpr int Schwelle = 10;  // per cent of the plan beyond which a line is marked

// The rows of the current club-year for `vorlage`; `bis` (Soll-Ist only) within the fiscal
// year, the whole year without; `version` a version of the year, else the one in force (else
// the draft). Throws Abgelehnt with the German message when the year has no plan.
berichte::Abfrage berichtsabfrage(TForm_DataCon& dc, const QString& vorlage, const std::optional<QDate>& bis = std::nullopt,
                                  std::optional<int> version = std::nullopt);

// The command line's report names ("Haushaltsplan", "Soll-Ist-Vergleich") and their request:
// `--bis` only for the comparison; the program state is the club-year already.
const QStringList& berichtsnamen();
Berichtsauftrag auftrag(TForm_DataCon& dc, const QString& name, const Berichtswunsch& w);

}  // namespace zv::haushalt
