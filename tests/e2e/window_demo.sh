# The game in a window, as the play command starts it, on a virtual display: the autoplay
# climber goes up the practice tower to the result layer through the window's own frame loop
# (real frame times, pictures made in the background), then the run quits at --frames and says
# how smooth it was.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
command -v xvfb-run >/dev/null || fail "xvfb-run is missing (package xvfb)"
frames=1500
xvfb-run -a -s "-screen 0 720x1280x24" "$HOPSPIRE" --autoplay --level levels/demo --frames $frames \
  --channel none --data-dir data --log log.txt --state state.json > out.txt 2>&1 ||
  fail "the window run exited $?: $(grep -vE '^ALSA lib' out.txt | tail -15)"
grep -q '^\[error\]' log.txt && fail "errors in the log: $(grep '^\[error\]' log.txt | head -5)"
grep -q 'autoplay: reached the goal after [0-9]* frames' log.txt || fail "no goal: $(grep autoplay: log.txt | tail -3)"
grep -q "window: $frames frames, longest [0-9.]* ms, [0-9]* over 50 ms" log.txt || fail "no window summary"
python3 - state.json <<'PY' || fail "snapshot check failed"
import json, sys
s = json.load(open(sys.argv[1]))
layers = {l["tag"]: l for l in s["layers"]}
assert layers.get("PassLayer", {}).get("active"), "result layer not open"
PY
grep -E 'autoplay: reached|window:' log.txt
echo "window_demo: ok"
