#!/usr/bin/env python3
"""Benchmarks of the proxy between Dovecot and a raw POP3 client, printing figures:
  relay      a 50 MB clean message fetched directly and through the filter: time ratio
             (target <= 1.25) and the filter's peak memory (target <= 2.5 x the message);
  capture    10 MB and 100 MB messages through the filter: time ratio (target <= 11);
  accounts   50 accounts fetched at once, 20 messages each: all byte for byte.
Everything runs on 127.0.0.1. Usage: proxy_bench.py <vorna executable>"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
VORNA = os.path.abspath(sys.argv[1])
OFFSET = 44000


def message(size, n=0):
    head = f"From: <bench@example.org>\r\nSubject: bench {n}\r\n\r\n".encode()
    line = b"x" * 76 + b"\r\n"
    return head + line * ((size - len(head)) // len(line))


def fetch(port, numbers):
    s = socket.create_connection(("127.0.0.1", port), timeout=120)
    buf = bytearray()

    def read_until(marker):
        nonlocal buf
        while True:
            at = buf.find(marker, max(0, len(buf) - 65536 - len(marker)))
            if at >= 0:
                out = bytes(buf[: at + len(marker)])
                del buf[: at + len(marker)]
                return out
            chunk = s.recv(1 << 20)
            if not chunk:
                raise ConnectionError("closed")
            buf += chunk

    def cmd(text):
        s.sendall(text.encode() + b"\r\n")
        return read_until(b"\r\n")

    read_until(b"\r\n")
    cmd("USER test")
    cmd("PASS secret")
    out = []
    for n in numbers:
        s.sendall(b"RETR %d\r\n" % n)
        out.append(read_until(b"\r\n.\r\n"))
    cmd("QUIT")
    s.close()
    return out


class Setup:
    """Dovecot with the given messages, and the filter with `accounts` accounts on it."""

    def __init__(self, messages, accounts=1):
        self.work = tempfile.mkdtemp()
        os.chmod(self.work, 0o755)
        mail = os.path.join(self.work, "mail")
        os.mkdir(mail)
        for i, m in enumerate(messages, 1):
            with open(os.path.join(mail, f"{i:03d}.eml"), "wb") as f:
                f.write(m)
        self.pop3 = OFFSET + 110
        subprocess.run(["bash", f"{TESTS}/pop3/dovecot_fixture.sh", "start", str(self.pop3),
                        f"{self.work}/dovecot", mail], check=True, stdout=subprocess.DEVNULL)
        folder = os.path.join(self.work, "filter")
        os.mkdir(folder)
        shutil.copy(VORNA, folder)
        ini = "[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\n"
        for n in range(1, accounts + 1):
            ini += f"RegKey{n:02d}=00000000\r\nServer{n:02d}=127.0.0.1\r\nPortNr{n:02d}={self.pop3}\r\nEmailA{n:02d}=b@x\r\n"
        with open(os.path.join(folder, "VORNA.INI"), "w", newline="") as f:
            f.write(ini)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.work, VORNA_PORT_OFFSET=str(OFFSET), VORNA_DNS_PORT="9")
        self.filter = subprocess.Popen(["./vorna"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", OFFSET + 7000), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)

    def port(self, n=1):
        return OFFSET + 7500 + n

    def peak_memory(self):
        with open(f"/proc/{self.filter.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        return 0

    def close(self):
        self.filter.terminate()
        self.filter.wait()
        subprocess.run(["bash", f"{TESTS}/pop3/dovecot_fixture.sh", "stop", f"{self.work}/dovecot"])
        shutil.rmtree(self.work, ignore_errors=True)


def timed(fn):
    start = time.perf_counter()
    result = fn()
    return time.perf_counter() - start, result


def best_of(runs, fn):
    return min(timed(fn)[0] for _ in range(runs))


def relay():
    size = 50 * 1000 * 1000
    setup = Setup([message(size)])
    try:
        direct = best_of(3, lambda: fetch(setup.pop3, [1]))
        through = best_of(3, lambda: fetch(setup.port(), [1]))
        same = fetch(setup.pop3, [1]) == fetch(setup.port(), [1])
        peak = setup.peak_memory()
        print(f"relay: 50 MB message, direct {direct:.3f} s, through the filter {through:.3f} s, "
              f"ratio {through / direct:.2f} (target <= 1.25), byte for byte: {same}")
        print(f"relay: filter peak memory {peak / 1e6:.1f} MB = {peak / size:.2f} x the message (target <= 2.5)")
    finally:
        setup.close()


def capture():
    times = {}
    for mb in (10, 100):
        setup = Setup([message(mb * 1000 * 1000)])
        try:
            times[mb] = best_of(3, lambda: fetch(setup.port(), [1]))
        finally:
            setup.close()
    print(f"capture: 10 MB {times[10]:.3f} s, 100 MB {times[100]:.3f} s, ratio {times[100] / times[10]:.1f} "
          f"(target <= 11)")


def accounts():
    messages = [message(20000 + 997 * i, i) for i in range(1, 21)]
    setup = Setup(messages, accounts=50)
    try:
        expected = fetch(setup.pop3, range(1, 21))
        right = []

        def client(n):
            right.append(fetch(setup.port(n), range(1, 21)) == expected)

        start = time.perf_counter()
        threads = [threading.Thread(target=client, args=(n,)) for n in range(1, 51)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        took = time.perf_counter() - start
        print(f"accounts: 50 accounts at once, 20 messages each: {sum(right)} of 50 sessions byte for byte, "
              f"{took:.2f} s")
    finally:
        setup.close()


if __name__ == "__main__":
    relay()
    capture()
    accounts()
