# Each ad failure played end to end on the Android channel through HOPSPIRE_SERVICE_FAULTS:
# the token offer is accepted in play and the ad network fails to load it, breaks the video
# off, or times out. The player is back in play without the reward and with input free; the
# same run without a fault is rewarded, so the offer really reaches the ad.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
# A record that shows the token button and has seen the guide, so the offer is two clicks away.
"$HOPSPIRE" --headless --frames 10 --channel none --data-dir seed >/dev/null 2>&1 || fail "seed run exited $?"
sqlite3 seed/save.db "update records set value = json_set(value, '$.showChessBtn', json('true'),
  '$._setting.isGuideEnd', json('true')) where key = 'SaveData'"
# Sign in, open the token offer, accept it; a jump once it is over. Where the video plays, it
# is skipped (a click on a skip button that never came would fail the run).
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' \
  '{"frame": 450, "click": "MainSceneLayer/chessBtn"}' '{"frame": 510, "click": "AdsLayer/playAdsBtn"}' \
  '{"frame": 1000, "touch": "down", "x": 800, "y": 1600}' '{"frame": 1010, "touch": "up"}' > ad.jsonl
sed '4a {"frame": 900, "click": "adSkipBtn"}' ad.jsonl > ad-skip.jsonl
# fault | tokens after | jumps after | a log line that must be there | one that must not
cases=(
  "|3|1|rewardVideoAd show  on main thread:|OnRewardError"
  "ad-load|0|1|OnRewardError: no ad available for slot|rewardVideoAd show"
  "ad-video|0|1|rewardVideoAd error  on main thread:|rewardVideoAd complete"
  "ad-timeout|0|1|OnRewardError: the ad request for slot 946805678 timed out|rewardVideoAd show"
)
for c in "${cases[@]}"; do
  IFS='|' read -r fault tokens jumps present absent <<<"$c"
  rm -rf data && cp -r seed data
  script=ad.jsonl
  [[ -n $fault ]] || script=ad-skip.jsonl
  HOPSPIRE_SERVICE_FAULTS=$fault "$HOPSPIRE" --headless --frames 1100 --input "$script" --data-dir data \
    --log "ad-$fault.log" --state "ad-$fault.json" 2>/dev/null || fail "${fault:-no fault}: exited $?"
  grep -qF "$present" "ad-$fault.log" || fail "${fault:-no fault}: no \"$present\": $(grep -v loadCount "ad-$fault.log" | tail -8)"
  ! grep -qF "$absent" "ad-$fault.log" || fail "${fault:-no fault}: \"$absent\" in the log"
  python3 - "ad-$fault.json" "$tokens" "$jumps" <<'PY' || fail "${fault:-no fault}: wrong state after the offer"
import json, sys
s = json.load(open(sys.argv[1]))
assert s["scene"] == "GameScene", s["scene"]
assert s["save"]["_chessNum"] == int(sys.argv[2]), s["save"]
assert s["save"]["_jumpTimes"] == int(sys.argv[3]), "input still blocked? %s" % s["save"]
assert s["flags"]["StopPlayerInput"] is False, s["flags"]
PY
done
echo "service_faults_ads: ok"
