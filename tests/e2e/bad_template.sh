# A root template naming an unknown component type: the run stops with one error line that
# names the file and the JSON path.
source "$(dirname "$0")/lib.bash"
mkdir -p "$WORK/assets/templates"
cat > "$WORK/assets/catalog.json" <<'JSON'
{"assets": {"Root": {"file": "templates/Root.json", "kind": "template"}}}
JSON
cat > "$WORK/assets/templates/Root.json" <<'JSON'
{"name": "Root", "children": [{"name": "child", "components": [{"type": "NoSuchComponent"}]}]}
JSON
set +e
out=$("$HOPSPIRE" --headless --frames 5 --assets "$WORK/assets" --log "$WORK/log.txt" 2>&1); code=$?
set -e
[[ $code -ne 0 ]] || fail "the run with a bad template exited 0"
grep -q "Root.json" <<<"$out" || fail "the error does not name the file: $out"
grep -q "/children/0/components/0/type" <<<"$out" || fail "the error does not name the JSON path: $out"
[[ $(grep -c "NoSuchComponent" <<<"$out") -eq 1 ]] || fail "expected one error line: $out"
echo "bad_template: ok"
