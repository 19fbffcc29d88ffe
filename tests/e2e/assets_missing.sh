# Without its assets the game says in one line where it looked and how to point at them,
# and exits 2; pointed at them, the same binary runs.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
mkdir -p lone/bin here empty
cp "$HOPSPIRE" lone/bin/hopspire
run() { # $1: label, then the command; the message must be one line naming every place given after --
  local label=$1; shift
  local places=()
  while [[ $1 != -- ]]; do places+=("$1"); shift; done; shift
  local code=0
  (cd here && "$@" --headless --frames 10 --data-dir "$WORK/data") >"$label.out" 2>&1 || code=$?
  [[ $code -eq 2 ]] || fail "$label: exit $code, not 2: $(cat "$label.out")"
  [[ $(wc -l <"$label.out") -eq 1 ]] || fail "$label: not one line: $(cat "$label.out")"
  grep -q -- '--assets DIR or HOPSPIRE_ASSETS' "$label.out" || fail "$label: does not say how to point at the assets: $(cat "$label.out")"
  for p in "${places[@]}"; do grep -qF "$p" "$label.out" || fail "$label: does not name $p: $(cat "$label.out")"; done
}
(unset HOPSPIRE_ASSETS; run found-none "$WORK/lone/share/hopspire" "$WORK/lone/bin" "$WORK/here/assets" -- "$WORK/lone/bin/hopspire")
HOPSPIRE_ASSETS=$WORK/empty run env-empty "$WORK/empty" -- "$WORK/lone/bin/hopspire"
run option-missing "$WORK/nowhere" -- "$WORK/lone/bin/hopspire" --assets "$WORK/nowhere"
(cd here && "$WORK/lone/bin/hopspire" --headless --frames 10 --data-dir "$WORK/data" --assets "$SRC/assets") \
  || fail "with --assets the game exited $?"
echo "assets_missing: ok"
