"""The net file and the reference file.

quantise() turns the float net into the integers of src/eval/nnuelayout.h,
write_net() and read_net() write and read the net file, quantised_scores()
is the engine's integer forward pass in numpy (int64), and export() writes
the net, reads it back and writes the reference file: positions as FENs
with the exact score that the file's integers give for the side to move."""

import os
import subprocess
import tempfile

import numpy as np
import torch

import features
import records
from layout import (ACCUMULATOR_WIDTH, ACTIVATION_MAX, ARCHITECTURE, FILE_BYTES, FILE_MAGIC, FILE_VERSION, HIDDEN1,
                    HIDDEN2, INPUT_FEATURES, OUTPUT_DIVISOR, OUTPUT_SCALE, WEIGHT_SCALE, WEIGHT_SHIFT)
from model import Bags, centipawns

# The net file's arrays in their order: name, type, shape.
ARRAYS = (
    ("ft_bias", np.int16, (ACCUMULATOR_WIDTH,)),
    ("ft_weight", np.int16, (INPUT_FEATURES, ACCUMULATOR_WIDTH)),
    ("hidden1_bias", np.int32, (HIDDEN1,)),
    ("hidden1_weight", np.int8, (HIDDEN1, 2 * ACCUMULATOR_WIDTH)),
    ("hidden2_bias", np.int32, (HIDDEN2,)),
    ("hidden2_weight", np.int8, (HIDDEN2, HIDDEN1)),
    ("output_bias", np.int32, (1,)),
    ("output_weight", np.int8, (HIDDEN2,)),
)
HEADER = np.dtype("<u4")


def to_integers(values, scale, dtype):
    """values * scale rounded to nearest and clamped to the type's range."""
    limits = np.iinfo(dtype)
    return np.clip(np.rint(values.detach().double().numpy() * scale), limits.min, limits.max).astype(dtype)


def quantise(net):
    bias_scale = ACTIVATION_MAX * WEIGHT_SCALE
    with torch.no_grad():
        return {
            "ft_bias": to_integers(net.ft_bias, ACTIVATION_MAX, np.int16),
            "ft_weight": to_integers(net.feature_weights()[:INPUT_FEATURES], ACTIVATION_MAX, np.int16),
            "hidden1_bias": to_integers(net.hidden1.bias, bias_scale, np.int32),
            "hidden1_weight": to_integers(net.hidden1.weight, WEIGHT_SCALE, np.int8),
            "hidden2_bias": to_integers(net.hidden2.bias, bias_scale, np.int32),
            "hidden2_weight": to_integers(net.hidden2.weight, WEIGHT_SCALE, np.int8),
            "output_bias": to_integers(net.output.bias, bias_scale, np.int32),
            "output_weight": to_integers(net.output.weight[0], WEIGHT_SCALE, np.int8),
        }


def fnv1a(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def net_bytes(q):
    body = np.array([FILE_MAGIC, FILE_VERSION, ARCHITECTURE], dtype=HEADER).tobytes()
    body += b"".join(q[name].astype(np.dtype(dtype).newbyteorder("<")).tobytes() for name, dtype, _ in ARRAYS)
    data = body + np.array([fnv1a(body)], dtype=HEADER).tobytes()
    assert len(data) == FILE_BYTES
    return data


def write_net(path, q):
    with open(path, "wb") as f:
        f.write(net_bytes(q))


def read_net(path):
    """The arrays of a net file, after checking its size, header and checksum."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != FILE_BYTES:
        raise records.DataError(f"{path}: {len(data)} bytes, a net file has {FILE_BYTES}")
    magic, version, architecture = np.frombuffer(data, dtype=HEADER, count=3)
    if (magic, version, architecture) != (FILE_MAGIC, FILE_VERSION, ARCHITECTURE):
        raise records.DataError(f"{path}: not a net of this layout (magic, version or architecture differ)")
    if fnv1a(data[:-4]) != np.frombuffer(data, dtype=HEADER, offset=len(data) - 4)[0]:
        raise records.DataError(f"{path}: the checksum does not match")
    q, at = {}, 12
    for name, dtype, shape in ARRAYS:
        dt = np.dtype(dtype).newbyteorder("<")
        count = int(np.prod(shape))
        q[name] = np.frombuffer(data, dtype=dt, count=count, offset=at).reshape(shape).astype(dtype)
        at += count * dt.itemsize
    return q


def accumulators(q, us_them):
    """(N, 2, width) int64 sums of the first layer for [side to move, other side]."""
    rows = np.vstack([q["ft_weight"], np.zeros((1, ACCUMULATOR_WIDTH), dtype=np.int16)]).astype(np.int64)
    return q["ft_bias"].astype(np.int64) + rows[us_them].sum(axis=2)


def integer_forward(q, us_them, chunk=250):
    """The engine's integer evaluation, for the side to move, of each position's (2, MAX_ACTIVE)
    features, and the largest first-layer sum met on the way (the engine keeps them in int16)."""
    out, largest = [], 0
    for start in range(0, len(us_them), chunk):
        acc = accumulators(q, us_them[start:start + chunk])
        largest = max(largest, int(np.abs(acc).max()))
        x = np.clip(acc, 0, ACTIVATION_MAX).reshape(len(acc), -1)
        for layer in ("hidden1", "hidden2"):
            total = x @ q[layer + "_weight"].astype(np.int64).T + q[layer + "_bias"].astype(np.int64)
            x = np.clip(total >> WEIGHT_SHIFT, 0, ACTIVATION_MAX)  # numpy's >> on int64 is arithmetic
        total = x @ q["output_weight"].astype(np.int64) + int(q["output_bias"][0])
        # Rounded toward zero, as C++ divides; Python's // would floor the negative ones.
        out.append(np.sign(total) * (np.abs(total) * OUTPUT_SCALE // OUTPUT_DIVISOR))
    return np.concatenate(out).astype(np.int64), largest


def quantised_scores(q, us_them):
    return integer_forward(q, us_them)[0]


def float_scores(net, us_them, quantised):
    """The float net's centipawns, with or without the engine's rounding in its forward pass."""
    was, net.quantised = net.quantised, quantised
    with torch.no_grad():
        out = np.concatenate([centipawns(net(Bags(us_them[i:i + 16384]))).double().numpy()
                              for i in range(0, len(us_them), 16384)])
    net.quantised = was
    return out


def gap_summary(name, floating, quantised):
    gap = np.abs(floating - quantised)
    return f"{name}: mean |difference| {gap.mean():.2f} cp, largest {gap.max():.0f} cp"


LETTERS = " PRNBQK"
HAND_ORDER = (1, 3, 4, 2, 5)   # pawn, knight, bishop, rook, queen, as the engine writes hands


def fen(decoded, i):
    """Position i of a decoded batch in the engine's setboard form."""
    board = records.board_arrays({k: decoded[k][i:i + 1] for k in ("square", "type", "color", "promoted", "used")})
    ranks = []
    for rank in range(7, -1, -1):
        text, empty = "", 0
        for file in range(8):
            s = file * 8 + rank
            t = board["type"][0, s]
            if not t:
                empty += 1
                continue
            text += (str(empty) if empty else "") + (LETTERS[t] if board["color"][0, s] == 0 else LETTERS[t].lower())
            text += "~" if board["promoted"][0, s] else ""
            empty = 0
        ranks.append(text + (str(empty) if empty else ""))
    hands = decoded["hands"][i]
    hand = "".join(LETTERS[t] * int(hands[0, t - 1]) for t in HAND_ORDER)
    hand += "".join(LETTERS[t].lower() * int(hands[1, t - 1]) for t in HAND_ORDER)
    castling = "".join(letter for bit, letter in ((1, "K"), (0, "Q"), (3, "k"), (2, "q")) if decoded["castling"][i] >> bit & 1)
    ep = int(decoded["ep_square"][i])
    ep_text = "abcdefgh"[ep >> 3] + str((ep & 7) + 1) if ep < 64 else "-"
    side = "wb"[decoded["side_to_move"][i]]
    return f"{'/'.join(ranks)}[{hand}] {side} {castling or '-'} {ep_text} 0 {decoded['ply'][i] // 2 + 1}"


def engine_refusals(engine, fens):
    """The FENs that the engine's setboard refuses, each with what it said."""
    commands = "xboard\nprotover 2\nvariant crazyhouse\nforce\n"
    commands += "".join(f"setboard {f}\nping {i + 1}\n" for i, f in enumerate(fens)) + "quit\n"
    with tempfile.TemporaryDirectory() as tmp:   # the engine writes its log where it runs
        done = subprocess.run([os.path.abspath(engine)], input=commands, capture_output=True, text=True, cwd=tmp,
                              timeout=120)
    refused, current = [], 0
    for line in done.stdout.splitlines():
        if line.startswith("pong "):
            current = int(line.split()[1])
        elif "Illegal position" in line or line.startswith("Error"):
            refused.append((fens[current], line.strip()))
    if current != len(fens):
        raise records.DataError(f"{engine}: answered {current} of {len(fens)} setboard commands")
    return refused


def export(net, val_data, out, count, engine=None, report=print):
    """Write the net and its reference file (out with .ref); returns the reference file's path."""
    write_net(out, quantise(net))
    q = read_net(out)
    rng = np.random.default_rng(0)
    sample = val_data[rng.permutation(len(val_data))[:10000]]
    decoded = records.decode(sample)
    us_them = features.us_them(decoded)
    quantised, peak = integer_forward(q, us_them)
    summary = [f"over {len(sample)} validation positions, mean |score| {np.abs(quantised).mean():.0f} cp; the integer net",
               gap_summary("  against the float net", float_scores(net, us_them, False), quantised),
               gap_summary("  against the float net rounding as the engine", float_scores(net, us_them, True), quantised),
               f"largest first-layer sum seen: {peak} (int16 holds 32767)"]
    fens = [fen(decoded, i) for i in range(min(count, len(sample)))]
    chosen = list(range(len(fens)))
    if engine:
        refused = engine_refusals(engine, fens)
        if refused:
            report(f"warning: the engine refused {len(refused)} FEN(s), left out; the first: {refused[0][0]}  "
                   f"({refused[0][1]})")
            bad = {f for f, _ in refused}
            chosen = [i for i in chosen if fens[i] not in bad]
        summary.append(f"the engine ({os.path.basename(engine)}) read every FEN written here"
                       + (f"; {len(refused)} it refused were left out" if refused else ""))
    ref = os.path.splitext(out)[0] + ".ref"
    with open(ref, "w") as f:
        f.write(f"# Reference evaluations for the net {os.path.basename(out)}: one position a line, FEN | SCORE,\n"
                "# SCORE the exact integer evaluation for the side to move that the net file's integers give.\n")
        f.writelines(f"# {line}\n" for line in summary)
        f.writelines(f"{fens[i]} | {quantised[i]}\n" for i in chosen)
    for line in summary:
        report(line)
    report(f"wrote {out} ({FILE_BYTES} bytes) and {ref} ({len(chosen)} positions)")
    return ref
