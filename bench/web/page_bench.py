#!/usr/bin/python3
"""The page's figures in headless Chromium (SwiftShader) at a phone's 1080x2400:

- the frame's own work (the frame callback, game and drawing calls) while the autoplay climbs
  the practice tower: median and 99th percentile (the page's picture worker makes the SVG
  pictures off the main thread; the copy of each into the game, between frames, is counted
  apart). That is wall time: on a loaded machine a frame is often long because the page's
  thread was not running. Beside it the same frames' CPU time, as the browser's trace counts
  its main thread in each animation frame callback (the page's own work whatever the load;
  time the thread waits, on the GPU process for one, is not in it);
- the time from navigation to the title accepting a touch, with a warm cache (the service
  worker's), median of five loads. The game's designed waits are in it, not subtracted: the
  logo's hold and the curtain's two fades (fade-in of the logo, fade-out to the title), 1.0 s
  as the game's files set them; the page's own part (the figure less those waits) and the
  page's marks of its start (the game's first frame among them) are given beside it;
- the bytes a first visit downloads (encoded, as the network sent them), from a fresh profile
  (the page's own requests: the picture worker's files, about 0.1 MB, are fetched by the worker
  and are in the build's printed figure only);
- the application pause's save on the main thread (page hidden), median of five.

The machine's load average is kept beside each figure (the page shares the machine's cores
with whatever else runs; a frame over budget on a loaded machine may be the page descheduled).

page_bench.py PAGE_DIR OUT.json: appends the figures to OUT's list (made when missing).
"""
import json
import os
import pathlib
import re
import statistics
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests/web"))
from browser import Browser, PageServer  # noqa: E402

PHONE = dict(width=540, height=1200, scale=2)
# Set before the page's own scripts: the moment (ms since navigation) the title first takes a touch.
TITLE_WATCH = """
(function watch() {
  const api = window.hopspire;
  if (api && api.loaded && !window.titleReadyAt) {
    const s = api.state(), u = s.ui;
    if (s.scene === 'MainScene' && Object.keys(u).some(p => p.endsWith('MainScene/loginBtn') && u[p].active
        && u[p].interactable)) window.titleReadyAt = performance.now();
  }
  if (!window.titleReadyAt) requestAnimationFrame(watch);
})();
"""


def designed_waits():
    """The logo's hold (its template) and the curtain's fade-in of the logo and fade-out to the
    title (the scene manager's fade length), in seconds."""
    logo = json.loads((ROOT / "assets/templates/LogoScene.json").read_text())
    hold = next(c["waitTime"] for c in logo["components"] if c.get("type") == "LogoScene")
    fade = re.search(r"FadeDuration = ([0-9.]+)f", (ROOT / "src/scenes/SceneMgr.h").read_text())
    if not fade:
        raise RuntimeError("the scene manager's fade length was not found")
    return hold + 2 * float(fade.group(1))


def load():
    return round(os.getloadavg()[0], 1)


def percentile(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(q * (len(s) - 1))))]


def main():
    page_dir, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    figures = json.loads(out.read_text()) if out.exists() else []
    server = PageServer(page_dir)
    try:
        found = measure(server)
    finally:
        server.close()
    figures += found
    out.write_text(json.dumps(figures, indent=2))
    for f in found:
        goal = "" if f["goal"] is None else f["goal"]
        meets = "" if f["meets"] is None else ("yes" if f["meets"] else "NO")
        print(f"{f['name']:86} {f['value']:>10} {goal:>6}  {f['unit']:17} {meets}")


def measure(server):
    found = []

    def add(name, value, goal, unit, counters):
        meets = None if goal is None else value <= goal
        found.append({"name": name, "value": round(value, 4), "goal": goal, "unit": unit, "meets": meets,
                      "counters": counters})

    b = Browser(**PHONE)
    try:
        b.call("Network.enable")
        b.call("Page.addScriptToEvaluateOnNewDocument", source=TITLE_WATCH)
        sent = {}
        original = b._event

        def count(message):  # bytes as the network sent them, per request
            if message.get("method") == "Network.loadingFinished":
                p = message["params"]
                sent[p["requestId"]] = p["encodedDataLength"]
            original(message)

        b._event = count
        b.navigate(server.url + "?channel=none")
        b.wait_for("window.titleReadyAt", 120, "the title")
        b.pump(2)
        first_visit = sum(sent.values())
        b.eval("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
        b.pump(3)  # the worker fills its cache
        add("page: first visit download, encoded", first_visit / (1024 * 1024), 6, "MiB",
            {"requests": len(sent), "first_title_ms": round(b.eval("window.titleReadyAt"), 1)})

        # The browser keeps the wasm's compiled code once a cached copy has been compiled a
        # time or two: the median of five returning visits.
        ready, marks = [], []
        load_before = load()
        for _ in range(5):
            b.eval("window.beforeReload = true")
            b.reload()
            ready.append(b.wait_for("!window.beforeReload && window.titleReadyAt", 120, "the title"))
            marks.append(b.eval("Object.fromEntries(performance.getEntriesByType('mark')"
                                ".filter(m => m.name.startsWith('hopspire-')).map(m => [m.name.slice(9), m.startTime]))"))
        waits = designed_waits()
        own = [r / 1000 - waits for r in ready]
        counters = {"runs_ms": [round(r, 1) for r in ready],
                    "designed_waits_s": round(waits, 3), "designed_waits_subtracted": False,
                    # The page's own marks (ms since navigation), the median of each: the data read
                    # from the cache, the wasm compiled and instantiated, the saves read from
                    # IndexedDB, the game attached (its start-up done), its first frame.
                    "marks_ms": {k: round(statistics.median(m[k] for m in marks if k in m), 1)
                                 for k in sorted({k for m in marks for k in m}, key=lambda k: marks[-1].get(k, 0))},
                    "load": [load_before, load()]}
        add("page: navigation to the title accepting a touch, warm cache (designed waits in)",
            statistics.median(ready) / 1000, 2, "s", counters)
        add("page: the same, the page's own part (less the designed waits)", statistics.median(own), None, "s",
            dict(counters, designed_waits_subtracted=True))

        pauses = []
        for _ in range(5):
            pauses.append(b.eval("""(() => { const t = performance.now();
              document.dispatchEvent(new Event('visibilitychange')); return performance.now() - t; })()"""))
            b.pump(0.3)
        add("page: application pause (the save) on the main thread", statistics.median(pauses), None, "ms",
            {"runs_ms": [round(p, 2) for p in pauses]})
    finally:
        b.close()

    b = Browser(**PHONE)
    try:
        b.navigate(server.url + "?channel=none&level=levels/demo&autoplay=1")
        b.wait_for("window.hopspire && window.hopspire.loaded", 120, "the page")
        b.wait_for("window.hopspire.state().scene === 'GameScene'", 120, "the play scene")
        load_before = load()
        b.start_trace(["devtools.timeline"])
        start = b.eval("window.hopspire.state().frame")
        b.wait_for("(window.hopspire.state().layers || []).some(l => l.tag === 'PassLayer' && l.active)", 600,
                   "the result layer")
        end = b.eval("window.hopspire.state().frame")
        work = b.eval(f"window.hopspire.frameWork({end - start})")
        frames = sorted((e for e in b.stop_trace() if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X"
                         and "tdur" in e), key=lambda e: e["ts"])
        cpu = [e["tdur"] / 1000 for e in frames]
        size = b.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        pictures = b.eval("window.hopspire.pictures()")
        # Pictures made by the page's worker reach the game between frames, a band of rows a task:
        # that copy is counted apart (in all, and its longest task).
        counters = {"frames": len(work), "canvas": f"{size[0]}x{size[1]}", "max_ms": round(max(work), 2),
                    "renderer": "SwiftShader WebGL", "worker_pictures": pictures["made"],
                    "worker_copy_ms_total": round(pictures["copyMs"], 1),
                    "worker_copy_ms_longest_task": round(pictures["longestCopyMs"], 2),
                    "over_8ms": [[i, round(w, 1)] for i, w in enumerate(work) if w > 8], "load": [load_before, load()]}
        add("page: frame work 1080x2400 during the climb, median", statistics.median(work), None, "ms", counters)
        add("page: frame work 1080x2400 during the climb, 99th percentile", percentile(work, 0.99), 8, "ms", counters)
        if cpu:  # a browser whose trace has no thread times gives no CPU figure
            cpu_counters = {"frames": len(cpu), "max_ms": round(max(cpu), 2),
                            "over_8ms": [[i, round(c, 1)] for i, c in enumerate(cpu) if c > 8],
                            "wall_of_those_ms": [round(e["dur"] / 1000, 1) for e in frames if e["tdur"] > 8000],
                            "load": counters["load"]}
            add("page: frame CPU time 1080x2400 during the climb (browser's trace), median", statistics.median(cpu),
                None, "ms", cpu_counters)
            add("page: frame CPU time 1080x2400 during the climb (browser's trace), 99th percentile",
                percentile(cpu, 0.99), 8, "ms", cpu_counters)
    finally:
        b.close()
    return found


if __name__ == "__main__":
    main()
