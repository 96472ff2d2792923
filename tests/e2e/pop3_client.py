#!/usr/bin/env python3
"""The end-to-end tests' POP3 client, on 127.0.0.1.
  greeting <port> [seconds]  the port's first line ("refused" when the connection is
                             refused or nothing comes in time), then QUIT
  retr <port> [seconds]      logs in (USER me, PASS pw) and prints the reply to RETR 1 as
                             it came: its status line and, after +OK, the message up to
                             its end line; it fails when the connection ends before that
Each step waits at most <seconds> (5 for a greeting, 20 for a message)."""
import socket
import sys


def greeting(port, seconds):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=seconds)
        first = s.makefile("rb").readline().decode(errors="replace").strip()
    except OSError:
        print("refused")
        return
    print(first, flush=True)
    try:
        s.sendall(b"QUIT\r\n")
    except OSError:
        pass  # a server that says one line and closes


def retr(port, seconds):
    s = socket.create_connection(("127.0.0.1", port), timeout=seconds)
    f = s.makefile("rb")
    f.readline()
    s.sendall(b"USER me\r\nPASS pw\r\nRETR 1\r\n")
    f.readline(); f.readline()
    data = f.readline()
    if data.startswith(b"+OK"):
        while not data.endswith(b"\r\n.\r\n"):
            line = f.readline()
            if not line:
                sys.stdout.buffer.write(data)
                sys.exit("the filter closed the connection before the end of the message")
            data += line
    s.sendall(b"QUIT\r\n")
    sys.stdout.buffer.write(data)


command, port = sys.argv[1], int(sys.argv[2])
if command == "greeting":
    greeting(port, float(sys.argv[3]) if len(sys.argv) > 3 else 5)
elif command == "retr":
    retr(port, float(sys.argv[3]) if len(sys.argv) > 3 else 20)
else:
    sys.exit(__doc__)
