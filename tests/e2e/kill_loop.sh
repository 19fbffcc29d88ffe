# Crash safety: the headless game saves on every pause of a save-heavy script and is killed
# with SIGKILL at random moments. After each kill the database must open, pass its integrity
# check, and hold a record that parses and is exactly the one committed before the run.
# KILLS sets the number of kills mid-run (default 30; scripts/killtest runs 300 or more).
source "$(dirname "$0")/lib.bash"
KILLS=${KILLS:-30}
export HOPSPIRE_ASSETS=${HOPSPIRE_ASSETS:-$SRC/assets}
cd "$WORK"
export XDG_DATA_HOME=$WORK/xdg
DATA=$XDG_DATA_HOME/hopspire
DB=$DATA/save.db
FRAMES=3000
# A pause (which saves) and a resume every four frames.
for ((f = 40; f < FRAMES; f += 4)); do
  printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 2))
done > heavy.jsonl
args=(--headless --frames $FRAMES --input heavy.jsonl --data-dir "$DATA")
play() { "$HOPSPIRE" "${args[@]}" "$@"; }
now_ms() { date +%s%3N; }

# A full run first: it must save, and it says how long a run lasts.
start=$(now_ms)
play --log first.log 2>/dev/null || fail "the unkilled run exited $?"
span=$(( $(now_ms) - start ))
(( span > 0 )) || span=1
saves=$(grep -c '写存档SaveData' first.log || true)
(( saves > 100 )) || fail "the save-heavy run saved only $saves times"
base=$(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'")
[[ $base == *'"_jumpTimes":0'* ]] || fail "unexpected first record: $base"

killed=0 finished=0 failures=0
check() { # $1: the record committed before the run
  local integrity value
  integrity=$(sqlite3 "$DB" "PRAGMA integrity_check" 2>&1) || { echo "kill $i: database does not open: $integrity"; return 1; }
  [[ $integrity == ok ]] || { echo "kill $i: integrity: $integrity"; return 1; }
  value=$(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'") || return 1
  jq -e . >/dev/null 2>&1 <<<"$value" || { echo "kill $i: record is not JSON: $value"; return 1; }
  [[ $value == "$1" ]] || { echo "kill $i: record differs from the committed one: $value"; return 1; }
  if compgen -G "$DATA/*corrupt*" >/dev/null; then echo "kill $i: a file was kept aside"; return 1; fi
  sqlite3 "$DB" "SELECT key FROM records" | grep -q corrupt && { echo "kill $i: a record was kept aside"; return 1; }
  return 0
}
# Runs until KILLS of them were killed mid-run (one that finishes first does not count).
for ((i = 1; killed < KILLS && i <= 2 * KILLS; i++)); do
  # Each run starts from a record of its own, so a kill cannot pass on a leftover.
  record=${base/'"_jumpTimes":0'/"\"_jumpTimes\":$i"}
  sqlite3 "$DB" "UPDATE records SET value = '${record//\'/\'\'}' WHERE key = 'SaveData'" || fail "cannot seed run $i"
  # Started directly (not through a function) so $! is the game itself.
  "$HOPSPIRE" "${args[@]}" 2>/dev/null &
  pid=$!
  sleep "$(awk -v ms=$((RANDOM % span + 1)) 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL $pid 2>/dev/null || true   # it may have finished already
  status=0
  { wait $pid; } 2>/dev/null || status=$?
  if (( status == 137 )); then ((++killed)); elif (( status == 0 )); then ((++finished)); else
    echo "run $i exited $status"; ((++failures)); continue
  fi
  check "$record" || ((++failures))
done

# After all that the game still starts normally from the last record and reads it back.
play --log last.log 2>/dev/null || fail "the last run exited $?"
grep -q '读存档SaveData' last.log || fail "the last run did not read the record"
if grep -E 'cannot be read back|kept it aside|not a readable database' last.log; then fail "the last run found damage"; fi
echo "kill_loop: $((i - 1)) runs, $killed killed mid-run, $finished finished first, $failures failures"
(( failures == 0 )) || fail "$failures runs left a bad database"
(( killed >= KILLS )) || fail "only $killed runs of $((i - 1)) were killed mid-run"
