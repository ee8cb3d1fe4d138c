#!/usr/bin/env python3
"""A small UCI client written to the protocol's description: it plays two
crazyhouse games between two UCI engines, the first engine White in the
first and Black in the second, at a fixed time per move, and checks
every move against a third engine process that lists the legal moves
("go perft 1"). It also checks that the first engine writes nothing but UCI's
lines, and no "info string" (the engine's complaint about a move or a
position). Exit status 0 when both games were played through, 1 at the first
fault.

usage: uci_match.py ENGINE OPPONENT REFEREE [MOVETIME_MS [MAX_PLIES]]
"""
import os
import queue
import re
import subprocess
import sys
import threading

REPLY_SECONDS = 20
UCI_LINE = re.compile(r"^(id (name|author) |option name |uciok$|readyok$|bestmove |info |copyprotection |registration )")
INFO_WORDS = {"depth", "seldepth", "time", "nodes", "pv", "multipv", "score", "currmove", "currmovenumber",
              "hashfull", "nps", "tbhits", "cpuload", "string", "refutation", "currline", "sbhits"}
MOVE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?|[PNBRQ]@[a-h][1-8])$")


class Fault(Exception):
    pass


class Engine:
    def __init__(self, command, name, strict):
        self.name = name
        self.strict = strict  # every line must be one that UCI defines
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        """The lines up to and with the first that starts with the prefix."""
        got = []
        while True:
            try:
                line = self.lines.get(timeout=REPLY_SECONDS)
            except queue.Empty:
                raise Fault(f"{self.name}: no \"{prefix}\" within {REPLY_SECONDS} s")
            if line is None:
                raise Fault(f"{self.name}: output ended before \"{prefix}\"")
            if self.strict and line and not UCI_LINE.match(line):
                raise Fault(f"{self.name}: not a UCI line: {line!r}")
            if self.strict and line.startswith("info string "):
                raise Fault(f"{self.name} complains: {line}")
            got.append(line)
            if line.startswith(prefix):
                return got

    def start(self, variant):
        self.send("uci")
        handshake = self.until("uciok")
        if not any(l.startswith("id name ") for l in handshake):
            raise Fault(f"{self.name}: no id name before uciok")
        if not any(l.startswith("option name UCI_Variant ") and f" var {variant}" in l for l in handshake):
            raise Fault(f"{self.name}: no UCI_Variant option with {variant}")
        self.send(f"setoption name UCI_Variant value {variant}")
        self.send("isready")
        self.until("readyok")

    def quit(self):
        try:
            self.send("quit")
            return self.process.wait(timeout=10)
        except (subprocess.TimeoutExpired, BrokenPipeError):
            self.process.kill()
            return -1


def legal_moves(referee, position):
    referee.send(position)
    referee.send("go perft 1")
    moves = set()
    for line in referee.until("Nodes searched"):
        if ": " in line:
            move = line.split(":")[0].strip()
            if MOVE.match(move):
                moves.add(move)
    return moves


def check_info(engine, line):
    words = line.split()
    if words[1] == "string":
        return
    for i, word in enumerate(words[1:], 1):
        if word in ("pv", "refutation", "currline"):
            for move in words[i + 1:]:
                if not MOVE.match(move):
                    raise Fault(f"{engine.name}: a line's move {move!r} is no UCI move: {line}")
            return
        if word == "score" and (len(words) <= i + 2 or words[i + 1] not in ("cp", "mate")):
            raise Fault(f"{engine.name}: bad score in {line}")
    if "depth" not in words and "nodes" not in words:
        raise Fault(f"{engine.name}: info without depth or nodes: {line}")
    for word in words[1:]:
        if word.isalpha() and word not in INFO_WORDS | {"cp", "mate", "lowerbound", "upperbound"}:
            raise Fault(f"{engine.name}: unknown info word {word!r}: {line}")


def play(engines, referee, first, movetime, max_plies, played):
    """One game, engines[first] White; the result text."""
    for e in engines:
        e.send("ucinewgame")
        e.send("isready")
        e.until("readyok")
    while len(played) < max_plies:
        position = "position startpos" + (" moves " + " ".join(played) if played else "")
        legal = legal_moves(referee, position)
        if not legal:
            return ("0-1" if len(played) % 2 == 0 else "1-0") + " {no legal move}"
        mover = engines[(len(played) + first) % 2]
        mover.send(position)
        mover.send(f"go movetime {movetime}")
        lines = mover.until("bestmove ")
        for line in lines:
            if line.startswith("info ") and mover.strict:
                check_info(mover, line)
        words = lines[-1].split()
        move = words[1] if len(words) > 1 else ""
        if move not in legal:
            raise Fault(f"{mover.name} played {move!r}, not legal after: {' '.join(played) or 'the start'}")
        if mover.strict and len(words) >= 4 and words[2] == "ponder":
            after = legal_moves(referee, position + (" " if played else " moves ") + move)
            if words[3] not in after:
                raise Fault(f"{mover.name}: ponder move {words[3]} not legal after {move}")
        played.append(move)
    return "1/2-1/2 {ply limit}"


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    engine_path, opponent_path, referee_path = sys.argv[1:4]
    movetime = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    max_plies = int(sys.argv[5]) if len(sys.argv) > 5 else 300
    engines = [Engine([engine_path], "engine", True), Engine([opponent_path], "opponent", False)]
    referee = Engine([referee_path], "referee", False)
    played = []
    try:
        for e in engines + [referee]:
            e.start("crazyhouse")
        for first in (0, 1):
            played = []
            result = play(engines, referee, first, movetime, max_plies, played)
            print(f"engine {'White' if first == 0 else 'Black'}, {len(played)} plies: {result}")
            print("moves: " + " ".join(played))
    except Fault as fault:
        print(f"fault: {fault}", file=sys.stderr)
        print("moves: " + " ".join(played), file=sys.stderr)
        return 1
    finally:
        statuses = [e.quit() for e in engines + [referee]]
    if statuses[0] != 0:
        print(f"engine ended with status {statuses[0]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
