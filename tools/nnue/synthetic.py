"""Random but legal-looking crazyhouse positions written as training
records, to try the trainer before real data exists. Every piece of one set
is on the board or in a hand; the side not to move is never in check; the
score follows the material so that a net has something to learn."""

import numpy as np

from records import NO_EP_SQUARE, RECORD

ONE_SIDE = [1] * 8 + [2, 2, 3, 3, 4, 4, 5]   # pawns, rooks, knights, bishops, queen
VALUE = {1: 100, 2: 500, 3: 300, 4: 320, 5: 900}
KNIGHT_STEPS = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING_STEPS = [(df, dr) for df in (-1, 0, 1) for dr in (-1, 0, 1) if df or dr]


def attacked(board, square, by):
    """Whether colour `by` attacks `square`; board maps square -> (type, colour)."""
    f, r = square >> 3, square & 7

    def at(df, dr):
        nf, nr = f + df, r + dr
        return board.get(nf * 8 + nr) if 0 <= nf < 8 and 0 <= nr < 8 else None

    forward = 1 if by == 0 else -1
    if any(at(df, -forward) == (1, by) for df in (-1, 1)):
        return True
    if any(at(df, dr) == (3, by) for df, dr in KNIGHT_STEPS) or any(at(df, dr) == (6, by) for df, dr in KING_STEPS):
        return True
    for df, dr in KING_STEPS:
        sliders = (4, 5) if df and dr else (2, 5)
        for step in range(1, 8):
            nf, nr = f + df * step, r + dr * step
            if not (0 <= nf < 8 and 0 <= nr < 8):
                break
            piece = board.get(nf * 8 + nr)
            if piece:
                if piece[1] == by and piece[0] in sliders:
                    return True
                break
    return False


def random_position(rng):
    board, hands, promoted = {}, np.zeros((2, 5), dtype=np.uint8), set()
    free = list(range(64))
    rng.shuffle(free)
    for color in (0, 1):
        board[free.pop()] = (6, color)
    on_board = rng.uniform(0.3, 1.0)
    for color in (0, 1):
        for t in ONE_SIDE:
            if rng.random() < on_board:
                placed_type = t
                if t == 1 and rng.random() < 0.03:
                    placed_type = int(rng.integers(2, 6))
                for i, s in enumerate(free):
                    if placed_type != 1 or 0 < (s & 7) < 7:
                        board[free.pop(i)] = (placed_type, color)
                        if placed_type != t:
                            promoted.add(s)
                        break
            else:
                hands[int(rng.integers(2)), t - 1] += 1
    return board, hands, promoted


def record_of(board, hands, promoted, side_to_move, score, result, ply, castling=0, ep_square=NO_EP_SQUARE):
    """One record, packed as the data mode packs it."""
    rec = np.zeros((), dtype=RECORD)
    squares = sorted(board)
    rec["occupied"] = sum(1 << s for s in squares)
    nibbles = [board[s][0] | board[s][1] << 3 for s in squares] + [0] * (32 - len(squares))
    rec["pieces"] = [nibbles[2 * i] | nibbles[2 * i + 1] << 4 for i in range(16)]
    rec["promoted"] = sum(1 << i for i, s in enumerate(squares) if s in promoted)
    rec["hands"] = hands
    rec["side_to_move"], rec["castling"], rec["score"], rec["result"] = side_to_move, castling, score, result
    rec["ep_square"], rec["ply"] = ep_square, ply
    return rec


def material(board, hands, color):
    on_board = sum(VALUE.get(t, 0) * (1 if c == color else -1) for t, c in board.values())
    return on_board + int(sum(VALUE[t + 1] * (int(hands[color, t]) - int(hands[1 - color, t])) for t in range(5)))


def random_records(count, seed=1):
    rng = np.random.default_rng(seed)
    out = np.zeros(count, dtype=RECORD)
    made = 0
    while made < count:
        board, hands, promoted = random_position(rng)
        stm = int(rng.integers(2))
        kings = {c: s for s, (t, c) in board.items() if t == 6}
        if attacked(board, kings[1 - stm], stm):
            continue
        score = int(np.clip(material(board, hands, stm) * 1.5 + rng.normal(0, 150), -3000, 3000))
        win = 1 / (1 + np.exp(-score / 400))
        roll = rng.random()
        result = 1 if roll < win * 0.9 else (-1 if roll > 1 - (1 - win) * 0.9 else 0)
        out[made] = record_of(board, hands, promoted, stm, score, result, int(rng.integers(0, 200)))
        made += 1
    return out
