# A broken service settings file: one error line naming the file and the fault, the outside
# services stay off (no sign-in, no ad, no analytics), and the game plays on as it does on a
# channel without services: the login button goes straight into play and an ad offer grants
# nothing. A bad fault setting of the stand-ins is a bad input: one line, exit status 2.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
cp -r "$SRC/assets" assets
"$HOPSPIRE" --headless --frames 10 --channel none --data-dir data >/dev/null 2>&1 || fail "seed run exited $?"
sqlite3 data/save.db "update records set value = json_set(value, '$.showChessBtn', json('true'),
  '$._setting.isGuideEnd', json('true')) where key = 'SaveData'"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 350, "click": "MainSceneLayer/chessBtn"}' \
  '{"frame": 410, "click": "AdsLayer/playAdsBtn"}' > in.jsonl
for broken in '{"version": 1, "ads": {"slots": {"lift": "123"}}' '{"version": 1, "ads": {"slots": {"lift": "12345678"}}}'; do
  echo "$broken" > assets/settings/services.json
  "$HOPSPIRE" --headless --frames 700 --assets "$WORK/assets" --input in.jsonl --data-dir data --log bad.log \
    --state bad.json 2>/dev/null || fail "a broken settings file ended the run with $?"
  [[ $(grep -c '^\[error\] service settings: .*services.json: ' bad.log) -eq 1 ]] \
    || fail "no one line naming the file: $(grep error bad.log)"
  grep -q 'the outside services are off' bad.log || fail "the services were not switched off"
  ! grep -q 'OnReward\|rewardVideoAd\|当前未登录\|已登录\|初始化' bad.log || fail "a service ran: $(grep -v loadCount bad.log | tail -5)"
  grep -q 'no ad service runs' bad.log || fail "the offer did not find the ads off"
  [[ ! -e data/analytics.jsonl ]] || fail "analytics were recorded"
  python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); assert s["scene"] == "GameScene" and s["save"]["_chessNum"] == 0, s["save"]' \
    bad.json || fail "the game did not play on without the services"
done
set +e
out=$(HOPSPIRE_SERVICE_FAULTS=ad-lod "$HOPSPIRE" --headless --frames 10 --data-dir fresh 2>&1 >/dev/null); code=$?
set -e
[[ $code -eq 2 && $(wc -l <<<"$out") -eq 1 ]] && grep -q 'HOPSPIRE_SERVICE_FAULTS: unknown fault "ad-lod"' <<<"$out" \
  || fail "a bad fault setting: exit $code, $out"
[[ ! -e fresh ]] || fail "a bad fault setting made the data folder"
echo "services_bad_settings: ok"
