# Each sign-in failure played end to end through HOPSPIRE_SERVICE_FAULTS: the store refuses
# the confirmed sign-in, the sign-in fails outside the store's own errors, or the store does
# not answer in time. Each is logged the game's way and leaves the player on the title, with
# no account remembered; a press of the button without the fault then gets in.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' > confirm.jsonl
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' > press.jsonl
# fault | script | frames | failure line | store error line (or "none")
cases=(
  "sign-in-refused|confirm|600|登录失败:the store refused the sign-in|encounter exception:80103 message:the store refused the sign-in"
  "sign-in-failed|press|600|登录失败:the sign-in service could not be reached|none"
  "store-timeout|press|700|登录失败:the store did not answer in time|encounter exception:80105 message:the store did not answer in time"
)
for c in "${cases[@]}"; do
  IFS='|' read -r fault script frames failure storeLine <<<"$c"
  rm -rf data
  HOPSPIRE_SERVICE_FAULTS=$fault "$HOPSPIRE" --headless --frames "$frames" --input "$script.jsonl" --data-dir data \
    --log "$fault.log" --state "$fault.json" 2>/dev/null || fail "$fault: exited $?"
  grep -qF "[error] $failure" "$fault.log" || fail "$fault: no \"$failure\": $(grep -v loadCount "$fault.log" | tail -6)"
  if [[ $storeLine == none ]]; then
    ! grep -q 'encounter exception' "$fault.log" || fail "$fault: reported as the store's own error"
  else
    grep -qF "$storeLine" "$fault.log" || fail "$fault: no store error line \"$storeLine\""
  fi
  ! grep -q 'code: 500\|scene "GameScene" shown\|login success' "$fault.log" || fail "$fault: got into play anyway"
  grep -q '"scene": "MainScene"' "$fault.json" || fail "$fault: not on the title at the end"
  [[ ! -e data/store_account.json ]] || fail "$fault: an account was remembered"
done
"$HOPSPIRE" --headless --frames 600 --input confirm.jsonl --data-dir data --log after.log 2>/dev/null || fail "exit $?"
grep -q 'scene "GameScene" shown' after.log || fail "without the fault the same presses did not get in"
echo "service_faults_sign_in: ok"
