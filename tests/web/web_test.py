#!/usr/bin/python3
"""The browser build in a real browser: serves the web build folder on 127.0.0.1, opens the page in
headless Chromium and drives it through the DevTools protocol.

  web_test.py WEB_BUILD_FOLDER SCREENSHOT.png

- the bot plays two seeded levels (a headless run: fixed steps, as fast as the page allows) and both
  must be won, the run must reach its end (the total, the game state, exit 0), with nothing thrown on the
  page;
- a drawn run (WebGL 2) with the bot: the picture mid-fight goes to SCREENSHOT.png, and the per-second
  stats lines give the game's CPU time per frame;
- a finger's tap on Play (a touch event, not the bot) starts the level;
- what is saved survives a reload (the settings store in the browser's storage).

Exit 0 when all of that holds; 77 (ctest's skip) when Chromium or the build is missing.
"""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SKIP = 77
FIGHT_SECONDS = 14.5

try:
    import websocket  # Debian's python3-websocket
except ImportError:
    print("web test: skipped: python3-websocket is not installed (scripts/install-deps.sh --web)")
    sys.exit(SKIP)


class Page:
    """One browser tab, spoken to through the DevTools protocol; keeps every console line and every
    exception the page reports."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.exceptions = []
        for domain in ("Runtime", "Page", "Log"):
            self.call(domain + ".enable")

    def _event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def pump(self, seconds):
        """Reads the page's events for this long."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.ws.settimeout(max(0.01, end - time.monotonic()))
            try:
                self._event(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.ws.settimeout(60)

    def wait_for(self, pattern, timeout):
        """The first console line from now on matching `pattern`; None after `timeout` seconds."""
        start = len(self.console)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.console[start:]:
                if re.search(pattern, line):
                    return line
            if self.exceptions:
                return None
            self.pump(0.2)
        return None

    def open(self, url):
        self.console.clear()
        self.exceptions.clear()
        self.call("Page.navigate", url=url)

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def tap(self, x, y):
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.pump(0.15)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_browser(profile, width, height):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("web test: skipped: chromium is not installed (scripts/install-deps.sh --web)")
        sys.exit(SKIP)
    args = [chromium, "--headless=new", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
            f"--user-data-dir={profile}", f"--window-size={width},{height}", "--no-first-run",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--autoplay-policy=no-user-gesture-required",
            # No GPU here: WebGL 2 through ANGLE on the software rasteriser.
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    args.append("about:blank")
    browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
            break
        if browser.poll() is not None:
            raise RuntimeError("chromium ended at its start")
        time.sleep(0.05)
    port = int(open(port_file).read().split("\n")[0])
    for _ in range(100):
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        pages = [t for t in targets if t.get("type") == "page"]
        if pages:
            return browser, pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.05)
    raise RuntimeError("chromium opened no page")


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.items.append(what)
        return ok


def wait_for_saves(page):
    """Until the store's last copy to the browser's storage is done."""
    for _ in range(200):
        if page.evaluate("Module.hmSavesCopied > 0 && !Module.hmSavesInFlight()"):
            return
        page.pump(0.05)


def level_rows(lines):
    return [l for l in lines if re.match(r"level \d+ ", l)]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    folder, screenshot = sys.argv[1], sys.argv[2]
    if not os.path.exists(os.path.join(folder, "hollowmere.wasm")):
        print(f"web test: skipped: no browser build in {folder} (make web)")
        return SKIP
    failures = Failures()
    width, height = 405, 720  # a phone's portrait screen, in CSS pixels

    server = Server(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/hollowmere.html"
    profile = tempfile.mkdtemp(prefix="hollowmere-web-test.")
    browser = None
    try:
        browser, ws_url = start_browser(profile, width, height)
        page = Page(ws_url)
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

        # The bot's two seeded levels, headless: every frame a fixed step, as in the native build. They
        # are played on the browser's store (the default data folder, named so that the seeded run does
        # not play on a fresh one), which this browser profile starts without.
        store = "&--data-dir&/home/web_user/.local/share/hollowmere"
        page.open(base + "?--headless&--autoplay&--levels&2&--seed&7" + store)
        end = page.wait_for(r"^hollowmere: exit \d+", 120)
        wait_for_saves(page)
        rows = level_rows(page.console)
        for line in rows + [l for l in page.console if l.startswith(("total:", "game state:"))]:
            print("      " + line)
        if not failures.check(end == "hollowmere: exit 0", f"the bot's run ends with exit 0 ({end})"):
            for line in page.console[-15:]:
                print("      console: " + line)
        failures.check(len(rows) == 2 and all(": won," in r for r in rows), "both seeded levels are won")
        failures.check(any(l.startswith("game state:") for l in page.console), "the run reaches its report")
        failures.check(not page.exceptions, f"nothing thrown on the page {page.exceptions[:3]}")

        # Saves across a reload: the page loaded again resumes at the second level (the bot pressed Next
        # after the first), not at the first.
        page.open(base + "?--headless&--autoplay&--levels&1&--seed&7" + store)
        page.wait_for(r"^hollowmere: exit \d+", 60)
        resumed = level_rows(page.console)
        print("      " + " / ".join(resumed))
        failures.check(len(resumed) == 1 and resumed[0].startswith("level 2 "),
                       "the page loaded again resumes at the level saved")

        # The drawn game with the bot: the picture mid-fight and the stats.
        page.open(base + "?--autoplay&--seed&7&--stats")
        ready = page.wait_for(r"^hollowmere: playing", 60)
        started = time.monotonic()
        failures.check(ready is not None, "the drawn page starts playing")
        first_stats = page.wait_for(r"^stats:", 30)
        # The seeded bot swings at the second pair of the first level about 14.5 s in (its frames follow
        # the wall clock here).
        page.pump(max(0.0, started + FIGHT_SECONDS - time.monotonic()))
        shot = page.call("Page.captureScreenshot", format="png")
        os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
        with open(screenshot, "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        print(f"      screenshot: {screenshot}")
        stats = [l for l in page.console if l.startswith("stats:")]
        cpu = [float(m.group(1)) for l in stats for m in [re.search(r"([0-9.]+) ms CPU", l)] if m]
        fps = [float(m.group(1)) for l in stats for m in [re.search(r"([0-9.]+) fps", l)] if m]
        if stats:
            print("      " + stats[-1])
        if cpu:
            print(f"      game CPU per frame: {sum(cpu) / len(cpu):.2f} ms mean over {len(cpu)} seconds; "
                  f"{sum(fps) / max(len(fps), 1):.1f} fps")
        failures.check(first_stats is not None and bool(cpu), "the drawn run prints its stats each second")
        renderer = page.evaluate("(() => { const c = document.createElement('canvas').getContext('webgl2');"
                                 " return c ? c.getParameter(c.VERSION) : null; })()")
        failures.check(bool(renderer) and "WebGL 2" in renderer, f"the page has WebGL 2 ({renderer})")
        failures.check(not page.exceptions, f"nothing thrown on the page {page.exceptions[:3]}")

        # A finger on Play (the middle of the start screen): no bot; the level starts from the touch alone,
        # which the game's analytics line says.
        page.open(base + "?--seed&7")
        ready = page.wait_for(r"^hollowmere: playing", 60)
        page.pump(1.0)
        failures.check(not any(re.match(r"GA \| Start", l) for l in page.console), "no level starts untouched")
        page.tap(width / 2, height / 2)
        start = page.wait_for(r"^GA \| Start \|", 10)
        failures.check(start is not None, f"a tap on Play starts the level ({start})")
        failures.check(not page.exceptions, f"nothing thrown on the page {page.exceptions[:3]}")
    finally:
        if browser:
            browser.terminate()
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                browser.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if failures.items:
        print(f"web test: {len(failures.items)} failed")
        return 1
    print("web test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
