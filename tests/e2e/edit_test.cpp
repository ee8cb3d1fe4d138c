// The old protocol's position editing, end to end: what the edited board
// allows and refuses shows that the pieces, the colours, the castling and
// the hands are as the interface set them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

struct EditCase {
    const char* name;
    std::vector<std::string> input;  // after the variant and "force"
    const char* expected;            // the replies after the new game's line
};

TEST(EditMode, TheEditedPositionIsTheGames) {
    const EditCase cases[] = {
        {"a cleared board with a few pieces; x empties a square, c changes colour",
         {"edit", "#", "Ke1", "Rh1", "Pa2", "Pb2", "xb2", "c", "Ke8", "Pb7", ".", "e2e4", "b2b4", "O-O", "b7b5",
          "a2a4", "e8d8"},
         "Illegal move: e2e4\nIllegal move: b2b4\n"},
        {"edit starts from the position on the board",
         {"e2e4", "e7e5", "edit", "xd2", ".", "d1d2", "e5e4"},
         "Illegal move: e5e4\n"},
        {"a position without a black king is refused",
         {"edit", "#", "Ke1", ".", "e1e2"},
         "tellusererror Illegal position\nIllegal move: e1e2\n"},
    };
    for (const char* variant : {"crazyhouse", "bughouse"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(variant) + ": " + c.name);
            std::vector<std::string> input = {std::string("variant ") + variant, "force"};
            input.insert(input.end(), c.input.begin(), c.input.end());
            input.push_back("quit");
            const EngineRun run = runEngine(input);
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.afterStartUp(), std::string(" \n") + c.expected);
        }
    }
}

TEST(EditMode, TheHandsComeByHoldingAfterwards) {
    // White's knight is the reported one; in crazyhouse the capture on b5
    // adds a pawn of the engine's own count to it.
    const EditCase cases[] = {
        {"bughouse", {"edit", "#", "Ke1", "c", "Ke8", "Pb5", ".", "holding [N] [p]", "N@c3", "P@d5", "N@d4"},
         "Illegal move: N@d4\n"},
        {"crazyhouse", {"edit", "#", "Ke1", "Pa4", "c", "Ke8", "Pb5", ".", "holding [N] []", "N@c3", "e8d8",
                        "a4b5", "d8e8", "N@d4", "P@e4", "e8d8", "P@d4"},
         "Illegal move: N@d4\nIllegal move: P@d4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> input = {std::string("variant ") + c.name, "force"};
        input.insert(input.end(), c.input.begin(), c.input.end());
        input.push_back("quit");
        const EngineRun run = runEngine(input);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.afterStartUp(), std::string(" \n") + c.expected);
    }
}

}  // namespace
