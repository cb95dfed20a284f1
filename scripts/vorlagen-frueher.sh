#!/usr/bin/env bash
# Writes resources/vorlagen-frueher.txt: the SHA-256 of every version of every shipped report
# template (the reports and the donation forms) in the history, so that a start can tell a template the user never changed (it
# equals one of these) from one the user edited. Run it after changing a template.
set -euo pipefail
cd "$(dirname "$0")/.."
ziel=resources/vorlagen-frueher.txt
{
  for c in $(git rev-list HEAD -- resources/Berichte resources/Zuwendungen); do
    git ls-tree "$c" resources/Berichte/ resources/Zuwendungen/ | while read -r _ typ blob pfad; do
      [ "$typ" = blob ] && [[ "$pfad" == *.fr3 ]] || continue
      echo "$(git cat-file blob "$blob" | sha256sum | cut -d' ' -f1) $(basename "$pfad")"
    done
  done
  # the working copy (a change not yet committed)
  for f in resources/Berichte/*.fr3 resources/Zuwendungen/*.fr3; do echo "$(sha256sum < "$f" | cut -d' ' -f1) $(basename "$f")"; done
} | sort -u -k2,2 -k1,1 > "$ziel.neu"
mv "$ziel.neu" "$ziel"
echo "$ziel: $(wc -l < "$ziel") Fassungen"
