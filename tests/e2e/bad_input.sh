# Bad command lines and input scripts stop the run before it starts, naming what is wrong.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
printf '%s\n' '{"frame": 1, "touch": "down", "x": 10, "y": 20}' '{"frame": 2, "touch": "up"' > broken.jsonl
set +e
out=$("$HOPSPIRE" --headless --frames 10 --input broken.jsonl 2>&1); code=$?
set -e
[[ $code -ne 0 ]] || fail "a broken input line was accepted"
grep -q "broken.jsonl:2:" <<<"$out" || fail "the error does not name line 2: $out"

printf '%s\n' '{"frame": 1, "touch": "sideways"}' > kind.jsonl
set +e
out=$("$HOPSPIRE" --headless --frames 10 --input kind.jsonl 2>&1); code=$?
set -e
[[ $code -ne 0 ]] && grep -q "kind.jsonl:1:" <<<"$out" || fail "an unknown touch phase was accepted: $out"

for bad in "--now 2026-02-30T00:00:00" "--screen 1080by2400" "--frames 0"; do
  set +e
  # shellcheck disable=SC2086
  "$HOPSPIRE" --headless --frames 10 $bad >/dev/null 2>&1; code=$?
  set -e
  [[ $code -ne 0 ]] || fail "accepted $bad"
done
set +e
"$HOPSPIRE" --headless >/dev/null 2>&1; code=$?
set -e
[[ $code -ne 0 ]] || fail "--headless without --frames was accepted"
echo "bad_input: ok"
