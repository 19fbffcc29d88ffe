# A scene template that cannot be loaded ends the run with an error line naming it and a
# non-zero exit status, instead of leaving the curtain down forever.
source "$(dirname "$0")/lib.bash"
cp -r "$SRC/assets" "$WORK/assets"
# (A field the component lacks: the check before the run looks at the component types only.)
echo '{"name": "LogoScene", "components": [{"type": "LogoScene", "noSuchField": 1}]}' > "$WORK/assets/templates/LogoScene.json"
set +e
"$HOPSPIRE" --headless --frames 120 --assets "$WORK/assets" --log "$WORK/log.txt" --data-dir "$WORK/data" 2>"$WORK/err.txt"
code=$?
set -e
[[ $code -ne 0 ]] || fail "the run with a broken scene template exited 0"
grep -q 'scene template "LogoScene"' "$WORK/log.txt" || fail "no error line names the scene: $(cat "$WORK/err.txt")"
grep -q 'shown' "$WORK/log.txt" && fail "a scene was shown"
echo "boot_bad_scene: ok"
