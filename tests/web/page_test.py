#!/usr/bin/python3
"""The built page in a headless Chromium (SwiftShader), served on 127.0.0.1, played with
real touches through the DevTools protocol.

page_test.py PAGE_DIR HOPSPIRE_BINARY WORK_DIR: boots to the title, compares the title with
the native headless screenshot of it, signs in by touching the buttons where the snapshot
says they are, charges a jump on the right half and sees the frog jump right, hides the
page (the application pause saves), reloads and restarts the browser and finds the jump
count and the position kept; then the autoplay climbs the practice tower to the result
layer in the page.
"""
import base64
import json
import pathlib
import shutil
import subprocess
import sys
import time

from browser import Browser, PageServer

# Viewport of a phone: 540x1200 CSS pixels at 2 device pixels each, the game's 1080x2400.
PHONE = dict(width=540, height=1200, scale=2)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def ui_entry(state, path_end):
    hits = [w for p, w in state["ui"].items() if p.endswith(path_end) and w.get("active")]
    return hits[0] if hits else None


def touch_widget(b, path_end, hold_frames=2):
    """Presses and releases at the middle of a widget's rectangle, as a finger would."""
    b.wait_for(f"(() => {{ const u = window.hopspire.state().ui; return Object.keys(u).some(p => "
               f"p.endsWith({json.dumps(path_end)}) && u[p].active && u[p].interactable !== false); }})()",
               timeout=60, what=path_end)
    x, y, w, h = ui_entry(b.state(), path_end)["rect"]
    px, py = b.to_page(x + w / 2, y + h / 2)
    b.touch("touchStart", px, py)
    b.wait_frames(hold_frames)
    b.touch("touchEnd")


def wait_state(b, expression, what, timeout=90):
    return b.wait_for(f"(() => {{ const s = window.hopspire.state(); return {expression}; }})()", timeout, what)


def started(b):
    b.wait_for("window.hopspire && (window.hopspire.loaded || window.hopspire.failed)", 120, "the game to start")
    failed = b.eval("window.hopspire.failed || ''")
    check(not failed, f"the page failed: {failed}; console: {b.console[-10:]}")


def boot(b, url):
    b.navigate(url)
    started(b)
    wait_state(b, "s.scene === 'MainScene' && Object.keys(s.ui).some(p => p.endsWith('MainScene/loginBtn'))",
               "the title")


def compare_title(b, native_png, work):
    """The page's title against the native one: close on average, not equal (the renderers
    differ). Both pictures are scaled down in the page and compared pixel by pixel."""
    shot = work / "page-title.png"
    b.screenshot(shot)
    page64 = base64.b64encode(shot.read_bytes()).decode()
    native64 = base64.b64encode(native_png.read_bytes()).decode()
    result = b.eval(f"""(async () => {{
      const load = (d) => new Promise((ok, bad) => {{ const i = new Image(); i.onload = () => ok(i);
        i.onerror = bad; i.src = 'data:image/png;base64,' + d; }});
      const [a, n] = await Promise.all([load('{page64}'), load('{native64}')]);
      const W = 108, H = 240;
      const pixels = (img) => {{ const c = document.createElement('canvas'); c.width = W; c.height = H;
        const g = c.getContext('2d'); g.drawImage(img, 0, 0, W, H); return g.getImageData(0, 0, W, H).data; }};
      const p = pixels(a), q = pixels(n);
      let diff = 0, far = 0, mean = 0, spread = 0;
      for (let i = 0; i < p.length; i += 4) {{
        const d = (Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2])) / 3;
        diff += d; if (d > 48) far++; mean += (p[i] + p[i + 1] + p[i + 2]) / 3;
      }}
      const n4 = p.length / 4; mean /= n4;
      for (let i = 0; i < p.length; i += 4) spread += Math.abs((p[i] + p[i + 1] + p[i + 2]) / 3 - mean);
      return {{width: a.width, height: a.height, meanDiff: diff / n4, farShare: far / n4, spread: spread / n4}};
    }})()""", await_promise=True)
    print(f"page_test: title vs native: {json.dumps(result)}")
    check(result["width"] == 1080 and result["height"] == 2400, f"page screenshot size {result}")
    check(result["spread"] > 20, f"the page's title is nearly one colour: {result}")
    check(result["meanDiff"] < 12 and result["farShare"] < 0.05, f"the page's title differs from the native one: {result}")


def main():
    page_dir, native, work = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)  # the browser profile keeps saves: start from none
    work.mkdir(parents=True)
    # The native title, same clock and seed as the page's (frame 300: the title at rest).
    native_png = work / "native-title.png"
    subprocess.run([native, "--headless", "--frames", "301", "--screenshot", f"300:{native_png}",
                    "--data-dir", str(work / "native-data"), "--now", "2026-01-01T12:00:00", "--seed", "1"],
                   check=True, stdout=subprocess.DEVNULL)

    server = PageServer(page_dir)
    profile = work / "profile"
    b = Browser(profile=str(profile), **PHONE)
    try:
        start = time.time()
        boot(b, server.url + "?now=2026-01-01T12:00:00&seed=1")
        print(f"page_test: title after {time.time() - start:.1f} s")
        errors = [line for line in b.console if line.startswith("[error]") or line.startswith("exception")]
        check(not errors, f"errors while booting: {errors[:5]}")
        b.wait_frames(200)
        compare_title(b, native_png, work)

        # Sign in where a player would touch: the title's button, then the store's.
        touch_widget(b, "MainScene/loginBtn")
        touch_widget(b, "signInBtn")
        wait_state(b, "s.scene === 'GameScene' && s.frog", "the play scene")
        touch_widget(b, "GuideLayer/closeBtn")
        wait_state(b, "!s.layers.find(l => l.tag === 'GuideLayer').active", "the guide to close")
        b.wait_frames(30)

        before = b.state()
        x0 = before["frog"]["position"][0]
        jumps0 = before["save"]["_jumpTimes"]
        # A charge on the right half of the screen, held like a player's, then let go.
        px, py = b.to_page(800, 1700)
        b.touch("touchStart", px, py)
        b.wait_frames(45)
        b.touch("touchEnd")
        flying = wait_state(b, "s.frog.isJumping ? s.frog : null", "the frog to take off")
        check(flying["velocity"][0] > 0, f"the frog jumped left: {flying}")
        landed = wait_state(b, "(!s.frog.isJumping && s.frog.velocity[1] === 0) ? s : null", "the frog to land")
        check(landed["frog"]["position"][0] > x0 + 0.5, f"the frog did not move right: {x0} -> {landed['frog']}")
        check(landed["save"]["_jumpTimes"] == jumps0 + 1, f"jump count {jumps0} -> {landed['save']['_jumpTimes']}")
        print(f"page_test: jumped right from x {x0:.2f} to {landed['frog']['position'][0]:.2f}")
        b.screenshot(work / "page-after-jump.png")

        # Hiding the page is the application pause: it saves, and the save reaches IndexedDB.
        # (The handler runs within the dispatch: the save and the write-out have started when it returns.)
        b.eval("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
               "document.dispatchEvent(new Event('visibilitychange'))")
        b.wait_for("(() => { const s = window.hopspire.storage(); return s.mounted && !s.failed && !s.syncing "
                   "&& !s.unsaved; })()", 30, "the save to reach IndexedDB")
        kept = b.state()["save"]
        check(kept["_jumpTimes"] == jumps0 + 1, f"the pause save holds {kept['_jumpTimes']} jumps")

        page_url = server.url + "?now=2026-01-01T12:00:00&seed=1"

        def restored(where):
            boot(b, page_url)
            s = b.state()["save"]
            check(s["_jumpTimes"] == kept["_jumpTimes"], f"{where}: jump count {s['_jumpTimes']}, saved {kept['_jumpTimes']}")
            check(all(abs(a - c) < 1e-4 for a, c in zip(s["frogPos"], kept["frogPos"])),
                  f"{where}: position {s['frogPos']}, saved {kept['frogPos']}")
            print(f"page_test: {where}: {s['_jumpTimes']} jumps at {s['frogPos'][:2]}")

        restored("after a reload")
        b.close()
        b = Browser(profile=str(profile), **PHONE)
        restored("after a browser restart")

        # Offline: the service worker has the page, the game and its assets; with the server
        # gone the page still plays.
        version = (page_dir / "size.json").read_text()
        version = json.loads(version)["version"]
        b.eval("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
        check(b.eval("!!navigator.serviceWorker.controller"), "no service worker controls the page")
        port = server.port
        server.close()
        restored("offline, the server stopped")
        # A new build's worker replaces the cache: the same page with another version stamp.
        newer = work / "page-newer"
        shutil.copytree(page_dir, newer)
        sw = (newer / "sw.js").read_text().replace(version, "newer" + version[5:])
        (newer / "sw.js").write_text(sw)
        (newer / "sw.js.gz").unlink(missing_ok=True)
        server = PageServer(newer, port=port)
        b.reload()
        b.wait_for("caches.keys().then(k => k.length === 1 && k[0] === 'hopspire-newer" + version[5:] + "')",
                   60, "the new build's cache to replace the old one", await_promise=True)
        print("page_test: offline play from the worker's cache; a new version replaced the cache")
        b.close()

        # The autoplay climb of the practice tower, in a fresh profile on a smaller screen.
        b = Browser(width=360, height=800, scale=1)
        b.navigate(server.url + "?channel=none&level=levels/demo&autoplay=1")
        started(b)
        start = time.time()
        done = wait_state(b, "(s.layers || []).some(l => l.tag === 'PassLayer' && l.active) ? s : null",
                          "the result layer", timeout=600)
        print(f"page_test: autoplay reached the result layer at frame {done['frame']} "
              f"({time.time() - start:.0f} s), {done['save']['_jumpTimes']} jumps")
        errors = [line for line in b.console if line.startswith("[error]") or line.startswith("exception")]
        check(not errors, f"errors during the climb: {errors[:5]}")
    finally:
        b.close()
        server.close()
    print("page_test: ok")


if __name__ == "__main__":
    main()
