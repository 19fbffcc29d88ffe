# Everything a run writes is the player's alone whatever the umask: folders it makes 0700,
# files 0600, an older wider log narrowed. The log keeps the sign-in line with the account.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
umask 022
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
printf '%s\n' '{"frame": 240, "click": "loginBtn"}' '{"frame": 300, "click": "signInBtn"}' > in.jsonl
mkdir -p old && echo stale > old/log.txt && chmod 644 old/log.txt
mode() { stat -c %a "$1"; }
"$HOPSPIRE" --headless --frames 600 --input in.jsonl --data-dir data/deep --log logs/new/log.txt \
  --state out/state.json --screenshot 599:shots/play.png 2>/dev/null || fail "run exited $?"
"$HOPSPIRE" --headless --frames 10 --channel none --data-dir data/deep --log old/log.txt 2>/dev/null \
  || fail "second run exited $?"
for f in data data/deep logs logs/new out shots; do
  [[ $(mode "$f") == 700 ]] || fail "folder $f is $(mode "$f"), not 700"
done
for f in logs/new/log.txt out/state.json shots/play.png old/log.txt data/deep/save.db data/deep/store_account.json \
         data/deep/analytics.jsonl; do
  [[ -f $f ]] || fail "$f was not written"
  [[ $(mode "$f") == 600 ]] || fail "$f is $(mode "$f"), not 600"
done
[[ $(mode old) == 755 ]] || fail "a folder of the user's changed its mode"
grep -q 'login success:StoreUser{objectId=' logs/new/log.txt || fail "the log lost the sign-in line"
! grep -q stale old/log.txt || fail "the older log was not replaced"
echo "private_files: ok"
