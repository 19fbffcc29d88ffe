# A headless run writes a snapshot of its last frame, and the same run gives the same bytes.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
"$HOPSPIRE" --headless --frames 120 --state a.json --data-dir data-a || fail "run exited $?"
"$HOPSPIRE" --headless --frames 120 --state b.json --data-dir data-b || fail "second run exited $?"
grep -q '"frame": 119' a.json || fail "frame is not 119: $(cat a.json)"
grep -q '"gameTime": 2.0' a.json || fail "gameTime is not 2.0: $(cat a.json)"
cmp a.json b.json || fail "two identical runs differ"
"$HOPSPIRE" --headless --frames 120 --state c.json --data-dir data-c --seed 7 --now 2026-05-01T08:00:00 --screen 1080x1920 \
  || fail "run with seed, clock and screen exited $?"
echo "headless_state: ok"
