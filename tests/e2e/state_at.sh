# --state-at FRAME:FILE writes, during a longer run, the snapshot --state writes for a run
# that ends after that frame; a bad form or an unwritable file is an error.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
printf '%s\n' '{"frame": 200, "click": "MainScene/loginBtn"}' '{"frame": 260, "click": "GuideLayer/closeBtn"}' \
  '{"frame": 300, "touch": "down", "x": 800, "y": 1600}' '{"frame": 340, "touch": "up"}' > play.jsonl
for end in 150 320; do
  # A script may not act past the last frame: the shorter runs get the part they reach.
  jq -c "select(.frame < $end)" play.jsonl > "play-$end.jsonl"
  "$HOPSPIRE" --headless --frames $end --input "play-$end.jsonl" --channel none --data-dir "data-$end" --state "end-$end.json" \
    || fail "run of $end frames exited $?"
done
"$HOPSPIRE" --headless --frames 400 --input play.jsonl --channel none --data-dir data-long \
  --state-at 149:at-149.json --state-at 319:at-319.json --state long.json || fail "long run exited $?"
for end in 150 320; do
  diff <(python3 -m json.tool "end-$end.json") <(python3 -m json.tool "at-$((end - 1)).json") >"diff-$end.txt" \
    || fail "the snapshot at frame $((end - 1)) differs from a run of $end frames: $(head -20 "diff-$end.txt")"
done
grep -q '"scene": "GameScene"' at-319.json || fail "the run was not in play at frame 319"
code=0
"$HOPSPIRE" --headless --frames 10 --data-dir data-bad --state-at later.json 2>bad.txt || code=$?
[[ $code -eq 2 ]] && grep -q -- '--state-at' bad.txt || fail "a --state-at without a frame: exit $code, $(cat bad.txt)"
code=0
"$HOPSPIRE" --headless --frames 10 --data-dir data-bad --state-at "5:/proc/no/such/folder/s.json" 2>nofolder.txt || code=$?
[[ $code -eq 2 ]] && grep -q -- '--state-at: cannot write' nofolder.txt \
  || fail "an unwritable --state-at: exit $code, $(cat nofolder.txt)"
echo "state_at: ok"
