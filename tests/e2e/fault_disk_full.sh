# A data folder that cannot take another byte (a file size limit the game runs under): the
# game plays to the end and quits normally, says so once, and the record stored before is
# still there, whole, for the next run.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME=$WORK/xdg
DATA=$XDG_DATA_HOME/hopspire
DB=$DATA/save.db
for ((f = 40; f < 600; f += 10)); do
  printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 2))
done > saves.jsonl
play() { "$HOPSPIRE" --headless --frames 600 --input saves.jsonl --data-dir "$DATA" "$@"; }

play --log first.log 2>/dev/null || fail "the first run exited $?"
record=$(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'")
record=${record/'"_jumpTimes":0'/'"_jumpTimes":42'}
sqlite3 "$DB" "UPDATE records SET value = '$record' WHERE key = 'SaveData'" || fail "cannot seed the record"

# Smaller than the store's shared index: no file of the store may grow at all. By default
# the kernel kills a process that writes past the limit; the game must see an error instead.
status=0
prlimit --fsize=20000 "$HOPSPIRE" --headless --frames 600 --input saves.jsonl --data-dir "$DATA" \
  --log full.log --state full.json 2>full.err || status=$?
(( status == 0 )) || fail "the game did not survive the full disk: exit $status"
grep -q '"frame": 599' full.json || fail "the run stopped early: $(head -c 200 full.json)"
attempts=$(grep -c '写存档SaveData' full.log || true)
(( attempts >= 50 )) || fail "only $attempts saves were attempted"
store_errors=$(grep -c '^\[error\] save store' full.log || true)
(( store_errors >= 1 && store_errors <= 2 )) || fail "expected the save failure once, got $store_errors lines: $(grep 'save store' full.log | head -5)"

[[ $(sqlite3 "$DB" "PRAGMA integrity_check") == ok ]] || fail "integrity check after the full disk"
[[ $(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'") == "$record" ]] \
  || fail "the record stored before the full disk changed"

# Room again: the next run reads that record and saves without a word of complaint.
play --log after.log 2>/dev/null || fail "the run after the full disk exited $?"
grep -q '读存档SaveData' after.log || fail "the run after the full disk did not read the record"
if grep -E '^\[error\] save store|cannot be read back' after.log; then fail "errors after the disk had room"; fi
[[ $(sqlite3 "$DB" "SELECT value FROM records WHERE key = 'SaveData'") == "$record" ]] || fail "record lost after recovery"
echo "fault_disk_full: ok ($attempts saves refused with $store_errors error lines)"
