"""The trainer's own checks: the decoder against records whose features
were worked out by hand and against a plain per-position reading of the
layout, bad input, and (check_net) an exported net against its reference
file. Run by `train.py --self-test`."""

import os
import tempfile

import numpy as np

import export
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


def check_bytes_written_by_hand():
    """White: king a1, pawn b2, two knights in hand; Black: king h8. Score 291, won, ply 16."""
    raw = bytes([0x01, 0x02, 0, 0, 0, 0, 0, 0x80,            # occupied: a1 (0), b2 (9), h8 (63)
                 0x16, 0x0E] + [0] * 14 +                     # nibbles: K, P, then k (6 | 8)
                [0, 0, 0, 0] +                                # promoted
                [0, 0, 2, 0, 0, 0, 0, 0, 0, 0] +              # hands: White's knights
                [0, 0, 0x23, 0x01, 0x01, 65, 0x10, 0, 0, 0])  # White to move, no castling, 291, won, ply 16
    decoded = records.decode(np.frombuffer(raw, dtype=records.RECORD))
    check((decoded["score"][0], decoded["result"][0], decoded["ply"][0], decoded["side_to_move"][0]) == (291, 1, 16, 0),
          "hand-written record: fields")
    white, black = (set(f) - {features.PADDING} for f in features.white_black(decoded)[0])
    # White: king a1, no flip, bucket 0. Black: king h8 -> flip 7 ^ 56 = 63, oriented a1, bucket 0.
    check(white == {5 * 64 + 0, 0 * 64 + 9, 11 * 64 + 63, 6144 + 12, 6144 + 13}, f"hand-written record: White {white}")
    check(black == {5 * 64 + 0, 11 * 64 + (0 ^ 63), 6 * 64 + (9 ^ 63), 6168 + 12, 6168 + 13}, f"hand-written record: Black {black}")
    check(export.fen(decoded, 0) == "7k/8/8/8/8/8/1P6/K7[NN] w - - 0 9", "hand-written record: FEN")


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
    check(export.fen(decoded, 0) == "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Qppppppppp] b KQkq - 0 7", "start: FEN")
    board = dict(START)
    board[1 * 8 + 3] = board.pop(1 * 8 + 1)   # b2-b4, Black to move: en passant on b3
    rec = synthetic.record_of(board, np.zeros((2, 5), dtype=np.uint8), set(), 1, 0, 0, 1, castling=6, ep_square=10)
    check(export.fen(records.decode(np.array([rec])), 0) ==
          "rnbqkbnr/pppppppp/8/8/1P6/8/P1PPPPPP/RNBQKBNR[] b Kq b3 0 1", "FEN with en passant")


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
    check_bytes_written_by_hand()
    check_start_position()
    check_against_plain_reading()
    check_bad_input()


def record_of_fen(text):
    """A training record of a FEN as export.fen() writes it, read back independently of the writer."""
    board_text, side, castling, ep = text.split()[:4]
    board_part, hand_part = board_text.rstrip("]").split("[")
    board, promoted = {}, set()
    for row, rank_text in enumerate(board_part.split("/")):
        file = 0
        for c in rank_text:
            if c.isdigit():
                file += int(c)
            elif c == "~":
                promoted.add((file - 1) * 8 + 7 - row)
            else:
                board[file * 8 + 7 - row] = (export.LETTERS.index(c.upper()), int(c.islower()))
                file += 1
    hands = np.zeros((2, 5), dtype=np.uint8)
    for c in hand_part:
        hands[int(c.islower()), export.LETTERS.index(c.upper()) - 1] += 1
    rights = sum(1 << bit for bit, letter in ((1, "K"), (0, "Q"), (3, "k"), (2, "q")) if letter in castling)
    ep_square = records.NO_EP_SQUARE if ep == "-" else (ord(ep[0]) - ord("a")) * 8 + int(ep[1]) - 1
    return synthetic.record_of(board, hands, promoted, "wb".index(side), 0, 0, 0, rights, ep_square)


def check_net(net_path, ref_path):
    """Every reference score recomputed from the net file and the FEN alone; returns the count."""
    q = export.read_net(net_path)
    lines = [line for line in open(ref_path) if not line.startswith("#")]
    fens = [line.split(" | ")[0] for line in lines]
    expected = np.array([int(line.split(" | ")[1]) for line in lines])
    recs = np.array([record_of_fen(f) for f in fens])
    scores = export.quantised_scores(q, features.us_them(records.decode(recs)))
    wrong = np.nonzero(scores != expected)[0]
    check(len(wrong) == 0, f"{len(wrong)} reference scores differ, the first: {fens[wrong[0]]}" if len(wrong) else "")
    check(len(set(expected)) > len(expected) // 4, "reference scores: too few distinct values to test anything")
    return len(lines)


def check_negative_rounding():
    """The final division rounds toward zero: an output sum of -8127 scores -599 (-599.93), not -600."""
    q = {name: np.zeros(shape, dtype=dtype) for name, dtype, shape in export.ARRAYS}
    q["output_bias"][0] = -8127
    check(export.quantised_scores(q, np.full((1, 2, features.MAX_ACTIVE), features.PADDING))[0] == -599, "-8127 -> -599")
    q["output_bias"][0] = -8128 * 3 - 1
    check(export.quantised_scores(q, np.full((1, 2, features.MAX_ACTIVE), features.PADDING))[0] == -1800, "-24385 -> -1800")


def check_file_refusals(net_path):
    data = bytearray(open(net_path, "rb").read())
    data[5000] ^= 1
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bad.nnue")
        open(path, "wb").write(bytes(data))
        try:
            export.read_net(path)
            check(False, "a changed byte passed the checksum")
        except records.DataError as e:
            check("checksum" in str(e), f"changed byte: said {e}")


def check_engine_refusals(engine):
    good = ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
            "rnbqkbnr/pppppppp/8/8/1P6/8/P1PPPPPP/RNBQKBNR[] b Kq b3 0 1", "7k/8/8/8/8/8/1P6/K7[NN] w - - 0 9",
            "r3k2r/8/8/8/8/8/8/R2Q~K2R[Pp] w KQkq - 0 30"]
    checked = "4k3/8/8/8/8/8/8/4R1K1[p] w - - 0 1"   # Black, not to move, in check
    refused = export.engine_refusals(engine, good[:2] + [checked] + good[2:])
    check([f for f, _ in refused] == [checked], f"the engine's refusals read as {refused}")


def run(args):
    import train
    run_decoder_checks()
    check_negative_rounding()
    print("decoder: known records, plain reading of the layout, bad input: ok")
    if args.engine:
        check_engine_refusals(args.engine)
        print(f"engine {args.engine}: reads the FENs written here, refuses the illegal one: ok")
    else:
        print("no engine built (build/korvalein): the FENs go unchecked")
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "synthetic.kvd")
        synthetic.random_records(40000, seed=11).tofile(data)
        out = os.path.join(tmp, "net.nnue")
        argv = ["--data", data, "--out", out, "--epochs", "3", "--batch", "4096", "--val-fraction", "0.1",
                "--threads", str(args.threads), "--lr", "3e-3"]
        train.run(train.options(argv + (["--engine", args.engine] if args.engine else [])))
        check(os.path.getsize(out) == export.FILE_BYTES, "net file size")
        count = check_net(out, os.path.splitext(out)[0] + ".ref")
        check_file_refusals(out)
        # Trained through the engine's rounding, the float net must give the integer net's scores
        # but for float32's own rounding: a misplaced array or scale would be hundreds of centipawns off.
        gap = next(line for line in open(os.path.splitext(out)[0] + ".ref") if "rounding as the engine" in line)
        mean_gap = float(gap.split("mean |difference| ")[1].split()[0])
        check(mean_gap < 2, f"the integer net and the float net with its rounding differ by {mean_gap} cp on average")
        # A second run resumed from the checkpoint trains on from epoch 3.
        train.run(train.options(argv[:5] + ["4", "--resume", os.path.splitext(out)[0] + ".pt"] + argv[6:]))
        print(f"net: {count} reference scores recomputed from the file, checksum, quantisation gap "
              f"{mean_gap} cp: ok")
    print("self-test passed")
