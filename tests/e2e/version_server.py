#!/usr/bin/env python3
"""A version server of the tests' own on 127.0.0.1. For every connection it reads the
request line (no terminator: what the first read brings), appends it to the file named
by VERSION_REQUESTS when set, then behaves as told:
  reply:<text>   answers <text> CR LF and closes
  silent         keeps the connection open and says nothing
  close          closes without a word
Usage: version_server.py <port> <behaviour>"""
import os
import socketserver
import sys
import time

PORT, BEHAVIOUR = int(sys.argv[1]), sys.argv[2]


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = self.request.recv(512)
        log = os.environ.get("VERSION_REQUESTS")
        if log:
            with open(log, "ab") as out:
                out.write(request + b"\n")
        if BEHAVIOUR.startswith("reply:"):
            self.request.sendall(BEHAVIOUR[len("reply:"):].encode() + b"\r\n")
        elif BEHAVIOUR == "silent":
            time.sleep(60)


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


Server(("127.0.0.1", PORT), Handler).serve_forever()
