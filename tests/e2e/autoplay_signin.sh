# On the shipped channel the climber signs in through the store's overlay by clicking it, as
# a player would, and climbs to the goal; a headless climb that stops short fails the run.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
"$HOPSPIRE" --headless --autoplay --level levels/demo --frames 40000 --data-dir data --log log.txt >out.txt \
  || fail "the climb on the shipped channel exited $?: $(tail -3 out.txt)"
grep -q 'login success:' log.txt || fail "no sign-in: $(grep -v loadCount log.txt | tail -5)"
grep -q 'autoplay: reached the goal' out.txt || fail "no goal: $(cat out.txt)"
code=0
"$HOPSPIRE" --headless --autoplay --level levels/demo --frames 600 --data-dir short --channel none >short.txt || code=$?
[[ $code -ne 0 ]] || fail "a climb cut short exited 0: $(cat short.txt)"
grep -q 'autoplay: did not reach the goal' short.txt || fail "a climb cut short does not say so: $(cat short.txt)"
echo "autoplay_signin: ok"
