#pragma once
// The rows the receipt forms and the two reports read: "Zuwendung" (one row, the receipt)
// and "Posten" (its amounts, for the annex of a Sammelbestätigung); "Zuwendungen" (the
// register of a year) and "Abstimmung" (the reconciliation per donation account).
#include "reports/Datenquelle.h"
#include "zuwendungen/Register.h"

#include <QHash>
#include <memory>

namespace zv::zuwendungen {

inline const QString DatensatzZuwendung = QStringLiteral("Zuwendung");
inline const QString DatensatzPosten = QStringLiteral("Posten");
inline const QString DatensatzListe = QStringLiteral("Zuwendungen");
inline const QString DatensatzAbstimmung = QStringLiteral("Abstimmung");

// Every dataset of this module with its fields (for loading and designing the templates).
QHash<QString, QStringList> formularFelder();

using Quellen = std::vector<std::pair<QString, std::unique_ptr<berichte::Datenquelle>>>;
// `vorschau`: the form carries "MUSTER – nicht ausgestellt" and no number.
Quellen formularQuellen(const Entwurf& e, bool vorschau);
Quellen listenQuellen(TForm_DataCon& dc, const QString& verein, int jahr);
Quellen abstimmungsQuellen(TForm_DataCon& dc, const QString& verein, int jahr);

// For the designer's preview: a sample receipt with the club's tax data ("Zuwendung", "Posten")
// and the year's register and reconciliation, for those of `datensaetze` that `quellen` lacks.
Quellen musterQuellen(TForm_DataCon& dc, const QStringList& datensaetze, QHash<QString, berichte::Datenquelle*>& quellen);

}  // namespace zv::zuwendungen
