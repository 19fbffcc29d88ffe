# The autoplay climber on the five-floor tower from a fresh data folder: past the title, the
# guide and the offers, floor by floor to the result layer, quitting there the normal way;
# the same run twice gives the same snapshot.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
frames=400000
climb_twice levels/tower $frames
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
