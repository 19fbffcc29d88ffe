# The compliance stand-in's play-time rule by the local clock (--now): a minor
# (HOPSPIRE_ACCOUNT_AGE under 18) plays only in the allowed hours, by default 20:00 to 21:00
# on Fridays, Saturdays and Sundays; an adult always. A refusal is only logged and the player
# stays on the title; the end of the hours during play is logged too, and play goes on.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' > in.jsonl
# age | hours setting | --now | code reported | scene at the end
cases=(
  "15||2026-01-01T12:00:00|9003 error Message: minors may play only fri,sat,sun 20:00-21:00|MainScene"
  "15||2026-01-02T20:00:00|500 error Message: play allowed|GameScene"
  "15||2026-01-05T20:30:00|9003|MainScene"
  "17|daily 8-22|2026-01-01T12:00:00|500|GameScene"
  "17|daily 8-22|2026-01-01T22:00:00|9003 error Message: minors may play only daily 08:00-22:00|MainScene"
  "30||2026-01-01T03:00:00|500|GameScene"
  "||2026-01-01T03:00:00|500|GameScene"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r age hours now code scene <<<"$c"
  n=$((n + 1))
  rm -rf data
  HOPSPIRE_ACCOUNT_AGE=$age HOPSPIRE_MINOR_HOURS=$hours "$HOPSPIRE" --headless --frames 600 --input in.jsonl \
    --data-dir data --now "$now" --log "$n.log" --state "$n.json" 2>/dev/null || fail "case $n ($c): exited $?"
  grep -qF "code: $code" "$n.log" || fail "case $n ($c): no \"code: $code\": $(grep 'code:' "$n.log")"
  [[ $(grep -c 'code: ' "$n.log") -eq 1 ]] || fail "case $n ($c): $(grep -c 'code: ' "$n.log") answers"
  grep -q "\"scene\": \"$scene\"" "$n.json" || fail "case $n ($c): not in $scene at the end"
done
# Let in at 20:59:50, the hours end during play: one line with the kit's code, and play goes on.
rm -rf data
HOPSPIRE_ACCOUNT_AGE=15 "$HOPSPIRE" --headless --frames 900 --input in.jsonl --data-dir data \
  --now 2026-01-02T20:59:50 --log over.log --state over.json 2>/dev/null || fail "late run exited $?"
grep -q 'code: 500' over.log || fail "the late minor was not let in"
[[ $(grep -c 'code: 9004 error Message: the hours a minor may play are over' over.log) -eq 1 ]] \
  || fail "the end of the hours was not reported once: $(grep 'code:' over.log)"
grep -q '"scene": "GameScene"' over.json || fail "play did not go on after the end of the hours"
echo "compliance_play_time: ok (${#cases[@]} clocks)"
