# On a channel without the account service, the title's login button opens the play scene.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
channel=()
if "$HOPSPIRE" --help 2>&1 | grep -q -- '--channel'; then channel=(--channel none); fi
echo '{"frame": 200, "click": "MainScene/loginBtn"}' > input.jsonl
"$HOPSPIRE" --headless --frames 320 --input input.jsonl --log log.txt --state state.json --data-dir data \
  "${channel[@]}" || fail "run exited $?"
grep -q 'SceneMgr: scene "MainScene" shown' log.txt || fail "the title was never shown"
grep -q 'SceneMgr: scene "GameScene" shown' log.txt || fail "the login did not open the play scene: $(tail -5 log.txt)"
if grep -q '"preload"' state.json; then
  grep -q '"scene": "GameScene"' state.json || fail "snapshot scene: $(grep '"scene"' state.json)"
fi
echo "boot_login: ok"
