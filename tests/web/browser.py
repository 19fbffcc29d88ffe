"""A headless Chromium driven over the DevTools protocol, and the page's server, for the
browser tests and the page's benchmark. Needs python3-websocket and chromium."""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

import websocket

ROOT = pathlib.Path(__file__).resolve().parents[2]


class PageServer:
    """scripts/web-serve on 127.0.0.1 with a free port."""

    def __init__(self, page_dir, port=0):
        self.proc = subprocess.Popen([str(ROOT / "scripts/web-serve"), "--dir", str(page_dir), "--port", str(port)],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("web-serve: http://"):
            self.close()
            raise RuntimeError("the page server did not start: " + line)
        self.url = line.split(" ", 1)[1]
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class Browser:
    """One Chromium with its own profile; `profile` kept between launches keeps its storage."""

    def __init__(self, profile=None, width=540, height=1200, scale=2, touch=True):
        """touch=False is a desktop browser: a mouse, no touch screen."""
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="hopspire-browser-")
        port_file = pathlib.Path(self.profile) / "DevToolsActivePort"
        port_file.unlink(missing_ok=True)
        exe = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
        if not exe:
            raise RuntimeError("no chromium")
        self.proc = subprocess.Popen(
            [exe, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
             "--remote-debugging-address=127.0.0.1", "--user-data-dir=" + self.profile,
             "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
             "--no-default-browser-check", "--disable-background-timer-throttling",
             "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
             "--autoplay-policy=document-user-activation-required", f"--window-size={width},{height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            # Chromium's own scratch folders go into the profile, which is removed with it.
            env={**os.environ, "TMPDIR": self.profile})
        deadline = time.time() + 60
        while not port_file.exists() or not port_file.read_text().strip():
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.1)
        port = int(port_file.read_text().split()[0])
        self.port = port
        self.width, self.height, self.scale, self.touchscreen = width, height, scale, touch
        self.console = []
        self.trace_events, self.trace_done = [], False
        self.next_id = 0
        self.ws = None
        self._connect()

    def _connect(self):
        import urllib.request
        deadline = time.time() + 30
        while True:
            try:
                targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json"))
                page = next(t for t in targets if t.get("type") == "page")
                break
            except Exception:
                if time.time() > deadline:
                    raise
                time.sleep(0.2)
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=120, suppress_origin=True)
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=self.scale, mobile=self.touchscreen)
        if self.touchscreen:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def _event(self, message):
        if message.get("method") == "Tracing.dataCollected":
            self.trace_events.extend(message["params"]["value"])
        elif message.get("method") == "Tracing.tracingComplete":
            self.trace_done = True
        elif message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def pump(self, seconds=0.0):
        """Reads the events that arrived (console lines) for about `seconds`."""
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while True:
                try:
                    self._event(json.loads(self.ws.recv()))
                except websocket.WebSocketTimeoutException:
                    if time.time() >= end:
                        break
        finally:
            self.ws.settimeout(120)

    def eval(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=False)

    def wait_for(self, expression, timeout=60, what=None, await_promise=False):
        """Polls a page expression until it is truthy; its value."""
        deadline = time.time() + timeout
        while True:
            try:
                value = self.eval(expression, await_promise)
            except RuntimeError:
                value = None
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError(f"timed out waiting for {what or expression}; console tail:\n" +
                                     "\n".join(self.console[-15:]))
            self.pump(0.1)

    def start_trace(self, categories):
        """Starts the browser's trace of those categories; stop_trace() returns its events."""
        self.trace_events, self.trace_done = [], False
        self.call("Tracing.start", traceConfig={"includedCategories": categories, "recordMode": "recordContinuously"},
                  transferMode="ReportEvents")

    def stop_trace(self, timeout=60):
        self.call("Tracing.end")
        deadline = time.time() + timeout
        while not self.trace_done:
            if time.time() > deadline:
                raise AssertionError("the browser's trace did not end")
            self.pump(0.1)
        return self.trace_events

    def state(self):
        return self.eval("window.hopspire.state()")

    def frame(self):
        return self.eval("window.hopspire.state().frame")

    def wait_frames(self, n):
        start = self.frame()
        self.wait_for(f"window.hopspire.state().frame >= {start + n}", what=f"{n} frames")

    def touch(self, kind, x=None, y=None):
        """kind: touchStart, touchMove or touchEnd, at page CSS pixels."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def mouse(self, kind, x, y):
        """kind: mousePressed, mouseReleased or mouseMoved, left button, at page CSS pixels."""
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=1 if kind == "mousePressed" else 0, clickCount=1)

    # DOM key names and their key codes, for the keys the game reads.
    KEYS = {"ArrowLeft": 37, "ArrowRight": 39, "Escape": 27, "a": 65, "d": 68}

    def key(self, kind, name):
        """kind: keyDown or keyUp; name: one of KEYS."""
        code = self.KEYS[name]
        dom_code = name if name.startswith(("Arrow", "Escape")) else "Key" + name.upper()
        self.call("Input.dispatchKeyEvent", type=kind, key=name, code=dom_code,
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def to_page(self, x, y):
        p = self.eval(f"window.hopspire.toPage({x}, {y})")
        return p["x"], p["y"]

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        pathlib.Path(path).write_bytes(base64.b64decode(data))

    def close(self):
        try:
            if self.ws:
                self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
