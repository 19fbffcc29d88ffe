# Every tower map opened and saved again by the map editor keeps all it says: the map's
# size and properties, each floor layer's properties and every object with its place, size,
# shape and properties. Skips when the editor is not installed.
source "$(dirname "$0")/lib.bash"
if ! command -v tiled >/dev/null; then
  echo "tiled_roundtrip: skipped (tiled is not installed)"
  exit 0
fi
# What the game reads of a map, in one canonical form.
essence='
  def props: [(.properties // [])[] | {name, type, value}] | sort_by(.name);
  { width, height, tilewidth, tileheight, orientation, infinite, properties: props,
    layers: [.layers[] | { name, type, offsetx, offsety, properties: props,
      objects: [(.objects // [])[] | { id, name, type, x, y, width, height, rotation,
        point: (.point // false), ellipse, polygon, polyline, text, gid, properties: props }]
        | sort_by(.id) }] }'
maps=("$SRC"/assets/levels/*.json)
[[ -e ${maps[0]} ]] || fail "no maps in $SRC/assets/levels"
for map in "${maps[@]}"; do
  name=$(basename "$map")
  out="$WORK/$name"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$WORK" TMPDIR="$WORK" timeout 120 tiled --export-map json "$map" "$out" \
    >"$WORK/tiled.log" 2>&1 || fail "$name: tiled could not export it: $(tail -3 "$WORK/tiled.log")"
  [[ -s $out ]] || fail "$name: tiled wrote nothing"
  jq -S "$essence" "$map" >"$WORK/before.json" || fail "$name: not JSON"
  jq -S "$essence" "$out" >"$WORK/after.json" || fail "$name: tiled's export is not JSON"
  diff -u "$WORK/before.json" "$WORK/after.json" >"$WORK/diff.txt" ||
    fail "$name: saving it in tiled changes what the game reads:
$(head -40 "$WORK/diff.txt")"
  cmp -s "$map" "$out" || echo "tiled_roundtrip: note: $name is not laid out as tiled saves it"
done
echo "tiled_roundtrip: ok (${#maps[@]} maps)"
