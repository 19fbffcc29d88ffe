# Shared by the end-to-end scripts: $1 is the hopspire binary, $2 the source tree.
set -euo pipefail
HOPSPIRE=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The autoplay climber twice on map $1 (at most $2 frames), headless from fresh data folders
# data-a and data-b: both reach the goal with no error line, with the same snapshot
# (state-a.json, state-b.json) and the same climb in the log (log-a.txt, log-b.txt).
climb_twice() {
  local level=$1 frames=$2 run start
  for run in a b; do
    start=$(date +%s)
    "$HOPSPIRE" --headless --autoplay --level "$level" --frames "$frames" --data-dir "data-$run" --channel none \
      --log "log-$run.txt" --state "state-$run.json" > "out-$run.txt" || fail "run $run exited $?"
    echo "run $run: $(( $(date +%s) - start )) s of wall time"
    grep -q '^\[error\]' "log-$run.txt" && fail "errors in the log: $(grep '^\[error\]' "log-$run.txt" | head -5)"
    grep -q 'autoplay: reached the goal after [0-9]* frames, game time [0-9.]* s, [0-9]* jumps' "out-$run.txt" \
      || fail "no climb summary: $(tail -3 "out-$run.txt")"
  done
  cmp -s state-a.json state-b.json || fail "the two runs differ: $(diff <(python3 -m json.tool state-a.json) \
    <(python3 -m json.tool state-b.json) | head -10)"
  cmp -s <(grep 'autoplay:' log-a.txt) <(grep 'autoplay:' log-b.txt) || fail "the two climbs went differently"
}
