#!/usr/bin/python3
"""The built page in a headless Chromium (SwiftShader), served on 127.0.0.1, played with
real touches through the DevTools protocol.

page_test.py PAGE_DIR HOPSPIRE_BINARY WORK_DIR: boots to the title, compares the title with
the native headless screenshot of it, signs in by touching the buttons where the snapshot
says they are, charges a jump on the right half and sees the frog jump right, hides the
page (the application pause saves), reloads and restarts the browser and finds the jump
count and the position kept, offline too; a desktop browser plays with the mouse and the
keys, hears sound only after the first click and plays on when the storage quota is full
and when the picture worker cannot load;
then the autoplay climbs the practice tower to the result layer in a browser that keeps no
data, and the result layer's "save replay" downloads the climb's input. The page's
full-screen button covers none of the game's buttons and hides during play.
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


def touch_widget(b, path_end, hold_frames=2, mouse=False):
    """Presses and releases at the middle of a widget's rectangle, as a finger (or the mouse)
    would."""
    b.wait_for(f"(() => {{ const u = window.hopspire.state().ui; return Object.keys(u).some(p => "
               f"p.endsWith({json.dumps(path_end)}) && u[p].active && u[p].interactable !== false); }})()",
               timeout=60, what=path_end)
    x, y, w, h = ui_entry(b.state(), path_end)["rect"]
    px, py = b.to_page(x + w / 2, y + h / 2)
    if mouse:
        b.mouse("mouseMoved", px, py)
        b.mouse("mousePressed", px, py)
    else:
        b.touch("touchStart", px, py)
    b.wait_frames(hold_frames)
    if mouse:
        b.mouse("mouseReleased", px, py)
    else:
        b.touch("touchEnd")


def error_lines(b, allowed=()):
    return [line for line in b.console if (line.startswith("[error]") or line.startswith("exception"))
            and not any(a in line for a in allowed)]


# The one line a browser that keeps no data gets (private browsing, no IndexedDB, a full quota).
STORAGE_LINE = "does not keep this game's data"


def storage_lines(b):
    return [line for line in b.console if STORAGE_LINE in line]


def jump(b, charge, release, frames=45):
    """Charges a jump (charge() starts it, release() lets go after `frames` frames); the frog's
    flight and its landing."""
    charge()
    b.wait_frames(frames)
    release()
    flying = wait_state(b, "s.frog.isJumping ? s.frog : null", "the frog to take off")
    landed = wait_state(b, "(!s.frog.isJumping && s.frog.velocity[1] === 0) ? s : null", "the frog to land")
    return flying, landed


def fullscreen_button(b):
    """The page's full-screen button: its rectangle in page CSS pixels, or None when hidden."""
    return b.eval("(() => { const e = document.getElementById('fullscreen'); if (getComputedStyle(e).display === 'none')"
                  " return null; const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")


def check_fullscreen_clear(b, where):
    """Shown, and over none of the game's active buttons."""
    button = b.wait_for("(() => { const e = document.getElementById('fullscreen');"
                        " return getComputedStyle(e).display !== 'none'; })()", 10, f"the full-screen button {where}")
    check(button, f"no full-screen button {where}")
    bx, by, bw, bh = fullscreen_button(b)
    buttons = [(p, w) for p, w in b.state()["ui"].items() if w.get("active") and w.get("interactable") and "rect" in w]
    check(buttons, f"{where}: no buttons in the snapshot to compare with")
    for path, w in buttons:
        x, y, ww, hh = w["rect"]
        x0, y0 = b.to_page(x, y)
        x1, y1 = b.to_page(x + ww, y + hh)
        overlap = bx < x1 and x0 < bx + bw and by < y1 and y0 < by + bh
        check(not overlap, f"{where}: the full-screen button {[bx, by, bw, bh]} covers {path} {[x0, y0, x1, y1]}")


# Sound: SDL's audio runs through a Web Audio node; an analyser hung on it hears what it plays.
LISTEN = """(() => { const sdl = window.Module && Module.SDL2;
  if (!sdl || !sdl.audioContext || !sdl.audio || !sdl.audio.scriptProcessorNode) return null;
  if (!window.heard) { const a = sdl.audioContext.createAnalyser(); a.fftSize = 2048;
    sdl.audio.scriptProcessorNode.connect(a); window.heard = {analyser: a, loudest: 0, samples: new Float32Array(2048)}; }
  const h = window.heard; h.analyser.getFloatTimeDomainData(h.samples);
  for (const v of h.samples) h.loudest = Math.max(h.loudest, Math.abs(v));
  return {state: sdl.audioContext.state, loudest: h.loudest}; })()"""


def desktop_browser(server, work):
    """A desktop browser: no touch screen. The mouse plays as a finger, the desktop build's keys
    work, sound starts with the first click (silent and error-free before it), and a full
    storage quota is one line in the log while play goes on."""
    b = Browser(profile=str(work / "profile-desktop"), width=540, height=1000, scale=1, touch=False)
    try:
        # Without a picture worker (this browser starts none) the page makes the pictures itself.
        b.call("Page.addScriptToEvaluateOnNewDocument",
               source="window.Worker = function () { throw new Error('no workers here'); };")
        boot(b, server.url + "?now=2026-01-01T12:00:00&seed=1")
        b.wait_for("window.hopspire.pictures().waiting === 0", 30, "the pictures without a worker")
        check(not b.eval("window.hopspire.pictures().worker"), "the blocked picture worker runs")
        b.wait_frames(30)
        before = b.eval(LISTEN)
        check(before is not None, "no audio output in the page")
        check(before["state"] != "running" and before["loudest"] == 0, f"sound before the first click: {before}")
        check(not error_lines(b), f"errors before the first click: {error_lines(b)[:5]}")
        check_fullscreen_clear(b, "on the title")

        touch_widget(b, "MainScene/loginBtn", mouse=True)
        audio = b.wait_for(f"(() => {{ const a = {LISTEN}; return a && a.state === 'running' && a.loudest > 0.01 ? a : null; }})()",
                           30, "sound after the first click")
        print(f"page_test: sound after the first click: {audio}")
        touch_widget(b, "signInBtn", mouse=True)
        wait_state(b, "s.scene === 'GameScene' && s.frog", "the play scene")
        touch_widget(b, "GuideLayer/closeBtn", mouse=True)
        wait_state(b, "!s.layers.find(l => l.tag === 'GuideLayer').active", "the guide to close")
        b.wait_for("(() => getComputedStyle(document.getElementById('fullscreen')).display === 'none')()", 10,
                   "the full-screen button to hide during play")
        b.wait_frames(30)

        # The disk fills up: IndexedDB refuses every write from here on.
        b.eval("IDBObjectStore.prototype.put = function () { throw new DOMException('the quota is used up', "
               "'QuotaExceededError'); }; true")
        start = b.state()
        x0, jumps0 = start["frog"]["position"][0], start["save"]["_jumpTimes"]
        # A held mouse button is a finger held down: a charge toward the right.
        screen = b.eval("window.hopspire.screen()")
        px, py = b.to_page(screen["width"] * 0.75, screen["height"] * 0.7)
        flying, landed = jump(b, lambda: b.mouse("mousePressed", px, py), lambda: b.mouse("mouseReleased", px, py))
        check(flying["velocity"][0] > 0, f"a mouse charge on the right jumped left: {flying}")
        check(landed["save"]["_jumpTimes"] == jumps0 + 1, f"mouse jump count {jumps0} -> {landed['save']['_jumpTimes']}")
        b.wait_for("window.hopspire.storage().failed", 30, "the full quota to be noticed")
        # The left arrow key charges toward the left, as in the desktop build.
        x1 = landed["frog"]["position"][0]
        flying, landed = jump(b, lambda: b.key("keyDown", "ArrowLeft"), lambda: b.key("keyUp", "ArrowLeft"))
        check(flying["velocity"][0] < 0, f"the left key jumped right: {flying}")
        check(landed["frog"]["position"][0] < x1 - 0.5, f"the frog did not move left: {x1} -> {landed['frog']}")
        check(landed["save"]["_jumpTimes"] == jumps0 + 2, f"key jump count -> {landed['save']['_jumpTimes']}")
        print(f"page_test: mouse jump right from x {x0:.2f} to {x1:.2f}, left key to {landed['frog']['position'][0]:.2f}")
        lines = storage_lines(b)
        check(len(lines) == 1 and "QuotaExceededError" in lines[0], f"storage lines for a full quota: {lines}")
        check(not error_lines(b, allowed=[STORAGE_LINE]), f"errors with a full quota: {error_lines(b)[:5]}")
        print(f"page_test: full quota: {lines[0]}")

        # Escape is the back key: in play it opens the settings, where the full-screen button shows again.
        b.key("keyDown", "Escape")
        b.key("keyUp", "Escape")
        wait_state(b, "s.layers.some(l => l.tag === 'SetLayer' && l.active)", "the settings to open from Escape")
        check_fullscreen_clear(b, "in the settings")
    finally:
        b.close()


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


def saved_replay_downloads(b, work, result):
    """"Save replay" on the result layer: a page's data folder is out of the player's reach, so
    the browser downloads the file, the same bytes the game wrote, its climb's input."""
    downloads = work / "downloads"
    downloads.mkdir()
    b.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))
    touch_widget(b, "climbStats/replayBtn")
    bx, by, bw, bh = ui_entry(b.state(), "climbStats/replayBtn")["rect"]
    # The note under the button reads as its caption until the save has said how it went.
    note = wait_state(b, "(t => t !== '保存回放' && t)((Object.entries(s.ui).find(([p]) => "
                         "p.endsWith('climbStats/replayNote')) || [0, {}])[1].text)", "the replay's note")
    check(note == "已保存 replay-1.jsonl", f"the result layer says {note!r}")
    file = downloads / "replay-1.jsonl"
    deadline = time.time() + 30  # a safety net: the download is a few KB from memory
    while not (file.exists() and not list(downloads.glob("*.crdownload"))) and time.time() < deadline:
        b.pump(0.1)
    check(file.exists(), f"no download; the folder holds {[p.name for p in downloads.iterdir()]}")
    text = file.read_text()
    kept = b.eval("FS.readFile('/data/replays/replay-1.jsonl', {encoding: 'utf8'})")
    check(text == kept, "the download is not the file the game wrote")
    actions = [json.loads(line) for line in text.splitlines()]
    frames = [a["frame"] for a in actions]
    # Up to the save: the climb, whatever touches came after the result (the autoplay may press
    # once more while the layer opens), and last the press on the button itself.
    check(frames == sorted(frames), f"frames of the replay out of order: {frames[-5:]}")
    last = [a for a in actions if a.get("touch") == "down"][-1]
    check(bx <= last["x"] <= bx + bw and by <= last["y"] <= by + bh,
          f"the replay's last press {last} is not on the button {[bx, by, bw, bh]}")
    downs = sum(1 for a in actions if a.get("touch") == "down")
    check(downs >= result["save"]["_jumpTimes"], f"{downs} presses in the replay of {result['save']['_jumpTimes']} jumps")
    print(f"page_test: save replay downloaded {file.name}: {len(actions)} actions, {downs} presses")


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
        check(not error_lines(b), f"errors while booting: {error_lines(b)[:5]}")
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
        pictures = b.eval("window.hopspire.pictures()")
        check(pictures["worker"] and pictures["made"] > 0, f"the picture worker made nothing: {pictures}")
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

        desktop_browser(server, work)

        # The autoplay climb of the practice tower, in a fresh profile on a smaller screen, in a
        # browser that keeps nothing (no IndexedDB, as in some private windows): one line says
        # so, and the game plays on without saving.
        b = Browser(width=360, height=800, scale=1)
        b.call("Page.addScriptToEvaluateOnNewDocument",
               source="Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});")
        climb_url = server.url + "?channel=none&level=levels/demo&autoplay=1"
        b.navigate(climb_url)
        started(b)
        start = time.time()
        done = wait_state(b, "(s.layers || []).some(l => l.tag === 'PassLayer' && l.active) ? s : null",
                          "the result layer", timeout=600)
        print(f"page_test: autoplay reached the result layer at frame {done['frame']} "
              f"({time.time() - start:.0f} s), {done['save']['_jumpTimes']} jumps")
        check(not error_lines(b, allowed=[STORAGE_LINE]), f"errors during the climb: {error_lines(b)[:5]}")
        lines = storage_lines(b)
        check(len(lines) == 1, f"storage lines without IndexedDB: {lines}")
        check(done["save"]["_jumpTimes"] > 0, "the climb counted no jumps")
        print(f"page_test: without IndexedDB: {lines[0]}")
        saved_replay_downloads(b, work, done)
        # Nothing was kept: the next visit starts from a new save.
        b.console.clear()
        b.navigate(server.url + "?channel=none")
        started(b)
        fresh = wait_state(b, "s.save ? s.save : null", "the save")
        check(fresh["_jumpTimes"] == 0, f"a browser without storage kept {fresh['_jumpTimes']} jumps")
    finally:
        b.close()
        server.close()
    print("page_test: ok")


if __name__ == "__main__":
    main()
