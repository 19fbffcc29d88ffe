# Crash safety and loss: the headless game climbs the demonstration tower, saving at every
# landing on its background writer, and is killed with SIGKILL at a random moment. After each
# kill the database must pass its integrity check, and the game itself, started again on the
# killed data, must show what the player had reached: the jumps, tokens, position and time of
# the last landing the killed game had logged, or of the one before (the landing being
# written when the kill came). The killed game logs each landing before handing its record to
# the writer, so the log never claims more than the game had done.
# KILLS sets the number of kills mid-run (default 30; scripts/killtest runs 300 or more).
source "$(dirname "$0")/lib.bash"
KILLS=${KILLS:-30}
export HOPSPIRE_ASSETS=${HOPSPIRE_ASSETS:-$SRC/assets}
cd "$WORK"
DATA=$WORK/data
DB=$DATA/save.db

# The demo climb, a frame at least every millisecond: unpaced, a headless run is some 25 times
# faster than play and lands the frog every few milliseconds, closer together than any player
# can; at this pace landings are still ten times closer than in play.
cp "$SRC/tests/e2e/play_demo.jsonl" climb.jsonl
export HOPSPIRE_HEADLESS_FRAME_MS=${HOPSPIRE_HEADLESS_FRAME_MS:-1}
FRAMES=2200
args=(--headless --frames $FRAMES --level levels/demo --input climb.jsonl --data-dir "$DATA" --channel none)
now_ms() { date +%s%3N; }
# What the game shows of the record in $DATA once started again: its own reading of it.
reopen() {
  rm -f reopen.json
  HOPSPIRE_HEADLESS_FRAME_MS= "$HOPSPIRE" --headless --frames 1 --data-dir "$DATA" --channel none --log reopen.log --state reopen.json 2>/dev/null
}
# Compares what the reopened game shows ($1, its snapshot) with what the killed run had handed
# to its writer ($2, its log: every save logs what it holds, each landing is logged before
# its save); prints how many landings the record is behind, or why it matches none. A run
# killed while it quit may have stored its last state, the reference run's ($3): the newest.
behind() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, os, sys
fields = ("_jumpTimes", "_chessNum", "frogPos", "_usedTime")
pick = lambda record: {f: record[f] for f in fields}
shown = pick(json.load(open(sys.argv[1]))["save"])
# Before anything was saved, the game starts from a new record.
states = [({"_jumpTimes": 0, "_chessNum": 0, "frogPos": [0.0, 0.0, 0.0], "_usedTime": 0.0}, 0)]
landings = 0
if os.path.exists(sys.argv[2]):  # a run killed at once has no log yet
    for line in open(sys.argv[2], encoding="utf-8"):
        if line.startswith("[info] autosave: landing "):
            landings += 1
        elif line.startswith("[info] save handed to the writer "):
            states.append((json.loads(line[len("[info] save handed to the writer "):]), landings))
if pick(json.load(open(sys.argv[3]))["save"]) == shown:
    print(0, landings)
    sys.exit(0)
for state, seen in reversed(states):
    if all(state[f] == shown[f] for f in fields):
        print(landings - seen, landings)
        sys.exit(0)
print("none", landings, json.dumps(shown))
PY
}

# The reference: a climb not killed says how long a run lasts and how many landings it has.
rm -rf "$DATA"
start=$(now_ms)
"$HOPSPIRE" "${args[@]}" --log reference.log --state reference.json 2>/dev/null || fail "the reference run exited $?"
span=$(( $(now_ms) - start ))
(( span > 0 )) || span=1
landings=$(grep -c 'autosave: landing' reference.log)
(( landings >= 11 )) || fail "the reference climb logged only $landings landings"
reopen || fail "reopening the reference run's data exited $?"
# Not killed, it saved once more when it quit: the reopened game shows that last state.
[[ $(jq -c '.save | [._jumpTimes, ._chessNum, .frogPos, ._usedTime]' reopen.json) == \
   "$(jq -c '.save | [._jumpTimes, ._chessNum, .frogPos, ._usedTime]' reference.json)" ]] \
  || fail "the reference run's data does not reopen as it ended"

killed=0 finished=0 failures=0 worst=0
declare -A lag=()
check() {
  local integrity verdict
  # The game is the first to open the data the kill left.
  reopen || { echo "kill $i: the game on the killed data exited $?"; return 1; }
  if grep -E 'cannot be read back|kept it aside|not a readable database|^\[error\] save store' reopen.log; then
    echo "kill $i: the game found damage"; return 1
  fi
  integrity=$(sqlite3 "$DB" "PRAGMA integrity_check" 2>&1) || { echo "kill $i: database does not open: $integrity"; return 1; }
  [[ $integrity == ok ]] || { echo "kill $i: integrity: $integrity"; return 1; }
  verdict=$(behind reopen.json "run-$i.log" reference.json)
  set -- $verdict
  [[ $1 != none ]] || { echo "kill $i: the game shows a state no landing had (of $2 logged): $3"; return 1; }
  lag[$1]=$(( ${lag[$1]:-0} + 1 ))
  (( $1 > worst )) && worst=$1
  (( $1 <= 1 )) || { echo "kill $i: the game shows landing $(( $2 - $1 )) of $2 logged: $1 behind"; return 1; }
  return 0
}
# Runs until KILLS of them were killed mid-run (one that finishes first does not count). A run
# that finishes before its kill shows that a run now takes at most that long, and the kills
# are drawn from that shorter span from then on.
for ((i = 1; killed < KILLS && i <= 4 * KILLS; i++)); do
  rm -rf "$DATA"
  # Started directly (not through a function) so $! is the game itself.
  "$HOPSPIRE" "${args[@]}" --log "run-$i.log" 2>/dev/null &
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
    continue
  else
    echo "run $i exited $status"; ((++failures)); continue
  fi
  check || ((++failures))
done

summary=""
for k in $(printf '%s\n' "${!lag[@]}" | sort -n); do summary+=" ${lag[$k]} at $k behind;"; done
echo "kill_loop: $((i - 1)) runs, $killed killed mid-run, $finished finished first, $failures failures;" \
     "$landings landings per climb; reopened records:$summary worst $worst"
(( failures == 0 )) || fail "$failures killed runs lost more than the landing being written"
(( killed >= KILLS )) || fail "only $killed runs of $((i - 1)) were killed mid-run"
