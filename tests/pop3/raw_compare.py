#!/usr/bin/env python3
"""A raw POP3 client, straight to the server and through the filter, comparing bytes.

Straight to the server it sends one command at a time. Through the filter it pipelines
(RFC 2449): "STLS", "USER" and "PASS" in one write, then every RETR (in upper, lower and
mixed case) mixed with LIST, UIDL, TOP, a RETR of a message that does not exist, STLS
and QUIT in one more write; it splits the replies itself. Then:
  - each message fetched straight is the file of the mail folder it came from;
  - each message through the filter is exactly what expected_mail.EXPECTED says for its
    file: the same bytes, or the same bytes tagged with the reason;
  - every other reply is the server's, byte for byte, but CAPA, which has lost its STLS
    line, and STLS, which the filter refuses itself; nothing follows QUIT's reply.
With --server-tls CAFILE the server is reached over TLS (its certificate for "localhost",
issued by CAFILE), as the filter reaches it for an account with TLS.
Usage: raw_compare.py <server port> <filter port> [mail folder] [--server-offers-stls] [--server-tls CAFILE]"""
import argparse
import os
import socket
import ssl
import sys

sys.dont_write_bytecode = True  # nothing is written beside the sources
import expected_mail  # noqa: E402


class Pop3:
    def __init__(self, port, tls_ca=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        if tls_ca:
            self.sock = ssl.create_default_context(cafile=tls_ca).wrap_socket(self.sock, server_hostname="localhost")
        self.buf = bytearray()

    def send(self, *commands):  # in one write
        self.sock.sendall(b"".join(c.encode() + b"\r\n" for c in commands))

    def _more(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise ConnectionError(f"connection closed; unended data {bytes(self.buf[:200])!r}")
        self.buf += chunk

    def line(self):
        start = 0
        while (lf := self.buf.find(b"\n", start)) < 0:
            start = len(self.buf)
            self._more()
        out = bytes(self.buf[: lf + 1])
        del self.buf[: lf + 1]
        return out

    def reply(self, command):
        status = self.line()
        if not (status.startswith(b"+OK") and multi_line(command)):
            return status
        lines = [status]
        while lines[-1] != b".\r\n":
            lines.append(self.line())
        return b"".join(lines)

    def replies(self, commands):
        return [self.reply(c) for c in commands]

    def closed(self):
        """True when the peer closes with nothing more sent."""
        while True:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                return not self.buf
            self.buf += chunk


def multi_line(command):
    words = command.split()
    keyword = words[0].upper()
    return keyword in ("RETR", "TOP", "CAPA") or (keyword in ("LIST", "UIDL") and len(words) == 1)


def without_stls(capa):
    return b"".join(line for line in capa.splitlines(keepends=True) if line != b"STLS\r\n")


def first_difference(a, b):
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"{len(a)} and {len(b)} bytes, first difference at {at}: {a[at - 40:at + 40]!r} / {b[at - 40:at + 40]!r}"


def main():
    parser = argparse.ArgumentParser(description="Raw POP3 fetches, straight and through the filter, compared.")
    parser.add_argument("server_port", type=int)
    parser.add_argument("filter_port", type=int)
    parser.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(__file__), "mailbox"),
                        help="the .eml files the server serves (default: the test mailbox)")
    parser.add_argument("--server-offers-stls", action="store_true",
                        help="the server's CAPA lists STLS and PIPELINING: the filter's must lack STLS")
    parser.add_argument("--server-tls", metavar="CAFILE", help="reach the server over TLS, trusting CAFILE")
    args = parser.parse_args()
    files = expected_mail.load(args.folder)
    stored = {expected_mail.on_the_wire(data): name for name, data in files.items()}
    count = len(files)
    case = {2: "retr", 3: "Retr"}
    retrs = [f"{case.get(n, 'RETR')} {n}" for n in range(1, count + 1)]
    batch = ["LIST", *retrs[:2], "UIDL", *retrs[2:4], "STLS", f"RETR {count + 1}", *retrs[4:], "TOP 1 0", "QUIT"]
    direct_batch = [c for c in batch if c != "STLS"]
    failures = []

    def check(what, got, want):
        if got != want:
            failures.append(f"{what}: {first_difference(want, got)}")

    # Straight to the server, one command at a time.
    direct = Pop3(args.server_port, args.server_tls)
    direct_greeting = direct.line()
    direct_replies = {}
    for command in ("CAPA", "USER test", "PASS secret", *direct_batch):
        direct.send(command)
        direct_replies[command] = direct.reply(command)
    if not direct.closed():
        failures.append("the server sent more after QUIT")
    direct_capa = direct_replies["CAPA"]
    if args.server_offers_stls and not (b"\r\nSTLS\r\n" in direct_capa and b"\r\nPIPELINING\r\n" in direct_capa):
        failures.append(f"the server's CAPA lacks STLS or PIPELINING: {direct_capa!r}")

    # Through the filter, pipelined.
    proxied = Pop3(args.filter_port)
    check("greeting", proxied.line(), direct_greeting)
    proxied.send("CAPA")
    check("CAPA (without STLS)", proxied.reply("CAPA"), without_stls(direct_capa))
    proxied.send("STLS", "USER test", "PASS secret")
    stls, user, password = proxied.replies(["STLS", "USER test", "PASS secret"])
    if not stls.startswith(b"-ERR"):
        failures.append(f"STLS before login: {stls!r}")
    check("USER", user, direct_replies["USER test"])
    check("PASS", password, direct_replies["PASS secret"])
    # QUIT too is pipelined, over TLS as well: Dovecot over TLS may drop the replies it
    # still has queued when a QUIT arrives behind them, so the filter holds QUIT back
    # until every earlier reply has come.
    proxied.send(*batch)
    got = dict(zip(batch, proxied.replies(batch)))
    if not proxied.closed():
        failures.append("the filter sent more after QUIT")

    for command in batch:
        words = command.split()
        if command == "STLS":
            if not got[command].startswith(b"-ERR"):
                failures.append(f"STLS among the pipelined commands: {got[command]!r}")
        elif words[0].upper() == "RETR" and int(words[1]) <= count:
            reply = direct_replies[command]
            name = stored.get(reply[reply.index(b"\n") + 1 :])
            if name is None:
                failures.append(f"message {words[1]}: served straight, it is none of the mail folder's files")
                continue
            expected = expected_mail.EXPECTED[name]
            before = len(failures)
            check(f"message {words[1]} ({name}, {command!r})", got[command], expected_mail.through_filter(reply, expected))
            if len(failures) == before:
                print(f"message {words[1]}: {expected_mail.outcome(expected)} ({name}, {len(reply)} bytes, {command!r})")
        else:
            check(command, got[command], direct_replies[command])
    fetched = sorted(stored.get(r[r.index(b"\n") + 1 :]) or "?" for c, r in direct_replies.items() if c in retrs)
    if fetched != sorted(files):
        failures.append(f"fetched straight {fetched}, the folder holds {sorted(files)}")

    for failure in failures:
        print("FAIL", failure)
    print("raw client:", "FAILED" if failures else f"all {len(batch)} pipelined replies as expected")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
