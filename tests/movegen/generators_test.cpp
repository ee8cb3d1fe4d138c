/*
 * Checks what the move generators write into a list: which moves, and for the table tests also
 * their exact order. A table row names a position and one generator; `generate` runs it on the
 * shared `gameBoard` and turns the list into text that must equal the row's text. Two tests call
 * `genQuietMoves` directly, one to count drops and one to pick out castling moves. One global
 * board serves every row, so each row has to set up its position before generating.
 */
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "support/positions.h"

namespace {

using GenFn = int (*)(Board&, Move*);

std::string generate(Board& b, GenFn gen) {
    Move list[moveListSize];
    int n = gen(b, list);
    // A generator returns the count and also leaves a word that is not a move at `list[n]`, so a
    // buffer needs room for one entry more than the moves. `orderCaptures`, for one, is handed a
    // list without a count and depends on such a mark.
    EXPECT_FALSE(isMove(list[n])) << "missing end mark";
    return movesText(list, n);
}

// These wrappers give the generators one signature, so that a table row can hold any of them. The
// quiet generator also takes a history, and a cleared one fixes the order it produces.
int quiet(Board& b, Move* l) { return genQuietMoves(b, clearedHistory(), l); }
int captures(Board& b, Move* l) { return genCaptures(b, l); }
int under(Board& b, Move* l) { return genUnderPromotions(b, l); }
int evasionCaptures(Board& b, Move* l) { return genEvasionCaptures(b, l); }
int evasionMoves(Board& b, Move* l) { return genEvasionMoves(b, l); }
int contactChecks(Board& b, Move* l) { return genContactChecks(b, l); }

struct ListCase {
    const char* name;
    const char* moves;   // played from the start (crazyhouse)
    GenFn gen;
    // Order is part of the match. From the start position the moves to d3, e3, d4 and e4 lead,
    // because a cleared history prefers those squares; knight moves, single pawn steps and double
    // steps follow.
    const char* expected;
};

// Lists whose exact order matters to the search, the legal list and the notation.
const ListCase listCases[] = {
    {"start quiet moves after clearHistory", "", quiet,
     "d2d3 e2e3 d2d4 e2e4 b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 f2f4 g2g4 h2h4"},
    {"start has no captures", "", captures, ""},
    {"queen before knights, targets ascending", "d2d4 e7e5 d4e5 d7d5 b1c3 b7b5", captures, "d1d5 c3b5 c3d5"},
    {"en passant right after the double step", "e2e4 h7h6 e4e5 d7d5", captures, "e5d6"},
    {"no en passant a move later", "e2e4 h7h6 e4e5 d7d5 a2a3 b8c6", captures, ""},
    {"under-promotions: rooks then bishops, steps then captures", "e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6",
     under, "g7g8R g7f8R g7h8R g7g8B g7f8B g7h8B"},
    {"promotions in the capture list: queen early, knight late", "e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6",
     captures, "g7g8Q g7f8Q g7h8Q g7g8N g7f8N g7h8N"},
    {"no under-promotions without a pawn on the seventh", "", under, ""},
};

}  // namespace

TEST(Generators, ListOrders) {
    for (const auto& c : listCases) {
        SCOPED_TRACE(c.name);
        Board& b = gameBoard;
        startGame(b);
        // Empty text means that the whole line was played. Anything else ends the test, since a
        // list from a half-played line proves nothing.
        ASSERT_EQ(playLegalMoves(b, c.moves), "");
        EXPECT_EQ(generate(b, c.gen), c.expected);
    }
}

TEST(Generators, DropsComeAfterBoardMovesAndAvoidEdgeRanks) {
    Board& b = gameBoard;
    startGame(b);
    ASSERT_EQ(playLegalMoves(b, "e2e4 d7d5 e4d5 d8d5"), "");  // each side holds a pawn
    Move list[moveListSize];
    int n = genQuietMoves(b, clearedHistory(), list);
    int pawnDrops = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDrop(list[i])) continue;
        // White has captured just one pawn, on d5, so no other kind of piece can be dropped.
        ASSERT_EQ(movedPiece(list[i]), pawn);
        int rank = rankOf(toSquare(list[i]));
        EXPECT_TRUE(rank >= 1 && rank <= 6);
        EXPECT_EQ(b.mailbox[toSquare(list[i])], noPiece);
        ++pawnDrops;
    }
    // Ranks 2 to 7 have 48 squares. Seven white pawns, seven black pawns and the queen on d5 fill
    // 15 of them, which leaves 33 pawn drops.
    int emptyMiddle = 0;
    for (Square s = 0; s < 64; ++s)
        if (rankOf(s) >= 1 && rankOf(s) <= 6 && !b.mailbox[s]) ++emptyMiddle;
    EXPECT_EQ(pawnDrops, emptyMiddle);
}

TEST(Generators, CastlingNeedsEmptyAndUnattackedSquares) {
    struct Case {
        const char* pieces;
        const char* expectedCastles;
    };
    const Case cases[] = {
        {"Ke1 Rh1 Ra1 ke8", "e1g1 e1c1"},
        {"Ke1 Rh1 Ra1 ke8 rf8", "e1c1"},       // f1 attacked
        {"Ke1 Rh1 Ra1 ke8 rb8", "e1g1 e1c1"},  // an attacked b1 does not matter
        {"Ke1 Rh1 Ra1 ke8 rd8", "e1g1"},       // d1 attacked
        {"Ke1 Rh1 Ra1 ke8 re8", ""},           // in check: no castling at all
        {"Ke1 Rh1 Ra1 Nb1 ke8", "e1g1"},       // b1 must be empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces);
        Board& b = gameBoard;
        setupPosition(b, c.pieces, white);
        // Both rights are given in every case, so only the squares and attacks decide which
        // castling moves appear.
        b.castleRights[white][0] = b.castleRights[white][1] = 1;
        Move list[moveListSize];
        int n = genQuietMoves(b, clearedHistory(), list);
        std::string castles;
        // Squares are numbered file by file, eight to a file, so a king move of two files differs
        // by 16: e1 is 32, g1 is 48 and c1 is 16. An ordinary king step differs by 9 at most.
        for (int i = 0; i < n; ++i)
            if (movedPiece(list[i]) == king && (toSquare(list[i]) == fromSquare(list[i]) + 16 ||
                                                toSquare(list[i]) == fromSquare(list[i]) - 16)) {
                if (!castles.empty()) castles += ' ';
                castles += movesText(list + i, 1);
            }
        EXPECT_EQ(castles, c.expectedCastles);
    }
}

TEST(Generators, EvasionsAndContactChecks) {
    struct Case {
        const char* name;
        const char* pieces;
        int holdPawns, holdKnights;
        // The two evasion generators split the replies to a check: `evasionMoves` gives king
        // steps, blocking moves and drops, `evasionCaptures` gives captures. A capture that
        // promotes appears there as queen and knight only.
        GenFn gen;
        const char* expected;
    };
    const Case cases[] = {
        {"double check: only king steps", "Ke1 re8 bb4 ka8", 0, 0, evasionMoves, "e1d1 e1f1 e1f2"},
        {"double check: only undefended king captures", "Ke1 Qa3 re8 nd3 bd1 ka8", 0, 0, evasionCaptures, "e1d1"},
        {"knight check: king steps only", "Ke1 nf3 ka8 Qd5", 0, 0, evasionMoves, "e1d1 e1e2 e1f1 e1f2"},
        {"knight check: capture of the checker", "Ke1 nf3 ka8 Qd5 Pg2", 0, 0, evasionCaptures, "d5f3 g2f3"},
        {"pinned capturer is left out", "Ke1 Nd2 Qh4 re4 bb4 ka8", 0, 0, evasionCaptures, "h4e4"},
        {"rank check: knight drops between, pawn drops never on rank 1", "Ka1 rh1 kh8", 1, 1, evasionMoves,
         "N@b1 N@c1 N@d1 N@e1 N@f1 N@g1 a1a2 a1b2"},
        {"rank check: double step and pawn drops between", "Ka4 Pc2 rh4 kh8", 1, 0, evasionMoves,
         "c2c4 P@b4 P@c4 P@d4 P@e4 P@f4 P@g4 a4a3 a4a5 a4b3 a4b5"},
        {"checker on the last rank taken by a pawn promotes", "Kg8 Pe7 rd8 kh1", 0, 0, evasionCaptures,
         "e7d8Q e7d8N"},
        {"contact queen next to the king, defended by the king alone", "Ke1 Qh5 ke8", 0, 0, contactChecks,
         "h5f7"},
        {"knight drops on undefended jumps", "Ke1 ke8 pd7 pf7", 0, 1, contactChecks, "N@c7 N@d6 N@f6 N@g7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board& b = gameBoard;
        setupPosition(b, c.pieces, white);
        if (c.holdPawns) b.setHoldingCount(white, pawn, c.holdPawns);
        if (c.holdKnights) b.setHoldingCount(white, knight, c.holdKnights);
        EXPECT_EQ(generate(b, c.gen), c.expected);
    }
}
