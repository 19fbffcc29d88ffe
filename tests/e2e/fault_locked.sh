# Another program holding the save database's write lock for as long as it likes: the game
# plays its run to the end (landing and pause saves wait on the background writer, not on the
# frame), quits after a bounded wait saying what it could not write, and leaves the stored
# record whole; once the lock is gone the next run saves as usual.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
DATA=$WORK/data
DB=$DATA/save.db
{
  cat "$SRC/tests/e2e/play_demo.jsonl"
  for ((f = 40; f < 2200; f += 50)); do printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 2)); done
} > climb.jsonl
# Later launches have seen the guide and go on from where the frog came to rest (at the goal,
# the result up): the offers the climb met are not theirs.
grep -v 'GuideLayer\|AdsLayer' climb.jsonl > again.jsonl
play() { "$HOPSPIRE" --headless --frames 2200 --level levels/demo --channel none --data-dir "$DATA" "$@"; }
stored() { sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'"; }

play --input climb.jsonl --log first.log 2>/dev/null || fail "the first run exited $?"
before=$(stored)

# The other program: takes the write lock, says so, and keeps it until its input closes.
coproc LOCKER { python3 -c '
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN IMMEDIATE")
print("locked", flush=True)
sys.stdin.read()
c.execute("COMMIT")' "$DB"; }
read -r -t 10 word <&"${LOCKER[0]}" || fail "the other program did not get the lock"
[[ $word == locked ]] || fail "the other program said $word"

start=$(date +%s%3N)
status=0
play --input again.jsonl --log locked.log --state locked.json 2>/dev/null || status=$?
took=$(( $(date +%s%3N) - start ))
kill -0 "$LOCKER_PID" 2>/dev/null || fail "the other program let go of the lock before the game ended"
(( status == 0 )) || fail "the game exited $status under the lock"
grep -q '"frame": 2199' locked.json || fail "the run under the lock stopped early"
grep -q 'locked by another program; saving waits for it' locked.log || fail "no word of the lock: $(grep 'save store' locked.log)"
(( $(grep -c 'kept the save file locked' locked.log) == 1 )) || fail "the quit did not say once what it could not write"
[[ $(stored) == "$before" ]] || fail "the stored record changed under the lock"
exec {LOCKER[1]}>&-
wait "$LOCKER_PID" || fail "the other program failed"

play --input again.jsonl --log after.log --state after.json 2>/dev/null || fail "the run after the lock exited $?"
grep -q '^\[error\] save store' after.log && fail "errors after the lock: $(grep 'save store' after.log)"
[[ $(stored | jq '._jumpTimes') == $(jq '.save._jumpTimes' after.json) ]] || fail "the run after the lock did not save"
echo "fault_locked: ok (the run under the lock took $took ms of wall time, with a bounded wait at quit)"
