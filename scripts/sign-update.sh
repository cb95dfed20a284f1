#!/usr/bin/env bash
# For the publishers of updates: makes the Ed25519 key pair of the update signature and
# signs a package with it (detached signature <package>.sig, 64 bytes).
#   scripts/sign-update.sh schluessel <key file>           new key pair; prints the public key
#                                                           for UPDATE_SCHLUESSEL in Belvoro.ini
#   scripts/sign-update.sh signieren <key file> <package>   writes <package>.sig
#   scripts/sign-update.sh oeffentlich <key file>           prints the public key again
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
    [ $# -eq 3 ] || { echo "Aufruf: $0 signieren <Schlüsseldatei> <Paket>" >&2; exit 2; }
    openssl pkeyutl -sign -inkey "$2" -rawin -in "$3" -out "$3.sig"
    echo "$3.sig"
    ;;
  oeffentlich)
    [ $# -eq 2 ] || { echo "Aufruf: $0 oeffentlich <Schlüsseldatei>" >&2; exit 2; }
    echo "UPDATE_SCHLUESSEL=$(oeffentlich "$2")"
    ;;
  *)
    sed -n '2,8p' "$0" >&2
    exit 2
    ;;
esac
