# The autoplay climber from a fresh data folder: past the title, the guide and the offers,
# up the demonstration tower to the result layer, quitting there the normal way; the same
# run twice gives the same snapshot.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
frames=40000
climb_twice levels/demo $frames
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
