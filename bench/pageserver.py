"""The pages that the benchmark's programs load, served on 127.0.0.1 from a thread of the
benchmark itself, which counts the requests for each page.

"/" is the page that every program loads at start. "/day/N" are the pages of the long day: each
is named after its number and is one link, the size of the page, to the next one.
"""

import http.server
import re
import threading
from collections import Counter

PAGE_TITLE = "Pavlon bench page"
PAGE = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{PAGE_TITLE}</title></head>
<body><h1>{PAGE_TITLE}</h1><p>A small page served on the loopback interface.</p></body></html>
"""


def day_title(number):
    return f"Day page {number}"


def day_page(number):
    # The link fills the page, so that a click anywhere in it follows the link.
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{day_title(number)}</title>
<style>html, body {{ margin: 0; height: 100%; }}
a {{ display: block; height: 100%; font: 24px sans-serif; }}</style></head>
<body><a href="/day/{number + 1}">{day_title(number)}: on to page {number + 1}</a>
<p>{"A line of text on a page of the long day. " * 20}</p></body></html>
"""


class PageServer:
    def __init__(self):
        self.requests = Counter()
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with server._lock:
                    server.requests[self.path] += 1
                day = re.fullmatch(r"/day/(\d+)", self.path)
                if self.path == "/":
                    body = PAGE
                elif day:
                    body = day_page(int(day.group(1)))
                else:
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self._httpd.server_address[1]}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def count(self, path):
        with self._lock:
            return self.requests[path]

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()
