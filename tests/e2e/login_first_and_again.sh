# The whole way in on the Android channel, through clicks only: the first launch signs in
# through the store's sign-in, the second finds the account and goes straight in. Each
# launch records one game start; a launch without services records none.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' > first.jsonl
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' > again.jsonl
starts() { grep -c '"event":"GameStart"' data/analytics.jsonl || true; }

"$HOPSPIRE" --headless --frames 600 --input first.jsonl --data-dir data --log first.log 2>/dev/null \
  || fail "first launch exited $?"
grep -q '当前未登录' first.log || fail "first launch did not find itself signed out"
grep -q 'login success:' first.log || fail "no sign-in: $(grep -v loadCount first.log)"
grep -q 'code: 500 error Message: ' first.log || fail "the compliance kit did not allow play"
grep -q 'scene "GameScene" shown' first.log || fail "first launch did not reach the play scene"
[[ $(starts) -eq 1 ]] || fail "first launch recorded $(starts) game starts"

"$HOPSPIRE" --headless --frames 600 --input again.jsonl --data-dir data --log again.log 2>/dev/null \
  || fail "second launch exited $?"
grep -q '已登录' again.log || fail "second launch did not find the account"
! grep -q '当前未登录' again.log || fail "second launch asked to sign in again"
grep -q 'scene "GameScene" shown' again.log || fail "second launch did not reach the play scene"
[[ $(starts) -eq 2 ]] || fail "two launches recorded $(starts) game starts"

if "$HOPSPIRE" --help | grep -- '--channel' >/dev/null; then
  "$HOPSPIRE" --headless --frames 600 --input again.jsonl --data-dir data --log none.log --channel none \
    2>/dev/null || fail "launch without services exited $?"
  [[ $(starts) -eq 2 ]] || fail "a launch without services recorded a game start"
  ! grep -q '已登录\|当前未登录' none.log || fail "a launch without services used the store"
  grep -q 'scene "GameScene" shown' none.log || fail "without services the button did not open the play scene"
fi
echo "login_first_and_again: ok"
