#!/usr/bin/env python3
"""Benchmarks of the proxy between Dovecot and raw POP3 clients, printing figures:
  relay       a 50 MB clean message with a relay address (looked up and not listed)
              fetched directly and through the filter, against the store-and-forward
              floor of the same run: the direct fetch plus reading the same reply from a
              server that sends it from memory (target <= 1.05); the filter's peak memory
              (target <= 1.2 x the message);
  capture     10 MB and 100 MB messages through the filter: time ratio (target <= 11);
  dns         the time to a verdict when the DNS server drops the first datagram of every
              question (target <= 1.2 s) and when one list never answers (first message
              <= 3.5 s, later ones <= 0.1 s);
  accounts    50 accounts fetched at once, 20 messages each, every message with a relay
              address of its own: all byte for byte, wall time against the same 50
              sessions straight from Dovecot (target <= 3 x), the DNS queries received and
              dropped;
  pipelining  1,000 clean messages of 5-20 KB fetched one RETR at a time, in writes of
              100 RETR and with every RETR in one write, directly and through the filter:
              times and messages per second, and the filter's CPU time (target for one
              RETR at a time under Wine: <= 2 x direct);
  memory      20 clients fetching a 50 MB message each at once, two rounds: the filter's
              peak resident memory against its resident memory at start plus the budget
              for held messages (HeldMemoryMB, 64 MB by default; target <= 1.1 x that),
              against the messages it held at that moment, and its resident memory after
              each round (flat).
Everything runs on 127.0.0.1; the filter asks the test DNS server (tests/dns) or the
benchmark's own (dns_responder.py). VORNA.exe runs under Wine (WINEPREFIX as set; run the
benchmark inside xvfb-run); its memory is that of its Wine process.
With --plain-relay PATH, `accounts` and `pipelining` also fetch through bench/plain_relay (a
pass-through that only moves the bytes: the platform's floor for any relay), in asio's
completion-port mode or, with --relay-threads as well, in blocking threads.
Usage: proxy_bench.py <vorna or VORNA.exe> [--plain-relay PATH [--relay-threads]] [section ...]
       (default: every section)
Environment: BENCH_FILTER_STDERR, a file for the filter's diagnostic output; BENCH_PORT_BASE moves the servers' ports (default 21000: Dovecot on base + 110,
DNS on base + 53 and + 153); VORNA_PORT_OFFSET the filter's (default the same)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from dns_responder import DnsResponder

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
VORNA = os.path.abspath(sys.argv[1])
WINE = VORNA.lower().endswith(".exe")
ARGS = sys.argv[2:]
RELAY_THREADS = "--relay-threads" in ARGS
PLAIN_RELAY = None
if "--plain-relay" in ARGS:
    at = ARGS.index("--plain-relay")
    PLAIN_RELAY = os.path.abspath(ARGS[at + 1])
    del ARGS[at:at + 2]
ARGS = [a for a in ARGS if a != "--relay-threads"]
# Every port below the usual range of ephemeral ports (32768 on), so that no outgoing
# connection holds one: by default Dovecot 21110, DNS 21053 and 21153, the filter 28000
# and 28501 on.
BASE = int(os.environ.get("BENCH_PORT_BASE", "21000"))
OFFSET = int(os.environ.get("VORNA_PORT_OFFSET", str(BASE)))
MB = 1000 * 1000
BUDGET = 64 << 20  # HeldMemoryMB's default: the settings the benchmark writes leave it out


def message(size, n=0, received=None):
    head = b""
    if received:  # a relay address: the blocklists are asked about it
        head += f"Received: from relay.example.org ([{received}]) by mx.example.net\r\n".encode()
    head += f"From: <bench@example.org>\r\nSubject: bench {n}\r\n\r\n".encode()
    line = b"x" * 76 + b"\r\n"
    return head + line * ((size - len(head)) // len(line))


class Client:
    """A raw POP3 client that splits replies itself, so it can pipeline."""

    def __init__(self, port, timeout=120):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.buf = bytearray()
        self.greeting = self.line()

    def _more(self):
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise ConnectionError("closed by the peer")
        self.buf += chunk

    def _take(self, n):
        out = bytes(self.buf[:n])
        del self.buf[:n]
        return out

    def line(self):
        at = 0
        while (lf := self.buf.find(b"\r\n", at)) < 0:
            at = max(0, len(self.buf) - 1)
            self._more()
        return self._take(lf + 2)

    def reply(self):
        """One reply to RETR: the status line, and the message up to its end line."""
        at = 0
        while (lf := self.buf.find(b"\r\n", at)) < 0:
            at = max(0, len(self.buf) - 1)
            self._more()
        if not self.buf.startswith(b"+OK"):
            return self._take(lf + 2)
        at = lf
        while (end := self.buf.find(b"\r\n.\r\n", at)) < 0:
            at = max(lf, len(self.buf) - 4)
            self._more()
        return self._take(end + 5)

    def command(self, text):
        self.sock.sendall(text.encode() + b"\r\n")
        return self.line()

    def login(self):
        for text in ("USER test", "PASS secret"):
            answer = self.command(text)
            if not answer.startswith(b"+OK"):
                raise ConnectionError(f"{text.split()[0]}: {answer!r}")

    def quit(self):
        self.command("QUIT")
        self.sock.close()


def fetch(port, numbers):
    """One RETR at a time: each is sent when the previous reply has come."""
    c = Client(port)
    c.login()
    out = []
    for n in numbers:
        c.sock.sendall(b"RETR %d\r\n" % n)
        out.append(c.reply())
    c.quit()
    return out


def fetch_pipelined(port, numbers, batch=None):
    """The RETR commands in writes of `batch` (all in one write by default), each write
    sent once the replies to the previous one have come."""
    c = Client(port)
    c.login()
    numbers = list(numbers)
    batch = batch or len(numbers)
    out = []
    for start in range(0, len(numbers), batch):
        part = numbers[start:start + batch]
        c.sock.sendall(b"".join(b"RETR %d\r\n" % n for n in part))
        out += [c.reply() for _ in part]
    c.quit()
    return out


def proc_status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return 0


def cpu_seconds(pid):
    """User and system time a process has spent so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_process():
    """The pid of the wineserver of WINEPREFIX (its folder is named after the prefix's
    device and inode), or None."""
    prefix = os.stat(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")))
    folder = f"server-{prefix.st_dev:x}-{prefix.st_ino:x}"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if open(f"/proc/{pid}/comm").read().strip() in ("wineserver", "wineserver64") and \
                    os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder:
                return int(pid)
        except OSError:
            pass
    return None


def wine_process(folder, program=VORNA):
    """The pid of the Wine process that runs `program` from `folder`."""
    for _ in range(100):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                cmdline = open(f"/proc/{pid}/cmdline", "rb").read()
                if os.path.basename(program).encode() in cmdline and os.readlink(f"/proc/{pid}/cwd") == folder:
                    return int(pid)
            except OSError:
                pass
        time.sleep(0.1)
    raise RuntimeError(f"{os.path.basename(program)} has not started")


class Setup:
    """A DNS server (the test's dnsmasq, or `dns`, a DnsResponder of the benchmark's),
    Dovecot with the given messages, and the filter with `accounts` accounts on it."""

    def __init__(self, messages, accounts=1, dns=None):
        self.work = tempfile.mkdtemp()
        os.chmod(self.work, 0o755)
        mail = os.path.join(self.work, "mail")
        os.mkdir(mail)
        for i, m in enumerate(messages, 1):
            with open(os.path.join(mail, f"{i:04d}.eml"), "wb") as f:
                f.write(m)
        self.pop3 = BASE + 110
        self.dns = dns
        dns_port = dns.port if dns else BASE + 53
        if not dns:
            subprocess.run(["bash", f"{TESTS}/dns/dnsmasq_fixture.sh", "start", str(dns_port), f"{self.work}/dns"],
                           check=True)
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
        # A runtime folder closed to others, so the instance lock is this run's own and
        # a filter that runs elsewhere for the same user does not refuse to start.
        runtime = os.path.join(self.work, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, VORNA_PORT_OFFSET=str(OFFSET), VORNA_DNS_PORT=str(dns_port))
        program = os.path.basename(VORNA)
        command = ["wine", program] if WINE else ["./" + program]
        errors = open(os.environ["BENCH_FILTER_STDERR"], "ab") if "BENCH_FILTER_STDERR" in os.environ else None
        self.filter = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=errors or subprocess.DEVNULL)
        self.pid = wine_process(folder) if WINE else self.filter.pid
        self.server_pid = wineserver_process() if WINE else None
        for _ in range(300):
            try:
                socket.create_connection(("127.0.0.1", OFFSET + 7000), timeout=1).close()
                break
            except OSError:
                if not WINE and self.filter.poll() is not None:
                    self.close()
                    raise RuntimeError(f"the filter ended at start with exit code {self.filter.returncode}")
                time.sleep(0.1)

    def port(self, n=1):
        return OFFSET + 7500 + n

    def cpu(self):
        """CPU seconds spent so far by the filter (and under Wine by its wineserver)."""
        return cpu_seconds(self.pid) + (cpu_seconds(self.server_pid) if self.server_pid else 0)

    def peak_memory(self):
        return proc_status(self.pid, "VmHWM")

    def resident(self):
        return proc_status(self.pid, "VmRSS")

    def close(self):
        if WINE:  # the control command ends VORNA.exe as an uninstaller would
            try:
                with socket.create_connection(("127.0.0.1", OFFSET + 7000), timeout=5) as c:
                    c.sendall(b"###FBCGL####HMIVKU###DBWPZNKDP###")
                self.filter.wait(timeout=30)
            except (OSError, subprocess.TimeoutExpired):
                self.filter.kill()
        else:
            self.filter.terminate()
        self.filter.wait()
        subprocess.run(["bash", f"{TESTS}/pop3/dovecot_fixture.sh", "stop", f"{self.work}/dovecot"])
        if not self.dns:
            subprocess.run(["bash", f"{TESTS}/dns/dnsmasq_fixture.sh", "stop", f"{self.work}/dns"])
        shutil.rmtree(self.work, ignore_errors=True)


class PlainRelay:
    """bench/plain_relay between the clients and Dovecot (under Wine when it is a .exe): no
    holding, no judging, no DNS; what any relay costs on this platform at the least."""

    def __init__(self, upstream):
        self.port = BASE + 130
        folder, program = os.path.split(PLAIN_RELAY)
        wine = program.lower().endswith(".exe")
        command = (["wine", program] if wine else ["./" + program]) + [str(self.port), str(upstream)]
        command += ["--threads"] if RELAY_THREADS else []
        self.process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.process.kill()
            raise RuntimeError(f"{program} has not started")
        self.pid = wine_process(folder, program) if wine else self.process.pid
        self.server_pid = wineserver_process() if wine else None
        self.name = "blocking threads" if RELAY_THREADS else ("completion ports" if wine else "asio") + ", one thread"

    def cpu(self):
        """CPU seconds spent so far by the relay (and under Wine by the wineserver)."""
        return cpu_seconds(self.pid) + (cpu_seconds(self.server_pid) if self.server_pid else 0)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def load_average():
    return f"load average {os.getloadavg()[0]:.1f}"


def timed(fn):
    start = time.perf_counter()
    result = fn()
    return time.perf_counter() - start, result


def best_of(runs, fn):
    return min(timed(fn)[0] for _ in range(runs))


class MemorySender:
    """The reply served from memory by a loopback sender of its own process
    (memory_sender.py), read by the same client as the other fetches: the client's read
    time, the second half of the floor. Inside this process the sender would share the
    interpreter's lock with the client that reads it, and the floor would come out high."""

    def __init__(self, port, reply):
        self.port = port
        self.file = tempfile.NamedTemporaryFile(suffix=".eml")
        self.file.write(reply)
        self.file.flush()
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "memory_sender.py"), self.file.name,
                                         str(port)], stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the memory sender has not started")

    def read(self):
        c = Client.__new__(Client)
        c.sock = socket.create_connection(("127.0.0.1", self.port), timeout=120)
        c.buf = bytearray()
        reply = c.reply()
        c.sock.close()
        return reply

    def close(self):
        self.process.kill()
        self.process.wait()
        self.file.close()


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def relay(runs=15):
    size = 50 * MB
    dns = DnsResponder(BASE + 53)
    setup = Setup([message(size, received="198.51.100.77")], dns=dns)
    sender = None
    try:
        start_resident = setup.resident()
        expected = fetch(setup.pop3, [1])[0]
        sender = MemorySender(BASE + 120, expected)
        same = fetch(setup.port(), [1])[0] == expected  # the lookups are made and the answers kept
        same = same and sender.read() == expected
        rows = []
        for _ in range(runs):
            direct = timed(lambda: fetch(setup.pop3, [1]))[0]
            read = timed(sender.read)[0]
            cpu = setup.cpu()
            through = timed(lambda: fetch(setup.port(), [1]))[0]
            rows.append((through / (direct + read), through, direct, read, setup.cpu() - cpu))
        peak = setup.peak_memory()
        ratios = [r[0] for r in rows]
        print(f"relay: 50 MB message with a relay address (not listed), {runs} runs, medians: direct "
              f"{median(r[2] for r in rows):.3f} s, read from a sender in memory {median(r[3] for r in rows):.3f} s, "
              f"floor (their sum, each run) {median(r[2] + r[3] for r in rows):.3f} s, through the filter "
              f"{median(r[1] for r in rows):.3f} s; through / floor: median {median(ratios):.2f} "
              f"(target <= 1.05 vorna, <= 1.5 VORNA.exe), runs {', '.join(f'{x:.2f}' for x in ratios)}; "
              f"byte for byte: {same}; {load_average()} (wall times swing with it)")
        print(f"relay: CPU time of the filter{' and its wineserver' if WINE else ''} per relay: median "
              f"{median(r[4] for r in rows):.3f} s (less sensitive than wall time to other load on the machine)")
        print(f"relay: filter peak memory {peak / MB:.1f} MB, resident at start {start_resident / MB:.1f} MB: "
              f"peak above start {(peak - start_resident) / size:.2f} x the message "
              f"(about 1 when it is held in memory)")
    finally:
        if sender:
            sender.close()
        setup.close()
        dns.close()


def capture():
    times = {}
    for mb in (10, 100):
        setup = Setup([message(mb * MB)])
        try:
            times[mb] = best_of(3, lambda: fetch(setup.port(), [1]))
        finally:
            setup.close()
    print(f"capture: 10 MB {times[10]:.3f} s, 100 MB {times[100]:.3f} s, ratio {times[100] / times[10]:.1f} "
          f"(target <= 11)")


def verdict_times(dns, count=4):
    """Messages with relay addresses of their own fetched one by one through the filter:
    the time of each RETR, from the command to the end of its reply."""
    setup = Setup([message(3000, n, received=f"198.51.100.{n}") for n in range(1, count + 1)], dns=dns)
    try:
        c = Client(setup.port())
        c.login()
        times = []
        for n in range(1, count + 1):
            took, _ = timed(lambda: (c.sock.sendall(b"RETR %d\r\n" % n), c.reply()))
            times.append(took)
        c.quit()
        return times
    finally:
        setup.close()


def dns():
    dropping = DnsResponder(BASE + 53, drop_first=True)
    try:
        times = verdict_times(dropping)
    finally:
        dropping.close()
    print(f"dns: the server drops the first datagram of every question: verdicts in "
          + ", ".join(f"{t:.2f}" for t in times) + f" s, slowest {max(times):.2f} s (target <= 1.2 s)")
    silent = DnsResponder(BASE + 53, silent_zone="dnsbl.njabl.org")
    try:
        times = verdict_times(silent)
    finally:
        silent.close()
    print(f"dns: one list never answers: first message {times[0]:.2f} s (target <= 3.5 s), later ones "
          + ", ".join(f"{t:.3f}" for t in times[1:]) + " s (target <= 0.1 s)")


def accounts():
    """50 accounts at once, each fetching 20 messages of its own, each message with a
    relay address of its own (1,000 addresses), through the filter and, as the baseline,
    straight from Dovecot (50 sessions at once as well)."""
    count, each = 50, 20
    total = count * each
    messages = [message(20000 + 997 * (i % each), i, received=f"198.51.{100 + i // 250}.{i % 250 + 1}")
                for i in range(total)]
    responder = DnsResponder(BASE + 53)
    setup = Setup(messages, accounts=count, dns=responder)
    relay = None
    try:
        relay = PlainRelay(setup.pop3) if PLAIN_RELAY else None
        numbers = [range(n * each + 1, (n + 1) * each + 1) for n in range(count)]
        expected = [fetch(setup.pop3, numbers[n]) for n in range(count)]  # Dovecot has indexed the mailbox

        def at_once(port_of):
            right, errors = [], []

            def client(n):
                try:
                    right.append(fetch(port_of(n), numbers[n]) == expected[n])
                except OSError as e:
                    errors.append(f"account {n + 1}: {e}")

            threads = [threading.Thread(target=client, args=(n,)) for n in range(count)]
            took = timed(lambda: ([t.start() for t in threads], [t.join() for t in threads]))[0]
            return took, sum(right), errors

        direct, _, _ = at_once(lambda n: setup.pop3)
        cpu = setup.cpu()
        server_cpu = cpu_seconds(setup.server_pid) if setup.server_pid else 0
        through, right, errors = at_once(lambda n: setup.port(n + 1))
        cpu = setup.cpu() - cpu
        server_cpu = (cpu_seconds(setup.server_pid) if setup.server_pid else 0) - server_cpu
        print(f"accounts: {count} accounts at once, {each} messages each, each message with a relay address "
              f"of its own ({total} addresses): {right} of {count} sessions byte for byte; through the filter "
              f"{through:.2f} s, straight from Dovecot (the same {count} sessions at once) {direct:.2f} s: "
              f"{through / direct:.1f} x (target <= 3); DNS queries received {responder.queries} "
              f"({total} addresses x 16 lists + 16 checks = {total * 16 + 16} at least), dropped by the DNS "
              f"server's receive buffer {responder.drops()}; CPU time of the filter"
              f"{' and its wineserver' if WINE else ''} {cpu:.2f} s"
              + (f" (wineserver {server_cpu:.2f} s)" if WINE else "")
              + "".join(f"\n  {e}" for e in errors[:5]))
        if relay:
            cpu = relay.cpu()
            plain, right, errors = at_once(lambda n: relay.port)
            cpu = relay.cpu() - cpu
            print(f"accounts: through a plain relay ({relay.name}; it only moves the bytes, so it serves the "
                  f"same fetches without DNS; all {count} sessions on one port) {plain:.2f} s: {right} of {count} "
                  f"sessions byte for byte; relay / Dovecot {plain / direct:.1f} x, filter / plain relay "
                  f"{through / plain:.1f} x; CPU time of the relay{' and the wineserver' if relay.server_pid else ''} "
                  f"{cpu:.2f} s; {load_average()}" + "".join(f"\n  {e}" for e in errors[:5]))
    finally:
        if relay:
            relay.close()
        setup.close()
        responder.close()


def pipelining():
    count = 1000
    messages = [message(5000 + (n * 7919) % 15001, n) for n in range(1, count + 1)]
    setup = Setup(messages)
    relay = None
    try:
        relay = PlainRelay(setup.pop3) if PLAIN_RELAY else None
        numbers = range(1, count + 1)
        expected = fetch(setup.pop3, numbers)  # and Dovecot has indexed the mailbox
        total = sum(len(r) for r in expected)
        same, relay_same = True, True
        runs = {}
        cpu = {}  # the filter's CPU time (and under Wine its wineserver's) per run through it
        relay_cpu = {}
        wheres = [("direct", setup.pop3), ("through the filter", setup.port())]
        wheres += [("through a plain relay", relay.port)] if relay else []
        ways = {"one RETR at a time": fetch,
                "RETR in writes of 100": lambda port, numbers: fetch_pipelined(port, numbers, 100),
                "every RETR in one write": fetch_pipelined}
        for way, fn in ways.items():
            for where, port in wheres:
                for _ in range(5):
                    before = setup.cpu()
                    relay_before = relay.cpu() if relay else 0
                    took, got = timed(lambda: fn(port, numbers))
                    if port == setup.port():
                        cpu.setdefault(way, []).append(setup.cpu() - before)
                    if relay and port == relay.port:
                        relay_cpu.setdefault(way, []).append(relay.cpu() - relay_before)
                        relay_same = relay_same and got == expected
                    else:
                        same = same and got == expected
                    runs.setdefault((way, where), []).append(took)
        print(f"pipelining: {count} messages of 5-20 KB ({total / MB:.1f} MB, no relay address to look up), "
              f"5 runs each, all byte for byte: {same}")
        for way in ways:
            cells = []
            for where in ("direct", "through the filter"):
                times = sorted(runs[way, where])
                cells.append(f"{where} best {times[0]:.3f} s ({count / times[0]:.0f} messages/s), "
                             f"median {times[2]:.3f} s")
            print(f"  {way:24}  " + "; ".join(cells) + f"; CPU of the filter{' and its wineserver' if WINE else ''} "
                  f"median {median(cpu[way]):.3f} s")
        if relay:
            print(f"pipelining: through a plain relay ({relay.name}; it only moves the bytes), in the same "
                  f"rounds, 5 runs each, all byte for byte: {relay_same}; {load_average()}")
            for way in ways:
                times = sorted(runs[way, "through a plain relay"])
                direct, through = median(runs[way, "direct"]), median(runs[way, "through the filter"])
                print(f"  {way:24}  through a plain relay best {times[0]:.3f} s ({count / times[0]:.0f} messages/s), "
                      f"median {times[2]:.3f} s; medians: relay / direct {times[2] / direct:.2f}, filter / plain "
                      f"relay {through / times[2]:.2f}; CPU of the relay{' and the wineserver' if relay.server_pid else ''} "
                      f"median {median(relay_cpu[way]):.3f} s")
    finally:
        if relay:
            relay.close()
        setup.close()


def tcp_sockets(ports):
    """Established TCP sockets with one of `ports` at either end:
    (local port, peer port, bytes read by the owner, bytes written by the owner)."""
    expr = "( " + " or ".join(f"sport = :{p} or dport = :{p}" for p in ports) + " )"
    out = subprocess.run(["ss", "-tinH", "state", "established", expr], capture_output=True, text=True).stdout
    sockets = []
    for line in out.splitlines():
        if not line[:1].isspace():
            recv_q, send_q, local, peer = line.split()[:4]
            sockets.append([int(local.rsplit(":", 1)[1]), int(peer.rsplit(":", 1)[1]), int(recv_q), int(send_q), {}])
        elif sockets:
            sockets[-1][4] = dict(f.split(":", 1) for f in line.split() if f.startswith("bytes_"))
    result = []
    for local, peer, recv_q, send_q, info in sockets:
        read = int(info.get("bytes_received", 0)) - recv_q
        written = max(0, int(info.get("bytes_acked", 1)) - 1) + send_q  # the SYN counts as one
        result.append((local, peer, read, written))
    return result


class HeldMeter:
    """What the filter holds of the replies in flight, from its sockets: a reply is held
    from its first byte read from the server until its last byte is written to the
    client, when its memory is released. Exact until the first release; after it, the
    sockets of finished sessions close at different moments and the figure is rough."""

    def __init__(self, pop3_port, filter_ports, before, reply):
        self.pop3, self.filter, self.before, self.reply = pop3_port, filter_ports, before, reply

    def held(self):
        """(bytes held, replies written out)"""
        total, written_out = 0, 0
        for local, peer, read, written in tcp_sockets([self.pop3, *self.filter]):
            if peer == self.pop3:  # the filter's upstream socket
                total += min(self.reply, max(0, read - self.before))
            elif local in self.filter and written >= self.before + self.reply:
                written_out += 1
        return max(0, total - written_out * self.reply), written_out


def memory_round(setup, expected, clients, meter):
    pid = setup.pid
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")  # VmHWM starts again from the present
    ready = threading.Barrier(clients + 1, timeout=120)
    results = [None] * clients
    samples = []
    done = threading.Event()

    def client(i):
        try:
            c = Client(setup.port(i + 1))  # an account each: the filter serves few sessions per account
            c.login()
            ready.wait()
            c.sock.sendall(b"RETR 1\r\n")
            view = memoryview(expected)
            chunk = bytearray(1 << 20)
            got, same = 0, not c.buf
            while got < len(expected):
                n = c.sock.recv_into(chunk)
                if n == 0:
                    raise ConnectionError("closed by the filter")
                same = same and chunk[:n] == view[got:got + n]
                got += n
            c.quit()
            results[i] = same
        except (OSError, threading.BrokenBarrierError) as e:
            results[i] = e
            ready.abort()

    def sampler():
        while True:
            samples.append((proc_status(pid, "VmRSS"), *meter.held()))
            if done.wait(0.005):
                return

    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    try:
        ready.wait()
    except threading.BrokenBarrierError:
        pass  # a client failed before its RETR: it says why
    watcher = threading.Thread(target=sampler)
    watcher.start()
    start = time.perf_counter()
    for t in threads:
        t.join()
    took = time.perf_counter() - start
    done.set()
    watcher.join()
    return results, samples, proc_status(pid, "VmHWM"), took


def memory():
    size, clients = 50 * MB, 20
    # The relay address is looked up; one list of the test DNS server never answers, so
    # each message waits out the blocklist time limit (3 s) before its release, and the
    # 20 messages are all held together.
    setup = Setup([message(size, received="198.51.100.77")], accounts=clients)
    try:
        expected = fetch(setup.pop3, [1])[0]
        c = Client(setup.pop3)
        before = len(c.greeting) + len(c.command("USER test")) + len(c.command("PASS secret"))
        c.quit()
        meter = HeldMeter(setup.pop3, [setup.port(n) for n in range(1, clients + 1)], before, len(expected))
        pid = setup.pid
        start = proc_status(pid, "VmRSS")
        bound = (start + BUDGET) * 1.1
        print(f"memory: {clients} clients fetch one {size / MB:.0f} MB message each at once through the filter; "
              f"each waits 3 s for a blocklist that never answers; filter resident at start "
              f"{proc_status(pid, 'VmRSS') / MB:.1f} MB")
        total = clients * len(expected)
        for round_ in (1, 2):
            results, samples, hwm, took = memory_round(setup, expected, clients, meter)
            rss, held, written_out = max(samples)
            most_held = max(h for _, h, _ in samples)
            time.sleep(1)
            after = proc_status(pid, "VmRSS")
            right = sum(r is True for r in results)
            errors = [str(r) for r in results if r is not True and r is not False]
            print(f"  round {round_}: {right} of {clients} byte for byte in {took:.1f} s; {len(samples)} samples; "
                  f"held together at most {most_held / MB:.0f} MB of {total / MB:.0f} MB")
            print(f"    peak resident (sampled) {rss / MB:.0f} MB while holding {held / MB:.0f} MB: "
                  + (f"{rss / held:.2f} x (target <= 1.2)" if held else "nothing held")
                  + (f" (after {written_out} releases: rough)" if written_out else "")
                  + f"; kernel's peak (VmHWM) {hwm / MB:.0f} MB = {hwm / max(most_held, 1):.2f} x the most held")
            filling = [(r / h, r, h) for r, h, w in samples if w == 0 and h >= total / 10]
            if filling:
                ratio, r, h = max(filling)
                print(f"    largest ratio before the first release, holding a tenth or more: {r / MB:.0f} MB "
                      f"resident holding {h / MB:.0f} MB = {ratio:.2f} x")
            print(f"    kernel's peak (VmHWM) {hwm / MB:.1f} MB against (resident at start {start / MB:.1f} MB + "
                  f"budget {BUDGET / MB:.0f} MB) x 1.1 = {bound / MB:.1f} MB: {hwm / bound:.2f} x (target <= 1)")
            print(f"    resident after the round {after / MB:.1f} MB" + "".join(f"\n    {e}" for e in errors[:3]))
    finally:
        setup.close()


SECTIONS = {"relay": relay, "capture": capture, "dns": dns, "accounts": accounts, "pipelining": pipelining, "memory": memory}

if __name__ == "__main__":
    for name in ARGS or SECTIONS:
        SECTIONS[name]()
