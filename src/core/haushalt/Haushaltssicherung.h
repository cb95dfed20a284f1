#pragma once
// The budget in the backup set: every version of a year travels in the companion file
// (".ZVZ") under the year's object and comes back with the year.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace zv {
class TForm_DataCon;
}

namespace zv::haushalt {

// The year's lists for the companion: "haushaltsplaene", "haushaltszeilen", "haushaltsunterzeilen".
QJsonObject sicherungsteil(TForm_DataCon& dc, int jahr);
// Whether the club (or one of its years) has a plan.
bool hatPlaene(TForm_DataCon& dc, std::optional<int> jahr = std::nullopt);
// Inside the restore's transaction: the approved versions the program holds stay as they are;
// the file's versions after them are taken, and a draft of the program stays where the file has
// no version of its number. Throws when the file's plan breaks a law of the plan.
void einspielen(TForm_DataCon& dc, int jahr, const QJsonObject& jahrDaten);

}  // namespace zv::haushalt
