# The autoplay climber from a fresh data folder: past the title, the guide and the offers,
# up the demonstration tower to the result layer, quitting there the normal way; the same
# run twice gives the same snapshot.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
if ! "$HOPSPIRE" --help | grep -q -- '--autoplay'; then
  echo "autoplay_demo: SKIP (this build has no --autoplay option)"
  exit 0
fi
# The demonstration tower by name once the game plays other maps than its own.
level=()
"$HOPSPIRE" --help | grep -q -- '--level' && level=(--level levels/demo)
frames=40000
for run in a b; do
  "$HOPSPIRE" --headless --autoplay "${level[@]}" --frames $frames --data-dir "data-$run" --channel none --log "log-$run.txt" \
    --state "state-$run.json" > "out-$run.txt" || fail "run $run exited $?"
  grep -q '^\[error\]' "log-$run.txt" && fail "errors in the log: $(grep '^\[error\]' "log-$run.txt" | head -5)"
  grep -q 'autoplay: reached the goal after [0-9]* frames, game time [0-9.]* s, [0-9]* jumps' "out-$run.txt" \
    || fail "no climb summary: $(tail -3 "out-$run.txt")"
done
cmp -s state-a.json state-b.json || fail "the two runs differ: $(diff <(python3 -m json.tool state-a.json) \
  <(python3 -m json.tool state-b.json) | head -10)"
python3 - state-a.json $frames <<'PY' || fail "snapshot check failed"
import json, sys
s = json.load(open(sys.argv[1]))
layers = {l["tag"]: l for l in s["layers"]}
assert layers.get("PassLayer", {}).get("active"), "result layer not open"
assert not layers["GuideLayer"]["active"], "the guide is still open"
assert s["frame"] < int(sys.argv[2]) - 1, "the run did not stop at the result layer: frame %s" % s["frame"]
assert s["frog"]["position"][1] > 40, s["frog"]
PY
grep 'autoplay:' out-a.txt
echo "autoplay_demo: ok"
