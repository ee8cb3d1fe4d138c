"""The net's active inputs for a batch of decoded positions, as
src/eval/nnuelayout.h defines them, vectorised over the batch.

Each perspective gets a fixed row of MAX_ACTIVE slots: 32 for the pieces
on the board (in ascending square order) and 48 for the hand steps; an
unused slot holds PADDING, one past the last real feature."""

import numpy as np

from layout import (BOARD_FEATURES, FEATURES_PER_BUCKET, HAND_FEATURES_PER_SIDE, HAND_TYPES, INPUT_FEATURES,
                    KING, KING_BUCKET_TABLE, PIECE_TYPES, SQUARES, hand_offset, hand_steps)

MAX_BOARD = 32
MAX_HAND = 2 * HAND_FEATURES_PER_SIDE
MAX_ACTIVE = MAX_BOARD + MAX_HAND
PADDING = INPUT_FEATURES

_BUCKETS = np.array(KING_BUCKET_TABLE, dtype=np.int32)

# One hand slot per (type index, step k) of one hand: which count it reads,
# the k it needs and its feature within that hand's 24.
_HAND_SLOT_TYPE = np.array([i for i in range(HAND_TYPES) for _ in range(hand_steps(i + 1))])
_HAND_SLOT_STEP = np.array([k for i in range(HAND_TYPES) for k in range(1, hand_steps(i + 1) + 1)], dtype=np.int32)
_HAND_SLOT_FEATURE = np.array([hand_offset(i + 1) + k - 1 for i, k in zip(_HAND_SLOT_TYPE, _HAND_SLOT_STEP)],
                              dtype=np.int32)
assert len(_HAND_SLOT_TYPE) == HAND_FEATURES_PER_SIDE


def king_squares(decoded):
    """(N, 2): the square of White's and Black's king."""
    kinds = decoded["type"] + 8 * decoded["color"]
    rows = np.arange(len(kinds))
    return np.stack([decoded["square"][rows, np.argmax(kinds == KING + 8 * c, axis=1)] for c in (0, 1)], axis=1)


def orient_flip(perspective, king_square):
    """What to xor a square with: ranks flipped for Black, files mirrored with the king on e-h."""
    flip = np.where(perspective == 1, 7, 0)
    return np.where(((king_square ^ flip) >> 3) >= 4, flip ^ 56, flip)


def king_bucket(perspective, king_square):
    oriented = king_square ^ orient_flip(perspective, king_square)
    return _BUCKETS[(oriented & 7) * 4 + (oriented >> 3)]


def perspective_features(decoded, perspective, kings=None):
    """(N, MAX_ACTIVE) int32 features seen by `perspective` (per position: 0 White, 1 Black)."""
    kings = king_squares(decoded) if kings is None else kings
    rows = np.arange(len(perspective))
    ksq = kings[rows, perspective]
    p = perspective[:, None]
    flip = orient_flip(perspective, ksq)[:, None]
    bucket = king_bucket(perspective, ksq)[:, None]
    plane = np.where(decoded["color"] == p, 0, PIECE_TYPES) + decoded["type"] - 1
    board = bucket * FEATURES_PER_BUCKET + plane * SQUARES + (decoded["square"] ^ flip)
    board = np.where(decoded["used"], board, PADDING)

    hand = []
    for owner, base in ((perspective, BOARD_FEATURES), (1 - perspective, BOARD_FEATURES + HAND_FEATURES_PER_SIDE)):
        counts = decoded["hands"][rows, owner][:, _HAND_SLOT_TYPE]
        hand.append(np.where(counts >= _HAND_SLOT_STEP, base + _HAND_SLOT_FEATURE, PADDING))
    return np.concatenate([board] + hand, axis=1).astype(np.int32)


def white_black(decoded):
    """(N, 2, MAX_ACTIVE): White's and Black's features for each position."""
    kings = king_squares(decoded)
    n = len(kings)
    return np.stack([perspective_features(decoded, np.full(n, c), kings) for c in (0, 1)], axis=1)


def us_them(decoded):
    """(N, 2, MAX_ACTIVE): the side to move's features, then the other side's, as the net reads them."""
    kings = king_squares(decoded)
    stm = decoded["side_to_move"]
    return np.stack([perspective_features(decoded, stm, kings), perspective_features(decoded, 1 - stm, kings)], axis=1)
