# Crash safety: the headless game climbs the demonstration tower (saving at every landing, and
# at a pause every few frames) and is killed with SIGKILL at random moments. After each kill
# the database must open, pass its integrity check, and hold exactly the newest record the run
# committed (or none, if it had committed nothing yet), a whole record like those a run that is
# not killed commits.
# KILLS sets the number of kills mid-run (default 30; scripts/killtest runs 300 or more).
source "$(dirname "$0")/lib.bash"
KILLS=${KILLS:-30}
export HOPSPIRE_ASSETS=${HOPSPIRE_ASSETS:-$SRC/assets}
cd "$WORK"
export XDG_DATA_HOME=$WORK/xdg
DATA=$XDG_DATA_HOME/hopspire
DB=$DATA/save.db
FRAMES=2200
# The demo climb, with a pause (which saves) and a resume every eight frames besides.
{
  cat "$SRC/tests/e2e/play_demo.jsonl"
  for ((f = 40; f < FRAMES; f += 8)); do
    printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 2))
  done
} > climb.jsonl
args=(--headless --frames $FRAMES --level levels/demo --input climb.jsonl --data-dir "$DATA" --channel none)
play() { "$HOPSPIRE" "${args[@]}" "$@"; }
now_ms() { date +%s%3N; }
q() { sqlite3 "$DB" "$@"; }

# A first run creates the database; then every committed record is also appended to a
# history table, in the same transaction, so a check can tell which record was the newest.
play --log first.log 2>/dev/null || fail "the first run exited $?"
q "CREATE TABLE history(n INTEGER PRIMARY KEY, value TEXT NOT NULL);
   CREATE TRIGGER keep_insert AFTER INSERT ON records WHEN new.key = 'SaveData'
     BEGIN INSERT INTO history(value) VALUES(new.value); END;
   CREATE TRIGGER keep_update AFTER UPDATE ON records WHEN new.key = 'SaveData'
     BEGIN INSERT INTO history(value) VALUES(new.value); END;" || fail "cannot add the history table"
fresh() { q "DELETE FROM records; DELETE FROM history;" || fail "cannot clear the record"; }

# The reference: a climb from a fresh record, not killed. It says how long a run lasts and
# which records a run commits.
fresh
start=$(now_ms)
play --log reference.log --state reference.json 2>/dev/null || fail "the reference run exited $?"
span=$(( $(now_ms) - start ))
(( span > 0 )) || span=1
landing=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['save']['_jumpTimes'])" reference.json)
(( landing >= 11 )) || fail "the reference climb made only $landing jumps"
q "SELECT value FROM history" > reference.txt
saves=$(wc -l < reference.txt)
(( saves > 100 )) || fail "the reference run committed only $saves records"
keys=$(head -1 reference.txt | jq -c 'keys')
# Landing saves change the record between pauses: it must not be the same record throughout.
(( $(sort -u reference.txt | wc -l) > landing )) || fail "the records do not follow the climb"

killed=0 finished=0 failures=0
check() {
  local integrity value newest
  integrity=$(q "PRAGMA integrity_check" 2>&1) || { echo "kill $i: database does not open: $integrity"; return 1; }
  [[ $integrity == ok ]] || { echo "kill $i: integrity: $integrity"; return 1; }
  value=$(q "SELECT value FROM records WHERE key = 'SaveData'") || return 1
  newest=$(q "SELECT value FROM history ORDER BY n DESC LIMIT 1") || return 1
  [[ $value == "$newest" ]] || { echo "kill $i: the record is not the newest committed one: $value"; return 1; }
  if [[ -n $value ]]; then
    jq -e . >/dev/null 2>&1 <<<"$value" || { echo "kill $i: record is not JSON: $value"; return 1; }
    # Which landings get their own commit depends on timing (a record still waiting for the
    # writer is replaced by a newer one), so the record is checked for its make-up, not looked up.
    [[ $(jq -c 'keys' <<<"$value") == "$keys" ]] || { echo "kill $i: a record of another make-up: $value"; return 1; }
  fi
  if compgen -G "$DATA/*corrupt*" >/dev/null; then echo "kill $i: a file was kept aside"; return 1; fi
  q "SELECT key FROM records" | grep -q corrupt && { echo "kill $i: a record was kept aside"; return 1; }
  return 0
}
# Runs until KILLS of them were killed mid-run (one that finishes first does not count). The
# reference may have run on a busy machine and later runs much faster: a run that finishes
# before its kill shows that a run now takes at most that long, and the kills are drawn from
# that shorter span from then on.
for ((i = 1; killed < KILLS && i <= 4 * KILLS; i++)); do
  # Each run climbs from a fresh record, so a kill cannot pass on a leftover.
  fresh
  # Started directly (not through a function) so $! is the game itself.
  "$HOPSPIRE" "${args[@]}" 2>/dev/null &
  pid=$!
  delay=$((RANDOM * 32768 + RANDOM))
  delay=$((delay % span + 1))
  sleep "$(awk -v ms=$delay 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL $pid 2>/dev/null || true   # it may have finished already
  status=0
  { wait $pid; } 2>/dev/null || status=$?
  if (( status == 137 )); then ((++killed)); elif (( status == 0 )); then
    ((++finished))
    span=$delay
  else
    echo "run $i exited $status"; ((++failures)); continue
  fi
  check || ((++failures))
done

# After all that the game still starts normally from the last record and reads it back. A last
# kill that came before the first commit left nothing to read: one clean run commits a record.
if [[ -z $(q "SELECT value FROM records WHERE key = 'SaveData'") ]]; then
  play --log refill.log 2>/dev/null || fail "the refilling run exited $?"
fi
play --log last.log 2>/dev/null || fail "the last run exited $?"
grep -q '读存档SaveData' last.log || fail "the last run did not read the record"
if grep -E 'cannot be read back|kept it aside|not a readable database' last.log; then fail "the last run found damage"; fi
echo "kill_loop: $((i - 1)) runs, $killed killed mid-run, $finished finished first, $failures failures;" \
     "$saves records per climb"
(( failures == 0 )) || fail "$failures runs left a bad database"
(( killed >= KILLS )) || fail "only $killed runs of $((i - 1)) were killed mid-run"
