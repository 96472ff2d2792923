#!/usr/bin/env python3
"""A loopback sender in a process of its own: it reads one reply from a file into memory
and sends it whole to every connection, then closes it. Reading from it costs the client
what reading those bytes costs and nothing else: the second half of the store-and-forward
floor of a relay (a proxy that holds a message to its last byte releases it no sooner
than the direct fetch plus that read).
Usage: memory_sender.py <file> <port>   (prints "ready" once it listens)"""
import socket
import sys

reply = open(sys.argv[1], "rb").read()
listener = socket.create_server(("127.0.0.1", int(sys.argv[2])))
print("ready", flush=True)
while True:
    conn, _ = listener.accept()
    with conn:
        conn.sendall(reply)
