#!/usr/bin/env bash
# For the publishers of updates: makes the Ed25519 key pair of the update signature and
# signs a package's description with it. The program downloads "<package>.beschreibung"
# (package name, version, size, SHA-256) and its detached signature
# "<package>.beschreibung.sig" (64 bytes) first; it takes the package only when the
# signature holds, the name is its package's, the version is newer than its own and size
# and SHA-256 match. Publish all three files side by side under DOWNLOAD_PFAD.
#   scripts/sign-update.sh schluessel <key file>                    new key pair; prints the public
#                                                                    key for UPDATE_SCHLUESSEL in Belvoro.ini
#   scripts/sign-update.sh signieren <key file> <package> <version>  writes <package>.beschreibung and
#                                                                    <package>.beschreibung.sig; the version
#                                                                    is the program's four digits (3580)
#   scripts/sign-update.sh oeffentlich <key file>                   prints the public key again
# The package is published under the name the program asks for (qel-belvoro_amd64.deb unless
# DOWNLOAD_PFAD says otherwise); the description names that file.
set -euo pipefail
oeffentlich() { openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0; echo; }
case "${1:-}" in
  schluessel)
    [ $# -eq 2 ] || { echo "Aufruf: $0 schluessel <Schlüsseldatei>" >&2; exit 2; }
    [ -e "$2" ] && { echo "$2 gibt es schon; ein vorhandener Schlüssel wird nicht überschrieben." >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    echo "UPDATE_SCHLUESSEL=$(oeffentlich "$2")"
    ;;
  signieren)
    [ $# -eq 4 ] || { echo "Aufruf: $0 signieren <Schlüsseldatei> <Paket> <Version>" >&2; exit 2; }
    [[ "$4" =~ ^[0-9]{4}$ ]] || { echo "Die Version hat vier Ziffern (z. B. 3580), nicht „$4“." >&2; exit 2; }
    [ -f "$3" ] || { echo "$3 ist keine Datei." >&2; exit 1; }
    beschreibung="$3.beschreibung"
    {
      echo "PAKET=$(basename "$3")"
      echo "VERSION=$4"
      echo "GROESSE=$(stat -c %s "$3")"
      echo "SHA256=$(sha256sum "$3" | cut -d' ' -f1)"
    } > "$beschreibung"
    openssl pkeyutl -sign -inkey "$2" -rawin -in "$beschreibung" -out "$beschreibung.sig"
    echo "$beschreibung"
    echo "$beschreibung.sig"
    ;;
  oeffentlich)
    [ $# -eq 2 ] || { echo "Aufruf: $0 oeffentlich <Schlüsseldatei>" >&2; exit 2; }
    echo "UPDATE_SCHLUESSEL=$(oeffentlich "$2")"
    ;;
  *)
    sed -n '2,16p' "$0" >&2
    exit 2
    ;;
esac
