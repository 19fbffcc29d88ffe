# A sign-in the player cancels is logged with the store's cancel code and leaves the title.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInCancelBtn"}' > cancel.jsonl
"$HOPSPIRE" --headless --frames 600 --input cancel.jsonl --data-dir data --log cancel.log 2>/dev/null \
  || fail "run exited $?"
grep -q '登录失败:' cancel.log || fail "no failure line: $(grep -v loadCount cancel.log)"
grep -q 'encounter exception:80002 message:' cancel.log || fail "no store error line with 80002"
grep -q '登录取消' cancel.log || fail "the cancel is not named"
grep -q 'scene "MainScene" shown' cancel.log || fail "the title was never shown"
! grep -q 'scene "GameScene" shown' cancel.log || fail "a cancelled sign-in reached the play scene"
! grep -q 'code: 500' cancel.log || fail "the compliance kit ran without an account"
echo "login_cancel: ok"
