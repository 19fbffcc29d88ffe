# Every widget of the snapshot's ui section says where it is on the screen: touching the
# middle of the title's login button and then of the store's sign-in button (taken from two
# snapshots) leads into play, the way a player's finger would.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
centre() { # $1 = snapshot, $2 = the end of a widget's path: "x y" of its rectangle's middle
  python3 - "$1" "$2" <<'PY'
import json, sys
ui = json.load(open(sys.argv[1]))["ui"]
hits = [w for path, w in ui.items() if path.endswith(sys.argv[2]) and w["active"]]
assert hits, "no active %s in %s" % (sys.argv[2], sorted(ui))
x, y, w, h = hits[0]["rect"]
assert w > 0 and h > 0 and 0 <= x and x + w <= 1080 and 0 <= y and y + h <= 2400, hits[0]
print(int(x + w / 2), int(y + h / 2))
PY
}
"$HOPSPIRE" --headless --frames 200 --state title.json --data-dir a || fail "run exited $?"
read -r lx ly < <(centre title.json MainScene/loginBtn) || fail "no login button rectangle"
echo '{"frame": 200, "click": "MainScene/loginBtn"}' > open.jsonl
"$HOPSPIRE" --headless --frames 230 --input open.jsonl --state signin.json --data-dir b || fail "run exited $?"
read -r sx sy < <(centre signin.json signInBtn) || fail "no sign-in button rectangle"
printf '%s\n' "{\"frame\": 200, \"touch\": \"down\", \"x\": $lx, \"y\": $ly}" '{"frame": 202, "touch": "up"}' \
  "{\"frame\": 230, \"touch\": \"down\", \"x\": $sx, \"y\": $sy}" '{"frame": 232, "touch": "up"}' > touches.jsonl
"$HOPSPIRE" --headless --frames 400 --input touches.jsonl --log log.txt --data-dir c || fail "run exited $?"
grep -q 'SceneMgr: scene "GameScene" shown' log.txt || fail "touching the rectangles did not reach play: $(tail -5 log.txt)"
echo "ui_rects: ok"
