# A read-only data folder, and a read-only database in a writable one: the game loads the
# stored progress, says once that progress will not be saved, plays to the end, and leaves
# the stored record exactly as it was.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
for ((f = 40; f < 300; f += 10)); do
  printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 2))
done > saves.jsonl
# Root ignores file modes; without the override capability it is held to them like anyone.
as_player() {
  if (( EUID == 0 )); then setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"; else "$@"; fi
}
for case in folder database; do
  export XDG_DATA_HOME=$WORK/$case
  DATA=$XDG_DATA_HOME/hopspire
  DB=$DATA/save.db
  "$HOPSPIRE" --headless --frames 300 --input saves.jsonl --data-dir "$DATA" 2>/dev/null || fail "$case: first run exited $?"
  record=$(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'")
  record=${record/'"_jumpTimes":0'/'"_jumpTimes":7'}
  sqlite3 "$DB" "UPDATE records SET value = '$record' WHERE key = 'SaveData'; PRAGMA wal_checkpoint(TRUNCATE);" >/dev/null
  # Closed cleanly: no journal left, so the store would have to create one.
  rm -f "$DB-wal" "$DB-shm"
  before=$(sha256sum "$DB")
  case $case in
    folder) chmod 0500 "$DATA" ;;
    database) chmod 0400 "$DB" ;;
  esac
  status=0
  as_player "$HOPSPIRE" --headless --frames 300 --input saves.jsonl --data-dir "$DATA" \
    --log "$case.log" --state "$case.json" 2>"$case.err" || status=$?
  chmod 0700 "$DATA"; chmod 0600 "$DB"
  (( status == 0 )) || fail "$case: the game exited $status"
  grep -q '"frame": 299' "$case.json" || fail "$case: the run stopped early"
  grep -q '读存档SaveData' "$case.log" || fail "$case: the stored record was not loaded: $(grep 'save store' "$case.log")"
  [[ $(jq '.save._jumpTimes' "$case.json") == 7 ]] || fail "$case: the game did not play on from the stored progress"
  n=$(grep -c 'save store' "$case.log" || true)
  (( n == 1 )) || fail "$case: $n save store lines, expected one: $(grep 'save store' "$case.log")"
  grep -q 'progress made from now on is not saved' "$case.log" || fail "$case: no word that progress is not saved"
  grep -q '^\[error\]' <(grep -v 'save store' "$case.log") && fail "$case: other errors: $(grep '^\[error\]' "$case.log")"
  [[ $(sha256sum "$DB") == "$before" ]] || fail "$case: the database file changed"
  [[ $(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'") == "$record" ]] || fail "$case: record changed"
done
echo "fault_readonly: ok"
