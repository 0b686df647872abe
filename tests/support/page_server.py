"""Serves a folder of pages on 127.0.0.1, for the shell tests: over http, and over https too
when given a certificate and its key.

Usage: page_server.py FOLDER [CERTIFICATE KEY]

Prints "http PORT" (and "https PORT") once it listens. Logs each request as it arrives, before
it is answered ("GET /path" on a line of its own), and each TLS handshake ("handshake" or
"handshake failed: why") on standard output. In an .html page, @COUNT@ reads how many times
the page has been asked for, this time included, so that its title shows a reload. A request
with hold=SECONDS in its query is answered that much later; one for /held... is never
answered: the load that asked for it stays in progress until the client gives up.
"""

import collections
import http.server
import ssl
import sys
import threading
import time
import urllib.parse


class Pages(http.server.SimpleHTTPRequestHandler):
    requests = collections.Counter()
    lock = threading.Lock()

    def do_GET(self):
        print(f"GET {self.path}", flush=True)
        if self.path.startswith("/held"):
            time.sleep(600)
            return
        address = urllib.parse.urlsplit(self.path)
        hold = urllib.parse.parse_qs(address.query).get("hold")
        if hold:
            time.sleep(float(hold[0]))
        path = address.path
        with self.lock:
            self.requests[path] += 1
            count = self.requests[path]
        file = self.translate_path(self.path)
        if not file.endswith(".html"):
            super().do_GET()
            return
        try:
            with open(file, "rb") as page:
                body = page.read().replace(b"@COUNT@", str(count).encode())
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass


class SecurePages(http.server.ThreadingHTTPServer):
    """Completes each TLS handshake in the request's own thread, and says how it went."""

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def finish_request(self, request, client_address):
        try:
            secure = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            print(f"handshake failed: {error}", flush=True)
            return
        print("handshake", flush=True)
        super().finish_request(secure, client_address)


def main():
    folder = sys.argv[1]

    def handler(*args, **kwargs):
        return Pages(*args, directory=folder, **kwargs)

    servers = [("http", http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler))]
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        servers.append(("https", SecurePages(("127.0.0.1", 0), handler, context)))
    for name, server in servers:
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(f"{name} {server.server_address[1]}", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
