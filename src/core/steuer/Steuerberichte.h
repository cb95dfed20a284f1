#pragma once
// The reports of the tax view as rows of the dataset "Buchungen", so that the program's
// templates, designer and every export work on them. Every figure comes from the tax view's
// own computation; the statement binds every value.
//
// Columns: SCHLUESSEL the section (1, 2, …) and BEMERKUNG its name, BELEGNUMMER the line,
// FINANZKONTO_BEZEICHNUNG the line's text, GEGENKONTOBEZEICHNUNG its source or kind,
// ANGELEGT_VON a further text (verdict, purpose, deadline), GEAENDERT_VON a mark for the
// template ("rot" when a figure is over its limit or funds are past their deadline),
// FINANZKONTONUMMER a number (year of origin, reserve number), JAHR the club-year; money in
// BETRAG_EROEFFNUNG, BETRAG_EINNAHMEN, BETRAG_AUSGABEN, BETRAG_ZUWACHS and BETRAG.
#include "reports/Berichtsaufruf.h"

#include <QStringList>

namespace zv::steuer {

// The names for the command line and the template files (without ".fr3").
const QStringList& berichtsnamen();
bool istSteuerbericht(const QString& name);
// The current club-year's rows of a report named in `berichtsnamen()`.
berichte::Abfrage steuerAbfrage(TForm_DataCon& dc, const QString& name);

}  // namespace zv::steuer
