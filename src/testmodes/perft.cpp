// The perft mode: counts the leaves of the legal-move tree from a position
// reached by moves from the start, one line per root move.
#include "game/game.h"
#include "testmodes/perft.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bittables.h"
#include "board/board.h"
#include "board/position.h"
#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "testmodes/arguments.h"

namespace {

constexpr int maxPerftDepth = 10;

// Own pieces that stand alone between the king and an enemy slider.
Bitboard pinnedPieces(const Board& b) {
    const Color side = b.sideToMove;
    const Square kingSq = b.kingSquare[side];
    Bitboard pinned = 0;
    Bitboard shields = b.attacksFrom(queen, kingSq) & b.colorBits[side];
    while (shields) {
        Square f = popLowest(shields);
        if (xrayBehind(b, f, kingSq) & b.colorBits[otherColor(side)]) pinned |= squareBit(f);
    }
    return pinned;
}

// The legal moves, the same set legalMoves gives (in generation order, with
// no capture ordering), without making most of them: out of check a drop, a
// castling the generator allowed, a king step to an unattacked square and a
// move of an unpinned piece are legal. Only en passant, pinned pieces and
// replies to check are tried on the board.
int quickLegalMoves(Board& b, Move* out) {
    Move work[moveListSize];
    int n = genCaptures(b, work);
    n += genQuietMoves(b, clearedHistory(), work + n);
    n += genUnderPromotions(b, work + n);
    const Color side = b.sideToMove, opponent = otherColor(side);
    const bool inCheck = b.inCheck(side) != 0;
    const Bitboard pinned = inCheck ? 0 : pinnedPieces(b);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = work[i];
        const Square from = fromSquare(m), to = toSquare(m);
        bool legal;
        if (inCheck || (movedPiece(m) == pawn && to == b.epSquare) || (pinned & bitMask[from])) {
            b.makeMove(m);
            legal = !b.inCheck(side);
            b.unmakeMove();
        } else if (movedPiece(m) == king && !isDrop(m)) {
            legal = to == from + 16 || to == from - 16 || b.attackCount[opponent][to] == 0;
        } else {
            legal = true;
        }
        if (legal) out[count++] = m;
    }
    return count;
}

uint64_t perftBelowRoot(Board& b, int depth) {
    Move moves[moveListSize];
    const int count = quickLegalMoves(b, moves);
    if (depth <= 1) return uint64_t(count);
    uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        b.makeMove(moves[i]);
        nodes += perftBelowRoot(b, depth - 1);
        b.unmakeMove();
    }
    return nodes;
}

// The FEN's fields run from argv[next] to "moves" or the end; a quoted
// FEN arrives as one argument and is split the same way. Leaves next at
// "moves" or the end.
const char* setUpFen(int argc, char** argv, int& next) {
    constexpr int maxFields = 6;
    char text[2 * maxLineLength] = "";
    for (; next < argc && std::strcmp(argv[next], "moves"); ++next) {
        if (std::strlen(text) + std::strlen(argv[next]) + 2 > sizeof text) return "the FEN is too long";
        std::strcat(text, argv[next]);
        std::strcat(text, " ");
    }
    const char* fields[maxFields];
    int count = 0;
    for (char* field = std::strtok(text, " \t"); field; field = std::strtok(nullptr, " \t")) {
        if (count == maxFields) return "a FEN has at most six fields";
        fields[count++] = field;
    }
    PositionSetup position;
    if (const char* fault = readFen(fields, count, position)) return fault;
    setUpPosition(gameBoard, position);
    return nullptr;
}

}  // namespace

uint64_t perft(Board& b, int depth) { return depth < 1 ? 1 : perftBelowRoot(b, depth); }

int runPerft(int argc, char** argv) {
    if (argc < 3)
        return refuseArguments(
            "perft: missing depth (usage: korvalein perft DEPTH [crazyhouse|bughouse] [fen FIELD ...] "
            "[moves] [MOVE ...])%s",
            "");
    const int depth = readDepthArgument(argv[2], maxPerftDepth);
    if (!depth) return refuseArguments("perft: depth must be a whole number from 1 to 10, not \"%s\"", argv[2]);
    int next = 3;
    bool bughouse = false;
    bool variantNamed = false;
    if (next < argc && (!std::strcmp(argv[next], "bughouse") || !std::strcmp(argv[next], "crazyhouse"))) {
        bughouse = argv[next][0] == 'b';
        variantNamed = true;
        ++next;
    }

    startNewGame(gameBoard);
    setGameVariant(bughouse ? Variant::bughouse : Variant::crazyhouse);

    if (next < argc && !std::strcmp(argv[next], "fen")) {
        if (const char* fault = setUpFen(argc, argv, ++next)) return refuseArguments("perft: illegal FEN: %s", fault);
        variantNamed = true;
    }
    if (next < argc && !std::strcmp(argv[next], "moves")) {
        variantNamed = true;
        ++next;
    }

    for (int first = next; next < argc; ++next) {
        if (gameBoard.ply >= maxGamePly) return refuseArguments("perft: too many moves at \"%s\"", argv[next]);
        Move m = textToMove(gameBoard, argv[next]);
        if (!isLegalMove(gameBoard, m)) {
            if (next == first && !variantNamed)
                return refuseArguments("perft: \"%s\" is neither a variant (crazyhouse, bughouse) nor a legal move",
                                       argv[next]);
            return refuseArguments("perft: illegal move \"%s\"", argv[next]);
        }
        gameBoard.makeMove(m);
    }

    // The tree is walked on a copy: the game board stays as the moves left it.
    static Board walked;
    Board& b = walked;
    gameBoard.copyTo(b);
    Move moves[moveListSize];
    const int count = legalMoves(b, moves);
    uint64_t total = 0;
    char text[8];
    for (int i = 0; i < count; ++i) {
        b.makeMove(moves[i]);
        uint64_t nodes = perft(b, depth - 1);
        b.unmakeMove();
        total += nodes;
        moveToText(moves[i], text);
        outputf("%s: %llu\n", text, (unsigned long long)nodes);
    }
    outputf("\nNodes searched: %llu\n", (unsigned long long)total);
    return 0;
}
