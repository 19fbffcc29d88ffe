# A short soak: a few minutes of game time of random touches across the screen; the game ends
# cleanly, memory stays level once the game is in play, the unit pool bounded, no error line.
# The game samples its own memory every 60 frames, so the measure is the same on a fast
# machine and a slow one. The long run (one million physics steps) is scripts/soak.
source "$(dirname "$0")/lib.bash"
# Memory stays level to the kB here once in play; a leak of a few hundred bytes a physics
# step shows as megabytes.
growth=(--max-growth-kb 1024)
# The address sanitizer holds freed memory back on purpose: there the figure says nothing.
# (grep reads all of ldd's output: with -q it stops early, and pipefail sees ldd's broken pipe.)
if ldd "$HOPSPIRE" 2>/dev/null | grep libasan >/dev/null; then growth=(--max-growth-kb 1000000); fi
bash "$SRC/scripts/soak" --frames 24000 --seed 7 --bin "$HOPSPIRE" --out "$WORK/soak" "${growth[@]}" || fail "soak failed"
