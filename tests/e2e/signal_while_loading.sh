# SIGTERM and SIGINT end a run that is still loading: here its asset catalog comes through a
# pipe whose writer never writes, so the run waits in that read until the signal.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
mkdir assets
mkfifo assets/catalog.json
# The writer opens the pipe read-write, which does not wait for a reader, and each run starts only
# once it holds it: a writer that came only after a run's first read gave that read an end of file,
# and the run ended with a parse error before the signal.
sleep 60 <> assets/catalog.json &
writer=$!
trap 'kill $writer 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 600); do
  ls -l /proc/$writer/fd 2>/dev/null | grep 'catalog.json' >/dev/null && break
  sleep 0.1
done
ls -l /proc/$writer/fd 2>/dev/null | grep 'catalog.json' >/dev/null || fail "the writer never opened the pipe"
for sig in TERM INT; do
  "$HOPSPIRE" --headless --frames 100 --assets "$WORK/assets" --data-dir data 2>/dev/null &
  game=$!
  # Signal once the run is inside the read (it has the pipe open), however slow its start.
  for _ in $(seq 600); do
    kill -0 $game 2>/dev/null || fail "the run ended before the signal"
    ls -l /proc/$game/fd 2>/dev/null | grep 'catalog.json' >/dev/null && break
    sleep 0.1
  done
  ls -l /proc/$game/fd 2>/dev/null | grep 'catalog.json' >/dev/null || fail "the run never opened its catalog"
  kill -s $sig $game
  for _ in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
  if kill -0 $game 2>/dev/null; then
    kill -9 $game
    fail "SIG$sig did not end the loading run within 5 s"
  fi
  set +e
  wait $game; code=$?
  set -e
  [[ $code -ne 0 ]] || fail "a run ended by SIG$sig while loading exited 0"
  echo "SIG$sig: ended with status $code"
done
echo "signal_while_loading: ok"
