/*
 * Stores and checks a club's application password with libsodium. The stored form holds a random
 * 16-byte salt and a 16-byte Argon2id hash of the club number, a NUL byte and the password, both
 * in the 8-bit code page. It is written as "$a2$" + salt + "$" + hash in unpadded URL-safe base64.
 * A check parses that form back and recomputes the hash with the stored salt. Separately, a
 * checksum from name and number marks a club without a password.
 */
#include "clubs/Passwort.h"

#include "common/Codec1252.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

namespace zv {
namespace {

// Part of the stored format: changing them makes stored passwords unreadable.
constexpr char kPraefix[] = "$a2$";
constexpr int kSalzBytes = crypto_pwhash_SALTBYTES;  // 16
constexpr int kHashBytes = 16;
constexpr auto kVariante = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

void sodiumBereit() {
  // sodium_init runs once per process through the static local; later calls reuse its result and
  // throw again if it failed.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("Die Verschlüsselungsbibliothek konnte nicht gestartet werden.");
}

// Out-of-range or non-digit positions count as 0: for "12a", index 2 and index 5 both give 0.
int ziffer(const QString& nummer, int i) {
  return i < nummer.size() && nummer[i] >= QLatin1Char('0') && nummer[i] <= QLatin1Char('9')
             ? nummer[i].unicode() - '0'
             : 0;
}

QString base64(const unsigned char* daten, size_t laenge) {
  // sodium_base64_encoded_len counts the terminating NUL, so fromLatin1 on constData stops before
  // it; 16 bytes give 22 characters, and the whole stored value has 4 + 22 + 1 + 22 = 49.
  QByteArray out(static_cast<int>(sodium_base64_encoded_len(laenge, kVariante)), '\0');
  sodium_bin2base64(out.data(), out.size(), daten, laenge, kVariante);
  return QString::fromLatin1(out.constData());
}

bool ausBase64(const QString& text, unsigned char* ziel, size_t laenge) {
  const QByteArray t = text.toLatin1();
  size_t gelesen = 0;
  // A decode shorter than the buffer also fails, so a truncated salt or hash never reaches the
  // comparison.
  return sodium_base642bin(ziel, laenge, t.constData(), t.size(), nullptr, &gelesen, nullptr, kVariante) == 0 &&
         gelesen == laenge;
}

bool hashBilden(const QString& passwort, const QString& nummer, const unsigned char* salz, unsigned char* hash) {
  // What the user typed, in the 8-bit code page, so that scrambling and check agree.
  const QByteArray eingabe = toCp1252(nummer) + '\0' + toCp1252(passwort);
  // The NUL separator keeps number "12" with password "3ab" apart from number "123" with "ab". The
  // call fails only when the library cannot get the memory or rejects the input.
  return crypto_pwhash(hash, kHashBytes, eingabe.constData(), static_cast<unsigned long long>(eingabe.size()), salz,
                       crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

int KeinPasswortErstellen(const QString& name, const QString& nummer) {
  // Example for number "123456": z = {12, 34, 56, 25}.
  const int z[4] = {ziffer(nummer, 0) * 10 + ziffer(nummer, 1), ziffer(nummer, 2) * 10 + ziffer(nummer, 3),
                    ziffer(nummer, 4) * 10 + ziffer(nummer, 5), ziffer(nummer, 1) * 10 + ziffer(nummer, 4)};
  // Takes name characters 0-1, 3-4, 6 and 8-10; mid on a shorter name just yields fewer
  // characters. Odd 1-based positions add the code plus terms from z[0] and z[1], even ones twice
  // the code plus terms from z[2] and z[3].
  const QByteArray text = toCp1252(name.mid(0, 2) + name.mid(3, 2) + name.mid(6, 1) + name.mid(8, 3));
  int summe = 0;
  for (int i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    const int pos = i + 1;
    summe += pos % 2 == 1 ? code + pos * (z[0] + 3) + z[1] * 7 + 11 : code * 2 + pos * (z[2] + 5) + z[3] * 3 + 13;
  }
  return summe;
}

QString keinPasswortMarke(const QString& name, const QString& nummer) {
  return QString::number(KeinPasswortErstellen(name, nummer));
}

QString AnwenderpasswortVerschl(const QString& Passw, const QString& VereinsNummer) {
  sodiumBereit();
  unsigned char salz[kSalzBytes];
  unsigned char hash[kHashBytes];
  randombytes_buf(salz, sizeof salz);
  if (!hashBilden(Passw, VereinsNummer, salz, hash))
    throw std::runtime_error("Für das Passwort steht nicht genug Arbeitsspeicher zur Verfügung.");
  return QLatin1String(kPraefix) + base64(salz, sizeof salz) + QLatin1Char('$') + base64(hash, sizeof hash);
}

bool AnwenderpasswortPruef(const QString& PasswEing, const QString& PasswDB, const QString& VereinsNummer) {
  if (PasswDB.isEmpty()) return PasswEing.isEmpty();
  if (!PasswDB.startsWith(QLatin1String(kPraefix))) return false;
  // sizeof counts the literal's NUL, so this skips the 4 prefix characters; exactly two
  // '$'-separated parts must remain.
  const QStringList teile = PasswDB.mid(int(sizeof kPraefix) - 1).split(QLatin1Char('$'));
  unsigned char salz[kSalzBytes];
  unsigned char gespeichert[kHashBytes];
  if (teile.size() != 2 || !ausBase64(teile[0], salz, sizeof salz) || !ausBase64(teile[1], gespeichert, sizeof gespeichert))
    return false;
  sodiumBereit();
  unsigned char hash[kHashBytes];
  if (!hashBilden(PasswEing, VereinsNummer, salz, hash)) return false;
  return sodium_memcmp(hash, gespeichert, kHashBytes) == 0;
}

}  // namespace zv
