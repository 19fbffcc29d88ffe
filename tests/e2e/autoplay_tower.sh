# The autoplay climber on the five-floor tower from a fresh data folder: past the title, the
# guide and the offers, floor by floor to the result layer, quitting there the normal way;
# the same run twice gives the same snapshot.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
help=$("$HOPSPIRE" --help)
if ! grep -q -- '--autoplay' <<<"$help" || ! grep -q -- '--level' <<<"$help"; then
  echo "autoplay_tower: SKIP (this build has no --autoplay or no --level option)"
  exit 0
fi
if [[ ! -f "$SRC/assets/levels/tower.json" ]]; then
  echo "autoplay_tower: SKIP (no tower map yet)"
  exit 0
fi
frames=400000
for run in a b; do
  start=$(date +%s)
  "$HOPSPIRE" --headless --autoplay --level levels/tower --frames $frames --data-dir "data-$run" --channel none \
    --log "log-$run.txt" --state "state-$run.json" > "out-$run.txt" || fail "run $run exited $?"
  echo "run $run: $(( $(date +%s) - start )) s of wall time"
  grep -q '^\[error\]' "log-$run.txt" && fail "errors in the log: $(grep '^\[error\]' "log-$run.txt" | head -5)"
  grep -q 'autoplay: reached the goal after [0-9]* frames, game time [0-9.]* s, [0-9]* jumps' "out-$run.txt" \
    || fail "no climb summary: $(tail -3 "out-$run.txt")"
done
cmp -s state-a.json state-b.json || fail "the two runs differ: $(diff <(python3 -m json.tool state-a.json) \
  <(python3 -m json.tool state-b.json) | head -10)"
cmp -s <(grep 'autoplay:' log-a.txt) <(grep 'autoplay:' log-b.txt) || fail "the two climbs went differently"
python3 - state-a.json log-a.txt $frames <<'PY' || fail "snapshot check failed"
import json, re, sys
s = json.load(open(sys.argv[1]))
layers = {l["tag"]: l for l in s["layers"]}
assert layers.get("PassLayer", {}).get("active"), "result layer not open"
assert not layers["GuideLayer"]["active"], "the guide is still open"
assert s["frame"] < int(sys.argv[3]) - 1, "the run did not stop at the result layer: frame %s" % s["frame"]
assert s["frog"]["position"][1] > 700, "the frog is not at the top: %s" % s["frog"]
floors = [(int(n), int(f)) for n, f in re.findall(r"autoplay: floor (\d+) at frame (\d+)", open(sys.argv[2]).read())]
assert [n for n, _ in floors] == [1, 2, 3, 4, 5], "floors stood on, in order: %s" % floors
assert all(a[1] < b[1] for a, b in zip(floors, floors[1:])), floors
PY
grep 'autoplay: floor\|autoplay: reached' log-a.txt
echo "autoplay_tower: ok"
