#pragma once
// The club's application password. VERSION_RES holds either the club's no-password
// marker (a decimal number from name and number) or a salted Argon2id hash.
#include <QString>

namespace zv {

// The no-password marker. Missing or non-digit characters of the number count as 0,
// so every club number gives a marker.
int KeinPasswortErstellen(const QString& name, const QString& nummer);
QString keinPasswortMarke(const QString& name, const QString& nummer);  // decimal text

// "$a2$" + salt + "$" + hash, at most 50 characters; the club number is hashed with it.
QString AnwenderpasswortVerschl(const QString& Passw, const QString& VereinsNummer);
// An empty stored value matches only an empty input; any other form that is no hash of
// ours matches nothing (the password can then be reset in the password dialog).
bool AnwenderpasswortPruef(const QString& PasswEing, const QString& PasswDB, const QString& VereinsNummer);

}  // namespace zv
