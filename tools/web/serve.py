#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 for a person or the browser test.

    tools/web/serve.py SITE_DIR [--port N] [--port-file FILE]

Port 0 (or a port in use) takes a free one. The address is printed on one line
("Brickling is at http://127.0.0.1:PORT/") and, with --port-file, written there.
Only SITE_DIR's own files are served, as a static host should (docs/web.md):
a file's .br or .gz twin when the browser takes that encoding; names with a
content hash kept for a year; everything else revalidated on every load, so a
rebuild shows at once.
"""
import argparse
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r"-[0-9a-f]{10}\.[a-z.]+$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self._encoding = None
        self._cache = "public, max-age=31536000, immutable" if HASHED.search(path) else "no-cache"
        if os.path.isfile(path):
            accepted = [p.split(";")[0].strip() for p in self.headers.get("Accept-Encoding", "").split(",")]
            for enc, ext in (("br", ".br"), ("gzip", ".gz")):
                if enc in accepted and os.path.isfile(path + ext):
                    self._encoding = enc
                    try:
                        f = open(path + ext, "rb")
                    except OSError:
                        break
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                    self.end_headers()
                    return f
        return super().send_head()

    def end_headers(self):
        if getattr(self, "_cache", None):
            self.send_header("Cache-Control", self._cache)
            self.send_header("Vary", "Accept-Encoding")
        if getattr(self, "_encoding", None):
            self.send_header("Content-Encoding", self._encoding)
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("BRICKLING_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=int(os.environ.get("PORT", "8080")))
    ap.add_argument("--port-file")
    a = ap.parse_args()
    site = os.path.abspath(a.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"serve: no index.html in {site} (run make web first)")
    handler = functools.partial(Handler, directory=site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    except OSError:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    port = server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".tmp", "w") as f:
            f.write(f"{port}\n")
        os.replace(a.port_file + ".tmp", a.port_file)
    print(f"Brickling is at http://127.0.0.1:{port}/  (Ctrl+C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
