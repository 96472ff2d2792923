#!/usr/bin/env python3
"""Fetches every message twice with a raw POP3 exchange, straight from the server and
through the filter, and compares the bytes: a clean message must be identical; a tagged
one must differ only by "VORNA:" after the first "Subject:" and the reason line before
the end line. Usage: raw_compare.py <server port> <filter port>"""
import socket
import sys


def session(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    f = s.makefile("rb")

    def line():
        return f.readline()

    def cmd(text):
        s.sendall(text.encode() + b"\r\n")
        return line()

    assert line().startswith(b"+OK"), "no greeting"
    assert cmd("USER test").startswith(b"+OK")
    assert cmd("PASS secret").startswith(b"+OK")
    count = int(cmd("STAT").split()[1])
    messages = []
    for n in range(1, count + 1):
        s.sendall(b"RETR %d\r\n" % n)
        data = b""
        while not data.endswith(b"\r\n.\r\n"):
            data += line()
        messages.append(data)
    assert cmd("QUIT").startswith(b"+OK")
    return messages


direct = session(int(sys.argv[1]))
filtered = session(int(sys.argv[2]))
assert len(direct) == len(filtered) > 0, (len(direct), len(filtered))
failures = 0
for n, (d, f) in enumerate(zip(direct, filtered), 1):
    if d == f:
        print(f"message {n}: clean, byte for byte")
        continue
    reason_at = f.rfind(b"\r\nMotivo Scarto: ")
    body, reason = f[: reason_at + 2], f[reason_at + 2 :]
    reason_line = reason.split(b"\r\n")[0].decode()
    untagged = body.replace(b"Subject: VORNA:", b"Subject:", 1)
    if b"Subject: VORNA:" in body and untagged + b".\r\n" == d and reason.endswith(b"\r\n.\r\n"):
        print(f"message {n}: tagged, {reason_line}")
    elif d.count(b"Subject:") == 0 and f == d[:-3] + b"Subject: VORNA:\r\n" + reason:
        print(f"message {n}: tagged without subject, {reason_line}")
    else:
        failures += 1
        print(f"message {n}: UNEXPECTED\n  direct  {d!r}\n  through {f!r}")
sys.exit(1 if failures else 0)
