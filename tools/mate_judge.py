"""Fairy-Stockfish as a crazyhouse referee for the mate tools (make-mates,
mate-suite): positions after a list of moves, legal moves, and mate scores.

Debian's /usr/games/fairy-stockfish speaks UCI; with UCI_Variant crazyhouse
it reads and writes FENs with the hands in brackets, as the engine's setboard
does, and moves in the engine's coordinates (drops as P@e6).
"""
import os
import re
import subprocess

FAIRY_STOCKFISH = "/usr/games/fairy-stockfish"

INFO = re.compile(r"^info depth (\d+)(?: seldepth \d+)?(?: multipv (\d+))? score (cp|mate) (-?\d+)"
                  r"(?P<bound> lowerbound| upperbound)?.*?(?: pv (?P<pv>.*))?$")


class FairyStockfish:
    def __init__(self, path=FAIRY_STOCKFISH, hash_mb=64):
        if not os.access(path, os.X_OK):
            raise FileNotFoundError(f"{path} is needed (Debian package fairy-stockfish)")
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name UCI_Variant value crazyhouse")
        self.send(f"setoption name Hash value {hash_mb}")
        self.multipv = 1
        self.ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        """The lines up to and including the first that starts with prefix."""
        lines = []
        for line in self.process.stdout:
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines
        raise RuntimeError("fairy-stockfish ended")

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()

    def set_position(self, fen=None, moves=()):
        start = f"fen {fen}" if fen else "startpos"
        self.send(f"position {start}" + (" moves " + " ".join(moves) if moves else ""))

    def fen(self, fen=None, moves=()):
        """The FEN after the moves. Fairy-Stockfish stops silently at an
        illegal move, so callers check the ply count they expect."""
        self.set_position(fen, moves)
        self.send("d")
        for line in self.wait_for("Checkers:"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("fairy-stockfish printed no FEN")

    def legal_moves(self, fen):
        self.set_position(fen)
        self.send("go perft 1")
        lines = self.wait_for("Nodes searched")
        return {line.split(":")[0] for line in lines if re.match(r"^\S+: 1$", line)}

    def analyse(self, fen, depth, multipv=1, moves=()):
        """The last complete line of each principal variation, best first:
        a list of (kind, value, pv moves), kind "cp" or "mate"; mate values
        are moves for the side to move, negative when it is mated, 0 when it
        is checkmated now. Stalemate and checkmate give a single line with
        no moves."""
        if multipv != self.multipv:
            self.send(f"setoption name MultiPV value {multipv}")
            self.multipv = multipv
        self.send("ucinewgame")
        self.ready()
        self.set_position(fen, moves)
        self.send(f"go depth {depth}")
        best = {}
        for line in self.wait_for("bestmove"):
            m = INFO.match(line)
            if m and not m.group("bound"):
                index = int(m.group(2) or 1)
                best[index] = (m.group(3), int(m.group(4)), (m.group("pv") or "").split())
        return [best[i] for i in sorted(best)]


def mate_in(line):
    """The mate in moves for the side to move that a line promises, or None."""
    kind, value, _ = line
    return value if kind == "mate" and value > 0 else None


def mated_in(line):
    """The moves until the side to move is mated (0: mated now), or None."""
    kind, value, _ = line
    return -value if kind == "mate" and value <= 0 else None


def judge(referee, fen, move, mate, depth):
    """How a move from a position with a mate in `mate` does: "illegal",
    "none" (no forced mate kept), "longer" (a forced mate, not the shortest)
    or "shortest"; and the mate in moves it keeps (None when it keeps none)."""
    if "@" not in move:
        move = move[:4] + move[4:].lower()  # UCI's promotion letter, in any engine's case
    if move not in referee.legal_moves(fen):
        return "illegal", None
    lines = referee.analyse(fen, depth, moves=[move])
    left = mated_in(lines[0]) if lines else None
    if left is None:
        return "none", None
    kept = left + 1
    return ("shortest" if kept <= mate else "longer"), kept


def read_suite(path):
    """The positions of a mate file: dicts with fen, mate, moves (the game's
    moves from the start position that lead to it, [] when not given)."""
    positions = []
    with open(path) as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            fields = [field.strip() for field in text.split(";")]
            entry = {"fen": fields[0], "mate": None, "moves": [], "line": number}
            for field in fields[1:]:
                word, _, rest = field.partition(" ")
                if word == "mate":
                    entry["mate"] = int(rest)
                elif word == "moves":
                    entry["moves"] = rest.split()
            if entry["mate"] is None:
                raise ValueError(f"{path}:{number}: no 'mate N'")
            positions.append(entry)
    return positions
