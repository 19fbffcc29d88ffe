# The window on a virtual display without a window manager, driven by real key presses: the
# first window fits the display (90 % of its height, portrait), F11 covers the display and
# back with the picture drawn at each size, and Escape is the back key (it closes the guide
# by its close button, opens the settings during play and closes them again).
source "$(dirname "$0")/lib.bash"
cd "$WORK"
for tool in xvfb-run xdotool xwd; do command -v $tool >/dev/null || fail "$tool is missing (see scripts/debian-packages.txt)"; done
echo '{"frame": 200, "click": "MainScene/loginBtn"}' > login.jsonl
cat > drive.sh <<'DRIVE'
set -euo pipefail
fail() { echo "FAIL: $*" >&2; kill "$game" 2>/dev/null; exit 1; }
# Waits (up to a minute: the machine may be busy) until the log has a line matching $1.
until_logged() {
  for _ in $(seq 600); do grep -q -- "$1" log.txt 2>/dev/null && return 0; kill -0 "$game" || fail "the game ended"; sleep 0.1; done
  fail "never logged: $1"
}
geometry() { xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
                                                        /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }'; }
# Share of the rectangle's pixels that are not black in the display's picture (xwd, 32 bits a pixel).
# A black window has none; the play scene under the guide has about half.
drawn() {
  xwd -root -silent > screen.xwd
  python3 - screen.xwd "$@" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", d[:100])
off, bpl = h[0] + h[19] * 12, h[12]
x0, y0, w, h_ = map(int, sys.argv[2:6])
lit = total = 0
for y in range(y0, y0 + h_, 4):
    row = d[off + y * bpl:]
    for x in range(x0, x0 + w, 4):
        total += 1
        lit += max(row[4 * x:4 * x + 3]) > 24
print(f"{lit / total:.2f}")
PY
}
"$HOPSPIRE" --frames 100000 --input login.jsonl --channel none --data-dir data --log log.txt --state state.json \
  --fps > game.txt 2>&1 &
game=$!
timeout 60 xdotool search --sync --name '^hopspire$' >/dev/null || fail "no window"
until_logged 'scene "GameScene" shown'
# Looked up again once in play: the renderer may have replaced the first window it made.
window=$(xdotool search --name '^hopspire$' | tail -1)
read -r x y w h < <(geometry)
echo "first window: ${w}x$h at $x,$y"
(( h >= 1440 * 88 / 100 && h <= 1440 * 92 / 100 )) || fail "the first window is $h tall on a 1440 display"
(( w * 2400 >= h * 1080 - 2400 && w * 2400 <= h * 1080 + 2400 )) || fail "the first window ${w}x$h is not of the portrait aspect"
sleep 1
lit=$(drawn "$x" "$y" "$w" "$h"); echo "window lit: $lit"; [[ $lit > 0.30 ]] || fail "the window is not drawn"
xdotool windowfocus "$window"
xdotool key F11
until_logged 'game screen is 648x1440 (full screen)'
sleep 1
read -r fx fy fw fh < <(geometry)
[[ "$fx $fy $fw $fh" == "0 0 1600 1440" ]] || fail "full screen is ${fw}x$fh at $fx,$fy"
[[ $(drawn 476 0 648 1440) > 0.30 ]] || fail "full screen is not drawn: $(drawn 476 0 648 1440) of the game screen lit"
xdotool key F11
until_logged "game screen is ${w}x"
sleep 1
read -r bx by bw bh < <(geometry)
[[ "$bx $by $bw $bh" == "$x $y $w $h" ]] || fail "back from full screen the window is ${bw}x$bh at $bx,$by, not ${w}x$h at $x,$y"
[[ $(drawn "$x" "$y" "$w" "$h") > 0.30 ]] || fail "the window is not drawn again after full screen"
[[ $(drawn 0 0 300 1440) < 0.05 ]] || fail "the full screen picture was left beside the window"
xdotool key Escape
until_logged 'back key: the close button of GuideLayer'
sleep 1
xdotool key Escape
until_logged 'back key: the settings'
sleep 1
xdotool key Escape
until_logged 'back key: the close button of SetLayer'
sleep 1
kill -TERM "$game"
wait "$game" || fail "the game exited $? after SIGTERM"
DRIVE
export HOPSPIRE
xvfb-run -a -s "-screen 0 1600x1440x24" bash drive.sh > drive.txt 2>&1 || fail "$(grep -vE '^ALSA lib' drive.txt | tail -8)"
cat drive.txt
python3 - state.json <<'PY' || fail "snapshot check failed"
import json, sys
layers = {l["tag"]: l for l in json.load(open(sys.argv[1]))["layers"]}
assert not layers["GuideLayer"]["active"], "the guide is still open"
assert "SetLayer" in layers and not layers["SetLayer"]["active"], "the settings were not opened and closed again"
PY
grep -q '^\[error\]' log.txt && fail "errors in the log: $(grep '^\[error\]' log.txt | head -5)"
echo "window_keys: ok"
