#!/usr/bin/env python3
"""Plays the PK-232 on a pseudo-terminal and measures TELVARA shown in tmux.

    bench/line_rate.py idle   [--seconds 30]            idle after start-up, host mode
    bench/line_rate.py idle   --dumb                    idle in the dumb terminal
    bench/line_rate.py feed   [--seconds 20] [--dumb]   text at the line rate (960 B/s)
                          [--chunk N]                   written N bytes at a time (1),
                                                        each write when its last byte
                                                        is due, as a USB adapter's
                                                        latency timer delivers them
                          [--streams K] [--keys]        in K streams, each after a
                                                        pause, its last line's delay
                                                        timed; a letter typed about
                                                        once a second, timed to its
                                                        echo
    bench/line_rate.py type   [--chars 41] [--gap MS]   typing while connected: in one
                                                        go, or a key every MS ms
    bench/line_rate.py idle|feed --peer 'picocom -q -b 9600 {tty}'
                                                        another terminal program in its
                                                        place, {tty} the line's name

Figures, all taken from the program's process: share of a core (schedstat run time),
wakeups a second (voluntary context switches), write calls a second (/proc/PID/io
syscw: the terminal's and the line's together), bytes written to the terminal per byte
received (/proc/PID/io wchar less what went to the controller), status polls a second
(the "OP" frames this stand-in saw), the delay from a stream's last byte fed to its
line's display, a typed letter's delay to its echo (both with tmux's capture-pane
round trips), and lines lost or damaged (each fed line carries its number and is checked on screen).

A peer gets the same tmux, TERM, feeder and checks, fed the bare lines of the dumb
terminal; the line answers nothing. The process measured, for the program and a peer
alike, is the one that holds the line open (for screen its back end, not the front end
tmux started).
"""
import argparse
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import time
import tty

SOH, ETB = b"\x01", b"\x17"
SIGNON = b"\r\nAEA PK-232M Multi-Mode Data Controller\r\ncmd:"


class Controller(threading.Thread):
    """Command mode with its prompt, host mode with the answers the program needs."""

    def __init__(self, master):
        super().__init__(daemon=True)
        self.master = master
        self.host = False
        self.line = b""
        self.frame = None
        self.escaped = False  # a DLE came: the next byte is the body's
        self.received = 0
        self.polls = []
        self.data_frames = []  # (time, characters carried) of each data frame
        self.connected = False
        self.lock = threading.Lock()
        self.feeding = False  # answers wait for the end of the text frame being fed
        self.held = b""
        self.plain = False  # a bare line for a peer: it only counts what it hears

    def send(self, data):
        with self.lock:
            if self.feeding:
                self.held += data
            else:
                os.write(self.master, data)

    def release(self):
        """The feed is over: what it held back goes now, and answers at once from here."""
        with self.lock:
            self.feeding = False
            os.write(self.master, self.held)
            self.held = b""

    def carry(self, data):
        """The answers held back, after the last frame end in data: they go on the line
        with the text, in its chunks and at its pace, as a real controller's would."""
        with self.lock:
            if ETB not in data or not self.held:
                return bytearray(data)
            cut = data.rindex(ETB) + 1
            data = bytearray(data[:cut] + self.held + data[cut:])
            self.held = b""
            return data

    def command_line(self, text):
        word = text.strip().upper()
        if word.startswith(b"RESTART"):
            # As the controller does: the sign-on comes after its restart.
            threading.Timer(0.3, self.send, (SIGNON,)).start()
        elif word == b"HOST ON":
            self.host = True
        elif word in (b"B", b"BYE"):
            self.host = True
        else:
            self.send(b"\r\ncmd:")

    def host_frame(self, control, body):
        if control == 0x20:
            self.data_frames.append((time.monotonic(), len(body)))
            self.send(SOH + b"_XX\n" + ETB)
        elif control == ord("O"):
            name = body[:2].upper()
            if name == b"OP":
                self.polls.append(time.monotonic())
                mode = b"PG3R" if self.connected else b"Pt0R"
                self.send(SOH + b"OOP" + mode + ETB)
            elif name == b"TL" and len(body) == 2:
                self.send(SOH + b"OTLN" + ETB)
            else:
                self.send(SOH + b"O" + body[:2] + b"\0" + ETB)
                if name == b"HO" and body[2:3].upper() == b"N":
                    self.host = False
                    self.line = b""
                    self.send(b"\r\ncmd:")

    def take(self, b):
        if not self.host:
            if b == 0x0D:
                self.command_line(self.line)
                self.line = b""
            else:
                self.line += bytes([b])
            return
        if self.frame is None:
            if b == 0x01:
                self.frame = b""
        elif self.escaped:
            self.frame += bytes([b])
            self.escaped = False
        elif b == 0x10:
            self.escaped = True
        elif b == 0x17:
            if self.frame:
                self.host_frame(self.frame[0], self.frame[1:])
            self.frame = None
        else:
            self.frame += bytes([b])

    def run(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            self.received += len(data)
            if not self.plain:
                for b in data:
                    self.take(b)


class Tmux:
    def __init__(self, command, env):
        self.socket = "lr%d" % os.getpid()
        setenv = " ".join("%s=%s" % kv for kv in env.items())
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", "80", "-y", "25", "env %s %s" % (setenv, command)], check=True)

    def run(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True,
                              text=True).stdout

    def screen(self):
        return self.run("capture-pane", "-p").split("\n")

    def keys(self, *keys):
        self.run("send-keys", *keys)

    def pid(self):
        return int(self.run("list-panes", "-F", "#{pane_pid}").strip())

    def wait_for(self, text, timeout=15):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if any(text in row for row in self.screen()):
                return True
            time.sleep(0.02)
        return False

    def close(self):
        self.run("kill-server")


def holder(line):
    """The process, besides this one, that has the line open."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            folder = "/proc/%s/fd" % entry
            if any(os.readlink(os.path.join(folder, fd)) == line for fd in os.listdir(folder)):
                found.append(int(entry))
        except OSError:
            pass
    return min(found) if found else None


def sample(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        run_ns = int(f.read().split()[0])
    status = open("/proc/%d/status" % pid).read()
    voluntary = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.M).group(1))
    rss = int(re.search(r"^VmHWM:\s+(\d+)", status, re.M).group(1))
    io = open("/proc/%d/io" % pid).read()
    wchar = int(re.search(r"^wchar:\s+(\d+)", io, re.M).group(1))
    writes = int(re.search(r"^syscw:\s+(\d+)", io, re.M).group(1))
    return dict(t=time.monotonic(), run_ns=run_ns, wakeups=voluntary, wchar=wchar, writes=writes,
                hwm_kb=rss)


def report(name, before, after, extra):
    seconds = after["t"] - before["t"]
    print("%s over %.1f s:" % (name, seconds))
    print("  share of a core  %.3f %%" % (100.0 * (after["run_ns"] - before["run_ns"]) / 1e9 / seconds))
    print("  wakeups a second %.1f" % ((after["wakeups"] - before["wakeups"]) / seconds))
    print("  writes a second  %.1f (to the terminal and the line)" %
          ((after["writes"] - before["writes"]) / seconds))
    print("  peak memory      %.1f MB" % (after["hwm_kb"] / 1024.0))
    for key, value in extra.items():
        print("  %-16s %s" % (key, value))


def measured(args):
    if args.peer:
        return "peer %s" % args.peer
    return "dumb terminal" if args.dumb else "host mode"


LINE_BODY = "de DL1ABC the quick brown fox jumps over the lazy dog 0123456"


def numbered_line(n):
    return "%06d %s" % (n, LINE_BODY)


def quiet(ctl, seconds=0.5, timeout=5):
    """Waits until the program has sent the controller nothing for a while."""
    end = time.monotonic() + timeout
    last, since = ctl.received, time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.05)
        if ctl.received != last:
            last, since = ctl.received, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return


def spread(values, what):
    """Median, 99th percentile and most of sorted values, in ms."""
    if not values:
        return "none shown"
    p99 = values[min(len(values) - 1, int(0.99 * len(values)))]
    return "%.0f ms median, %.0f ms p99, %.0f ms at most, %d of %s" % (
        values[len(values) // 2], p99, values[-1], len(values), what)


def feed(ctl, args, tmux, pid):
    """Lines of text at the line rate, framed in host mode, bare in the dumb terminal
    and to a peer."""
    bare = args.dumb or args.peer
    period = 1.0 / args.rate
    lines = int(args.seconds * args.rate / (len(numbered_line(0)) + 3)) + 1
    payload = bytearray()
    for n in range(lines):
        text = numbered_line(n).encode()
        payload += (text + b"\r\n") if bare else (SOH + b"0" + text + b"\r" + ETB)
    fed_to_terminal = sum(len(numbered_line(n)) + 2 for n in range(lines))
    damaged = set()
    if args.peer:  # the whole screen, no borders
        rows, edge = slice(0, None), 0
    else:  # complete rows of the receive pane, within its borders
        rows, edge = slice(1, 16), 1
    pattern = re.compile(r"^.{%d}(\d{6}) (.*?)\s*.{%d}$" % (edge, edge))

    def bad_rows(screen, feeding):
        for row in screen[rows]:
            m = pattern.match(row)
            fragment = any(word in row for word in LINE_BODY.split()[3:])
            if m and int(m.group(1)) == feeding and LINE_BODY.startswith(m.group(2)):
                continue  # the line being fed, shown as far as it came
            if (m and m.group(2) != LINE_BODY) or (fragment and not m):
                yield row

    def check_screen(feeding):
        # A capture may catch tmux half way through an update: a damaged row counts
        # when it is still there a moment later.
        suspect = list(bad_rows(tmux.screen(), feeding))
        if not suspect:
            return
        time.sleep(0.02)
        screen = tmux.screen()
        for row in suspect:
            if row in screen:
                if args.verbose:
                    print("\n".join(screen))
                damaged.add(row[edge:edge + 11])

    if bare:
        quiet(ctl)  # the commands of the dumb terminal's start and their prompts are out
    ctl.send(b"\r\n" if bare else SOH + b"0\r" + ETB)  # off the prompt's line
    time.sleep(0.3)
    line_size = len(payload) // lines
    # Each stream but the first begins after a pause, so that what the line holds back
    # of the feeder's own hiccups has drained and the delay of the line before it is
    # the program's. The last line is a stream of its own.
    pauses = {round(k * lines / args.streams) * line_size for k in range(1, args.streams)}
    pauses.add((lines - 1) * line_size)
    ends = []  # (fed, shown) of each stream's last line
    watch = threading.Condition()
    feeding = [True]

    def watch_ends():
        seen = 0
        while True:
            with watch:
                while seen == len(ends) and feeding[0]:
                    watch.wait()
                if seen == len(ends):
                    return
                fed, text = ends[seen][0], ends[seen][2]
            while time.monotonic() < fed + 5:
                if any(text in row for row in tmux.screen()):
                    break
            with watch:
                ends[seen] = (fed, time.monotonic() if time.monotonic() < fed + 5 else None, text)
            seen += 1

    def type_keys(until):
        while time.monotonic() + 2 < until:
            time.sleep(random.uniform(0.7, 1.3))
            letter = "QWXYZ"[len(typed) % 5]
            before = "".join(tmux.screen()[17:24]).count(letter)
            at = time.monotonic()
            tmux.keys("-l", letter)
            while time.monotonic() < at + 5:
                if "".join(tmux.screen()[17:24]).count(letter) > before:
                    break
            typed.append((time.monotonic() - at) * 1000)

    watcher = threading.Thread(target=watch_ends, daemon=True)
    watcher.start()
    typed = []
    typist = None
    if args.keys and not args.peer:
        typist = threading.Thread(target=type_keys, daemon=True,
                                  args=(time.monotonic() + args.seconds,))
        typist.start()
    before = sample(pid)
    sent_before = ctl.received
    start = time.monotonic()
    next_check = start + 1
    ctl.feeding = not bare
    i = 0
    line = bytearray()  # the line's next bytes, the answers it carries among them
    on_line = 0  # bytes written since the start, answers included
    while i < len(payload) or line:
        if not line:
            if i in pauses:
                with watch:
                    ends.append((time.monotonic(), None, numbered_line(i // line_size - 1)))
                    watch.notify()
                time.sleep(0.3)
                start += 0.3
            # A write never reaches past a pause.
            end = min([i + args.chunk, len(payload)] + [p for p in pauses if p > i])
            line += ctl.carry(payload[i:end])
            i = end
        piece, line = line[:args.chunk], line[args.chunk:]
        due = start + (on_line + len(piece) - 1) * period
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        os.write(ctl.master, piece)
        on_line += len(piece)
        if time.monotonic() > next_check and i < len(payload) - 2 * args.rate:
            check_screen(i // line_size)
            next_check += 1
    fed_end = time.monotonic()
    ctl.release()
    with watch:
        ends.append((fed_end, None, numbered_line(lines - 1)))
        feeding[0] = False
        watch.notify()
    watcher.join()
    if typist:
        typist.join()
    probe = time.monotonic()
    tmux.screen()
    capture_ms = (time.monotonic() - probe) * 1000
    time.sleep(0.2)
    after = sample(pid)
    to_terminal = after["wchar"] - before["wchar"] - (ctl.received - sent_before)
    delays = sorted((shown - fed) * 1000 for fed, shown, _ in ends if shown)
    figures = {"bytes to terminal": "%.2f per byte received" % (to_terminal / fed_to_terminal),
               "display delay": "%s (one capture-pane takes %.0f ms)" %
               (spread(delays, "a stream's last line"), capture_ms),
               "lines damaged": "%d of %d %s" % (len(damaged), lines, sorted(damaged)[:5])}
    if typed:
        figures["key to screen"] = spread(sorted(typed), "a key typed during the feed")
    if not args.peer:
        polls = [p for p in ctl.polls if start <= p <= fed_end]
        figures["status polls"] = "%.2f a second" % (len(polls) / (fed_end - start))
    report("feed %s at %d B/s, %d byte%s a write" % (measured(args), args.rate, args.chunk,
                                                   "" if args.chunk == 1 else "s"),
           before, after, figures)


def idle(ctl, args, tmux, pid):
    before = sample(pid)
    polls_before = len(ctl.polls)
    time.sleep(args.seconds)
    after = sample(pid)
    figures = {"to terminal": "%d bytes" % (after["wchar"] - before["wchar"])}
    if args.peer:  # a peer sends a key to the line and shows only what comes back
        report("idle (%s)" % measured(args), before, after, figures)
        return
    polls = (len(ctl.polls) - polls_before) / (after["t"] - before["t"])
    figures["status polls"] = "%.2f a second" % polls
    report("idle (%s)" % measured(args), before, after, figures)
    # A typed letter's echo in the transmit pane, timed from idle at random moments.
    delays = []
    for letter in "QWXYZ":
        time.sleep(random.uniform(0.5, 1.0))
        start = time.monotonic()
        tmux.keys("-l", letter)
        while time.monotonic() < start + 5:
            if any(letter in row for row in tmux.screen()[18:23]):
                break
        delays.append((time.monotonic() - start) * 1000)
    print("  key to screen    %s ms (tmux round trips included)" %
          " ".join("%.0f" % d for d in delays))


def typing(ctl, args, tmux, pid):
    """Characters counted inside the data frames, keys typed together may share one."""
    ctl.connected = True  # the status now says connected: typed keys go as data frames
    time.sleep(1.5)
    text = ("CQ DE DL1ABC " * 8)[:args.chars]
    ctl.data_frames.clear()
    start = time.monotonic()
    typed = []
    if args.gap is None:
        tmux.keys("-l", text)
    else:
        for n, letter in enumerate(text):
            due = start + n * args.gap / 1000.0
            time.sleep(max(0.0, due - time.monotonic()))
            typed.append(time.monotonic())
            tmux.keys("-l", letter)
    end = time.monotonic() + 60
    while sum(n for _, n in ctl.data_frames) < args.chars and time.monotonic() < end:
        time.sleep(0.01)
    frames = list(ctl.data_frames)
    chars = sum(n for _, n in frames)
    took = frames[-1][0] - start
    how = "in one go" if args.gap is None else "a key every %d ms" % args.gap
    print("typing while connected, %s: %d characters sent in %.2f s = %.1f a second" %
          (how, chars, took, chars / took))
    print("  data frames      %d, at most %d characters in one" %
          (len(frames), max(n for _, n in frames)))
    if typed:
        # Each key's frame is the one whose characters reach past it.
        delays, carried = [], 0
        for at, n in frames:
            for key in typed[carried:carried + n]:
                delays.append((at - key) * 1000)
            carried += n
        delays.sort()
        print("  key to its frame %.0f ms median, %.0f ms at most (tmux send-keys included)" %
              (delays[len(delays) // 2], delays[-1]))


def start_telvara(ctl, args, tmux):
    time.sleep(0.5)
    tmux.keys("Space")  # past the banner
    if not tmux.wait_for("Commands & Transmit"):
        sys.exit("the terminal screen did not come")
    end = time.monotonic() + 20
    while not ctl.polls and time.monotonic() < end:
        time.sleep(0.05)
    time.sleep(2)  # start-up settles


def start_peer(line, tmux):
    end = time.monotonic() + 10
    while holder(line) is None:
        if time.monotonic() > end:
            print("\n".join(tmux.screen()))
            sys.exit("the peer did not open the line")
        time.sleep(0.05)
    time.sleep(2)  # start-up settles


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["idle", "feed", "type"])
    parser.add_argument("--telvara", default=os.path.join(os.path.dirname(__file__), "..",
                                                          "build", "telvara"))
    parser.add_argument("--seconds", type=float, default=None)
    parser.add_argument("--rate", type=int, default=960)
    parser.add_argument("--streams", type=int, default=1,
                        help="feed: the text in this many streams, each after a pause")
    parser.add_argument("--keys", action="store_true",
                        help="feed: type a letter about once a second, timed to its echo")
    parser.add_argument("--chunk", type=int, default=1,
                        help="feed: bytes a write, written when the last of them is due")
    parser.add_argument("--chars", type=int, default=41)
    parser.add_argument("--gap", type=int, default=None, help="type: a key every GAP ms")
    parser.add_argument("--dumb", action="store_true", help="in the dumb terminal (F10)")
    parser.add_argument("--peer", metavar="CMD",
                        help="run CMD instead, {tty} in it the line's name (idle, feed)")
    parser.add_argument("--term", default="screen")
    parser.add_argument("--verbose", action="store_true", help="show damaged screens")
    parser.add_argument("--record", metavar="FILE",
                        help="keep every byte the program writes to the terminal in FILE")
    args = parser.parse_args()
    if args.peer and (args.what == "type" or args.dumb):
        parser.error("a peer is measured idle or fed, as it is")
    if args.seconds is None:
        args.seconds = 30 if args.what == "idle" else 20

    master, slave = os.openpty()
    tty.setraw(slave)
    line = os.ttyname(slave)
    folder = tempfile.mkdtemp(prefix="linerate")
    ctl = Controller(master)
    ctl.plain = bool(args.peer)
    ctl.start()
    if args.peer:
        command, env = args.peer.replace("{tty}", line), {"TERM": args.term}
    else:
        link = os.path.join(folder, "com1")
        os.symlink(line, link)
        command = os.path.abspath(args.telvara)
        env = {"TELVARA_COM1": link, "TERM": args.term, "TELVARA_SPEAKER": "none"}
    tmux = Tmux("sh -c %s" % shlex.quote("cd %s && exec %s" % (folder, command)), env)
    try:
        if args.peer:
            start_peer(line, tmux)
        else:
            start_telvara(ctl, args, tmux)
        pid = holder(line)
        print("measured: pid %d, %s (the pane's process: %d)" %
              (pid, open("/proc/%d/comm" % pid).read().strip(), tmux.pid()))
        if args.record:
            tmux.run("pipe-pane", "-O", "cat > %s" % shlex.quote(os.path.abspath(args.record)))
        if args.dumb:
            tmux.keys("F10")
            if not tmux.wait_for("Dumb", 10):
                print("\n".join(tmux.screen()))
            time.sleep(1)
        {"idle": idle, "feed": feed, "type": typing}[args.what](ctl, args, tmux, pid)
    finally:
        tmux.close()


if __name__ == "__main__":
    main()
