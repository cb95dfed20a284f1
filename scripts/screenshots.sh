#!/usr/bin/env bash
# Renews the pictures of the manual (docs/hilfe/bilder) from the real program: starts it on
# a virtual screen with an empty data folder, registers a demo club, opens the cash box,
# enters one booking and photographs the windows the manual explains.
#
#   scripts/screenshots.sh [build folder]      (default: build)
#
# Needs: xvfb xdotool imagemagick. The coordinates below are those of the program's fixed
# window sizes on a 1600x1000 screen; when a window changes, check the pictures by eye.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
programm=$build/qel_zv
ziel=docs/hilfe/bilder
[ -x "$programm" ] || { echo "Programm $programm fehlt: erst bauen" >&2; exit 1; }
for werkzeug in Xvfb xdotool import convert; do
  command -v $werkzeug >/dev/null || { echo "$werkzeug fehlt (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done

tmp=$(mktemp -d)
for n in $(seq 90 130); do [ -e /tmp/.X$n-lock ] || { export DISPLAY=":$n"; break; }; done
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
programmPid=
aufraeumen() {
  [ -n "$programmPid" ] && kill "$programmPid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap aufraeumen EXIT
sleep 1

mkdir -p "$tmp/home/data" "$tmp/home/config" "$tmp/home/run"; chmod 700 "$tmp/home/run"
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config XDG_RUNTIME_DIR=$tmp/home/run \
  "$programm" >"$tmp/programm.log" 2>&1 &
programmPid=$!
sleep 4

oben() { xdotool search --onlyvisible --name '.*' | tail -1; }
ort() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }
# Click at a point of the topmost window.
klick() { local w x y; w=$(oben); read -r x y < <(ort "$w"); xdotool mousemove $((x + $1)) $((y + $2)) click 1; sleep "${3:-1}"; }
tasten() { for k in "$@"; do xdotool key "$k"; sleep 0.3; done; }
tippen() { xdotool type --delay 60 "$1"; sleep 0.3; }
bild() { convert "$1" -strip -colors 128 -define png:compression-level=9 "$ziel/$2.png"; echo "$ziel/$2.png"; }
fenster() { import -window "$(oben)" "$tmp/$1.png"; bild "$tmp/$1.png" "$1"; }
schirm() { import -window root "$tmp/s.png"; convert "$tmp/s.png" -crop "$2" +repage -resize 900x "$tmp/$1.png"; bild "$tmp/$1.png" "$1"; }
fokus() { xdotool windowfocus --sync "$(oben)" 2>/dev/null || true; }

# First start: register the demo club.
fokus
fenster registrieren
tippen "Turnverein Musterstadt 1887 e.V."; tasten Tab
tippen "VR 1234"; tasten Tab Tab Down alt+Down Down Down Return
klick 100 330 2          # OK
tasten Return            # "Die Registrierung wurde erfolgreich durchgeführt."
sleep 1

# Club selection with the user name, then the help dialog from there.
klick 245 304 0.5; fokus
tippen "Erika Mustermann"
fenster vereinsauswahl
klick 245 477 1.5
fenster hilfe
klick 716 613 1          # Beenden
klick 131 406 3          # Markierten Verein laden

# Welcome panel: open the cash box with its opening balance.
xdotool mousemove 828 650 click 1; sleep 2
fenster finanzkonten
tasten Return; sleep 1
klick 323 65 2           # Ja
fokus; tippen "350,00"
fenster eroeffnung
tasten Return; sleep 2
tasten Return; sleep 3   # book the opened account

# One booking.
xdotool mousemove 66 92 click 1; sleep 1     # Buchungen erfassen
fokus; tasten ctrl+a 1 7 Return 0 3 0 2 Return 2 4 Return 2 0 0 Return; sleep 1
tippen "Beitrag Schmidt"
schirm buchungen 1400x440+0+0
for _ in 1 2 3 4 5; do
  tasten Return; sleep 0.8
  [ "$(xdotool search --onlyvisible --name '.*' | wc -l)" -gt 3 ] && break
done
fenster bestaetigung
klick 145 449 2          # Buchen
xdotool mousemove 1071 92 click 1; sleep 2   # Erfassung beenden
schirm hauptfenster 1400x760+0+0

# The reports tab with the income statement in its preview.
xdotool mousemove 304 31 click 1; sleep 3
xdotool mousemove 171 92 click 1; sleep 3
schirm berichte 1400x760+0+0

# The other tabs and the chart of accounts.
xdotool mousemove 494 31 click 1; sleep 2
schirm jahre 1400x620+0+0
xdotool mousemove 684 31 click 1; sleep 2
schirm system 1400x620+0+0
xdotool mousemove 115 31 click 1; sleep 1
xdotool mousemove 742 92 click 1; sleep 2
fenster kontenplan
