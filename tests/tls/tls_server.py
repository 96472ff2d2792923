#!/usr/bin/env python3
"""POP3-like servers on loopback for the TLS stream tests, one port each:
  base+0 good certificate    base+1 wrong name    base+2 expired    base+3 unknown root
  base+4 plain TCP, no TLS (it greets at once, as a POP3 server does)
Each TLS server greets "+OK ready" and answers lines:
  ECHO <text>  "+OK <text>"
  BIG          "+OK big", then payload(131072): 1 MB, well beyond one TLS record
  CUT          "+OK cut", then payload(12500), then the TCP connection ends without close_notify
  QUIT         "+OK bye", then close_notify and the end of the connection
payload(n) is the lines "%07d\\n" for 0..n-1.
Usage: tls_server.py <base port> <certificate folder> <ready file>
"""
import os
import socket
import ssl
import sys
import threading


def payload(lines):
    return b"".join(b"%07d\n" % i for i in range(lines))


def serve_tls(conn):
    reader = conn.makefile("rb")
    conn.sendall(b"+OK ready\r\n")
    for line in reader:
        line = line.rstrip(b"\r\n")
        if line.startswith(b"ECHO "):
            conn.sendall(b"+OK " + line[5:] + b"\r\n")
        elif line == b"BIG":
            conn.sendall(b"+OK big\r\n" + payload(131072))
        elif line == b"CUT":
            conn.sendall(b"+OK cut\r\n" + payload(12500))
            # The raw socket ends under the TLS layer: no close_notify.
            raw = socket.socket(fileno=os.dup(conn.fileno()))
            raw.shutdown(socket.SHUT_RDWR)
            raw.close()
            return
        elif line == b"QUIT":
            conn.sendall(b"+OK bye\r\n")
            conn.unwrap().close()
            return
        else:
            conn.sendall(b"-ERR unknown\r\n")


def handle(sock, context):
    try:
        if context is None:
            sock.sendall(b"+OK plain POP3 server\r\n")
            sock.recv(4096)
            return
        with context.wrap_socket(sock, server_side=True) as conn:
            serve_tls(conn)
    except (OSError, ssl.SSLError):
        pass  # the client refused the certificate or went away: expected in these tests
    finally:
        sock.close()


def listen(port, context):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(16)

    def accept_loop():
        while True:
            sock, _ = server.accept()
            threading.Thread(target=handle, args=(sock, context), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()


def main():
    base, certs, ready = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    for offset, name in enumerate(["good", "wrong_name", "expired", "unknown_root"]):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(certs, name + ".pem"), os.path.join(certs, name + ".key"))
        listen(base + offset, context)
    listen(base + 4, None)
    with open(ready, "w") as f:
        f.write("ready\n")
    threading.Event().wait()


if __name__ == "__main__":
    main()
