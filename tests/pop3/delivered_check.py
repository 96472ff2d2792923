#!/usr/bin/env python3
"""Checks what fetchmail delivered through the filter, message by message: each message
of the mail folder was delivered exactly once, as expected_mail.EXPECTED says (clean or
tagged with its reason), in the form fetchmail hands to its delivery command (the
end line and dot-stuffing undone, LF line ends; run with "set invisible", so it adds no
Received line). Usage: delivered_check.py <mail folder> <delivered folder>"""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written beside the sources
import expected_mail  # noqa: E402
from raw_compare import first_difference


def delivered_form(wire_reply):
    """A RETR reply without its status line, as fetchmail delivers it."""
    lines = wire_reply[:-3].splitlines(keepends=True)
    return b"".join(line[1:] if line.startswith(b".") else line for line in lines).replace(b"\r\n", b"\n")


def main():
    files = expected_mail.load(sys.argv[1])
    folder = sys.argv[2]
    delivered = [open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))]
    failures = 0
    for name, data in files.items():
        expected = expected_mail.EXPECTED[name]
        want = delivered_form(expected_mail.through_filter(expected_mail.on_the_wire(data), expected))
        copies = delivered.count(want)
        delivered = [d for d in delivered if d != want]
        outcome = "clean" if expected is expected_mail.CLEAN else f"tagged {expected.reason!r}"
        if copies == 1:
            print(f"fetchmail: {name} delivered {outcome} as expected")
            continue
        failures += 1
        print(f"FAIL fetchmail: {name} ({outcome}) delivered in the expected form {copies} times, not once")
        if copies == 0 and delivered:
            nearest = max(delivered, key=lambda d: len(os.path.commonprefix([d, want])))
            print(f"  nearest delivered: {first_difference(want, nearest)}")
    for other in delivered:
        failures += 1
        print(f"FAIL fetchmail delivered a message not expected: {other[:300]!r}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
