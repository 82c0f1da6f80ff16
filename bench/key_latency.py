#!/usr/bin/env python3
"""Measures how fast TELVARA's keys act while the line is busy, against pk232sim.

    bench/key_latency.py burst [--bytes 20480] [--keys 10]   text frames many times
                                                              the ring, captured with
                                                              ALT-F
    bench/key_latency.py noise [--bytes 20000] [--keys 10]   line noise at the line rate

A key is typed once a second; its latency runs from tmux's send-keys to the byte's
arrival at the stand-in (its transcript). burst also gives the time until the capture
file holds the whole burst, beside the time the line needs for it at 9600 baud.
Run from the project root after a build (build/telvara, build/pk232sim).
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

BUILD = os.environ.get("TELVARA_BUILD", "build")


class Tmux:
    def __init__(self, folder, program, env):
        self.socket = "telvara-keys-%d" % os.getpid()
        setenv = " ".join("%s=%s" % (name, shlex.quote(value)) for name, value in env.items())
        command = "cd %s && exec env %s %s" % (shlex.quote(folder), setenv, shlex.quote(program))
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", "80", "-y", "25", command], check=True)

    def run(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True,
                              text=True).stdout

    def screen(self):
        return self.run("capture-pane", "-p")

    def keys(self, *keys):
        self.run("send-keys", *keys)

    def wait_for(self, text, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.screen():
                return True
            time.sleep(0.05)
        return False

    def close(self):
        self.run("kill-server")


class Sim:
    def __init__(self, folder):
        self.folder = folder
        self.transcript = os.path.join(folder, "transcript.txt")
        self.process = subprocess.Popen(
            [os.path.join(BUILD, "pk232sim"), "--link", self.link(), "--transcript",
             self.transcript, "--control", os.path.join(folder, "control")])
        while not os.path.exists(self.link()):
            time.sleep(0.02)

    def link(self):
        return os.path.join(self.folder, "pk232")

    def received(self):
        got = bytearray()
        with open(self.transcript) as t:
            for line in t:
                fields = line.split()
                if len(fields) > 2 and fields[1] == "RX" and line.endswith("\n"):
                    got += bytes(int(h, 16) for h in fields[2:])
        return bytes(got)

    def control(self, line):
        with open(os.path.join(self.folder, "control"), "w") as c:
            c.write(line + "\n")

    def close(self):
        self.process.terminate()
        self.process.wait()


def key_latencies(tmux, sim, count):
    latencies = []
    for _ in range(count):
        before = sim.received().count(b"q")
        sent = time.monotonic()
        tmux.keys("-l", "q")
        while sim.received().count(b"q") == before and time.monotonic() - sent < 20:
            time.sleep(0.002)
        latencies.append((time.monotonic() - sent) * 1000)
        time.sleep(1)
    return latencies


def report(what, latencies):
    print("key latency %s (ms): %s" % (what, " ".join("%d" % ms for ms in latencies)))
    print("  worst %.0f ms" % max(latencies))


def burst(tmux, sim, args):
    tmux.keys("M-f")
    tmux.wait_for("Name of receive file (Return = None):")
    tmux.keys("-l", "burst.txt")
    tmux.keys("Enter")
    tmux.wait_for("Receive file OPEN")
    sim.control("burst %d" % args.bytes)
    start = time.monotonic()
    tmux.wait_for("The quick brown fox")
    report("under traffic at the line rate", key_latencies(tmux, sim, args.keys))
    capture = os.path.join(sim.folder, "BURST.TXT")
    while not os.path.exists(capture) or os.path.getsize(capture) < args.bytes:
        time.sleep(0.5)
    print("burst of %d bytes received in %.1f s (the line needs %.1f s)" %
          (args.bytes, time.monotonic() - start, args.bytes * 10.0 / 9600))


def noise(tmux, sim, args):
    sim.control("noise %d" % args.bytes)
    time.sleep(2)
    report("under noise at the line rate", key_latencies(tmux, sim, args.keys))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("load", choices=["burst", "noise"])
    parser.add_argument("--bytes", type=int)
    parser.add_argument("--keys", type=int, default=10)
    args = parser.parse_args()
    if args.bytes is None:
        args.bytes = 20 * 1024 if args.load == "burst" else 20000
    folder = tempfile.mkdtemp(prefix="telvara-keys-")
    sim = Sim(folder)
    tmux = Tmux(folder, os.path.abspath(os.path.join(BUILD, "telvara")),
                {"TELVARA_COM1": sim.link(), "TELVARA_SPEAKER": "none"})
    try:
        tmux.wait_for("Any key please")
        tmux.keys("F4")
        while b"\x01OOP\x17\x01OOP\x17" not in sim.received():
            time.sleep(0.1)
        (burst if args.load == "burst" else noise)(tmux, sim, args)
    finally:
        tmux.close()
        sim.close()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
