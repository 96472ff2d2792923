#!/usr/bin/env python3
"""Cross-checks the filter's DNS reply parser against dnspython, an independent one.

dnspython builds varied valid replies (random names with mixed case, record types,
response codes, record orders, name compression); for each, the answer text and the
decoded fields expected from dnspython's own reading are compared with what the
filter's parser prints (reply_dump). Exits non-zero on any difference.
Usage: crosscheck.py <reply_dump executable> [count] [seed]"""
import random
import struct
import subprocess
import sys

import dns.flags
import dns.message
import dns.name
import dns.opcode
import dns.rcode
import dns.rdata
import dns.rdataclass
import dns.rdatatype
import dns.rrset

RCODE_TEXTS = {0: "No Error", 1: "Format Error", 2: "Server Failure", 3: "Name Error", 4: "Not Implemented", 5: "Refused"}
GENERIC = {"MB": 1, "MG": 1, "MR": 1, "MD": 1, "MF": 1, "MINFO": 2}
NAME_PREFIX = {"NS": "DNS Server: ", "CNAME": "Canonical Name: ", "PTR": "Pointer: ", "MB": "MailBox: ",
               "MG": "Mail Group: ", "MR": "Mail Rename: ", "MD": "Mail Dest: ", "MF": "Mail Forward: "}


def rand_name(rng, zone="bl.test"):
    labels = []
    for _ in range(rng.randint(1, 3)):
        n = rng.randint(1, 12)
        labels.append("".join(rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") for _ in range(n)))
    return ".".join(labels) + "." + zone


def rand_text(rng, n=None):
    n = rng.randint(0, 20) if n is None else n
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789 -_/:") for _ in range(n))


def rand_rdata(rng, rtype):
    t = rtype
    if t == "A":
        return ".".join(str(rng.randint(0, 255)) for _ in range(4))
    if t in GENERIC:
        # Types dnspython has no class for go out in the generic form, as wire names.
        wire = b"".join(dns.name.from_text(rand_name(rng)).to_wire() for _ in range(GENERIC[t]))
        return f"\\# {len(wire)} {wire.hex()}"
    if t in NAME_PREFIX:
        return rand_name(rng) + "."
    if t == "MX" or t == "RT" or t == "AFSDB":
        return f"{rng.randint(0, 65535)} {rand_name(rng)}."
    if t == "TXT":
        return " ".join('"' + rand_text(rng) + '"' for _ in range(rng.randint(1, 4)))
    if t == "X25":
        return '"' + "".join(rng.choice("0123456789") for _ in range(rng.randint(4, 15))) + '"'
    if t == "ISDN":
        addr = "".join(rng.choice("0123456789") for _ in range(rng.randint(4, 15)))
        return f'"{addr}" "{rng.randint(1, 999)}"' if rng.random() < 0.5 else f'"{addr}"'
    if t == "AAAA":
        return ":".join(f"{rng.randint(0, 65535):x}" for _ in range(8))
    if t == "SOA":
        return f"{rand_name(rng)}. {rand_name(rng)}. {rng.randint(0, 2**32 - 1)} 1200 180 1209600 600"
    if t == "HINFO":
        return f'"{rand_text(rng, rng.randint(1, 10))}" "{rand_text(rng, rng.randint(1, 10))}"'
    if t == "RP":
        return f"{rand_name(rng)}. {rand_name(rng)}."
    if t == "LOC":
        lat = f"{rng.randint(0, 89)} {rng.randint(0, 59)} {rng.randint(0, 59)}.{rng.randint(0, 999):03d} {rng.choice('NS')}"
        lon = f"{rng.randint(0, 179)} {rng.randint(0, 59)} {rng.randint(0, 59)}.{rng.randint(0, 999):03d} {rng.choice('EW')}"
        return f"{lat} {lon} {rng.randint(0, 1000)}m"
    raise ValueError(t)


TYPES = ["A", "NS", "CNAME", "PTR", "MB", "MG", "MR", "MD", "MF", "MX", "RT", "AFSDB", "TXT", "X25", "ISDN",
         "AAAA", "SOA", "HINFO", "RP", "MINFO", "LOC"]


def first_dot_to_at(name):
    return name.replace(".", "@", 1)


def loc_coordinate(value, positive, negative):
    offset = value - 2**31
    v = abs(offset)
    degrees = v // 3600000
    minutes = (v % 3600000) // 60000 + (1 if (v % 60000) // 1000 >= 30 else 0)
    return f"{degrees}.{minutes}{positive if offset > 0 else negative}"


def text_of(name):
    return name.to_text(omit_final_dot=True)


def report(rd):
    t = dns.rdatatype.to_text(rd.rdtype)
    if t == "A":
        return "Address: " + rd.address
    if t in NAME_PREFIX:
        target = rd.target if hasattr(rd, "target") else dns.name.from_wire(rd.data, 0)[0]
        return NAME_PREFIX[t] + text_of(target)
    if t == "TXT":
        return "Text: " + " ".join(s.decode("latin-1") for s in rd.strings)
    if t == "X25":
        return "PSDN-Address: " + rd.address.decode("latin-1")
    if t == "AAAA":
        raw = rd.to_wire()
        return "IP6 Address: " + ":".join(f"{raw[i] << 8 | raw[i + 1]:04X}" for i in range(0, 16, 2))
    if t == "SOA":
        return "Owner MailBox: " + first_dot_to_at(text_of(rd.rname))
    if t == "MX":
        return "Mail Exchange: " + ("0" + str(rd.preference))[-2:] + " - " + text_of(rd.exchange)
    if t == "RT":
        return "Intermediate Host: " + ("0" + str(rd.preference))[-2:] + " - " + text_of(rd.exchange)
    if t == "AFSDB":
        return "Database HostName: " + text_of(rd.hostname)
    if t == "HINFO":
        return "OS: " + rd.os.decode("latin-1") + " | CPU: " + rd.cpu.decode("latin-1")
    if t == "RP":
        return "Owner MailBox: " + first_dot_to_at(text_of(rd.mbox)) + " | TXT Domain: " + text_of(rd.txt)
    if t == "ISDN":
        return "ISDN-Address: " + rd.address.decode("latin-1")
    if t == "LOC":
        raw = rd.to_wire()
        lat, lon = struct.unpack(">II", raw[4:12])
        return "lat/lon = " + loc_coordinate(lat, "n", "s") + ", " + loc_coordinate(lon, "e", "w")
    return "Requested Record Available"


def expected_line(msg):
    rcode = msg.rcode()
    q = msg.question[0]
    if rcode != 0:
        answer = RCODE_TEXTS.get(rcode, "")
    elif q.rdtype == 255:
        answer = "See Report"
    else:
        answer = "Record Unavailable"
        for rrset in msg.answer:
            if rrset.rdtype == q.rdtype:
                answer = report(rrset[0])
                break
    flags = msg.flags
    header = ",".join(str(x) for x in [int(bool(flags & dns.flags.QR)), dns.opcode.from_flags(flags),
                                       int(bool(flags & dns.flags.AA)), int(bool(flags & dns.flags.TC)),
                                       int(bool(flags & dns.flags.RD)), int(bool(flags & dns.flags.RA)),
                                       (flags >> 4) & 7, rcode])
    records = ""
    for section in (msg.answer, msg.authority, msg.additional):
        for rrset in section:
            for _ in rrset:
                records += f"{text_of(rrset.name)}:{rrset.rdtype}:{rrset.rdclass}:{rrset.ttl};"
    return f"{answer}|{msg.id}|{header}|{text_of(q.name)},{q.rdtype},{q.rdclass}|{records}"


def make_reply(rng):
    qtype = rng.choice(TYPES + ["A", "A", "A", "ANY"])
    qname = rand_name(rng)
    query = dns.message.make_query(qname, qtype)
    reply = dns.message.make_response(query)
    reply.id = rng.randint(0, 65535)
    reply.set_rcode(rng.choice([0] * 8 + [1, 2, 3, 4, 5, 9]))
    if rng.random() < 0.3:
        reply.flags |= dns.flags.AA
    for section in (reply.answer, reply.authority, reply.additional):
        used = set()  # dnspython would merge a second record of the same owner and type
        for _ in range(rng.randint(0, 3) if section is reply.answer else rng.randint(0, 1)):
            rtype = qtype if (qtype != "ANY" and rng.random() < 0.5) else rng.choice(TYPES)
            owner = qname if rng.random() < 0.7 else rand_name(rng)
            if (owner.lower(), rtype) in used:
                continue
            used.add((owner.lower(), rtype))
            rd = dns.rdata.from_text(dns.rdataclass.IN, rtype, rand_rdata(rng, rtype))
            rrset = dns.rrset.RRset(dns.name.from_text(owner), dns.rdataclass.IN, dns.rdatatype.from_text(rtype))
            rrset.update_ttl(rng.randint(0, 2**31 - 1))
            rrset.add(rd)
            section.append(rrset)
    wire = reply.to_wire()
    return wire, dns.message.from_wire(wire)


def main():
    tool = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    replies = [make_reply(rng) for _ in range(count)]
    hex_lines = "".join(wire.hex() + "\n" for wire, _ in replies)
    out = subprocess.run([tool], input=hex_lines, capture_output=True, text=True, encoding="latin-1", check=True)
    got = out.stdout.split("\n")
    failures = 0
    for i, (wire, msg) in enumerate(replies):
        want = expected_line(msg)
        if got[i] != want:
            failures += 1
            if failures <= 10:
                print(f"reply {i}: {wire.hex()}\n  want {want}\n  got  {got[i]}")
    print(f"{count - failures} of {count} replies agree with dnspython")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
