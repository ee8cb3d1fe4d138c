"""Reading the data mode's training positions (src/testmodes/trainingdata.h):
48-byte little-endian records, one after another, in files named *.kvd.

load_records() memory-maps files and directories and keeps the records
that pass the filters; decode() turns a batch of records into piece lists,
hands, side to move, score and result, all vectorised."""

import os

import numpy as np

RECORD_BYTES = 48
NO_EP_SQUARE = 65

RECORD = np.dtype([
    ("occupied", "<u8"),
    ("pieces", "u1", (16,)),
    ("promoted", "<u4"),
    ("hands", "u1", (2, 5)),
    ("side_to_move", "u1"),
    ("castling", "u1"),
    ("score", "<i2"),
    ("result", "i1"),
    ("ep_square", "u1"),
    ("ply", "<u2"),
    ("reserved", "<u2"),
])
assert RECORD.itemsize == RECORD_BYTES
assert [RECORD.fields[f][1] for f in ("pieces", "promoted", "hands", "side_to_move", "score", "result", "ply")] == \
    [8, 24, 28, 38, 40, 42, 44]


# Records checked at a time, to bound the memory of the checks.
CHUNK = 1 << 18


class DataError(Exception):
    """Bad input that the command line reports in one line."""


def data_files(paths):
    """The *.kvd files named, directories read for their *.kvd files."""
    files = []
    for path in paths:
        if os.path.isdir(path):
            found = sorted(os.path.join(path, n) for n in os.listdir(path) if n.endswith(".kvd"))
            if not found:
                raise DataError(f"{path}: no *.kvd files in this directory")
            files += found
        elif os.path.isfile(path):
            files.append(path)
        else:
            raise DataError(f"{path}: no such file or directory")
    return files


def map_file(path):
    """The whole records of one file, memory-mapped; a partial record at the end is left out."""
    count = os.path.getsize(path) // RECORD_BYTES
    if count == 0:
        return np.zeros(0, dtype=RECORD)
    return np.memmap(path, dtype=RECORD, mode="r", shape=(count,))


def load_records(paths, max_score=None, min_ply=0, limit=None, report=print):
    """The records of every file that pass the filters, in one array; report(line) tells what was read.
    The files are read twice (filter, then copy) so that memory holds the kept records only once."""
    files = data_files(paths)
    kept, total = [], 0
    for path in files:
        records = map_file(path)
        if os.path.getsize(path) % RECORD_BYTES:
            report(f"{path}: ends in a partial record (size not a multiple of {RECORD_BYTES}), left out")
        total += len(records)
        keep = np.zeros(0, dtype=bool)
        if len(records):
            keep = np.concatenate([plausible(records[i:i + CHUNK]) for i in range(0, len(records), CHUNK)])
        if max_score is not None:
            keep &= np.abs(records["score"].astype(np.int32)) <= max_score
        if min_ply:
            keep &= records["ply"] >= min_ply
        kept.append(np.nonzero(keep)[0][:limit - sum(len(k) for k in kept) if limit else None])
        if limit and sum(len(k) for k in kept) >= limit:
            break
    if total == 0:
        raise DataError(f"{', '.join(paths)}: no whole {RECORD_BYTES}-byte record in the data")
    data = np.empty(sum(len(k) for k in kept), dtype=RECORD)
    at = 0
    for path, index in zip(files, kept):
        data[at:at + len(index)] = map_file(path)[index]
        at += len(index)
    if len(data) == 0:
        raise DataError(f"none of the {total} positions passed the filters")
    report(f"data: {len(kept)} file(s) read, {total} positions, {total - len(data)} left out by the filters, "
           f"{len(data)} kept")
    return data


def plausible(records):
    """Records with at most 32 pieces of known types, one king of each colour, a known side to move and result."""
    ok = count_bits(records["occupied"]) <= 32
    listed = piece_list(records[ok])
    kinds = listed["type"] | listed["color"] << 3
    good_kinds = ((listed["type"] != 0) & (listed["type"] != 7)) | ~listed["used"]
    kings_ok = ((kinds == 6).sum(axis=1) == 1) & ((kinds == 14).sum(axis=1) == 1) & good_kinds.all(axis=1)
    ok[ok] = kings_ok
    ok &= records["side_to_move"] <= 1
    ok &= np.abs(records["result"].astype(np.int32)) <= 1
    return ok


def count_bits(words):
    return np.unpackbits(np.ascontiguousarray(words).view(np.uint8).reshape(-1, 8), axis=1).sum(axis=1)


def occupied_squares(records):
    """(N, 64) bool: square s occupied."""
    bytes_ = np.ascontiguousarray(records["occupied"]).view(np.uint8).reshape(-1, 8)
    return np.unpackbits(bytes_, axis=1, bitorder="little").astype(bool)


def piece_list(records):
    """The pieces as the record lists them, in ascending square order, each (N, 32):
    square, type (1..6), colour (0 White, 1 Black), promoted, and whether the slot is used.
    Records must hold at most 32 pieces."""
    occupied = occupied_squares(records)
    rows, squares = np.nonzero(occupied)          # row-major: ascending squares within a row
    counts = occupied.sum(axis=1)
    starts = np.cumsum(counts) - counts
    slot = np.arange(len(rows)) - starts[rows]
    listed_squares = np.zeros((len(records), 32), dtype=np.int32)
    listed_squares[rows, slot] = squares
    used = np.arange(32)[None, :] < counts[:, None]
    pieces = np.ascontiguousarray(records["pieces"]).reshape(-1, 16)
    nibbles = np.stack([pieces & 15, pieces >> 4], axis=2).reshape(-1, 32) * used
    promoted = (records["promoted"][:, None] >> np.arange(32, dtype=np.uint32)) & 1
    return {
        "square": listed_squares,
        "type": (nibbles & 7).astype(np.int32),
        "color": (nibbles >> 3).astype(np.int32),
        "promoted": promoted.astype(bool) & used,
        "used": used,
    }


def board_arrays(listed):
    """Per square (N, 64): type (0 empty), colour and promoted, from a piece list."""
    n = len(listed["square"])
    rows = np.nonzero(listed["used"])[0]
    out = {k: np.zeros((n, 64), dtype=np.int32) for k in ("type", "color", "promoted")}
    squares = listed["square"][listed["used"]]
    for k in out:
        out[k][rows, squares] = listed[k][listed["used"]]
    return out


def decode(records):
    """Everything the trainer and the FEN writer read from a batch of records."""
    return {
        **piece_list(records),
        "hands": np.asarray(records["hands"]).reshape(-1, 2, 5).astype(np.int32),
        "side_to_move": np.asarray(records["side_to_move"]).astype(np.int32),
        "castling": np.asarray(records["castling"]).astype(np.int32),
        "ep_square": np.asarray(records["ep_square"]).astype(np.int32),
        "score": np.asarray(records["score"]).astype(np.int32),
        "result": np.asarray(records["result"]).astype(np.int32),
        "ply": np.asarray(records["ply"]).astype(np.int32),
    }
