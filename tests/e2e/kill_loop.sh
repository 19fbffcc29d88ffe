# Crash safety and loss: the headless game climbs the demonstration tower, saving at every
# landing on its background writer, and is killed with SIGKILL at a random moment. After each
# kill the database must pass its integrity check, and the game itself, started again on the
# killed data, must show what the player had reached: the jumps, tokens, position and time of
# the last landing the killed game had logged, or of the one before (the landing being
# written when the kill came). The killed game logs each landing before handing its record to
# the writer, so the log never claims more than the game had done.
# Each run is killed once it has reached a frame drawn at random (its --state-at snapshot of
# that frame is there), so the kills fall all over the climb however busy the machine is, and
# KILL_JOBS runs (default 4) are under way at a time, each in a folder of its own.
# KILLS sets the number of kills mid-run (default 30; scripts/killtest runs 300 or more).
source "$(dirname "$0")/lib.bash"
KILLS=${KILLS:-30}
export HOPSPIRE_ASSETS=${HOPSPIRE_ASSETS:-$SRC/assets}
cd "$WORK"
DATA=$WORK/data

# The demo climb, a frame at least every millisecond: unpaced, a headless run is some 25 times
# faster than play and lands the frog every few milliseconds, closer together than any player
# can; at this pace landings are still ten times closer than in play.
cp "$SRC/tests/e2e/play_demo.jsonl" climb.jsonl
export HOPSPIRE_HEADLESS_FRAME_MS=${HOPSPIRE_HEADLESS_FRAME_MS:-1}
FRAMES=2200
args=(--headless --frames $FRAMES --level levels/demo --input "$WORK/climb.jsonl" --channel none)
# What the game shows of the record in the data folder $1 once started again: its own reading
# of it, in reopen.json and reopen.log of the working folder.
reopen() {
  rm -f reopen.json
  HOPSPIRE_HEADLESS_FRAME_MS= "$HOPSPIRE" --headless --frames 1 --data-dir "$1" --channel none --log reopen.log --state reopen.json 2>/dev/null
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

# The reference: a climb not killed says how many landings a run has and how it ends.
rm -rf "$DATA"
"$HOPSPIRE" "${args[@]}" --data-dir "$DATA" --log reference.log --state reference.json 2>/dev/null \
  || fail "the reference run exited $?"
landings=$(grep -c 'autosave: landing' reference.log)
(( landings >= 11 )) || fail "the reference climb logged only $landings landings"
reopen "$DATA" || fail "reopening the reference run's data exited $?"
# Not killed, it saved once more when it quit: the reopened game shows that last state.
[[ $(jq -c '.save | [._jumpTimes, ._chessNum, .frogPos, ._usedTime]' reopen.json) == \
   "$(jq -c '.save | [._jumpTimes, ._chessNum, .frogPos, ._usedTime]' reference.json)" ]] \
  || fail "the reference run's data does not reopen as it ended"

# The verdict on the data a killed run left in the working folder: "killed LAG" (how many
# landings its record is behind) or "fail WHY".
check() {
  local integrity verdict damage
  # The game is the first to open the data the kill left.
  reopen data || { echo "fail the game on the killed data exited $?"; return; }
  damage=$(grep -E 'cannot be read back|kept it aside|not a readable database|^\[error\] save store' reopen.log) \
    && { echo "fail the game found damage: ${damage//$'\n'/ | }"; return; }
  integrity=$(sqlite3 data/save.db "PRAGMA integrity_check" 2>&1) || { echo "fail database does not open: $integrity"; return; }
  [[ $integrity == ok ]] || { echo "fail integrity: $integrity"; return; }
  verdict=$(behind reopen.json run.log "$WORK/reference.json")
  set -- $verdict
  [[ $1 != none ]] || { echo "fail the game shows a state no landing had (of $2 logged): $3"; return; }
  (( $1 <= 1 )) || { echo "fail the game shows landing $(( $2 - $1 )) of $2 logged: $1 behind"; return; }
  echo "killed $1"
}
exec {nap}<> <(:) # a pipe nobody writes: read -t on it waits without starting a process
# Run $1, in the folder k$1: the climb from new data, killed with SIGKILL once it has reached
# its frame. Its verdict (killed LAG, fail WHY, finished, exited STATUS) goes to k$1/verdict,
# written last.
run_one() {
  local i=$1 at pid state status=0 verdict
  mkdir -p "$WORK/k$i" && cd "$WORK/k$i"
  at=$(( (RANDOM * 32768 + RANDOM) % FRAMES ))
  # Started directly (not through a function) so $! is the game itself.
  "$HOPSPIRE" "${args[@]}" --data-dir data --log run.log --state-at "$at:at.json" 2>/dev/null &
  pid=$!
  # Until the snapshot is there or the game has ended (a zombie until it is waited for).
  while [[ ! -e at.json ]]; do
    read -r _ _ state _ 2>/dev/null < "/proc/$pid/stat" || break
    [[ $state == Z ]] && break
    read -rt 0.002 -u $nap || true
  done
  read -rt "0.00$((RANDOM % 4))" -u $nap || true # and up to a few frames more
  kill -KILL $pid 2>/dev/null || true # it may have finished already
  { wait $pid; } 2>/dev/null || status=$?
  if (( status == 137 )); then verdict=$(check)
  elif (( status == 0 )); then verdict=finished
  else verdict="exited $status"
  fi
  echo "$verdict" > verdict.part && mv verdict.part verdict
}

killed=0 finished=0 failures=0 worst=0 runs=0
declare -A lag=() running=()
# Takes in the verdicts of the runs that have ended; the folders of the good ones go.
collect() {
  local i kind value
  for i in "${!running[@]}"; do
    [[ -f $WORK/k$i/verdict ]] || continue
    unset "running[$i]"
    read -r kind value < "$WORK/k$i/verdict"
    case $kind in
      killed)
        killed=$((killed + 1))
        lag[$value]=$(( ${lag[$value]:-0} + 1 ))
        (( value <= worst )) || worst=$value
        rm -rf "$WORK/k$i" ;;
      finished) finished=$((finished + 1)); rm -rf "$WORK/k$i" ;;
      fail) killed=$((killed + 1)); failures=$((failures + 1)); echo "kill $i: $(cut -d' ' -f2- "$WORK/k$i/verdict")" ;;
      *) failures=$((failures + 1)); echo "run $i $kind $value" ;;
    esac
  done
}
# Runs until KILLS of them were killed mid-run (one that finishes first does not count).
JOBS=${KILL_JOBS:-4}
while (( ${#running[@]} > 0 || (killed < KILLS && runs < 4 * KILLS) )); do
  if (( killed + ${#running[@]} < KILLS && ${#running[@]} < JOBS && runs < 4 * KILLS )); then
    runs=$((runs + 1))
    run_one $runs &
    running[$runs]=1
  else
    status=0
    wait -n 2>/dev/null || status=$?
    collect
    if (( status == 127 )); then # no run left under way: the ones without a verdict broke off
      for i in "${!running[@]}"; do echo "run $i ended without a verdict"; failures=$((failures + 1)); unset "running[$i]"; done
    fi
  fi
done

summary=""
for k in $(printf '%s\n' "${!lag[@]}" | sort -n); do summary+=" ${lag[$k]} at $k behind;"; done
echo "kill_loop: $runs runs, $killed killed mid-run, $finished finished first, $failures failures;" \
     "$landings landings per climb; reopened records:$summary worst $worst"
(( failures == 0 )) || fail "$failures killed runs lost more than the landing being written"
(( killed >= KILLS )) || fail "only $killed runs of $runs were killed mid-run"
