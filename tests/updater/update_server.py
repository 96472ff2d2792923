#!/usr/bin/env python3
"""The updater's web server in tests, on 127.0.0.1 only.

Usage: update_server.py <port file> <route>=<kind>:<argument> ...
  ok:<file>     200 with the file's bytes and their Content-Length
  status:<n>    that status with a short page
  silent:-      reads the request and never answers
  cut:<n>       announces n bytes more than it sends, then closes
  nolength:<file>  200 with the file's bytes, no Content-Length: the close ends the body
  trickle:<s>   200 announcing 100 bytes, then one byte every s seconds
The port, chosen free in 31000-31999, is written to the port file."""
import random
import socket
import sys
import threading


def parse_routes(arguments):
    routes = {}
    for argument in arguments:
        route, reply = argument.split("=", 1)
        kind, value = reply.split(":", 1)
        routes[route] = (kind, value)
    return routes


def answer(connection, routes):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = connection.recv(4096)
        if not chunk:
            return
        request += chunk
    path = request.split(b" ")[1].decode()
    kind, value = routes.get(path, ("status", "404"))
    if kind == "silent":
        threading.Event().wait(120)  # the client gives up first
        return
    if kind == "ok":
        body = open(value, "rb").read()
        head = f"HTTP/1.1 200 OK\r\nContent-Length: {len(body)}\r\nConnection: close\r\n\r\n"
        connection.sendall(head.encode() + body)
    elif kind == "nolength":
        body = open(value, "rb").read()
        connection.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body)
    elif kind == "trickle":
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n")
        for _ in range(100):
            connection.sendall(b"x")
            threading.Event().wait(float(value))
    elif kind == "cut":
        body = b"x" * 300
        head = f"HTTP/1.1 200 OK\r\nContent-Length: {len(body) + int(value)}\r\nConnection: close\r\n\r\n"
        connection.sendall(head.encode() + body)
    else:
        reasons = {"404": "Not Found", "500": "Internal Server Error"}
        body = f"<html><body>{value}</body></html>".encode()
        head = f"HTTP/1.1 {value} {reasons.get(value, 'Error')}\r\nContent-Length: {len(body)}\r\nConnection: close\r\n\r\n"
        connection.sendall(head.encode() + body)


def serve(connection, routes):
    with connection:
        try:
            answer(connection, routes)
        except OSError:
            pass


def main():
    port_file, routes = sys.argv[1], parse_routes(sys.argv[2:])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    for port in random.sample(range(31000, 32000), 1000):
        try:
            listener.bind(("127.0.0.1", port))
            break
        except OSError:
            continue
    listener.listen(16)
    with open(port_file, "w") as out:
        out.write(str(listener.getsockname()[1]))
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, routes), daemon=True).start()


if __name__ == "__main__":
    main()
