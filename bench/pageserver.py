"""The pages that the benchmark's programs load, served on 127.0.0.1 from threads of the
benchmark itself, which count the requests for each page.

Two kinds of page:

- The benchmark's own: "/" the small page that every program loads at start, "/again" a
  second one, "/opener" a page whose button opens "/opened" in a new window, "/calibrate" a
  page that says where in it a click lands (for the long day's clicks on links).
- Real pages that nobody here wrote, served as they lie on the disk: Debian's Python manual
  under "/manual/" and the npm package reveal.js (its demo deck) under "/reveal/".

Every program is timed to the same moment of a real page, its load event: the server puts a
small script at the top of each HTML page it serves, which sets the page's title at the load
event to one that names the page (loaded_title). The Python manual's search page fills in its
results after the load event, from the search index; there the script holds the load event
back until the results are shown, by a picture that the second server (the control server,
another port, so that it takes none of the page's connections) sends only once the page has
said that its results are shown. So a browser that shows a page's title only when the load
has ended still shows the moment the results are there.

While report_links is set (the long day), the script of a page of the manual also says where
its "next" link lies in the view, and where it leads.

Real pages also get a Content-Security-Policy that lets them load nothing but from these two
servers: the reveal.js demo names pictures, videos and frames on the web, which would make
the load event wait on the network (or on its absence) and differ between browsers that are
given a closed proxy and those that are not.
"""

import http.server
import json
import mimetypes
import os
import posixpath
import re
import threading
import urllib.parse
from collections import Counter

PAGE_TITLE = "Pavlon bench page"
AGAIN_TITLE = "Pavlon bench page, again"
OPENER_TITLE = "Pavlon bench, a page that opens a window"
OPENED_TITLE = "Pavlon bench, the new window"
MANUAL = "/usr/share/doc/python3.11/html"
HOLD_S = 30  # at most, for a page to say that its results are shown


def small_page(title):
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title></head>
<body><h1>{title}</h1><p>A small page served on the loopback interface.</p></body></html>
"""


# The button fills the page, so that a click anywhere in it presses the button. The new window
# gets a size, which makes it a window of its own in every browser (one without would be a
# tab in a browser that has tabs).
OPENER = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{OPENER_TITLE}</title>
<style>html, body {{ margin: 0; height: 100%; }}
button {{ display: block; width: 100%; height: 100%; font: 24px sans-serif; }}</style></head>
<body><button onclick="window.open('/opened', '_blank', 'width=640,height=480')">
Open a new window</button></body></html>
"""

OPENED = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Pavlon bench, opening</title>
<script>addEventListener("load", () => {{ document.title = "{OPENED_TITLE}"; }});</script>
</head><body><h1>A window that a page opened</h1>
<p>{"A line of text in the new window. " * 40}</p></body></html>
"""

# A page that says where a click landed in it, for the long day's clicks on links. It shows
# some text: an engine takes no input into a page that has drawn nothing yet.
CALIBRATION_TITLE = "Pavlon bench, where clicks land"
CALIBRATION = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{CALIBRATION_TITLE}</title>
<style>html, body {{ margin: 0; height: 100%; }}</style></head>
<body><h1>{CALIBRATION_TITLE}</h1><script>
addEventListener("mousedown", (event) => {{
  fetch(CONTROL + "/report?click=" + event.clientX + "," + event.clientY, {{mode: "no-cors"}});
}});
</script></body></html>
"""


def loaded_title(path):
    """The title that a real page gets at its load event: its path under the server's root,
    with the query."""
    return "Loaded " + path.lstrip("/")


def search_results_shown(query):
    """Whether a page's query asks the manual's search page for results."""
    return "q" in urllib.parse.parse_qs(query)


# Put at the top of a real page's head: it runs before any of the page's own scripts. The
# picture that holds the load event is in the document (a picture outside it would not hold
# the load event in every engine). The results are shown when the search has written its
# summary line (found so many pages, or none).
INJECTED = """<script>(() => {
  const control = %(control)s, title = %(title)s, hold = %(hold)s, report = %(report)s;
  addEventListener("load", () => {
    document.title = title;
    if (report) {
      const next = document.querySelector('a[accesskey="N"]');
      const at = next ? next.getBoundingClientRect() : null;
      fetch(control + "/report?page=" + encodeURIComponent(report)
        + (at ? "&next=" + Math.round(at.left + at.width / 2) + ","
                + Math.round(at.top + at.height / 2)
                + "&to=" + encodeURIComponent(new URL(next.href).pathname.slice(1)) : ""),
        {mode: "no-cors"});
    }
  });
  if (!hold) return;
  const picture = document.createElement("img");
  picture.src = control + "/hold/" + hold;
  picture.hidden = true;
  document.documentElement.appendChild(picture);
  const shown = new MutationObserver(() => {
    const summary = document.querySelector("#search-results .search-summary");
    if (summary && summary.textContent) {
      shown.disconnect();
      fetch(control + "/release/" + hold, {mode: "no-cors"});
    }
  });
  shown.observe(document, {childList: true, subtree: true, characterData: true});
})();</script>"""

HEAD = re.compile(rb"<head(\s[^>]*)?>", re.IGNORECASE)


class PageServer:
    def __init__(self, reveal=None):
        """reveal: the folder of the npm package reveal.js, or None."""
        self.requests = Counter()
        self.roots = {"manual": MANUAL}
        if reveal:
            self.roots["reveal"] = reveal
        # Whether pages of the manual report where their "next" link lies (the long day).
        self.report_links = False
        # page -> (x, y) of its "next" link in the view and the page it leads to, or None
        self.reports = {}
        self.clicks = []  # (x, y) where clicks landed on the calibration page
        self._lock = threading.Lock()
        self._holds = {}  # token -> threading.Event
        self._next_token = 0
        self._files = {}
        self._pages = self._serve(self._page_handler)
        self._control = self._serve(self._control_handler)
        self.url = f"http://127.0.0.1:{self._pages.server_address[1]}/"
        self.control_url = f"http://127.0.0.1:{self._control.server_address[1]}"

    @staticmethod
    def _serve(handle):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                handle(self)

            def log_message(self, *args):
                pass

        httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        httpd.daemon_threads = True
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        return httpd

    def count(self, path):
        with self._lock:
            return self.requests[path]

    def close(self):
        with self._lock:
            for held in self._holds.values():
                held.set()
        for httpd in (self._pages, self._control):
            httpd.shutdown()
            httpd.server_close()

    @staticmethod
    def _send(handler, status, body=b"", content_type="text/html; charset=utf-8",
              headers=()):
        handler.send_response(status)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-store")
        for name, value in headers:
            handler.send_header(name, value)
        handler.end_headers()
        handler.wfile.write(body)

    def _page_handler(self, handler):
        path, _, query = handler.path.partition("?")
        with self._lock:
            self.requests[handler.path] += 1
        own = {"/": small_page(PAGE_TITLE), "/again": small_page(AGAIN_TITLE),
               "/opener": OPENER, "/opened": OPENED,
               "/calibrate": CALIBRATION.replace("CONTROL", json.dumps(self.control_url))}
        if path in own:
            self._send(handler, 200, own[path].encode(), headers=self._policy())
            return
        found = self._file(path)
        if found is None:
            self._send(handler, 404, b"not found", "text/plain")
            return
        data, content_type = found
        if content_type.startswith("text/html"):
            data = self._inject(data, path, query)
        self._send(handler, 200, data, content_type, self._policy())

    def _policy(self):
        sources = f"'self' {self.control_url} 'unsafe-inline' 'unsafe-eval' data: blob:"
        return [("Content-Security-Policy", f"default-src {sources}")]

    def _file(self, path):
        """(bytes, content type) of a real page's file, or None. Symbolic links are followed
        (the manual's scripts link to Debian's copies), names with ".." are refused."""
        parts = urllib.parse.unquote(path).lstrip("/").split("/", 1)
        if len(parts) != 2 or parts[0] not in self.roots or ".." in parts[1].split("/"):
            return None
        name = posixpath.normpath(parts[1]) if parts[1] else "index.html"
        with self._lock:
            cached = self._files.get((parts[0], name))
        if cached is not None:
            return cached
        full = os.path.join(self.roots[parts[0]], name)
        try:
            with open(full, "rb") as f:
                data = f.read()
        except OSError:
            return None
        content_type = mimetypes.guess_type(name)[0] or "application/octet-stream"
        if content_type.startswith("text/") or content_type.endswith("javascript"):
            content_type += "; charset=utf-8"
        with self._lock:
            self._files[(parts[0], name)] = (data, content_type)
        return data, content_type

    def _inject(self, data, path, query):
        page = path.lstrip("/") + ("?" + query if query else "")
        hold = None
        if path == "/manual/search.html" and search_results_shown(query):
            with self._lock:
                self._next_token += 1
                hold = str(self._next_token)
                self._holds[hold] = threading.Event()
        script = INJECTED % {
            "control": json.dumps(self.control_url), "title": json.dumps(loaded_title(page)),
            "hold": json.dumps(hold),
            "report": json.dumps(page if self.report_links else None),
        }
        found = HEAD.search(data)
        at = found.end() if found else 0
        return data[:at] + script.encode() + data[at:]

    def _control_handler(self, handler):
        path, _, query = handler.path.partition("?")
        kind, _, token = path.lstrip("/").partition("/")
        if kind == "hold":
            with self._lock:
                held = self._holds.get(token)
            if held is not None:
                held.wait(HOLD_S)
            self._send(handler, 204)
        elif kind == "release":
            with self._lock:
                held = self._holds.pop(token, None)
            if held is not None:
                held.set()
            self._send(handler, 204, headers=[("Access-Control-Allow-Origin", "*")])
        elif kind == "report":
            fields = urllib.parse.parse_qs(query)
            point = lambda text: tuple(int(v) for v in text.split(","))  # noqa: E731
            with self._lock:
                if "click" in fields:
                    self.clicks.append(point(fields["click"][0]))
                if "page" in fields:
                    self.reports[fields["page"][0]] = (
                        point(fields["next"][0]) + (fields["to"][0],) if "next" in fields
                        else None)
            self._send(handler, 204)
        else:
            self._send(handler, 404, b"not found", "text/plain")
