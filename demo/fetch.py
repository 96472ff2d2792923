#!/usr/bin/env python3
"""Fetches every message through the filter with Python's POP3 client and shows what
the filter did to each. Usage: fetch.py <port>"""
import poplib
import sys

client = poplib.POP3("127.0.0.1", int(sys.argv[1]), timeout=30)
client.user("demo")
client.pass_("demo")
count, _ = client.stat()
for n in range(1, count + 1):
    _, lines, _ = client.retr(n)
    text = [line.decode("latin-1") for line in lines]
    subject = next((l for l in text if l.lower().startswith("subject:")), "(no subject line)")
    reason = next((l for l in text if l.startswith("Motivo Scarto: ")), None)
    print(f"  message {n}: {subject}")
    print(f"             {reason if reason else 'clean: passed unchanged'}")
client.quit()
