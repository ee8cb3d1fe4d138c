"""The trainer's own checks: the decoder against records whose features
were worked out by hand and against a plain per-position reading of the
layout, bad input, and (check_net) an exported net against its reference
file. Run by `train.py --self-test`."""

import os
import tempfile

import numpy as np

import features
import records
import synthetic
from layout import (BOARD_FEATURES, FEATURES_PER_BUCKET, HAND_FEATURES_PER_SIDE, KING_BUCKET_TABLE, PIECE_TYPES,
                    hand_offset, hand_steps)

START = {**{f * 8 + 1: (1, 0) for f in range(8)}, **{f * 8 + 6: (1, 1) for f in range(8)},
         **{f * 8: (t, 0) for f, t in enumerate([2, 3, 4, 5, 6, 4, 3, 2])},
         **{f * 8 + 7: (t, 1) for f, t in enumerate([2, 3, 4, 5, 6, 4, 3, 2])}}


def plain_features(board, hands, perspective):
    """One perspective's features of one position, read straight from the layout, one piece at a time."""
    ksq = next(s for s, (t, c) in board.items() if t == 6 and c == perspective)
    flip = 7 if perspective == 1 else 0
    if ((ksq ^ flip) >> 3) >= 4:
        flip ^= 56
    oriented_king = ksq ^ flip
    bucket = KING_BUCKET_TABLE[(oriented_king & 7) * 4 + (oriented_king >> 3)]
    out = set()
    for s, (t, c) in board.items():
        plane = (0 if c == perspective else PIECE_TYPES) + t - 1
        out.add(bucket * FEATURES_PER_BUCKET + plane * 64 + (s ^ flip))
    for owner in (0, 1):
        for t in range(1, 6):
            for k in range(1, min(int(hands[owner][t - 1]), hand_steps(t)) + 1):
                out.add(BOARD_FEATURES + (0 if owner == perspective else HAND_FEATURES_PER_SIDE) + hand_offset(t) + k - 1)
    return out


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def check_start_position():
    hands = np.zeros((2, 5), dtype=np.uint8)
    hands[0, 4], hands[1, 0] = 1, 9          # White: a queen; Black: nine pawns (saturate at 8)
    rec = synthetic.record_of(START, hands, set(), 1, -37, -1, 12, castling=15)
    decoded = records.decode(np.array([rec]))
    board = records.board_arrays(decoded)
    check(board["type"][0, 32] == 6 and board["color"][0, 39] == 1 and board["type"][0, 0] == 2, "start: pieces")
    check(decoded["score"][0] == -37 and decoded["result"][0] == -1 and decoded["side_to_move"][0] == 1, "start: fields")
    white, black = (set(f) - {features.PADDING} for f in features.white_black(decoded)[0])
    # Both kings on e-files: mirrored to d1 (oriented 24), bucket 1; a2 pawn -> 1 ^ 56 = 57; a7 for Black -> 6 ^ 63.
    check(768 + 57 in white and 768 + 57 in black, "start: own a-pawn, bucket 1, mirrored")
    check(768 + 5 * 64 + 24 in white and 768 + 5 * 64 + 24 in black, "start: own king on oriented d1")
    check(6144 + 20 in white and 6144 + 24 + 20 in black, "start: White's queen in hand, both views")
    check({6144 + 24 + k for k in range(8)} <= white and 6144 + 8 not in black and 6144 + 7 in black,
          "start: Black's nine pawns saturate at eight")
    check(len(white) == 32 + 1 + 8 and len(black) == 32 + 1 + 8, "start: feature count")
    us, them = (set(f) - {features.PADDING} for f in features.us_them(decoded)[0])
    check(us == black and them == white, "start: [side to move, other side]")


def check_against_plain_reading(count=3000):
    recs = synthetic.random_records(count, seed=7)
    decoded = records.decode(recs)
    fast = features.white_black(decoded)
    board = records.board_arrays(decoded)
    for i in range(count):
        squares = np.nonzero(board["type"][i])[0]
        pieces = {int(s): (int(board["type"][i, s]), int(board["color"][i, s])) for s in squares}
        for p in (0, 1):
            got = list(fast[i, p][fast[i, p] != features.PADDING])
            check(len(got) == len(set(got)), f"record {i}: a feature twice")
            check(set(got) == plain_features(pieces, decoded["hands"][i], p), f"record {i} perspective {p}: features")


def check_bad_input():
    with tempfile.TemporaryDirectory() as tmp:
        for paths, expected in (([os.path.join(tmp, "missing.kvd")], "no such file"), ([tmp], "no *.kvd files")):
            try:
                records.load_records(paths, report=lambda line: None)
                check(False, f"{expected}: accepted")
            except records.DataError as e:
                check(expected in str(e), f"{expected}: said {e}")
        recs = synthetic.random_records(10)
        path = os.path.join(tmp, "cut.kvd")
        with open(path, "wb") as f:
            f.write(recs.tobytes() + recs[:1].tobytes()[:20])
        lines = []
        loaded = records.load_records([tmp], report=lines.append)
        check(len(loaded) == 10 and (loaded == recs).all(), "partial record: the whole ones kept")
        check(any("partial record" in line for line in lines), "partial record: said")


def run_decoder_checks():
    check_start_position()
    check_against_plain_reading()
    check_bad_input()
