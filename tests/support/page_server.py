"""Serves a folder of pages on 127.0.0.1 over http and https, for the shell tests.

Usage: page_server.py FOLDER CERTIFICATE KEY

Prints "http PORT" and "https PORT" once both listen. Logs each request as it arrives, before
it is answered ("GET /path" on a line of its own), and each TLS handshake ("handshake" or
"handshake failed: why") on standard output. A request for /held is never answered: the load
that asked for it stays in progress until the client gives up.
"""

import http.server
import ssl
import sys
import threading
import time


class Pages(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        print(f"GET {self.path}", flush=True)
        if self.path.startswith("/held"):
            time.sleep(600)
            return
        super().do_GET()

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
    folder, certificate, key = sys.argv[1:4]

    def handler(*args, **kwargs):
        return Pages(*args, directory=folder, **kwargs)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    servers = [
        ("http", http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)),
        ("https", SecurePages(("127.0.0.1", 0), handler, context)),
    ]
    for name, server in servers:
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(f"{name} {server.server_address[1]}", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
