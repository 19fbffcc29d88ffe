# The climb's stats against a scripted climb of the practice tower whose one fall is known
# (from the lift's foot at height 16 down to the floor at height 1), then what survives: a kill
# after the fall, a relaunch, a finished climb's bests and ghost after a restart, and a stats
# row that cannot be read back, which is kept aside like a corrupt record.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
run() { # data folder, input script, frames, state file
  "$HOPSPIRE" --headless --frames "$3" --level levels/demo --input "$2" --data-dir "$1" --channel none \
    --log "$1.log" --state "$4" || fail "run on $1 exited $?"
}
# The practice map's row of the stats table: each map keeps its own.
stats_of() { sqlite3 "$1/save.db" "SELECT value FROM climb_stats WHERE key = 'levels/demo'"; }

# The known climb: seven jumps, the lift's offer accepted, one fall of 15.
run plain "$SRC/tests/e2e/climb_fall_lift.jsonl" 1400 plain.json
grep -q '^\[error\]' plain.log && fail "errors in the log: $(grep '^\[error\]' plain.log | head -3)"
python3 - plain.json "$(stats_of plain)" <<'PY' || fail "stats of the scripted climb"
import json, sys
s = json.load(open(sys.argv[1]))
assert s["climbs"]["map"] == "levels/demo", s["climbs"]["map"]
c = s["climbs"]["stats"]["climb"]
assert (c["falls"], c["longFalls"], c["biggestFall"], c["heightLost"]) == (1, 0, 15, 15), c
assert [f["jumps"] for f in c["floors"]] == [7], c  # the practice tower is one floor
# Every counted step of the clock is one of the ghost's steps.
assert c["steps"] == round(s["save"]["_usedTime"] / 0.02) == s["climbs"]["track"]["steps"], (c, s["save"])
assert abs(c["floors"][0]["time"] - s["save"]["_usedTime"]) < 1e-3, c
assert not c["finished"] and s["climbs"]["stats"]["best"]["time"] is None
stored = json.loads(sys.argv[2])
assert stored["climb"] == c, "the store holds other stats than the game: %s" % stored
PY

# A kill after the fall: the stats are those of the last landing save, the track of the
# unfinished climb is known to have a gap.
"$HOPSPIRE" --headless --frames 100000000 --level levels/demo --input "$SRC/tests/e2e/climb_fall_lift.jsonl" \
  --data-dir killed --channel none --log killed.log &
pid=$!
# Killed once the store holds the seventh landing and the fall, however fast the machine is.
saved() {
  [ "$(sqlite3 killed/save.db "SELECT json_extract(value, '$._jumpTimes') FROM records WHERE key = 'SaveData'" 2>/dev/null)" = 7 ] &&
    [ "$(sqlite3 killed/save.db "SELECT json_extract(value, '$.climb.falls') FROM climb_stats WHERE key = 'levels/demo'" 2>/dev/null)" = 1 ]
}
for _ in $(seq 1200); do saved && break; kill -0 "$pid" 2>/dev/null || fail "the long run ended before the kill"; sleep 0.1; done
saved || fail "the long run never saved its seventh landing and the fall"
kill -KILL "$pid" 2>/dev/null || fail "the long run ended before the kill"
wait "$pid" 2>/dev/null || true
printf '%s\n' '{"frame": 82, "click": "MainScene/loginBtn"}' > login.jsonl
run killed login.jsonl 200 relaunched.json
python3 - relaunched.json <<'PY' || fail "stats after the kill"
import json, sys
s = json.load(open(sys.argv[1]))
c = s["climbs"]["stats"]["climb"]
assert (c["falls"], c["biggestFall"], c["heightLost"]) == (1, 15, 15), c
assert c["floors"][0]["jumps"] == 7 == s["save"]["_jumpTimes"], (c, s["save"])
assert s["climbs"]["track"] == {"steps": 0, "whole": False}, s["climbs"]["track"]
PY

# A finished climb, its restart and a relaunch: the bests and the ghost stay, the climb's
# own figures start again.
cp "$SRC/tests/e2e/play_demo.jsonl" finish.jsonl
echo '{"frame": 2100, "click": "PassLayer/restartGameBtn"}' >> finish.jsonl
run best finish.jsonl 2160 restarted.json
run best login.jsonl 200 again.json
python3 - restarted.json again.json <<'PY' || fail "bests after the restart"
import json, sys
for name in sys.argv[1:]:
    s = json.load(open(name))
    st = s["climbs"]["stats"]
    assert st["best"]["finished"] == 1 and st["best"]["jumps"] == 11, (name, st["best"])
    assert 25 < st["best"]["time"] < 27, (name, st["best"])
    assert st["climb"]["falls"] == 0 and not st["climb"]["finished"], (name, st["climb"])
    # The ghost holds the finished climb's steps up to the goal.
    assert s["climbs"]["ghost"]["steps"] == round(st["best"]["time"] / 0.02), (name, s["climbs"]["ghost"])
    assert 0 < s["climbs"]["ghost"]["bytes"] < 20000, s["climbs"]["ghost"]
PY

# The tower played from the same data folder has bests of its own: none yet.
"$HOPSPIRE" --headless --frames 200 --input login.jsonl --data-dir best --channel none --log tower.log \
  --state tower.json || fail "the tower's run exited $?"
python3 - tower.json <<'PY' || fail "the tower shows the practice map's bests"
import json, sys
c = json.load(open(sys.argv[1]))["climbs"]
assert c["map"] == "levels/tower", c["map"]
assert c["stats"]["best"] == {"finished": 0, "jumps": None, "splits": [], "time": None}, c["stats"]["best"]
assert c["ghost"]["steps"] == 0, c["ghost"]
PY

# A stats row that cannot be read back: kept aside under a key of its own, the game starts
# its stats from defaults, the record itself is untouched.
sqlite3 best/save.db "UPDATE climb_stats SET value = '{\"schemaVersion\": 1, \"climb\": {\"falls\": -4}}' WHERE key = 'levels/demo'"
record=$(sqlite3 best/save.db "SELECT value FROM records WHERE key = 'SaveData'")
run best login.jsonl 200 corrupt.json
grep -q '^\[error\] climb_stats row levels/demo cannot be read back (.*); kept it aside as levels/demo.corrupt.1' best.log \
  || fail "no line about the stats kept aside: $(grep error best.log | head -3)"
[ "$(sqlite3 best/save.db "SELECT value FROM climb_stats WHERE key = 'levels/demo.corrupt.1'")" = \
  '{"schemaVersion": 1, "climb": {"falls": -4}}' ] || fail "the unreadable stats were not kept as they were"
python3 - corrupt.json "$record" <<'PY' || fail "state after the corrupt stats row"
import json, sys
s = json.load(open(sys.argv[1]))
assert s["climbs"]["stats"]["best"]["finished"] == 0, s["climbs"]["stats"]
assert s["climbs"]["ghost"]["steps"] > 0, "the ghost went with the stats"
assert s["save"]["_setting"]["isGuideEnd"], "the record was touched"
PY
echo "climb_stats: ok"
