#!/usr/bin/python3
"""A small CDDB server over HTTP for tests, demos and offline use.

It serves a folder of xmcd records laid out as <category>/<discid> and
answers "cddb query" and "cddb read" through the /~cddb/cddb.cgi gateway,
both to simple requests without an HTTP version (text only) and to
HTTP/1.x requests as a proxy sends them (status line and headers first).
It can be told to misbehave, on the command line or through a control file
read at every request, and play the servers of today's internet with
switches: a front end with name-based virtual hosts, the level-6 rule for
records in UTF-8, a rate limit, a site that has moved, and TLS; see
README.md.
"""

import argparse
import array
import errno
import fcntl
import os
import re
import socket
import ssl
import struct
import sys
import termios
import threading
import time
import urllib.parse

GATEWAY = "/~cddb/cddb.cgi"

# How long a client may take to send its request before what arrived is
# taken as the whole of it, and how much of a request is read at most.
REQUEST_TIMEOUT = 10.0
REQUEST_LIMIT = 65536

# How long a reset waits for the client to have the answer: steps of 10 ms.
RESET_WAIT_STEPS = 300

# Two seconds: the tolerance of the inexact rule per track offset.
INEXACT_FRAMES = 150

EXIT_ADDRESS_IN_USE = 3
EXIT_CANNOT_LISTEN = 4

CATEGORY_PATTERN = re.compile(rb"^[A-Za-z0-9_-]+$")
DISCID_PATTERN = re.compile(rb"^[0-9A-Fa-f]{8}$")
INT_PATTERN = re.compile(rb"^-?[0-9]+$")

MODES = {
    "normal": False,     # name -> takes a value
    "pieces": True,
    "close": False,
    "garbage": False,
    "binary": False,
    "oversize": True,
    "hang": False,
    "full": False,
    "empty211": False,
    "noterm": False,
    "verbatim": True,
    "tlsgarbage": False,
    "tlshang": False,
    "noclosenotify": False,
}
KINDS = ("query", "read")


class ModeError(ValueError):
    pass


class Mode:
    """One misbehaviour: a name and an optional value, and whether the
    connection ends with a reset."""

    def __init__(self, name="normal", value=None, reset=False):
        self.name = name
        self.value = value
        self.reset = reset

    def number(self, default):
        if self.value is None:
            return default
        try:
            return int(self.value)
        except ValueError:
            raise ModeError("mode %s needs a number, not %r" % (self.name, self.value))


class Modes:
    """The misbehaviours by kind of command. The kind None holds those for
    every command without one of its own kind; resets are a kind's apart
    from its mode, so that "pieces,reset" combines the two."""

    def __init__(self):
        self.modes = {}
        self.resets = set()

    def for_kind(self, kind):
        mode = self.modes.get(kind) or self.modes.get(None) or Mode()
        reset = kind in self.resets or None in self.resets
        return Mode(mode.name, mode.value, reset)


def parse_modes(spec):
    """Parses "[query:|read:]name[=value],..." into Modes."""
    modes = Modes()
    for item in spec.replace("\n", ",").split(","):
        item = item.strip()
        if not item:
            continue
        kind = None
        head, sep, rest = item.partition(":")
        if sep and head in KINDS:
            kind, item = head, rest
        if item == "reset":
            modes.resets.add(kind)
            continue
        name, sep, value = item.partition("=")
        if name not in MODES:
            raise ModeError("unknown mode %r" % name)
        if sep and not MODES[name]:
            raise ModeError("mode %s takes no value" % name)
        if name == "verbatim" and not sep:
            raise ModeError("mode verbatim needs a file: verbatim=PATH")
        mode = Mode(name, value if sep else None)
        if name in ("pieces", "oversize"):
            mode.number(0)
        modes.modes[kind] = mode
    return modes


def mode_for(modes, kind):
    return modes.for_kind(kind)


def record_lines(data):
    """The lines of a record file without their line ends."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


class Record:
    def __init__(self, category, discid, data):
        self.category = category
        self.discid = discid
        self.lines = record_lines(data)
        self.title = b"".join(
            line[len(b"DTITLE="):] for line in self.lines if line.startswith(b"DTITLE="))
        self.offsets = self._offsets()

    def _offsets(self):
        offsets = []
        inside = False
        for line in self.lines:
            if not line.startswith(b"#"):
                if inside:
                    break
                continue
            text = line[1:].strip()
            if inside:
                if not text.isdigit():
                    break
                offsets.append(int(text))
            elif text.lower().startswith(b"track frame offsets"):
                inside = True
        return offsets


class Database:
    """The records of a freedb-style folder: <category>/<discid>."""

    def __init__(self, root):
        self.root = os.fsencode(root)

    def categories(self):
        try:
            names = sorted(os.listdir(self.root))
        except OSError:
            return []
        return [n for n in names
                if CATEGORY_PATTERN.match(n) and os.path.isdir(os.path.join(self.root, n))]

    def load(self, category, discid):
        path = os.path.join(self.root, category, discid)
        try:
            with open(path, "rb") as f:
                return Record(category, discid, f.read())
        except OSError:
            return None

    def exact(self, discid):
        found = []
        for category in self.categories():
            record = self.load(category, discid)
            if record is not None:
                found.append(record)
        return found

    def inexact(self, offsets):
        """Records with as many tracks as the query whose every track
        offset lies within two seconds of the query's."""
        if not offsets:
            return []
        found = []
        for category in self.categories():
            folder = os.path.join(self.root, category)
            for name in sorted(os.listdir(folder)):
                if not DISCID_PATTERN.match(name):
                    continue
                record = self.load(category, name)
                if record is None or len(record.offsets) != len(offsets):
                    continue
                if all(abs(a - b) <= INEXACT_FRAMES for a, b in zip(record.offsets, offsets)):
                    found.append(record)
        return found


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


class Answer:
    """The CDDB text of one answer, kept as lines so that misbehaviours can
    pad or cut it."""

    def __init__(self, lines, terminated=False):
        self.lines = lines
        self.terminated = terminated

    def text(self, terminator=True):
        lines = list(self.lines)
        if self.terminated and terminator:
            lines.append(b".")
        return crlf(*lines)


def answer_query(db, words, mode):
    # cddb query <discid> <ntracks> <offset>... <seconds>
    if len(words) < 5 or not DISCID_PATTERN.match(words[2]) \
            or not all(INT_PATTERN.match(w) for w in words[3:]):
        return Answer([b"500 Command syntax error."])
    count = int(words[3])
    numbers = [int(w) for w in words[4:]]
    if count < 0 or len(numbers) != count + 1:
        return Answer([b"500 Command syntax error."])
    if mode.name == "empty211":
        return Answer([b"211 Found inexact matches, list follows (until terminating `.')"], True)
    discid = words[2].lower()
    offsets = numbers[:count]
    matches = db.exact(discid)
    if len(matches) == 1:
        m = matches[0]
        return Answer([b"200 %s %s %s" % (m.category, m.discid, m.title)])
    if not matches:
        matches = db.inexact(offsets)
    if not matches:
        return Answer([b"202 No match for disc ID %s." % discid])
    lines = [b"211 Found inexact matches, list follows (until terminating `.')"]
    lines += [b"%s %s %s" % (m.category, m.discid, m.title) for m in matches]
    return Answer(lines, True)


def answer_read(db, words):
    # cddb read <category> <discid>
    if len(words) != 4 or not DISCID_PATTERN.match(words[3]):
        return Answer([b"500 Command syntax error."])
    category, discid = words[2], words[3].lower()
    record = None
    if CATEGORY_PATTERN.match(category):
        record = db.load(category, discid)
    if record is None:
        return Answer([b"401 %s %s No such CD entry in database." % (category, discid)])
    head = b"210 %s %s CD database entry follows (until terminating `.')" % (category, discid)
    return Answer([head] + record.lines, True)


def command_kind(words):
    if len(words) >= 2 and words[0].lower() == b"cddb":
        sub = words[1].lower()
        if sub in (b"query", b"read"):
            return sub.decode()
    return None


def to_level(answer, level):
    """Below protocol level 6 a server sends its UTF-8 records in
    ISO-8859-1, with '?' for every character that it cannot hold."""
    if level >= 6:
        return answer
    lines = []
    for line in answer.lines:
        try:
            text = line.decode("utf-8")
        except UnicodeDecodeError:
            lines.append(line)
            continue
        lines.append(text.encode("latin-1", errors="replace"))
    return Answer(lines, answer.terminated)


def answer_command(db, command, modes):
    """The Answer and the mode that applies for one command."""
    words = command.split()
    kind = command_kind(words)
    mode = mode_for(modes, kind)
    if mode.name == "full":
        return Answer([b"433 No connections allowed: 100 users allowed, 100 currently active"]), mode
    if kind == "query":
        return answer_query(db, words, mode), mode
    if kind == "read":
        return answer_read(db, words), mode
    return Answer([b"500 Unrecognized command."]), mode


def pad(answer, size):
    """The answer with comment lines after its first line until its text
    holds at least size bytes."""
    lines = list(answer.lines)
    filler = []
    number = 0
    while len(Answer(lines[:1] + filler + lines[1:], answer.terminated).text()) < size:
        filler.append(b"# padding line %04d " % number + b"x" * 60)
        number += 1
    return Answer(lines[:1] + filler + lines[1:], answer.terminated)


class Request:
    def __init__(self, raw):
        self.raw = raw
        self.method = b""
        self.target = b""
        self.version = None
        first = raw.split(b"\n", 1)[0].rstrip(b"\r")
        parts = first.split()
        if len(parts) >= 2:
            self.method, self.target = parts[0], parts[1]
        if len(parts) >= 3 and parts[2].startswith(b"HTTP/"):
            self.version = parts[2]

    @property
    def http(self):
        return self.version is not None

    def path_and_query(self):
        target = self.target
        # An absolute URL, as a client that takes us for a proxy sends it.
        if b"://" in target:
            rest = target.split(b"://", 1)[1]
            slash = rest.find(b"/")
            target = rest[slash:] if slash >= 0 else b"/"
        path, _, query = target.partition(b"?")
        return path, query

    def parameter(self, name):
        """A decoded parameter of the query string ('+' is a blank, %XX a
        byte), or None."""
        _, query = self.path_and_query()
        pairs = urllib.parse.parse_qsl(query.decode("latin-1"), keep_blank_values=True,
                                       encoding="latin-1")
        for key, value in pairs:
            if key == name:
                return value.encode("latin-1")
        return None

    def command(self):
        return self.parameter("cmd")

    def level(self):
        """The protocol level asked for; 1 when none is."""
        proto = self.parameter("proto")
        return int(proto) if proto is not None and proto.isdigit() else 1

    def header(self, name):
        """The value of a header line, or None."""
        for line in self.raw.split(b"\n")[1:]:
            line = line.rstrip(b"\r")
            if not line:
                break
            key, sep, value = line.partition(b":")
            if sep and key.strip().lower() == name.lower():
                return value.strip()
        return None


def head_complete(data):
    return b"\n\n" in data or b"\n\r\n" in data


HTML_STATUS = b"""<html><head><title>%(status)s</title></head>\r
<body><h1>%(status)s</h1><p>%(text)s</p></body></html>\r
"""


class Server:
    def __init__(self, options):
        self.db = Database(options.db)
        self.default_modes = parse_modes(options.mode)
        self.control = options.control
        self.log_path = options.log
        self.log_lock = threading.Lock()
        self.stopping = threading.Event()
        self.port = options.port
        self.virtual_host = options.virtual_host.encode() if options.virtual_host else None
        self.utf8 = options.level6
        self.rate_limit = options.rate_limit
        self.answered = 0
        self.count_lock = threading.Lock()
        self.moved = options.moved.encode() if options.moved else None
        self.tls = None
        self.tls_log = options.tls_log
        if options.tls_cert:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(options.tls_cert, options.tls_key)

    def modes(self):
        if self.control:
            try:
                with open(self.control, encoding="utf-8") as f:
                    spec = f.read().strip()
            except FileNotFoundError:
                spec = ""
            if spec:
                return parse_modes(spec)
        return self.default_modes

    def log(self, raw):
        if not self.log_path:
            return
        with self.log_lock:
            with open(self.log_path, "ab") as f:
                f.write(raw)

    def read_request(self, conn):
        conn.settimeout(REQUEST_TIMEOUT)
        data = b""
        try:
            while not head_complete(data) and len(data) < REQUEST_LIMIT:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
        except (socket.timeout, OSError):
            pass
        return data

    def start_tls(self, conn):
        """The TLS handshake, or what a mode makes of it; the connection to
        go on with, or None."""
        mode = mode_for(self.modes(), None)
        if mode.name == "tlsgarbage":
            conn.recv(4096)
            conn.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\nThis port speaks no TLS.\r\n")
            self.finish(conn)
            return None
        if mode.name == "tlshang":
            self.hold(conn)
            return None
        conn.settimeout(REQUEST_TIMEOUT)
        # The handshake's flights, the tickets and the answer are small
        # writes in a row; Nagle would hold each for the client's ACK.
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            wrapped = self.tls.wrap_socket(conn, server_side=True)
            if self.tls_log:
                with self.log_lock:
                    with open(self.tls_log, "a") as f:
                        f.write("resumed\n" if wrapped.session_reused else "new\n")
            return wrapped
        except (ssl.SSLError, OSError) as e:
            # The client refused our certificate or spoke no TLS.
            print("cddbd: TLS handshake: %s" % e, file=sys.stderr, flush=True)
            return None

    def handle(self, conn):
        if self.tls is not None:
            conn = self.start_tls(conn)
            if conn is None:
                return
        with conn:
            raw = self.read_request(conn)
            self.log(raw)
            if not raw:
                return
            request = Request(raw)
            try:
                modes = self.modes()
            except ModeError as e:
                print("cddbd: control file: %s" % e, file=sys.stderr, flush=True)
                return
            mode = self.respond(conn, request, modes)
            if mode.reset:
                self.reset(conn)
            else:
                self.finish(conn)

    def send_status(self, conn, status, text, headers=b""):
        """An HTTP answer with a status that is not success and a page."""
        body = HTML_STATUS % {b"status": status, b"text": text}
        conn.sendall(b"HTTP/1.0 %s\r\nServer: cddbd\r\nContent-Type: text/html\r\n"
                     b"%sContent-Length: %d\r\nConnection: close\r\n\r\n"
                     % (status, headers, len(body)) + body)

    def names_this_host(self, request):
        """A front end with name-based virtual hosts serves only HTTP/1.x
        requests whose Host header names its host, with or without the
        port it listens on."""
        host = request.header(b"Host")
        if not request.http or host is None:
            return False
        names = {self.virtual_host, self.virtual_host + b":%d" % self.port}
        return host.lower() in {n.lower() for n in names}

    def gatekeep(self, conn, request):
        """The switches that answer before the CDDB server is asked; True
        when one of them answered."""
        if self.virtual_host is not None and not self.names_this_host(request):
            self.send_status(conn, b"400 Bad Request",
                             b"No site of that name is served here.")
            return True
        if self.moved is not None:
            self.send_status(conn, b"301 Moved Permanently", b"This site has moved.",
                             b"Location: %s\r\n" % self.moved)
            return True
        if self.rate_limit is not None:
            with self.count_lock:
                self.answered += 1
                limited = self.answered > self.rate_limit
            if limited:
                self.send_status(conn, b"429 Too Many Requests", b"Slow down.",
                                 b"Retry-After: 60\r\n")
                return True
        return False

    def respond(self, conn, request, modes):
        """Answers one request; the mode that applied."""
        if self.gatekeep(conn, request):
            return mode_for(modes, None)
        path, _ = request.path_and_query()
        command = request.command() if path == GATEWAY.encode() else None
        if request.method != b"GET" or command is None:
            mode = mode_for(modes, None)
            self.send_http_error(conn, request, mode)
            return mode
        answer, mode = answer_command(self.db, command, modes)
        if self.utf8:
            answer = to_level(answer, request.level())
        if mode.name == "close":
            return mode
        if mode.name == "hang":
            self.hold(conn)
            return mode
        if mode.name == "verbatim":
            with open(mode.value, "rb") as f:
                conn.sendall(f.read())
            return mode
        if mode.name == "garbage":
            text = (b"<html><head><title>Welcome</title></head>\r\n"
                    b"<body><p>This machine serves web pages, nothing else.</p></body></html>\r\n")
        elif mode.name == "binary":
            text = bytes(range(256)) * 2
        elif mode.name == "oversize":
            text = pad(answer, mode.number(6000)).text()
        else:
            text = answer.text(terminator=mode.name != "noterm")
        head = b""
        if request.http:
            head = (b"HTTP/1.0 200 OK\r\nServer: cddbd\r\n"
                    b"Content-Type: text/plain\r\n"
                    b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(text))
        if mode.name == "pieces":
            self.send_pieces(conn, head, text, mode.number(100) / 1000.0)
        else:
            conn.sendall(head + text)
        return mode

    def send_http_error(self, conn, request, mode):
        if mode.name in ("close", "hang"):
            if mode.name == "hang":
                self.hold(conn)
            return
        if request.http:
            body = b"<html><body><h1>404 Not Found</h1></body></html>\r\n"
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n"
                         b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
        else:
            conn.sendall(b"500 Unrecognized command.\r\n")

    def send_pieces(self, conn, head, text, delay):
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if head:
            conn.sendall(head)
        count = min(4, len(text))
        size = -(-len(text) // count) if count else 0
        for start in range(0, len(text), max(size, 1)):
            time.sleep(delay)
            conn.sendall(text[start:start + size])

    def hold(self, conn):
        """Keeps the connection open, unanswered, until the client goes."""
        conn.settimeout(None)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass

    def finish(self, conn):
        # Half-close, then read what the client still sends, so that unread
        # request bytes do not turn our close into a reset that could cost
        # the client the answer. Over TLS the half-close is a close_notify,
        # unless the mode leaves it out.
        if isinstance(conn, ssl.SSLSocket):
            try:
                conn.settimeout(1.0)
                if mode_for(self.modes(), None).name == "noclosenotify":
                    conn.shutdown(socket.SHUT_WR)
                else:
                    conn.unwrap()
            except (ssl.SSLError, OSError):
                pass
            return
        try:
            conn.shutdown(socket.SHUT_WR)
            conn.settimeout(1.0)
            while conn.recv(4096):
                pass
        except OSError:
            pass

    def reset(self, conn):
        """Makes the coming close a TCP reset, as servers do that close with
        request bytes unread, once the client has everything sent."""
        unsent = array.array("i", [0])
        for _ in range(RESET_WAIT_STEPS):
            try:
                fcntl.ioctl(conn, termios.TIOCOUTQ, unsent)
            except OSError:
                break
            if unsent[0] == 0:
                break
            time.sleep(0.01)
        try:
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass

    def serve(self, listener):
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=self.handle_safely, args=(conn,), daemon=True).start()

    def handle_safely(self, conn):
        try:
            self.handle(conn)
        except OSError as e:
            # The client went away; nothing to answer.
            print("cddbd: connection: %s" % e, file=sys.stderr, flush=True)


def listen(address, port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        listener.bind((address, port))
        listener.listen(64)
    except OSError as e:
        print("cddbd: cannot listen on %s port %d: %s" % (address, port, e.strerror),
              file=sys.stderr, flush=True)
        sys.exit(EXIT_ADDRESS_IN_USE if e.errno == errno.EADDRINUSE else EXIT_CANNOT_LISTEN)
    return listener


def main():
    parser = argparse.ArgumentParser(description="A CDDB server over HTTP.")
    parser.add_argument("--db", required=True, help="folder of <category>/<discid> records")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=80, help="0 picks a free port")
    parser.add_argument("--mode", default="normal", help="misbehaviour, see README.md")
    parser.add_argument("--control", help="file whose text, when not empty, replaces --mode")
    parser.add_argument("--log", help="file to which the raw bytes of every request are appended")
    parser.add_argument("--virtual-host", metavar="NAME",
                        help="a front end that serves only HTTP/1.x requests whose Host names NAME")
    parser.add_argument("--level6", action="store_true",
                        help="records are UTF-8; below protocol level 6 answers are ISO-8859-1")
    parser.add_argument("--rate-limit", type=int, metavar="N",
                        help="429 Too Many Requests for every request after the first N")
    parser.add_argument("--moved", metavar="URL", help="301 Moved Permanently to URL")
    parser.add_argument("--tls-cert", metavar="PEM", help="speak TLS with this certificate chain")
    parser.add_argument("--tls-key", metavar="PEM", help="the certificate's private key")
    parser.add_argument("--tls-log", metavar="FILE",
                        help="file to which 'new' or 'resumed' is appended for every handshake")
    parser.add_argument("--ready-fd", type=int,
                        help="descriptor to write 'ready ADDRESS PORT' to (else standard output)")
    options = parser.parse_args()
    if bool(options.tls_cert) != bool(options.tls_key):
        parser.error("--tls-cert and --tls-key go together")
    try:
        server = Server(options)
    except ModeError as e:
        parser.error(str(e))
    except (OSError, ssl.SSLError) as e:
        parser.error("cannot load the certificate: %s" % e)
    if not os.path.isdir(options.db):
        parser.error("no such folder: %s" % options.db)

    listener = listen(options.address, options.port)
    address, port = listener.getsockname()
    server.port = port
    ready = "ready %s %d\n" % (address, port)
    if options.ready_fd is not None:
        os.write(options.ready_fd, ready.encode())
        os.close(options.ready_fd)
    else:
        sys.stdout.write(ready)
        sys.stdout.flush()
    try:
        server.serve(listener)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
