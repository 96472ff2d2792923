"""A DNS server of the benchmark's own on 127.0.0.1 (RFC 1035): every name is "not
listed" (NXDOMAIN). It can drop the first datagram of every question, leave one zone
silent, and counts the queries it receives and those its receive buffer dropped."""
import socket
import threading


def question_of(packet):
    """(name in lower case, the question's bytes) or None for a packet that is no query."""
    if len(packet) < 12 or packet[2] & 0x80:
        return None
    at, labels = 12, []
    while at < len(packet) and packet[at]:
        n = packet[at]
        labels.append(packet[at + 1:at + 1 + n].decode("ascii", "replace").lower())
        at += 1 + n
    end = at + 5  # the root label, type and class
    if end > len(packet):
        return None
    return ".".join(labels), packet[12:end]


class DnsResponder:
    def __init__(self, port, drop_first=False, silent_zone=None):
        self.drop_first, self.silent_zone = drop_first, silent_zone
        self.queries = 0
        self.seen = set()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", port))
        self.sock.settimeout(0.1)  # so that close() is seen
        self.stopping = False
        self.port = port
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stopping:
            try:
                packet, peer = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            parsed = question_of(packet)
            if parsed is None:
                continue
            self.queries += 1
            name, question = parsed
            if self.silent_zone and name.endswith(self.silent_zone):
                continue
            if self.drop_first and name not in self.seen:
                self.seen.add(name)
                continue
            flags = 0x8003 | (packet[2] & 0x01) << 8 | 0x0080  # response, RD as asked, RA, NXDOMAIN
            reply = packet[:2] + flags.to_bytes(2, "big") + b"\x00\x01\x00\x00\x00\x00\x00\x00" + question
            self.sock.sendto(reply, peer)

    def drops(self):
        """Datagrams dropped because the socket's receive buffer was full (Linux's count)."""
        local = f"0100007F:{self.port:04X}"
        with open("/proc/net/udp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[1] == local:
                    return int(fields[-1])
        return 0

    def close(self):
        self.stopping = True
        self.thread.join()
        self.sock.close()
