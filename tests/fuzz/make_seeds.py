#!/usr/bin/env python3
"""Writes the seed corpus of the DNS reply fuzz target: a few valid replies of the
shapes the filter meets (A, CNAME then A, NXDOMAIN, TXT, MX, SOA, AAAA, LOC) and a
few broken ones. Run once; the seeds are kept with the tests."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "dns_reply")
os.makedirs(out, exist_ok=True)


def name(dotted):
    b = b""
    for label in dotted.split("."):
        if label:
            b += bytes([len(label)]) + label.encode()
    return b + b"\0"


def header(rcode, qd, an, ns=0, ar=0, ident=1):
    return struct.pack(">HHHHHH", ident, 0x8180 | rcode, qd, an, ns, ar)


def question(qname, qtype):
    return name(qname) + struct.pack(">HH", qtype, 1)


def record(rtype, data, owner=b"\xc0\x0c"):
    return owner + struct.pack(">HHIH", rtype, 1, 3600, len(data)) + data


Q = "2.0.0.127.bl.test"
seeds = {
    "a": header(0, 1, 1) + question(Q, 1) + record(1, bytes([127, 0, 0, 2])),
    "cname_a": header(0, 1, 2) + question(Q, 1) + record(5, name("x.bl.test")) + record(1, bytes([127, 0, 0, 4]), name("x.bl.test")),
    "nxdomain": header(3, 1, 0, 1) + question(Q, 1) + record(6, name("ns.test") + name("h.test") + bytes(20)),
    "empty": header(0, 1, 0) + question(Q, 1),
    "txt": header(0, 1, 1) + question(Q, 16) + record(16, b"\x06listed\x03see"),
    "mx": header(0, 1, 1) + question(Q, 15) + record(15, struct.pack(">H", 10) + b"\x02mx\xc0\x1e"),
    "soa": header(0, 1, 1) + question(Q, 6) + record(6, name("ns.test") + name("h.m.test") + struct.pack(">5I", 1, 2, 3, 4, 5)),
    "aaaa": header(0, 1, 1) + question(Q, 28) + record(28, bytes.fromhex("20010db8000000000000000000000001")),
    "loc": header(0, 1, 1) + question(Q, 29) + record(29, bytes([0, 0x12, 0x16, 0x13]) + struct.pack(">III", 2311153648, 2180553648, 10000000)),
    "hinfo_rp": header(0, 1, 2) + question(Q, 13) + record(13, b"\x03CPU\x02OS") + record(17, name("a.b.test") + name("t.test")),
    "loop": header(0, 1, 0) + b"\xc0\x0c\x00\x01\x00\x01",
    "short": header(0, 1, 0)[:7],
    "many_answers": header(0, 1, 0xffff) + question(Q, 1) + record(1, bytes([127, 0, 0, 2])),
}
for key, blob in seeds.items():
    with open(os.path.join(out, key), "wb") as f:
        f.write(blob)
print(f"wrote {len(seeds)} seeds to {out}")
