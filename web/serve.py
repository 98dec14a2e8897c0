#!/usr/bin/env python3
"""Serves the page folder (make web-serve) on 127.0.0.1, with the headers that make the page
cross-origin isolated (its WebAssembly threads share memory) and the wasm type.

    web/serve.py [FOLDER] [--port N] [--quiet] [--plain]

Prints the address once it listens ("serving FOLDER at http://127.0.0.1:N/"). --plain sends no
isolation headers, as a plain static host would (the page's service worker then adds them)."""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".json": "application/json"}

    def end_headers(self):
        if not self.server.plain:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--plain", action="store_true", help="no isolation headers")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"web/serve.py: {args.folder} holds no page: run make web first")
    handler = functools.partial(Handler, directory=args.folder)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.quiet = args.quiet
    server.plain = args.plain
    port = server.server_address[1]
    print(f"serving {args.folder} at http://127.0.0.1:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
