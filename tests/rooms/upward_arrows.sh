# The room check on a copy of the tree with one forbidden arrow added at a time: each is
# found and named, and the tree as it is passes.
#   upward_arrows.sh SOURCE_ROOT
set -uo pipefail
SRC_ROOT=$1
CHECK=$SRC_ROOT/scripts/check-rooms
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# file to change | line appended | what the check must say
cases=(
  'src/core/Game.h|#include "scenes/SceneMgr.h"|src/core/Game.h:[0-9]*: room core includes scenes/SceneMgr.h'
  'src/platform/core/Engine.cpp|#include "core/Game.h"|room platform includes core/Game.h'
  'src/ui/UIMgr.cpp|#include "boot/Root.h"|room ui includes boot/Root.h'
  'src/services/SDKMgr.cpp|#include "scenes/SceneMgr.h"|room services includes scenes/SceneMgr.h'
  'src/timing/CMakeLists.txt|target_link_libraries(game_timing PRIVATE game_ui)|room timing links game_ui'
)

mkdir -p "$work/clean"
cp -r "$SRC_ROOT/src" "$work/clean/"
bash "$CHECK" "$work/clean" > "$work/clean.out" || { cat "$work/clean.out"; fail "the tree as it is does not pass"; }

# One arrow at a time in the same copy: the changed file is put back as it was after its case.
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<< "$c"
  echo "$line" >> "$work/clean/$file"
  if bash "$CHECK" "$work/clean" > "$work/out"; then fail "$file with '$line' passes"; fi
  grep -q "$want" "$work/out" || { cat "$work/out"; fail "$file with '$line': no line saying '$want'"; }
  cp "$SRC_ROOT/$file" "$work/clean/$file"
done
echo "rooms: ${#cases[@]} forbidden arrows found, the tree as it is passes"
