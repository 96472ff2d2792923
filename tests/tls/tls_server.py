#!/usr/bin/env python3
"""POP3-like servers on loopback for the TLS stream tests, one port each:
  base+0 good certificate    base+1 wrong name    base+2 expired    base+3 unknown root
  base+4 plain POP3 first: greets "+OK plain POP3 server"; "CAPA" lists STLS; "STLS"
         answers "+OK begin TLS" and goes on as the good server, without a new greeting, and
         ends after its reply to QUIT without close_notify, as many servers do; any other
         line ends the connection.
         Every line received in the clear is kept for PLAIN (below)
  base+5 good certificate, and it asks the client for one (optional)
  base+6 a certificate signed by a forged test CA (the test CA's name and serial number,
         another key), sent with that forged CA
Each TLS server greets "+OK ready" and answers lines:
  ECHO <text>  "+OK <text>"
  BIG          "+OK big", then payload(131072): 1 MB, well beyond one TLS record
  CUT          "+OK cut", then payload(12500), then the TCP connection ends without close_notify
  QUIT         "+OK bye", then close_notify and the end of the connection
  SNI          "+OK <the server name the client sent>", or "+OK none"
  WATCH <id>   "+OK watching": how the client ends this connection is kept under <id>
  ENDED <id>   "+OK close_notify" or "+OK no close_notify": how the client ended the
               watched connection (waits up to 5 s for that end)
  USER, PASS   "+OK"
  PLAIN        "+OK " and the lines this connection sent in the clear before TLS, joined
               by "|" (STLS servers only)
payload(n) is the lines "%07d\\n" for 0..n-1.
Usage: tls_server.py <first port to try> <certificate folder> <ready file>
The base port taken is written to the ready file once every server listens.
"""
import os
import socket
import ssl
import sys
import threading

ends = {}  # watch id -> [threading.Event, how the client ended the connection]
ends_lock = threading.Lock()


def watched(ident):
    with ends_lock:
        return ends.setdefault(ident, [threading.Event(), None])


def payload(lines):
    return b"".join(b"%07d\n" % i for i in range(lines))


def cut(conn):
    """Ends the TCP connection under the TLS layer: no close_notify."""
    raw = socket.socket(fileno=os.dup(conn.fileno()))
    raw.shutdown(socket.SHUT_RDWR)
    raw.close()


def serve_lines(conn, watch, clear_lines, after_stls):
    """Answers until the client ends; returns False when it ended by our choice."""
    reader = conn.makefile("rb")
    if not after_stls:  # after STLS the dialogue goes on without a new greeting (RFC 2595 4)
        conn.sendall(b"+OK ready\r\n")
    for line in reader:
        line = line.rstrip(b"\r\n")
        if line.startswith(b"ECHO "):
            conn.sendall(b"+OK " + line[5:] + b"\r\n")
        elif line == b"BIG":
            conn.sendall(b"+OK big\r\n" + payload(131072))
        elif line == b"CUT":
            conn.sendall(b"+OK cut\r\n" + payload(12500))
            cut(conn)
            return False
        elif line == b"QUIT":
            conn.sendall(b"+OK bye\r\n")
            if after_stls:
                cut(conn)
            else:
                conn.unwrap().close()
            return False
        elif line.startswith(b"USER ") or line.startswith(b"PASS "):
            conn.sendall(b"+OK\r\n")
        elif line == b"PLAIN":
            conn.sendall(b"+OK " + b"|".join(clear_lines) + b"\r\n")
        elif line == b"SNI":
            conn.sendall(b"+OK " + getattr(conn, "sni", "none").encode() + b"\r\n")
        elif line.startswith(b"WATCH "):
            watch.append(line[6:])
            conn.sendall(b"+OK watching\r\n")
        elif line.startswith(b"ENDED "):
            entry = watched(line[6:])
            entry[0].wait(5)
            conn.sendall(b"+OK " + (entry[1] or b"still open") + b"\r\n")
        else:
            conn.sendall(b"-ERR unknown\r\n")
    return True  # the client's close_notify: a clean end of the stream


def serve_tls(sock, context, clear_lines=(), after_stls=False):
    watch = []
    how = b"no close_notify"
    try:
        # Without suppress_ragged_eofs, a client that leaves without close_notify raises.
        with context.wrap_socket(sock, server_side=True, suppress_ragged_eofs=False) as conn:
            if serve_lines(conn, watch, clear_lines, after_stls):
                how = b"close_notify"
    finally:
        for ident in watch:
            entry = watched(ident)
            entry[1] = how
            entry[0].set()


def serve_plain_first(sock, context):
    sock.sendall(b"+OK plain POP3 server\r\n")
    clear_lines = []
    pending = b""
    while True:
        while b"\r\n" not in pending:
            chunk = sock.recv(4096)
            if not chunk:
                return
            pending += chunk
        line, pending = pending.split(b"\r\n", 1)
        clear_lines.append(line)
        if line == b"CAPA":
            sock.sendall(b"+OK\r\nUSER\r\nSTLS\r\n.\r\n")
        elif line == b"STLS" and not pending:
            sock.sendall(b"+OK begin TLS\r\n")
            return serve_tls(sock, context, clear_lines, after_stls=True)
        else:
            return


def handle(sock, serve, context):
    try:
        serve(sock, context)
    except (OSError, ssl.SSLError):
        pass  # the client refused the certificate or went away: expected in these tests
    finally:
        sock.close()


def bind_all(start, count):
    """Listening sockets on the first run of count free ports from start on, below 34000:
    another tree may be running these tests at the same time."""
    for base in range(start, 34000 - count, count):
        servers = []
        try:
            for port in range(base, base + count):
                server = socket.socket()
                servers.append(server)
                server.bind(("127.0.0.1", port))
                server.listen(16)
            return base, servers
        except OSError:
            for server in servers:
                server.close()
    raise SystemExit("no free ports from %d to 33999" % start)


def serve_forever(server, serve, context):
    def accept_loop():
        while True:
            sock, _ = server.accept()
            threading.Thread(target=handle, args=(sock, serve, context), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()


def remember_sni(conn, server_name, context):
    conn.sni = server_name or "none"  # None when the client sent no name


def context_for(certs, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(certs, name + ".pem"), os.path.join(certs, name + ".key"))
    # An end without close_notify must raise, not pass for a clean one.
    context.options &= ~ssl.OP_IGNORE_UNEXPECTED_EOF
    context.sni_callback = remember_sni
    return context


def main():
    start, certs, ready = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    asking = context_for(certs, "good")
    asking.verify_mode = ssl.CERT_OPTIONAL
    asking.load_verify_locations(os.path.join(certs, "ca.pem"))
    servers = [(serve_tls, context_for(certs, name)) for name in ["good", "wrong_name", "expired", "unknown_root"]]
    servers += [(serve_plain_first, context_for(certs, "good")), (serve_tls, asking)]
    servers += [(serve_tls, context_for(certs, "forged_root"))]
    base, sockets = bind_all(start, len(servers))
    for sock, (serve, context) in zip(sockets, servers):
        serve_forever(sock, serve, context)
    with open(ready + ".part", "w") as f:
        f.write("%d\n" % base)
    os.replace(ready + ".part", ready)
    threading.Event().wait()


if __name__ == "__main__":
    main()
