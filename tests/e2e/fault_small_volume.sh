# The data folder on a tiny real file system (a tmpfs of 256 KiB and one of 1 MiB, mounted
# here): a session that saves a thousand times keeps every save, the record on disk is the
# one the game ended with, and quitting leaves no journal behind. A volume filled to the last
# byte before a launch: the game loads the stored progress and plays on, the record stays
# whole, and the next launch with room saves again.
# Mounting needs root (as in CI); elsewhere the test is skipped (exit 77).
source "$(dirname "$0")/lib.bash"
cd "$WORK"
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Most of the demo climb, short of the paid save point, with a pause (a save) every other frame: many
# more commits than jumps.
FRAMES=2200
{
  jq -c 'select(.frame < 1500)' "$SRC/tests/e2e/play_demo.jsonl"
  for ((f = 40; f < FRAMES; f += 2)); do printf '{"frame": %d, "app": "pause"}\n{"frame": %d, "app": "resume"}\n' $f $((f + 1)); done
} > climb.jsonl
# Later launches have seen the guide and go on from where the frog came to rest: the offers
# the climb met are not theirs.
grep -v 'GuideLayer\|AdsLayer' climb.jsonl > again.jsonl
play() { "$HOPSPIRE" --headless --frames $FRAMES --level levels/demo --channel none --data-dir "$@"; }
stored() { sqlite3 "$1/save.db" "SELECT value FROM records WHERE key = 'SaveData'"; }
# The record on disk against the one the game ended with (the snapshot's "save").
same_record() {
  python3 - "$1" "$2" <<'PY'
import json, sys
stored, state = json.loads(sys.argv[1]), json.load(open(sys.argv[2]))["save"]
sys.exit(0 if stored == state else 1)
PY
}

for kib in 256 1024; do
  VOL=$WORK/vol-$kib
  mkdir -p "$VOL"
  if ! mount -t tmpfs -o size=${kib}k,mode=0700 tmpfs "$VOL" 2>/dev/null; then
    echo "fault_small_volume: skipped (cannot mount a tmpfs here)"
    exit 77
  fi
  mounts+=("$VOL")
  DATA=$VOL/hopspire

  # A long session: every save lands, the last one is the game's last state.
  play "$DATA" --input climb.jsonl --log run1-$kib.log --state run1-$kib.json 2>/dev/null || fail "$kib KiB: run 1 exited $?"
  saves=$(grep -c '写存档SaveData' run1-$kib.log)
  (( saves > 1000 )) || fail "$kib KiB: only $saves saves were made"
  grep -q '^\[error\]' run1-$kib.log && fail "$kib KiB: errors: $(grep '^\[error\]' run1-$kib.log | head -3)"
  same_record "$(stored "$DATA")" run1-$kib.json || fail "$kib KiB: the stored record is not the game's last: $(stored "$DATA")"
  jumps=$(jq '.save._jumpTimes' run1-$kib.json)
  [[ ! -e $DATA/save.db-wal && ! -e $DATA/save.db-shm ]] || fail "$kib KiB: the journal was left behind: $(ls -l "$DATA")"

  # The next launch goes on from there and saves as well.
  play "$DATA" --input again.jsonl --log run2-$kib.log --state run2-$kib.json 2>/dev/null || fail "$kib KiB: run 2 exited $?"
  grep -q '读存档SaveData' run2-$kib.log || fail "$kib KiB: run 2 did not read the record"
  same_record "$(stored "$DATA")" run2-$kib.json || fail "$kib KiB: run 2's record was not stored"
  jumps2=$(jq '.save._jumpTimes' run2-$kib.json)
  (( jumps2 > jumps )) || fail "$kib KiB: run 2 did not add jumps ($jumps then $jumps2)"

  # Full to the last byte before the launch: the progress is loaded and play goes on.
  before=$(stored "$DATA")
  dd if=/dev/zero of="$VOL/filler" bs=4k 2>/dev/null || true
  dd if=/dev/zero of="$VOL/filler2" bs=1 2>/dev/null || true
  play "$DATA" --input again.jsonl --log full-$kib.log --state full-$kib.json 2>/dev/null || fail "$kib KiB: the full run exited $?"
  grep -q '"frame": 2199' full-$kib.json || fail "$kib KiB: the full run stopped early"
  grep -q '读存档SaveData' full-$kib.log || fail "$kib KiB: the full run did not load the record"
  (( $(jq '.save._jumpTimes' full-$kib.json) > jumps2 )) || fail "$kib KiB: the full run did not play on from the record"
  n=$(grep -c '^\[error\] save store' full-$kib.log || true)
  (( n >= 1 && n <= 2 )) || fail "$kib KiB: expected the full disk said once, got $n lines: $(grep 'save store' full-$kib.log | head -3)"
  rm -f "$VOL/filler" "$VOL/filler2"
  [[ $(sqlite3 "$DATA/save.db" "PRAGMA integrity_check") == ok ]] || fail "$kib KiB: integrity after the full disk"
  [[ $(stored "$DATA") == "$before" ]] || fail "$kib KiB: the record stored before the full disk changed"

  # Room again: the next launch saves without a word of complaint.
  play "$DATA" --input again.jsonl --log after-$kib.log --state after-$kib.json 2>/dev/null || fail "$kib KiB: the run after exited $?"
  grep -q '^\[error\]' after-$kib.log && fail "$kib KiB: errors after the disk had room: $(grep '^\[error\]' after-$kib.log | head -3)"
  same_record "$(stored "$DATA")" after-$kib.json || fail "$kib KiB: the record after the full disk was not stored"
  echo "$kib KiB: run 1 $saves saves, $jumps jumps played and stored; run 2 $jumps2 stored; full run said it $n time(s)," \
       "played to $(jq '.save._jumpTimes' full-$kib.json) jumps, stored record kept; after: $(jq '.save._jumpTimes' after-$kib.json) stored"
done
echo "fault_small_volume: ok"
