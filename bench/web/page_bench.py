#!/usr/bin/python3
"""The page's figures in headless Chromium (SwiftShader) at a phone's 1080x2400:

- the frame's own work (the frame callback, game and drawing calls) while the autoplay climbs
  the practice tower: median and 99th percentile (the page's picture worker makes the SVG
  pictures off the main thread; the copy of each into the game, between frames, is counted
  apart);
- the time from navigation to the title accepting a touch, with a warm cache (the service
  worker's), median of five loads;
- the bytes a first visit downloads (encoded, as the network sent them), from a fresh profile
  (the page's own requests: the picture worker's files, about 0.1 MB, are fetched by the worker
  and are in the build's printed figure only);
- the application pause's save on the main thread (page hidden), median of five.

page_bench.py PAGE_DIR OUT.json: appends the figures to OUT's list (made when missing).
"""
import json
import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests/web"))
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
        ready = []
        for _ in range(5):
            b.eval("window.beforeReload = true")
            b.reload()
            ready.append(b.wait_for("!window.beforeReload && window.titleReadyAt", 120, "the title"))
        add("page: navigation to the title accepting a touch, warm cache", statistics.median(ready) / 1000, 2,
            "s", {"runs_ms": [round(r, 1) for r in ready]})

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
        start = b.eval("window.hopspire.state().frame")
        b.wait_for("(window.hopspire.state().layers || []).some(l => l.tag === 'PassLayer' && l.active)", 600,
                   "the result layer")
        end = b.eval("window.hopspire.state().frame")
        work = b.eval(f"window.hopspire.frameWork({end - start})")
        size = b.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        pictures = b.eval("window.hopspire.pictures()")
        # Pictures made by the page's worker reach the game between frames: that copy is counted apart.
        counters = {"frames": len(work), "canvas": f"{size[0]}x{size[1]}", "max_ms": round(max(work), 2),
                    "renderer": "SwiftShader WebGL", "worker_pictures": pictures["made"],
                    "worker_copy_ms_total": round(pictures["copyMs"], 1),
                    "worker_copy_ms_longest": round(pictures["longestCopyMs"], 2)}
        add("page: frame work 1080x2400 during the climb, median", statistics.median(work), None, "ms", counters)
        add("page: frame work 1080x2400 during the climb, 99th percentile", percentile(work, 0.99), 8, "ms", counters)
    finally:
        b.close()
    return found


if __name__ == "__main__":
    main()
