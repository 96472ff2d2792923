#!/usr/bin/env python3
"""A small POP3 server for the demo (RFC 1939 subset: USER, PASS, STAT, LIST, UIDL, RETR,
TOP, DELE, NOOP, RSET, QUIT), serving the .eml files of a folder on 127.0.0.1.
Usage: pop3_server.py <port> <folder>"""
import socketserver
import sys
from pathlib import Path

FOLDER = Path(sys.argv[2])


def load_messages():
    messages = []
    for path in sorted(FOLDER.glob("*.eml")):
        data = path.read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        messages.append(data if data.endswith(b"\r\n") else data + b"\r\n")
    return messages


def dot_stuffed(data):
    return b"\r\n".join((b"." + line if line.startswith(b".") else line) for line in data.split(b"\r\n"))


class Handler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write(text if isinstance(text, bytes) else text.encode() + b"\r\n")

    def handle(self):
        messages = load_messages()
        self.reply("+OK demo POP3 server ready")
        for raw in self.rfile:
            parts = raw.decode("latin-1").strip().split()
            verb = parts[0].upper() if parts else ""
            arg = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
            if verb == "QUIT":
                self.reply("+OK bye")
                return
            if verb in ("USER", "PASS", "NOOP", "RSET", "DELE"):
                self.reply("+OK")
            elif verb == "STAT":
                self.reply(f"+OK {len(messages)} {sum(map(len, messages))}")
            elif verb in ("LIST", "UIDL") and not arg:
                lines = [f"{i} {len(m) if verb == 'LIST' else 'demo-%d' % i}" for i, m in enumerate(messages, 1)]
                self.reply(("+OK\r\n" + "".join(l + "\r\n" for l in lines) + ".\r\n").encode())
            elif verb in ("RETR", "TOP") and 1 <= arg <= len(messages):
                body = messages[arg - 1]
                self.reply(b"+OK %d octets\r\n" % len(body) + dot_stuffed(body) + b".\r\n")
            else:
                self.reply("-ERR no such message")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


if __name__ == "__main__":
    with Server(("127.0.0.1", int(sys.argv[1])), Handler) as server:
        server.serve_forever()
