# Outside input cannot reach outside its roots, and the client token leaks nowhere:
# - the token, set in the environment, appears in no log, console output, snapshot, save
#   record or other file of the data folder;
# - a catalog entry that climbs out with ".." and one that is a link out of the asset root
#   are refused with an error line, the run goes on and nothing outside is read;
# - --data-dir is where the save goes.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
TOKEN=Q7rT2mX9kLp4Vb8Nc3Zd6Hf1Jw5Ys0Ge2Ua4Ro7
export XDG_DATA_HOME=$WORK/xdg   # not the data folder given below: catches saves going elsewhere
printf '{"frame": 100, "app": "pause"}\n{"frame": 102, "app": "resume"}\n' > in.jsonl
HOPSPIRE_CLIENT_TOKEN=$TOKEN "$HOPSPIRE" --headless --frames 240 --input in.jsonl --data-dir "$WORK/data" \
  --log log.txt --state state.json >out.txt 2>err.txt || fail "run exited $?"
[[ -s log.txt && -s state.json ]] || fail "the run wrote no log or snapshot"
leaks=$(grep -rl --binary-files=text "$TOKEN" log.txt out.txt err.txt state.json "$WORK/data" "$XDG_DATA_HOME" 2>/dev/null || true)
[[ -z $leaks ]] || fail "the client token leaked into: $leaks"
[[ -f $WORK/data/save.db ]] || fail "--data-dir was not used for the save (found: $(ls -R "$XDG_DATA_HOME" 2>/dev/null | tr '\n' ' '))"
[[ ! -e $XDG_DATA_HOME/hopspire/save.db ]] || fail "the save went to the default data folder despite --data-dir"

# Catalogs with an entry that tries to leave the asset root: the catalog is refused with a line
# naming the entry, before anything is loaded, and the game ends cleanly.
cp -r "$SRC/assets" assets
echo '{"secret": "outside the asset root"}' > outside.json
ln -s "$WORK/outside.json" assets/templates/Linked.json
for edit in '.assets.SetLayer.file = "../outside.json"' \
            '.assets.SetLayer.file = "templates/../../outside.json"' \
            '.assets.Dialog.file = "templates/Linked.json"' \
            '.assets.Dialog.file = "'"$WORK"'/outside.json"'; do
  jq "$edit" "$SRC/assets/catalog.json" > assets/catalog.json
  status=0
  "$HOPSPIRE" --headless --frames 60 --assets "$WORK/assets" --data-dir "$WORK/data2" --log paths.log \
    >/dev/null 2>&1 || status=$?
  (( status > 0 && status < 128 )) || fail "$edit: expected a clean refusal, got exit $status"
  entry=$(sed -E 's/^\.assets\.([A-Za-z]+)\..*/\1/' <<<"$edit")
  grep -E "/assets/$entry/file: .*((leads out of|leaves) the asset root|is absolute)" paths.log >/dev/null \
    || fail "$edit: no error line naming the entry: $(grep error paths.log | head -3)"
done
echo "fault_secrets_and_paths: ok"
