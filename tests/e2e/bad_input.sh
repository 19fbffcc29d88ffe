# Every bad input ends the run the same way: one line naming the input and the fault, exit
# status 2, and nothing of the player's written (no data folder made, an old --state kept).
source "$(dirname "$0")/lib.bash"
cd "$WORK"
printf '%s\n' '{"frame": 1, "touch": "down", "x": 10, "y": 20}' '{"frame": 2, "touch": "up"' > broken.jsonl
printf '%s\n' '{"frame": 1, "touch": "sideways"}' > kind.jsonl
printf '%s\n' '{"frame": 1, "touch": "up", "tuoch": "down"}' > keys.jsonl
printf '%s\n' '{"frame": 3, "touch": "up"}' '{"frame": 10, "app": "quit"}' > late.jsonl
cp -r "$SRC/assets" assets
echo '{"name": "SetLayer", "children": [' > assets/templates/SetLayer.json
cp -r "$SRC/assets" maps
# A layer opened only late in play, naming a component the game does not have.
cp -r "$SRC/assets" layers
sed -i '0,/"type": "Image"/s//"type": "NoSuchWidget"/' layers/templates/EnsureLayer.json
echo '{"width": 8, "layers": "not a list"}' > maps/levels/demo.json
run() { "$HOPSPIRE" --data-dir "$WORK/data" "$@"; }
# options (EMPTY is an empty argument) | what the one line must contain
cases=(
  "--headless --frames 10 --input broken.jsonl|broken.jsonl:2:"
  "--headless --frames 10 --input kind.jsonl|kind.jsonl:1: \"touch\" must be"
  "--headless --frames 10 --input keys.jsonl|keys.jsonl:1: unknown key \"tuoch\""
  "--headless --frames 10 --input late.jsonl|late.jsonl:2: frame 10 is past the last frame"
  "--headless --frames 10 --input /dev/zero|/dev/zero: larger than the 64 MiB"
  "--headless --frames 10 --input missing.jsonl|--input"
  "--headless --frames 10 --now EMPTY|--now: an empty value"
  "--headless --frames 10 --level EMPTY|--level: an empty value"
  "--headless --frames 10 --now 2026-02-30T00:00:00|--now: \"2026-02-30T00:00:00\" is not a moment"
  "--headless --frames 0|--frames: \"0\" is not a number of frames from 1 to 100000000"
  "--headless --frames 123456789012345678901234567890|--frames: \"123456789012345678901234567890\" is not"
  "--headless --frames ten|--frames: \"ten\""
  "--headless|--headless needs --frames"
  "--headless --frames 10 --screen 1080by2400|--screen: \"1080by2400\""
  "--headless --frames 10 --channel ios|--channel"
  "--headless --frames 10 --no-such-option|--no-such-option"
  "--headless --frames 10 --screenshot 5:/proc/none/shot.png|--screenshot: cannot write /proc/none/shot.png"
  "--headless --frames 10 --screenshot 10:shot.png|--screenshot: frame 10 is past the last frame"
  "--headless --frames 10 --state /proc/none/state.json|--state: cannot write /proc/none/state.json"
  "--headless --frames 10 --assets $WORK/assets|templates/SetLayer.json: "
  "--headless --frames 10 --assets $WORK/maps --level levels/demo|--level: "
  "--headless --frames 10 --assets $WORK/layers|asset \"EnsureLayer\": templates/EnsureLayer.json: /children/0/components/1/type: unknown component type \"NoSuchWidget\""
)
echo old > state.json
for c in "${cases[@]}"; do
  opts=${c%%|*} needle=${c#*|}
  read -ra args <<<"$opts"
  for i in "${!args[@]}"; do [[ ${args[i]} == EMPTY ]] && args[i]=""; done
  [[ $opts == *--state* ]] || args+=(--state state.json)
  set +e
  out=$(run "${args[@]}" 2>&1 >/dev/null); code=$?
  set -e
  [[ $code -eq 2 ]] || fail "$opts: exit $code, not 2 ($out)"
  [[ $(wc -l <<<"$out") -eq 1 ]] || fail "$opts: expected one line, got: $out"
  grep -qF -- "$needle" <<<"$out" || fail "$opts: the line does not say \"$needle\": $out"
  [[ ! -e data ]] || fail "$opts: the data folder was made"
  [[ $(cat state.json) == old ]] || fail "$opts: the old state file was written over"
  [[ ! -e shot.png ]] || fail "$opts: a screenshot was written"
done
# The same inputs when they are good run (the case list is not refusing everything).
printf '%s\n' '{"frame": 3, "touch": "up"}' '{"frame": 9, "app": "quit"}' > ok.jsonl
run --headless --frames 10 --input ok.jsonl --screenshot 9:shot.png --state state.json --channel none >/dev/null 2>&1 \
  || fail "a good run exited $?"
[[ -s shot.png && $(cat state.json) != old ]] || fail "the good run wrote no screenshot or state"
# A click that finds nothing to press is no bad input (the script is sound; the game was
# elsewhere): the run plays to its end and writes its outputs, then fails, saying so.
printf '%s\n' '{"frame": 3, "click": "MainSceneLayer/setBtn"}' > miss.jsonl
set +e
out=$(run --headless --frames 10 --input miss.jsonl --state miss.json --channel none 2>&1 >/dev/null); code=$?
set -e
[[ $code -eq 1 ]] || fail "a run whose click missed exited $code, not 1 ($out)"
grep -qF 'input line 1: frame 3: no active object "MainSceneLayer/setBtn" to click' <<<"$out" \
  || fail "the missed click is not named: $out"
grep -qF '1 scripted click found nothing to click; the run failed' <<<"$out" || fail "no failure line: $out"
[[ -s miss.json ]] || fail "the run whose click missed wrote no state"
echo "bad_input: ok (${#cases[@]} bad command lines)"
