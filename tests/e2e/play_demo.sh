# The demonstration tower (the practice map) climbed by touches alone, from the title to the result layer:
# login, the guide closed, eleven charge-jumps over stone, crumbling and moving ledges,
# both save point offers closed, the three camera zones passed, the goal reached.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
"$HOPSPIRE" --headless --frames 2200 --level levels/demo --input "$SRC/tests/e2e/play_demo.jsonl" --log log.txt \
  --state state.json --data-dir data --channel none --screenshot 1200:left.png --screenshot 2180:pass.png || fail "run exited $?"
grep -q 'SceneMgr: scene "GameScene" shown' log.txt || fail "the play scene was never shown: $(tail -5 log.txt)"
grep -q '^\[error\]' log.txt && fail "errors in the log: $(grep '^\[error\]' log.txt | head -5)"
python3 - state.json <<'PY' || fail "snapshot check failed"
import json, sys
s = json.load(open(sys.argv[1]))
layers = {l["tag"]: l for l in s["layers"]}
assert layers.get("PassLayer", {}).get("active"), "result layer not open: %s" % list(layers)
assert not layers["AdsLayer"]["active"], "an ad offer is still open"
assert not layers["GuideLayer"]["active"], "the guide is still open"
x, y, _ = s["frog"]["position"]
assert y > 54, "the frog is not on the top ledge: %s" % s["frog"]["position"]
# Eleven charge-jumps; the taps on the layers' buttons count none.
assert s["save"]["_jumpTimes"] == 11, s["save"]
assert s["save"]["_setting"]["isGuideEnd"], s["save"]
# The ad-free save point was entered on the way up.
assert s["save"]["showChessBtn"], s["save"]
assert s["cameras"]["live"] == "virtualCam", s["cameras"]
PY
for shot in left.png pass.png; do [ -s "$shot" ] || fail "no screenshot $shot"; done
echo "play_demo: ok"
