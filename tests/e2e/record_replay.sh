# A scripted climb of the practice tower on the shipped channel, recorded with --record and
# replayed from the recording alone on fresh data: the replay's snapshots are the original's,
# byte for byte. The climb signs in through the store's overlay, closes the guide, hops onto
# the lift's cabin, accepts its offer, skips and closes the stand-in's video, rides to the
# top, steps off the exit ledge and falls twice on the way down.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
# One run, with snapshots mid-ride (NAME-ride.json), just after it (NAME-top.json) and at the end.
run() { # data folder, input script, frames, NAME, more options
  local data=$1 script=$2 frames=$3 name=$4
  shift 4
  "$HOPSPIRE" --headless --frames "$frames" --level levels/demo --input "$script" --data-dir "$data" \
    --log "$name.txt" --state "$name.json" --state-at "1600:$name-ride.json" --state-at "1940:$name-top.json" "$@" \
    || fail "$name exited $?"
  grep -q '^\[error\]' "$name.txt" && fail "errors in the $name log: $(grep '^\[error\]' "$name.txt" | head -5)"
  return 0
}
run first "$SRC/tests/e2e/climb_ride_falls.jsonl" 2400 first --record climb.jsonl
python3 - climb.jsonl first-ride.json first-top.json first.json <<'PY' || fail "recording check failed"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
clicks = [l["click"] for l in lines if "click" in l]
assert clicks == ["MainScene/loginBtn", "signInBtn", "GuideLayer/closeBtn", "AdsLayer/playAdsBtn",
                  "adSkipBtn", "adCloseBtn"], clicks
# Nine charge-jumps, each a press and a release, and the quit where the run ended.
assert sum(1 for l in lines if l.get("touch") == "down") == 9, lines
assert lines[-1] == {"frame": 2399, "app": "quit"}, lines[-1]
ride, top, end = (json.load(open(name)) for name in sys.argv[2:])
# Riding: input frozen inside the area, the lift's sound on, the frog well up the shaft.
assert ride["flags"] == {"InLiftArea": True, "StopPlayerInput": True}, ride["flags"]
assert ride["audio"]["effect"]["clip"] == "liftRun" and ride["audio"]["effect"]["playing"], ride["audio"]
assert 25 < ride["frog"]["position"][1] < 40, ride["frog"]
# At the top: out of the area on the exit ledge (its top at 46.4), control back, sound off.
assert top["flags"] == {"InLiftArea": False, "StopPlayerInput": False}, top["flags"]
assert abs(top["frog"]["position"][1] - 47.015) < 0.01 and not top["frog"]["isJumping"], top["frog"]
assert not top["audio"]["effect"]["playing"], top["audio"]
# Then down twice: onto the ledge below the exit (7) and onto the moving one under it (5).
c = end["climbs"]["stats"]["climb"]
assert (c["falls"], c["biggestFall"], c["heightLost"]) == (2, 7, 12), c
assert end["save"]["_jumpTimes"] == 9, end["save"]
PY
# Quit in the middle of the ride (the script's own actions up to frame 1600), then the game
# opened again on the same data: the ride was paid for with a video, so the frog stands on the
# exit ledge where the whole ride set it down, and no offer asks for the ride again.
python3 -c 'import json, sys
for l in open(sys.argv[1]):
    if json.loads(l)["frame"] < 1600: print(l, end="")' "$SRC/tests/e2e/climb_ride_falls.jsonl" > quit.jsonl
echo '{"frame": 82, "click": "MainScene/loginBtn"}' > again.jsonl
for name in quit again; do
  frames=1600; [ "$name" = quit ] || frames=600
  "$HOPSPIRE" --headless --frames "$frames" --level levels/demo --input "$name.jsonl" --data-dir quitting \
    --log "$name.txt" --state "$name.json" || fail "$name exited $?"
done
python3 - quit.json again.json first-top.json <<'PY' || fail "the ride was lost to the quit"
import json, sys
quit, again, top = (json.load(open(name)) for name in sys.argv[1:])
assert quit["flags"]["StopPlayerInput"] and quit["audio"]["effect"]["clip"] == "liftRun", "not quit mid-ride"
frog = again["frog"]
assert all(abs(a - b) < 0.01 for a, b in zip(frog["position"], top["frog"]["position"])), \
    (frog["position"], "the ride ends at", top["frog"]["position"])
assert not frog["isJumping"] and again["flags"] == {"InLiftArea": False, "StopPlayerInput": False}, again
offers = [l for l in again["layers"] if l["active"] and l["tag"] == "AdsLayer"]
assert not offers, offers
PY

[ "$(stat -c %a climb.jsonl)" = 600 ] || fail "the recording is not private: $(stat -c %a climb.jsonl)"
# The replay needs no --frames of the original's: it ends at the recorded quit.
run second climb.jsonl 100000 second --record again.jsonl
for part in "" -ride -top; do
  cmp -s "first$part.json" "second$part.json" || fail "the replay differs${part:+ at ${part#-}}: \
$(diff <(python3 -m json.tool "first$part.json") <(python3 -m json.tool "second$part.json") | head -10)"
done
cmp -s climb.jsonl again.jsonl || fail "recording the replay gave another script: $(diff climb.jsonl again.jsonl | head)"

# Touches timed within their frames ("t") are recorded with their times: the replay presses
# and lets go at the same physics steps, so the frog's jumps land where they did.
printf '%s\n' '{"frame": 82, "click": "MainScene/loginBtn"}' '{"frame": 124, "click": "GuideLayer/closeBtn"}' \
  '{"frame": 130, "touch": "down", "x": 800.0, "y": 1700.0, "t": 0.013}' '{"frame": 171, "touch": "up", "t": 0.0161}' \
  '{"frame": 230, "touch": "down", "x": 280.0, "y": 1700.0, "t": 0.0049}' '{"frame": 299, "touch": "up", "t": 0.0152}' \
  > timed.jsonl
for run in timed timed-again; do
  input=timed.jsonl; [ "$run" = timed ] || input=timed-rec.jsonl
  "$HOPSPIRE" --headless --frames 420 --level levels/demo --input "$input" --data-dir "$run" --channel none \
    --log "$run.txt" --state "$run.json" --record "$run-rec.jsonl" || fail "$run exited $?"
done
grep -q '"t":0.013' timed-rec.jsonl || fail "the recording lost the touch times: $(head -4 timed-rec.jsonl)"
cmp -s timed.json timed-again.json || fail "the timed replay differs: $(diff timed.json timed-again.json | head -10)"
cmp -s timed-rec.jsonl timed-again-rec.jsonl || fail "recording the timed replay gave another script"
echo "record_replay: ok"
