// The position-and-game object. gameBoard holds the game; every search works
// on a copy of its own.
#pragma once

#include "board/bittables.h"
#include "board/types.h"
#include "board/values.h"

// The attack counts are copied whole at every make and unmake; on cache-line
// boundaries the copy never splits a line.
constexpr int countAlignment = 64;

// What one move changed among the pieces and the hands, in board terms, for
// the neural evaluation to update its inputs from: a piece leaving a square,
// reaching one or both, and a hand count that went up or down by one.
constexpr uint8_t offBoard = 64;
struct PieceChange {
    uint8_t color, type;
    uint8_t from, to;  // offBoard: it came from a hand or the partner, or it left the board
};
struct HandChange {
    uint8_t color, type;  // type noPiece: no hand changed
    uint8_t before, after;
};
// A promotion with capture changes the most pieces: the pawn, the new
// piece and the one taken.
constexpr int maxPieceChanges = 3;
struct BoardChanges {
    uint8_t pieceCount;
    PieceChange pieces[maxPieceChanges];
    HandChange hand;
};

struct UndoRecord {
    alignas(countAlignment) int16_t savedAttackCount[2][64];
    BoardChanges changes;        // the null move changes nothing
    int32_t captured;            // piece on the to-square when the move was made (a pawn for en passant)
    uint8_t savedCastleRights[4];
    int32_t savedEpSquare;
    uint64_t savedKey;
    uint8_t capturedWasPromoted; // crazyhouse only
};

// Highest hand count that has a key; larger counts are refused where they enter.
constexpr int maxHandCount = 16;

// The pieces of both colours that slide along files and ranks and along
// diagonals, and which squares are black's.
struct Sliders {
    Bitboard straight, diagonal, black;
};

// What the lookups of a move see while its piece is lifted off its square:
// the occupancy and the sliders without it, the rest of the board as it is.
struct Lifted {
    Occupancy occupancy;
    Sliders sliders;
};

// Whether a piece primitive changes the position key and the attack counts.
enum class UpdateKey : bool { no, yes };
enum class UpdateAttacks : bool { no, yes };

// The game a board's position belongs to, which the search, the evaluation
// and the mate test ask. It is kept apart from the make and unmake handlers:
// the arena plays bughouse with the crazyhouse handlers and passes each
// capture on to the partner's board itself.
enum class Variant : uint8_t { crazyhouse, bughouse };

class Board;
using MakeHandler = int (*)(Board&, Move);
using UnmakeHandler = void (*)(Board&);

class Board {
public:
    // Fields in their documented order; everything is a fixed-size array so
    // that copyTo is a plain copy.
    int32_t mailbox[64];
    Bitboard colorBits[2];
    Bitboard newlyAttacked[historySize];
    Bitboard rotated90;
    Bitboard rotatedA1H8;
    Bitboard rotatedA8H1;
    Bitboard pieceBits[7];
    int32_t kingSquare[2];
    alignas(countAlignment) int16_t attackCount[2][64];
    Holdings holdings;
    int32_t clockMs[2];
    double turnStartMs;
    int32_t engineColor;
    int32_t sideToMove;
    uint8_t castleRights[2][2];  // [colour][0 queen side, 1 king side]
    int32_t epSquare;
    Bitboard promotedBits;
    Move moveHistory[historySize];
    UndoRecord undo[historySize];
    int32_t inCheckAt[historySize];
    int32_t bestCaptureGain[historySize];
    int32_t ply;
    uint64_t hashKey;
    MakeHandler makeHandler;
    UnmakeHandler unmakeHandler;
    Variant gameVariant;
    int32_t materialSum;
    int32_t placementSum;

    // Accessors.
    PieceType pieceOn(Square s) const { return mailbox[s]; }
    int holdingCount(Color c, PieceType t) const { return holdings[c][t]; }
    int currentPly() const { return ply; }
    Color toMove() const { return sideToMove; }
    Color notToMove() const { return otherColor(sideToMove); }
    Color getEngineColor() const { return engineColor; }
    Bitboard occupied() const { return colorBits[white] | colorBits[black]; }
    Bitboard empty() const { return ~occupied(); }
    Bitboard piecesOf(Color c, PieceType t) const { return colorBits[c] & pieceBits[t]; }

    Variant variant() const { return gameVariant; }
    bool isBughouse() const { return gameVariant == Variant::bughouse; }

    void copyTo(Board& destination) const;
    // The handlers and the variant of one game, together.
    void useCrazyhouseRules();
    void useBughouseRules();
    // The variant alone; the handlers stay as they are.
    void setVariant(Variant v) { gameVariant = v; }

    // Attack queries (attacks.cpp; the hot ones inline in board/primitives.h).
    Occupancy occupancy() const;
    Reach reachOf(Square s) const;
    Bitboard rookAttacks(Square s) const;
    Bitboard bishopAttacks(Square s) const;
    Bitboard attacksFrom(PieceType t, Square s) const;  // t in 2..6
    static Bitboard contactSquares(PieceType t, Square s);  // t in 2..5
    Bitboard attackersTo(Square s) const;
    Bitboard xrayThrough(Color c, Square s) const;
    Sliders sliders() const;
    Lifted liftedFrom(Square from) const;
    void addPieceBits(Color c, PieceType t, Square s);
    void removePieceBits(Color c, PieceType t, Square s);
    void movePieceBits(Color c, PieceType t, Square from, Square to);
    // The attack-count work of the piece primitives. With saveCounts, the
    // counts are copied into it as they were, in the pass that changes them.
    Bitboard countPieceAt(Color c, PieceType t, Square s, int amount, UndoRecord* saveCounts);
    void countMove(Color c, PieceType t, Square from, Square to, UndoRecord* saveCounts);
    void countCapture(Color c, PieceType t, Square from, Square to, PieceType captured, UndoRecord* saveCounts);
    int inCheck(Color c) const { return attackCount[otherColor(c)][kingSquare[c]]; }
    int unblockableCheck() const;
    void countAttacksFromScratch();

    // Key updates and piece primitives (board/primitives.h). Make brings the
    // key and the attack counts up to date with the pieces; unmake puts the
    // pieces back alone and restores both from the undo record.
    void toggleSquareKey(Color c, PieceType t, Square s);
    void toggleHoldingKey(Color c, PieceType t);
    void toggleNextHoldingKey(Color c, PieceType t);
    void toggleCastleKey(Color c, int side);
    void toggleEpKey(Square s);
    Bitboard placePiece(Color c, PieceType t, Square s, UpdateKey k, UpdateAttacks a, UndoRecord* saveCounts = nullptr);
    Bitboard removePiece(Color c, PieceType t, Square s, UpdateKey k, UpdateAttacks a);
    Bitboard replacePiece(Color capturedColor, PieceType capturedType, Color capturerColor,
                          PieceType capturerType, Square s, UpdateKey k, UpdateAttacks a);
    void movePiece(Color c, PieceType t, Square from, Square to, UpdateKey k, UpdateAttacks a,
                   UndoRecord* saveCounts = nullptr);
    // removePiece on from and replacePiece on to in one, keys and counts included.
    void capturePiece(Color c, PieceType t, Square from, Square to, PieceType captured, UndoRecord* saveCounts);
    int makeMove(Move m) { return makeHandler(*this, m); }
    void unmakeMove() { unmakeHandler(*this); }
    void makeNullMove();
    void unmakeNullMove();

    // Set-up and setters (setup.cpp).
    void computeHashKey();
    void setInitialBits();
    // The starting position with full clocks, engine playing Black; the
    // rest of a new game is game/'s startNewGame.
    void newGame();
    int setHoldingCount(Color c, PieceType t, int count);  // -1: count outside 0..maxHandCount, nothing changed
    void addToHoldings(Color c, PieceType t, UpdateKey k);
    void setClock(Color c, int ms) { clockMs[c] = ms; }
    int clock(Color c) const { return clockMs[c]; }
    void startTurnClock();
    void setSideToMove(Color c) { sideToMove = c; epSquare = noEpSquare; }
    void setEngineColor(Color c) { engineColor = c; }
    void setInCheckAt(int value) { inCheckAt[ply] = value; }
};

// The rule handlers: crazyhouse sends captures to the capturer's hand,
// bughouse lets them leave the board.
int crazyhouseMake(Board& b, Move m);
void crazyhouseUnmake(Board& b);
int bughouseMake(Board& b, Move m);
void bughouseUnmake(Board& b);

// Key tables, filled by initHashKeys from a fixed seed.
extern uint64_t pieceKey[2][7][64];
extern uint64_t holdingKey[2][7][17];
extern uint64_t epKey[66];
extern uint64_t castleKey[2][2];
void initHashKeys();

// The runtime's linear congruential generator, exactly, because the keys
// (and so the learn file) depend on its sequence.
void seedRandom(uint32_t seed);
int drawRandom();


extern Board gameBoard;

#include "board/primitives.h"
