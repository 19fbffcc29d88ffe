# With a known client token set, a run that signs in, watches the start-up preload and saves
# leaves the token (or a long piece of it) in no log line, console output, snapshot or file.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
mkdir -p xdg xdg-config
TOKEN=Qm4Rt7Yu1Io3Pa6Sd9Fg2Hj5Kl8Zx0Cv4Bn7Mq1W
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' \
  '{"frame": 500, "app": "pause"}' '{"frame": 510, "app": "resume"}' > run.jsonl
HOPSPIRE_CLIENT_TOKEN=$TOKEN "$HOPSPIRE" --headless --frames 600 --input run.jsonl --data-dir data \
  --log run.log --state state.json >out.txt 2>&1 || fail "run exited $?"
grep -q 'scene "GameScene" shown' run.log || fail "the run did not sign in: $(grep -v loadCount run.log)"
! grep -q 'no client token' run.log || fail "the token from the environment was not picked up"
[[ -s state.json ]] || fail "no snapshot written"
for piece in "$TOKEN" "${TOKEN:0:12}" "${TOKEN:14:12}" "${TOKEN:28:12}"; do
  ! grep -rqaF -- "$piece" run.log out.txt state.json data xdg || fail "the token shows up: $(grep -rlaF -- "$piece" . )"
done
echo "login_token_secrecy: ok"
