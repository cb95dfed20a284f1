#pragma once
// What the two halves of the booking frame (entry and list) share.
#include <QString>
#include <Qt>

#include <cmath>

namespace buchungsrahmen {

inline const QString HinweisErfassen =
    QStringLiteral("Klicken Sie auf \"Buchung erfassen\", um neue Buchungen einzugeben.");
inline const QString Grau = QStringLiteral("#808080");

inline QString ohneEndblanks(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

inline QString anteilText(float a) { return QString::number(static_cast<int>(std::lround(a))); }

// Keys that only move on or modify; they are not "typing into" a locked share field.
inline bool nurBewegung(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control ||
         key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

}  // namespace buchungsrahmen
