#!/usr/bin/env python3
"""TLS benchmark: a 50 MB message fetched directly from Dovecot over TLS and through the
filter, which fetches it over TLS for an account with Security=tls while the client talks
plain POP3 to it. Prints both times (best of three), their ratio (target <= 1.5) and the
filter's peak resident memory against the message. Certificates come from the tests'
CA script (trusted through CAFile). Everything runs on 127.0.0.1.
Usage: tls_bench.py <vorna executable>"""
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
VORNA = os.path.abspath(sys.argv[1])
OFFSET = 22500  # below the ephemeral ports: Dovecot 22610 and 23495, the filter 30001
MB = 1000 * 1000
SIZE = 50 * MB


def message(size):
    head = b"From: <bench@example.org>\r\nSubject: tls bench\r\n\r\n"
    line = b"x" * 76 + b"\r\n"
    return head + line * ((size - len(head)) // len(line))


def fetch(port, ca=None):
    """Seconds to log in and RETR 1 to its end line."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=120)
    if ca:
        sock = ssl.create_default_context(cafile=ca).wrap_socket(sock, server_hostname="localhost")
    start = time.perf_counter()
    buf = bytearray()

    def until(end):
        searched = 0  # only new bytes are searched: a TLS read brings one record at a time
        while (at := buf.find(end, max(0, searched - len(end)))) < 0:
            searched = len(buf)
            chunk = sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("closed")
            buf.extend(chunk)
        at += len(end)
        out = bytes(buf[:at])
        del buf[:at]
        return out

    until(b"\r\n")
    sock.sendall(b"USER test\r\nPASS secret\r\nRETR 1\r\n")
    until(b"\r\n"), until(b"\r\n")
    status = until(b"\r\n")
    assert status.startswith(b"+OK"), status
    body = until(b"\r\n.\r\n")
    took = time.perf_counter() - start
    assert len(body) >= SIZE - 200, len(body)
    sock.sendall(b"QUIT\r\n")
    sock.close()
    return took


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def main():
    work = tempfile.mkdtemp()
    os.chmod(work, 0o755)
    pop3, pop3s = OFFSET + 110, OFFSET + 995
    filter_proc = None
    try:
        os.makedirs(f"{work}/mail")
        with open(f"{work}/mail/1.eml", "wb") as f:
            f.write(message(SIZE))
        subprocess.run(["bash", f"{TESTS}/tls/make_certs.sh", f"{work}/certs"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["bash", f"{TESTS}/pop3/dovecot_fixture.sh", "start", str(pop3), f"{work}/dovecot", f"{work}/mail",
                        str(pop3s), f"{work}/certs/good.pem", f"{work}/certs/good.key"], check=True)
        os.makedirs(f"{work}/filter")
        shutil.copy(VORNA, f"{work}/filter/vorna")
        with open(f"{work}/filter/VORNA.INI", "w", newline="") as ini:
            ini.write(f"[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nCAFile={work}/certs/ca.pem\r\n[Accounts]\r\n"
                      f"Detected=1\r\nRegKey01=00000000\r\nServer01=localhost\r\nPortNr01={pop3s}\r\n"
                      f"EmailA01=bench@example.net\r\nSecurity01=tls\r\n")
        runtime = f"{work}/runtime"  # the instance lock wants a folder closed to others
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, VORNA_PORT_OFFSET=str(OFFSET), VORNA_DNS_PORT=str(OFFSET + 53))
        filter_proc = subprocess.Popen(["./vorna"], cwd=f"{work}/filter", env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", OFFSET + 7000), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        ca = f"{work}/certs/ca.pem"
        direct = min(fetch(pop3s, ca) for _ in range(3))
        through = min(fetch(OFFSET + 7501) for _ in range(3))
        peak = peak_memory(filter_proc.pid)
        print(f"tls relay, 50 MB: direct over TLS {direct:.3f} s, through the filter {through:.3f} s, "
              f"ratio {through / direct:.2f} (target <= 1.5)")
        print(f"tls relay, 50 MB: the filter's peak resident memory {peak / MB:.0f} MB = {peak / SIZE:.2f} x the message")
    finally:
        if filter_proc:
            filter_proc.kill()
        subprocess.run(["bash", f"{TESTS}/pop3/dovecot_fixture.sh", "stop", f"{work}/dovecot"])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
