#!/usr/bin/env python3
"""A POP3 server over TLS from the first byte that cuts RETR short: it greets, takes any
command with "+OK", and answers RETR with the status line and the first half of a
100,000-byte message, then ends the TCP connection without close_notify.
Usage: cut_tls_server.py <port> <certificate> <key>"""
import socket
import ssl
import sys
import threading

port, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.create_server(("127.0.0.1", port))


def serve(raw):
    try:
        conn = context.wrap_socket(raw, server_side=True)
        conn.sendall(b"+OK cutting server ready\r\n")
        lines = conn.makefile("rb")
        for line in lines:
            if line.upper().startswith(b"RETR"):
                conn.sendall(b"+OK 100000 octets\r\nSubject: cut\r\n\r\n" + b"x" * 78 + b"\r\n" * 1 + b"y" * 50000)
                raw.shutdown(socket.SHUT_RDWR)  # under the TLS layer: no close_notify
                raw.close()
                return
            conn.sendall(b"+OK\r\n")
    except (OSError, ssl.SSLError):
        pass


while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
