"""The net's shape, as src/eval/nnuelayout.h states it; the trainer's other
modules read it from here, never from their own copies of the numbers."""

PIECE_TYPES = 6                      # pawn 1, rook 2, knight 3, bishop 4, queen 5, king 6
PAWN, ROOK, KNIGHT, BISHOP, QUEEN, KING = 1, 2, 3, 4, 5, 6
SQUARES = 64
PLANES = 2 * PIECE_TYPES
FEATURES_PER_BUCKET = PLANES * SQUARES           # 768
KING_BUCKETS = 8
BOARD_FEATURES = KING_BUCKETS * FEATURES_PER_BUCKET  # 6144

HAND_TYPES = 5                       # pawn .. queen, the hands' order in the record
HAND_FEATURES_PER_SIDE = 24
HAND_FEATURES = 2 * HAND_FEATURES_PER_SIDE
INPUT_FEATURES = BOARD_FEATURES + HAND_FEATURES  # 6192


def hand_steps(t):
    return 8 if t == PAWN else 4


def hand_offset(t):
    return 0 if t == PAWN else 8 + 4 * (t - ROOK)


assert hand_offset(QUEEN) + hand_steps(QUEEN) == HAND_FEATURES_PER_SIDE

# Oriented king square (files a-d, index rank * 4 + file) -> bucket.
KING_BUCKET_TABLE = (
    0, 0, 1, 1,
    2, 2, 3, 3,
    4, 4, 4, 4,
    5, 5, 5, 5,
    6, 6, 6, 6,
    6, 6, 6, 6,
    7, 7, 7, 7,
    7, 7, 7, 7,
)

ACCUMULATOR_WIDTH = 256
HIDDEN1 = 32
HIDDEN2 = 32

ACTIVATION_MAX = 127
WEIGHT_SHIFT = 6
WEIGHT_SCALE = 1 << WEIGHT_SHIFT     # hidden and output weights: float * 64
OUTPUT_SCALE = 600
OUTPUT_DIVISOR = ACTIVATION_MAX << WEIGHT_SHIFT  # 8128

# The largest hidden weight an int8 holds after * 64.
HIDDEN_WEIGHT_LIMIT = 127 / WEIGHT_SCALE
# The largest first-layer value an int16 holds after * 127.
FEATURE_WEIGHT_LIMIT = 32767 / ACTIVATION_MAX

FILE_MAGIC = 0x4E4E564B              # "KVNN"
FILE_VERSION = 1
ARCHITECTURE = ((INPUT_FEATURES * 1000003) ^ (ACCUMULATOR_WIDTH << 20) ^ (HIDDEN1 << 10) ^ HIDDEN2
                ^ (KING_BUCKETS << 26)) & 0xFFFFFFFF
FILE_BYTES = (12 + 2 * ACCUMULATOR_WIDTH + 2 * INPUT_FEATURES * ACCUMULATOR_WIDTH + 4 * HIDDEN1
              + HIDDEN1 * 2 * ACCUMULATOR_WIDTH + 4 * HIDDEN2 + HIDDEN2 * HIDDEN1 + 4 + HIDDEN2 + 4)
