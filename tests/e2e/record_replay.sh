# A scripted climb of the practice tower (up the ledges to the lift, its offer accepted, a
# fall back to the floor, a hop) recorded with --record, then replayed from the recording
# alone on fresh data: the replay's snapshot is the original's, byte for byte.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
"$HOPSPIRE" --headless --frames 1400 --level levels/demo --input "$SRC/tests/e2e/climb_fall_lift.jsonl" \
  --data-dir first --channel none --log first.txt --state first.json --record climb.jsonl || fail "run exited $?"
grep -q '^\[error\]' first.txt && fail "errors in the log: $(grep '^\[error\]' first.txt | head -5)"
python3 - climb.jsonl first.json <<'PY' || fail "recording check failed"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
clicks = [l["click"] for l in lines if "click" in l]
assert clicks == ["MainScene/loginBtn", "GuideLayer/closeBtn", "AdsLayer/playAdsBtn"], clicks
# Seven charge-jumps, each a press and a release, and the quit where the run ended.
assert sum(1 for l in lines if l.get("touch") == "down") == 7, lines
assert lines[-1] == {"frame": 1399, "app": "quit"}, lines[-1]
s = json.load(open(sys.argv[2]))
assert s["save"]["_jumpTimes"] == 7, s["save"]
assert s["frog"]["position"][1] < 1, "the frog did not fall back to the floor: %s" % s["frog"]
PY
[ "$(stat -c %a climb.jsonl)" = 600 ] || fail "the recording is not private: $(stat -c %a climb.jsonl)"
# The replay needs no --frames of the original's: it ends at the recorded quit.
"$HOPSPIRE" --headless --frames 100000 --level levels/demo --input climb.jsonl --data-dir second --channel none \
  --log second.txt --state second.json --record again.jsonl || fail "replay exited $?"
cmp -s first.json second.json || fail "the replay differs: $(diff first.json second.json | head -10)"
cmp -s climb.jsonl again.jsonl || fail "recording the replay gave another script: $(diff climb.jsonl again.jsonl | head)"
echo "record_replay: ok"
