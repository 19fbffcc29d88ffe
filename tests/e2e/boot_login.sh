# The title's login button leads into the play scene: on the shipped channel through the
# store sign-in and the compliance kit's go-ahead, on a channel without the account service
# directly.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
play_reached() { # $1 = log file
  grep -q 'SceneMgr: scene "MainScene" shown' "$1" || fail "the title was never shown"
  grep -q 'SceneMgr: scene "GameScene" shown' "$1" || fail "the login did not open the play scene: $(tail -5 "$1")"
}

printf '%s\n' '{"frame": 200, "click": "MainScene/loginBtn"}' '{"frame": 230, "click": "signInBtn"}' > store.jsonl
"$HOPSPIRE" --headless --frames 400 --input store.jsonl --log store.txt --state store.json --data-dir store \
  || fail "run exited $?"
play_reached store.txt
if grep -q '"preload"' store.json; then
  grep -q '"scene": "GameScene"' store.json || fail "snapshot scene: $(grep '"scene"' store.json)"
fi

if "$HOPSPIRE" --help 2>&1 | grep -- '--channel' >/dev/null; then
  echo '{"frame": 200, "click": "MainScene/loginBtn"}' > direct.jsonl
  "$HOPSPIRE" --headless --frames 320 --input direct.jsonl --log direct.txt --data-dir direct --channel none \
    || fail "run without services exited $?"
  play_reached direct.txt
  grep -q 'signIn\|当前未登录' direct.txt && fail "a channel without services went through the store"
fi
echo "boot_login: ok"
