#!/usr/bin/python3
"""pipe_peer.py: a second, independent implementation of Tubelink's wire form
(pipes/README.md) on Python's standard library, for the tests.

It is one end of a pipe:

  pipe_peer.py --server NAME [--bufsize N] [--echo | --count] [--log FILE]
  pipe_peer.py --client NAME [--echo | --count] [--send HEX ...] [--log FILE]

A server takes one client at a time and greets it with the hello; a client
connects, waits for the hello and takes its buffer size. Echo sends every
message back, count only logs it. --send sends messages once connected.

Every event is one JSON line in the log (standard output without --log):
listen, connect (server: a client came), hello (client: the buffer size),
message (len, hex), sent, disconnect, refused (why). "READY" goes to
standard output once the server listens or the client is connected (a
refused client prints "REFUSED" and ends with status 1). The end of standard
input ends the peer.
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
            self.out.write(json.dumps(record) + "\n")
            self.out.flush()


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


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
    parser.add_argument("--log", default="-")
    args = parser.parse_args()
    log = Log(args.log)

    def end_with_input():
        for _ in sys.stdin:
            pass
        os._exit(0)

    threading.Thread(target=end_with_input, daemon=True).start()
    try:
        return run_server(args, log) if args.server else run_client(args, log)
    except OSError as error:
        log("failed", why=str(error))
        say("FAILED")
        return 1


if __name__ == "__main__":
    sys.exit(main() or 0)
