#!/usr/bin/python3
"""pipe_peer.py: a second, independent implementation of Tubelink's wire form
(pipes/README.md) on Python's standard library, for the tests.

It is one end of a pipe:

  pipe_peer.py --server NAME [--bufsize N] [--echo | --count] [--log FILE]
  pipe_peer.py --client NAME [--echo | --count] [--send HEX ...] [--log FILE]
  pipe_peer.py --line-owner PORT (--server NAME | --client NAME) [--faults JSON] [--log FILE]

A server takes one client at a time and greets it with the hello; a client
connects, waits for the hello and takes its buffer size. Echo sends every
message back, count only logs it. --send sends messages once connected.

As a line owner it plays the program of the family that owns the line to the
controller and shares it through the virtual port: it relays between the
pipe's 292-byte records and the controller simulator tc65sim on
127.0.0.1:PORT. A request record's bytes go on the line and a receipt record
(kind 6) as the byte 06; frames from the line come back as kind-3 records
with the frame's route, request number and packet code in the record, the
line's receipt byte as a kind-6 record, anything else as a kind-3 record. A
server listens again after each client, a client connects again after each
loss. The faults, a JSON list of {"fault": ..., "skip": n, "times": n (-1:
always)}, hit the records in order:
  twoInOne     the next two records to the program go in one pipe message
  garbleRoute  the route bytes of the next frame are garbled (the record's
               route stays right)
  count300     a record claiming 300 data bytes goes before the next one
  markTail     records to the program carry a numbered tail and header word
  drop         the next request is not relayed and the pipe connection closed
The line owner also owns the modem: a dial record (kind 7) is answered with
the line event "connected" (kind 10) twice, first with the dial's serial
number (the record's reserve word) less one, which the program must take as
a stale answer to an older dial, then with its own; a hang-up record (kind 8)
with "hang-up done" (kind 18).
Commands on standard input: "pause MS" (away for MS milliseconds: the
connection closed and, as a server, not listening), "drop", "burst N" (N
records of junk to the program at once), "linedrop" (the line event "line
dropped", kind 17).

Every event is one JSON line in the log (standard output without --log):
listen, connect (server: a client came), hello (client: the buffer size),
message (len, hex), sent, disconnect, refused (why); a line owner logs
record (a record from the program with all its fields), sent (a record to
it), event (a line event to it), fault, lost, pause, back. "READY" goes to standard output once the
server listens or the client is connected (a line owner client: at once; a
refused client prints "REFUSED" and ends with status 1). The end of standard
input ends the peer; a line that cannot be written (to the log or standard
output) ends it with status 3.
"""

import argparse
import fcntl
import json
import os
import select
import socket
import struct
import sys
import termios
import threading
import time

HELLO_MAGIC = b"TUBE"
HELLO_SIZE = 8
DEFAULT_BUFFER = 65535
MAX_BUFFER = 131072

# The virtual port's record: two header words, the 272-byte link packet, a
# 12-byte tail; little-endian.
RECORD_SIZE = 292
PACKET_BYTES = 256
TAIL_SIZE = 12
VIRTUAL_PORT_BUFFER = 2920
STX, ETX, ACK = 0x02, 0x03, 0x06


def address_of(name):
    """The abstract address: a NUL, the prefix, the name with A-Z lower-cased."""
    lowered = "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in name)
    return b"\0tubelink/" + lowered.encode("utf-8")


def make_hello(buffer_size):
    return HELLO_MAGIC + struct.pack("<I", buffer_size)


def parse_hello(message):
    if len(message) != HELLO_SIZE or message[:4] != HELLO_MAGIC:
        return None
    (size,) = struct.unpack("<I", message[4:])
    return size if 1 <= size <= MAX_BUFFER else None


class Log:
    def __init__(self, path):
        self.started = time.monotonic()
        self.lock = threading.Lock()
        self.out = open(path, "a", buffering=1) if path and path != "-" else sys.stdout

    def __call__(self, ev, **fields):
        record = {"ms": int((time.monotonic() - self.started) * 1000), "ev": ev}
        record.update(fields)
        with self.lock:
            write_line(self.out, json.dumps(record))


def write_line(out, text):
    """Writes one line the test reads. The test judges the run by these lines,
    so one that does not go in ends the peer, from whichever thread wrote it,
    rather than read as something that never happened."""
    try:
        out.write(text + "\n")
        out.flush()
    except OSError as error:
        try:
            sys.stderr.write(f"pipe_peer: cannot write {out.name}: {error}\n")
            sys.stderr.flush()
        finally:
            os._exit(3)


def say(text):
    write_line(sys.stdout, text)


def receive(sock, size):
    """One message (truncated flag set when it was longer than size), or None at the peer's close."""
    data, _, flags, _ = sock.recvmsg(size, 0, socket.MSG_TRUNC)
    if not data:
        # An empty message and the close both read 0 bytes: it was the close
        # when the peer has hung up and no message bytes wait behind it.
        poller = select.poll()
        poller.register(sock, select.POLLRDHUP)
        hung_up = any(events & (select.POLLRDHUP | select.POLLHUP) for _, events in poller.poll(0))
        waiting = struct.unpack("i", fcntl.ioctl(sock, termios.FIONREAD, b"\0\0\0\0"))[0]
        if hung_up and waiting == 0:
            return None, False
    return data, bool(flags & socket.MSG_TRUNC)


def serve_connection(sock, buffer_size, args, log):
    """Reads messages until the peer leaves; echoes or counts them."""
    for message in args.send:
        sock.send(bytes.fromhex(message))
        log("sent", len=len(bytes.fromhex(message)))
    while True:
        try:
            data, truncated = receive(sock, buffer_size)
        except OSError as error:
            log("disconnect", why=str(error))
            return
        if data is None:
            log("disconnect")
            return
        if truncated:
            # A message longer than the buffer breaks the connection.
            log("disconnect", why="oversized")
            return
        log("message", len=len(data), hex=data.hex())
        if args.echo and data:
            sock.send(data)


def parse_record(data):
    header1, header2 = struct.unpack_from("<II", data, 0)
    (route,) = struct.unpack_from("<H", data, 10)
    reserve, count = struct.unpack_from("<Ii", data, 16)
    return {
        "kind": data[8],
        "route": route,
        "req": data[12],
        "pkt": data[13],
        "last": data[14],
        "reserve": reserve,
        "count": count,
        "hex": data[24 : 24 + max(0, min(count, PACKET_BYTES))].hex(),
        "header1": header1,
        "header2": header2,
        "spare": [data[9], data[15]],
        "tail": data[280:RECORD_SIZE].hex(),
    }


def make_record(kind, data, route=0, req=0, pkt=0, count=None, header2=0, tail=bytes(TAIL_SIZE), reserve=0):
    count = len(data) if count is None else count
    packet = bytes([kind, 0]) + struct.pack("<H", route) + bytes([req, pkt, 1, 0])
    packet += struct.pack("<Ii", reserve, count) + data.ljust(PACKET_BYTES, b"\0")
    return struct.pack("<II", 0, header2) + packet + tail


class FaultPlan:
    """Faults by name, each with skip and times, counted as they are asked for."""

    def __init__(self, entries):
        self.entries = [dict(entry, seen=0, hits=0) for entry in entries]

    def take(self, name):
        for entry in self.entries:
            if entry["fault"] != name:
                continue
            entry["seen"] += 1
            times = entry.get("times", 1)
            if entry["seen"] <= entry.get("skip", 0) or (times != -1 and entry["hits"] >= times):
                continue
            entry["hits"] += 1
            return entry
        return None


class LineOwner:
    def __init__(self, args, log):
        self.args = args
        self.log = log
        self.name = args.server or args.client
        self.faults = FaultPlan(json.loads(args.faults))
        self.lock = threading.Lock()  # the pipe connection and everything sent on it
        self.pipe = None
        self.sequence = 0
        self.held = b""
        self.last_request = (0, 0, 0)
        self.paused_until = 0.0
        self.line = socket.create_connection(("127.0.0.1", args.line_owner))
        self.line.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=self.relay_line, daemon=True).start()

    # The pipe side.

    def run(self):
        if self.args.server:
            self.serve_as_server()
        else:
            say("READY")
            self.serve_as_client()

    def serve_as_server(self):
        ready = False
        while True:
            self.wait_out_pause()
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            listener.bind(address_of(self.name))
            listener.listen(16)
            listener.settimeout(0.05)
            self.log("listen", name=self.name)
            if not ready:
                say("READY")
                ready = True
            with listener:
                while not self.pausing():
                    try:
                        conn, _ = listener.accept()
                    except socket.timeout:
                        continue
                    conn.settimeout(None)
                    conn.send(make_hello(VIRTUAL_PORT_BUFFER))
                    self.log("connect", name=self.name)
                    self.serve(conn, VIRTUAL_PORT_BUFFER)

    def serve_as_client(self):
        while True:
            self.wait_out_pause()
            conn = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            try:
                conn.connect(address_of(self.name))
                conn.settimeout(1.0)
                buffer_size = parse_hello(receive(conn, HELLO_SIZE + 1)[0] or b"")
                conn.settimeout(None)
            except OSError:
                buffer_size = None
            if buffer_size is None:
                conn.close()
                time.sleep(0.05)  # the program's server is not there yet
                continue
            self.log("connect", name=self.name, bufsize=buffer_size)
            self.serve(conn, buffer_size)

    def serve(self, conn, buffer_size):
        with self.lock:
            self.pipe = conn
        try:
            while True:
                data, truncated = receive(conn, buffer_size)
                if data is None or truncated:
                    break
                for offset in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE):
                    self.from_program(data[offset : offset + RECORD_SIZE])
        except OSError:
            pass
        finally:
            with self.lock:
                self.pipe = None
                self.held = b""
            conn.close()
            self.log("disconnect", name=self.name)

    def from_program(self, data):
        record = parse_record(data)
        self.log("record", name=self.name, **record)
        if record["kind"] == 6:
            self.line.sendall(bytes([ACK]))
        elif record["kind"] == 7:
            serial = record["reserve"]
            self.send_event(10, (serial - 1) & 0xFFFFFFFF)
            self.send_event(10, serial)
        elif record["kind"] == 8:
            self.send_event(18, record["reserve"])
        elif record["kind"] not in (7, 8) and 0 <= record["count"] <= PACKET_BYTES:
            if self.faults.take("drop"):
                self.log("fault", fault="drop")
                self.drop()
                return
            self.last_request = (record["route"], record["req"], record["pkt"])
            self.line.sendall(bytes.fromhex(record["hex"]))

    def drop(self):
        with self.lock:
            conn = self.pipe
        if conn is not None:
            conn.shutdown(socket.SHUT_RDWR)

    def pause(self, ms):
        self.paused_until = time.monotonic() + ms / 1000.0
        self.log("pause", ms=ms)
        self.drop()

    def pausing(self):
        return time.monotonic() < self.paused_until

    def wait_out_pause(self):
        if not self.pausing():
            return
        while self.pausing():
            time.sleep(0.01)
        self.log("back", name=self.name)

    # The line side.

    def relay_line(self):
        frame = None
        loose = bytearray()
        while True:
            chunk = self.line.recv(4096)
            if not chunk:
                self.log("line_closed")
                return
            for byte in chunk:
                if frame is not None:
                    frame.append(byte)
                    if byte == ETX:
                        self.to_program(bytes(frame), True)
                        frame = None
                elif byte == STX:
                    self.flush(loose)
                    frame = bytearray([byte])
                elif byte == ACK:
                    self.flush(loose)
                    route, req, pkt = self.last_request
                    self.send_record(6, bytes([ACK]), route, req, pkt)
                else:
                    loose.append(byte)
            self.flush(loose)

    def flush(self, loose):
        if loose:
            self.to_program(bytes(loose), False)
            loose.clear()

    def to_program(self, data, is_frame):
        if is_frame and len(data) > 4:
            route, req, pkt = data[1] << 8 | data[2], data[3], data[4]
        else:
            route, req, pkt = self.last_request[0], 0, 0
        for start in range(0, len(data), PACKET_BYTES):
            chunk = data[start : start + PACKET_BYTES]
            if is_frame and start == 0 and len(chunk) > 9 and self.faults.take("garbleRoute"):
                self.log("fault", fault="garbleRoute")
                chunk = chunk[:1] + b"\xff\xff" + chunk[3:]
            self.send_record(3, chunk, route, req, pkt)

    def send_record(self, kind, data, route=0, req=0, pkt=0):
        with self.lock:
            conn = self.pipe
            if conn is None:
                self.log("lost", kind=kind, hex=data.hex())
                return
            try:
                if self.faults.take("count300"):
                    self.log("fault", fault="count300")
                    conn.send(make_record(kind, data, route, req, pkt, count=300))
                self.sequence += 1
                header2, tail = 0, bytes(TAIL_SIZE)
                if self.faults.take("markTail"):
                    header2 = 0x5A5A0000 | (self.sequence & 0xFFFF)
                    tail = struct.pack("<I", self.sequence) + b"\xa5" * (TAIL_SIZE - 4)
                record = make_record(kind, data, route, req, pkt, header2=header2, tail=tail)
                self.log("sent", kind=kind, route=route, req=req, pkt=pkt, count=len(data), tail=tail.hex())
                if not self.held and self.faults.take("twoInOne"):
                    self.log("fault", fault="twoInOne")
                    self.held = record
                    return
                conn.send(self.held + record)
                self.held = b""
            except OSError as error:
                self.log("lost", kind=kind, why=str(error))

    def send_event(self, kind, reserve):
        """A line event of the modem this program owns."""
        with self.lock:
            conn = self.pipe
            if conn is None:
                self.log("lost", kind=kind)
                return
            try:
                conn.send(make_record(kind, b"", reserve=reserve))
                self.log("event", kind=kind, reserve=reserve)
            except OSError as error:
                self.log("lost", kind=kind, why=str(error))

    def command(self, line):
        words = line.split()
        if not words:
            return
        if words[0] == "pause" and len(words) == 2:
            self.pause(int(words[1]))
        elif words[0] == "drop":
            self.drop()
        elif words[0] == "linedrop":
            self.send_event(17, 0)
        elif words[0] == "burst" and len(words) == 2:
            for _ in range(int(words[1])):
                self.send_record(3, b"burst")
        self.log("command", text=line.strip())


def run_server(args, log):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    listener.bind(address_of(args.server))
    listener.listen(16)
    buffer_size = args.bufsize or DEFAULT_BUFFER
    log("listen", name=args.server, bufsize=buffer_size)
    say("READY")
    while True:
        sock, _ = listener.accept()
        with sock:
            sock.send(make_hello(buffer_size))
            log("connect")
            serve_connection(sock, buffer_size, args, log)


def run_client(args, log):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    try:
        sock.connect(address_of(args.client))
        buffer_size = parse_hello(receive(sock, HELLO_SIZE + 1)[0] or b"")
    except OSError as error:
        log("refused", why=str(error))
        say("REFUSED")
        return 1
    if buffer_size is None:
        log("refused", why="no hello")
        say("REFUSED")
        return 1
    log("hello", bufsize=buffer_size)
    say("READY")
    with sock:
        serve_connection(sock, buffer_size, args, log)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    role = parser.add_mutually_exclusive_group(required=True)
    role.add_argument("--server", metavar="NAME")
    role.add_argument("--client", metavar="NAME")
    parser.add_argument("--bufsize", type=int, default=0)
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--echo", action="store_true")
    mode.add_argument("--count", action="store_true")
    parser.add_argument("--send", action="append", default=[], metavar="HEX")
    parser.add_argument("--line-owner", type=int, metavar="PORT")
    parser.add_argument("--faults", default="[]")
    parser.add_argument("--log", default="-")
    args = parser.parse_args()
    log = Log(args.log)
    owner = LineOwner(args, log) if args.line_owner else None

    def end_with_input():
        for line in sys.stdin:
            if owner:
                owner.command(line)
        os._exit(0)

    threading.Thread(target=end_with_input, daemon=True).start()
    try:
        if owner:
            return owner.run()
        return run_server(args, log) if args.server else run_client(args, log)
    except OSError as error:
        log("failed", why=str(error))
        say("FAILED")
        return 1


if __name__ == "__main__":
    sys.exit(main() or 0)
