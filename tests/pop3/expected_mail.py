#!/usr/bin/env python3
"""The test mailbox and what the filter must make of each message.

EXPECTED names every message file with its outcome through the filter: CLEAN (passes
byte for byte) or Tagged(reason): " VORNA:" after the first "Subject:" (or, for a
message without one, a "Subject: VORNA:" line added at the end) and the line
"Motivo Scarto: <reason>" before the end line.

Two large messages are made at test time (generate): they are longer than the filter's
read buffer, so their relay and their judgement span many reads.
Usage: expected_mail.py generate <mail folder>"""
import os
import sys
from dataclasses import dataclass


@dataclass(frozen=True)
class Tagged:
    reason: str
    subject_added: bool = False  # the message has no "Subject:": the tag line is added


CLEAN = None

EXPECTED = {
    "1-clean.eml": CLEAN,
    "2-listed-relay.eml": Tagged("SpamList 192.0.2.66"),
    "3-cyrillic.eml": Tagged("CharSet   "),
    "4-keyword.eml": Tagged("KeyWord   "),
    "5-no-subject.eml": Tagged("Only Head ", subject_added=True),
    "6-dots-and-long.eml": CLEAN,
    "7-large-clean.eml": CLEAN,  # generated
    "8-large-keyword.eml": Tagged("KeyWord   "),  # generated: the keyword is on its last line
}


def outcome(expected):
    return "clean, byte for byte" if expected is CLEAN else f"tagged, Motivo Scarto: {expected.reason}"


def large_message(subject, last_line):
    """About 600 KB: numbered lines (a dropped, doubled or moved piece shows), and lines
    that start with a dot or are a lone dot (dot-stuffed on the wire)."""
    lines = [b"From: Bulk <bulk@example.org>", b"To: me@example.net", b"Subject: " + subject, b""]
    for n in range(1, 9601):
        if n % 500 == 0:
            lines.append(b".")
        elif n % 50 == 0:
            lines.append(b".line %05d starts with a dot" % n)
        else:
            lines.append(b"line %05d of a large message, relayed unchanged across reads" % n)
    lines.append(last_line)
    return b"\n".join(lines) + b"\n"


GENERATED = {
    "7-large-clean.eml": large_message(b"A large message", b"The end."),
    "8-large-keyword.eml": large_message(b"Another large message", b"The end: cheap viagra."),
}


def served(file_bytes):
    """The message as the Dovecot fixture stores it: every line ended by CR LF."""
    lines = file_bytes.split(b"\n")
    assert lines.pop() == b"", "a message file ends with a line end"
    return b"".join(line.removesuffix(b"\r") + b"\r\n" for line in lines)


def dot_stuffed(message):
    return b"".join(b"." + line if line.startswith(b".") else line for line in message.splitlines(keepends=True))


def on_the_wire(file_bytes):
    """The message as a RETR reply carries it after the status line, end line included."""
    return dot_stuffed(served(file_bytes)) + b".\r\n"


def through_filter(reply, expected):
    """What the client must receive from the filter for the server's RETR reply `reply`
    (with or without its status line)."""
    if expected is CLEAN:
        return reply
    assert reply.endswith(b"\r\n.\r\n")
    body = reply[:-3]
    if expected.subject_added:
        assert b"Subject:" not in body
        body += b"Subject: VORNA:\r\n"
    else:
        at = body.index(b"Subject:") + len(b"Subject:")
        body = body[:at] + b" VORNA:" + body[at:]
    return body + b"Motivo Scarto: " + expected.reason.encode() + b"\r\n.\r\n"


def load(folder):
    """{file name: bytes} of the folder's messages; every one must have its expectation,
    and every expectation its message (the generated ones only when made)."""
    names = sorted(n for n in os.listdir(folder) if n.endswith(".eml"))
    unknown = set(names) - set(EXPECTED)
    missing = set(EXPECTED) - set(names) - (set(GENERATED) if not set(GENERATED) & set(names) else set())
    assert not unknown and not missing, f"messages without expectation {unknown}, expectations without message {missing}"
    return {n: open(os.path.join(folder, n), "rb").read() for n in names}


if __name__ == "__main__":
    if sys.argv[1:2] != ["generate"] or len(sys.argv) != 3:
        sys.exit(__doc__)
    for name, data in GENERATED.items():
        with open(os.path.join(sys.argv[2], name), "wb") as f:
            f.write(data)
