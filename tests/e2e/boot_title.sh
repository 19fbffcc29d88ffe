# A headless run boots the root, preloads every asset, shows the logo and reaches the title.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
"$HOPSPIRE" --headless --frames 240 --state state.json --log log.txt --data-dir data || fail "run exited $?"

# The managers came up in their fixed order.
order=$(grep -o 'start-up: [A-Za-z]* ready' log.txt | awk '{print $2}' | paste -sd' ')
[[ $order == "SDKMgr ResMgr EventMgr AudioMgr SceneMgr UnitMgr DataMgr GameMgr PlatMgr UIMgr" ]] \
  || fail "start-up order: $order"

# One count line per preload, 1 to 21, in completion order.
counts=$(grep -o 'loadCount == [0-9]*' log.txt | awk '{print $3}' | paste -sd' ')
[[ $counts == "$(seq -s' ' 1 21)" ]] || fail "preload count lines: $counts"

logo=$(grep -n 'SceneMgr: scene "LogoScene" shown' log.txt | cut -d: -f1 | head -1)
title=$(grep -n 'SceneMgr: scene "MainScene" shown' log.txt | cut -d: -f1 | head -1)
[[ -n $logo ]] || fail "the logo was never shown"
[[ -n $title ]] || fail "the title was never shown"
(( logo < title )) || fail "the title came before the logo"
[[ $(grep -c 'SceneMgr: scene ".*" shown' log.txt) -eq 2 ]] || fail "expected exactly two scenes shown"

# The snapshot names the scene once the app writes the managers' sections.
if grep -q '"preload"' state.json; then
  grep -q '"scene": "MainScene"' state.json || fail "snapshot scene: $(grep '"scene"' state.json)"
  grep -q '"isPreLoadFinish": true' state.json || fail "snapshot preload: $(grep -A3 '"preload"' state.json)"
fi
echo "boot_title: ok"
