#!/usr/bin/env python3
"""A client of the xboard protocol that reads an engine's output the way the
common Python chess library's xboard driver does, for the end-to-end tests.

    xboard_client.py ENGINE (--depth N | --time SECONDS) [--fen FEN]

starts ENGINE in the current directory, negotiates protocol 2, has it play
one move of a crazyhouse game from the start or from FEN, and prints what
the client made of it, one "key value" line each: move, depth, score (cp N,
mate N or none), time (seconds), nodes, pv, wall (seconds from "go" to the
move) and warnings (the count of lines such a client cannot place, each
also printed as "warning LINE").
"""

import argparse
import queue
import shlex
import subprocess
import sys
import threading
import time

# Commands an engine may send that the client knows, besides moves, thinking
# lines and comments.
KNOWN_PREFIXES = ("feature ", "pong ", "Error", "Illegal move", "tellics", "telluser", "tellall",
                  "tellopponent", "tellothers", "tellusererror", "askuser", "resign", "offer draw",
                  "1-0", "0-1", "1/2-1/2", "Hint:")


class Engine:
    def __init__(self, argv):
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read(self, timeout):
        line = self.lines.get(timeout=timeout)
        if line is None:
            raise EOFError("the engine ended")
        return line


def parse_post(line):
    """depth score time nodes [seldepth [nps [tbhits]]] pv, as the library reads it."""
    tokens = line.split()
    numbers = []
    while tokens:
        try:
            numbers.append(int(tokens[0]))
        except ValueError:
            break
        tokens.pop(0)
    if len(numbers) < 4:
        return None
    info = {"depth": numbers[0], "time": numbers[2] / 100, "nodes": numbers[3]}
    cp = numbers[1]
    if cp <= -100000:
        info["score"] = "mate %d" % (cp + 100000)
    elif cp >= 100000:
        info["score"] = "mate %d" % (cp - 100000)
    else:
        info["score"] = "cp %d" % cp
    info["pv"] = " ".join(t for t in tokens if not t.rstrip(".").isdigit())
    return info


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("--depth", type=int)
    parser.add_argument("--time", type=float)
    parser.add_argument("--fen")
    args = parser.parse_args()

    engine = Engine(shlex.split(args.engine))
    engine.send("xboard")
    engine.send("protover 2")
    features = {}
    # What comes before the features (a banner) is the engine's start-up.
    while "done" not in features:
        line = engine.read(20)
        if line.startswith("feature "):
            for item in shlex.split(line[len("feature "):]):
                key, _, value = item.partition("=")
                features[key] = value
                engine.send("accepted " + key)
    if features["done"] != "1":
        print("warning done=%s" % features["done"])

    engine.send("new")
    if "crazyhouse" in features.get("variants", "").split(","):
        engine.send("variant crazyhouse")
    engine.send("force")
    if args.fen:
        engine.send("setboard " + args.fen)
    if args.depth is not None:
        engine.send("sd %d" % args.depth)
    if args.time is not None:
        engine.send("st %s" % max(0.01, args.time))
    engine.send("post")
    engine.send("easy")
    engine.send("ping 1")

    warnings = []
    info = {}
    move = None
    started = None
    while move is None:
        line = engine.read(30)
        if started is None and line == "pong 1":
            engine.send("go")
            started = time.monotonic()
            continue
        if line.startswith("#"):
            continue
        if line.startswith("move "):
            move = line.split(" ", 1)[1]
            wall = time.monotonic() - started
        elif len(line.split()) >= 4 and line.lstrip()[:1].isdigit():
            post = parse_post(line)
            if post is None:
                warnings.append(line)
            else:
                info = post
        elif not line.startswith(KNOWN_PREFIXES):
            warnings.append(line)
    engine.send("quit")
    engine.process.wait(10)

    print("move", move)
    for key in ("depth", "score", "time", "nodes", "pv"):
        print(key, info.get(key, "none"))
    print("wall %.3f" % wall)
    print("warnings", len(warnings))
    for w in warnings:
        print("warning", w)


if __name__ == "__main__":
    sys.exit(main())
