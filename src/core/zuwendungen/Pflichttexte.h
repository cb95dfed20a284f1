#pragma once
// The sentences of the official forms that a receipt must carry word for word. The forms are
// templates a treasurer may adapt; before a receipt is printed its pages are checked for
// every sentence that applies to it.
#include "zuwendungen/Register.h"

#include <QStringList>

namespace zv::zuwendungen {

inline const QString VorlageGeld = QStringLiteral("Zuwendungsbestaetigung_Geld.fr3");
inline const QString VorlageSammel = QStringLiteral("Sammelbestaetigung_Geld.fr3");
inline const QString VorlageSach = QStringLiteral("Zuwendungsbestaetigung_Sach.fr3");
inline const QString VorlageListe = QStringLiteral("Zuwendungsliste.fr3");
inline const QString VorlageAbstimmung = QStringLiteral("Zuwendungsabstimmung.fr3");

QString vorlageFuer(Formular f);

// The sentences that must stand on the receipt's pages, in the form's order.
QStringList pflichtsaetze(const Entwurf& e);
// Blanks, line breaks and soft hyphens made one blank, so that a wrapped sentence matches.
QString vergleichstext(const QString& text);
// The first sentence of `saetze` missing in `seitentext`, or empty when all are there.
QString fehlenderSatz(const QStringList& saetze, const QString& seitentext);
// The refusal naming the template and the sentence.
QString pflichttextFehltMeldung(const QString& vorlage, const QString& satz);

}  // namespace zv::zuwendungen
