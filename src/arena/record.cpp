/*
 * Builds the texts of a finished game and writes them to disk. gameRecordText puts both boards
 * into one game with the moves in played order; pgnText goes over the same moves once per board
 * and makes a separate game of each. Both draw on the shared tag helpers and pass their moves
 * through a Wrapper, which breaks the lines. writeGameRecords builds both texts before it opens a
 * file, and errors come back as text, with "" for success.
 */
#include "arena/record.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Counts the characters of a line without its line break.
constexpr size_t lineWidth = 79;

// The value goes in unescaped, so it must hold no quote or backslash; cleanName keeps both out of
// engine names.
std::string tag(const std::string& name, const std::string& value) { return "[" + name + " \"" + value + "\"]\n"; }

// An engine's words reach the reason; braces in it would end the comment early.
std::string commentText(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        if (c == '{') c = '(';
        if (c == '}') c = ')';
    }
    return "{" + clean + "}";
}

// Cuts to tenths of a second and does not round up: 59990 ms gives "59.9". Expects ms not below
// zero, since a negative remainder would print its own sign.
std::string clockText(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%lld", ms / 1000, ms % 1000 / 100);
    return text;
}

std::string today() { return localTimeText("%Y.%m.%d"); }

std::string hostName() {
    // The buffer starts as zeros and gethostname is told one byte less, so a name that is cut
    // short still ends in a zero.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "korvalein-arena";
    return name;
}

// Words joined by blanks, in lines of at most lineWidth characters.
class Wrapper {
public:
    void add(const std::string& word) {
        // The 1 is the blank before the word: a line of 75 takes a word of 3 (79) but not one of
        // 4. A word is not split, so a comment keeps its inner blanks on one line, and one longer
        // than lineWidth gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > lineWidth) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Adds the unfinished last line without storing it, so it is called once after the last add.
    std::string finish() { return line.empty() ? text : text + line + "\n"; }

private:
    std::string text, line;
};

// The name at a seat, or "" when no one sits there (board B in crazyhouse).
std::string nameAt(const MatchOptions& options, const GamePlan& plan, int board, Color c) {
    for (const SeatPlan& s : plan.seats)
        if (s.board == board && s.color == c) return options.engines[size_t(s.player)].name;
    return "";
}

// The date is taken when the text is built, so a game that ran past midnight carries the day it
// ended.
std::string commonTags(const MatchOptions& options, const GamePlan& plan) {
    return tag("Event", std::string("korvalein-arena ") + variantName(options.variant) + " match") +
           tag("Site", hostName()) + tag("Date", today()) + tag("Round", std::to_string(plan.number));
}

// A game from a set-up position says which; move-list openings are in the moves.
std::string setUpTags(const GamePlan& plan) {
    if (!plan.opening || !plan.opening->fromFen) return "";
    return tag("SetUp", "1") + tag("FEN", plan.opening->fen);
}

}  // namespace

std::string gameRecordText(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                           const GameOutcome& outcome) {
    const bool bughouse = options.variant == Variant::bughouse;
    std::string text = commonTags(options, plan);
    for (int board = boardA; board <= (bughouse ? boardB : boardA); ++board) {
        const std::string letter(1, char('A' + board));
        text += tag("White" + letter, nameAt(options, plan, board, white));
        text += tag("Black" + letter, nameAt(options, plan, board, black));
    }
    text += tag("TimeControl", timeControlText(options)) + tag("Variant", variantName(options.variant));
    text += setUpTags(plan) + tag("Result", outcome.resultA) + tag("Termination", outcome.termination) + "\n";
    Wrapper moves;
    for (const RecordedMove& m : record.moves) {
        // Case gives the colour and the letter gives the board: Black's seventh move on board B is
        // written "7b.".
        const char letter = char((m.color == white ? 'A' : 'a') + m.board);
        moves.add(std::to_string(m.number) + letter + ".");
        moves.add(m.san);
        moves.add(commentText(clockText(m.clockMs)));
    }
    moves.add(commentText(outcome.reason));
    moves.add(outcome.resultA);
    return text + moves.finish();
}

std::string pgnText(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                    const GameOutcome& outcome) {
    const bool bughouse = options.variant == Variant::bughouse;
    std::string text;
    for (int board = boardA; board <= (bughouse ? boardB : boardA); ++board) {
        // The outcome holds board A's result, so board B's is derived from it.
        const std::string result = board == boardA ? outcome.resultA : boardBResult(outcome.resultA);
        text += commonTags(options, plan);
        text += tag("White", nameAt(options, plan, board, white)) + tag("Black", nameAt(options, plan, board, black));
        text += tag("Result", result) + tag("Variant", variantName(options.variant));
        if (bughouse) text += tag("Board", std::string(1, char('A' + board)));
        text += tag("TimeControl", timeControlText(options)) + setUpTags(plan);
        text += tag("Termination", outcome.termination) + "\n";
        Wrapper moves;
        // Each PGN game shows one board, so a first comment names the players on the other one.
        if (bughouse) {
            const int other = 1 - board;
            moves.add(commentText(std::string("Board ") + char('A' + other) + ": " + nameAt(options, plan, other, white) +
                                  " - " + nameAt(options, plan, other, black)));
        }
        for (const RecordedMove& m : record.moves) {
            // The moves of both boards are mixed in the record; the stored numbers are printed, so
            // skipping the other board leaves no gaps.
            if (m.board != board) continue;
            // Every move has a comment, so Black's moves carry their number too.
            moves.add(std::to_string(m.number) + (m.color == white ? "." : "..."));
            moves.add(m.san);
            moves.add(commentText(m.hands + " " + clockText(m.clockMs)));
        }
        moves.add(commentText(outcome.reason));
        moves.add(result);
        // The blank line separates this game from the next one in the file.
        text += moves.finish() + "\n";
    }
    return text;
}

std::string gameFileStem(const MatchOptions& options, int number) {
    char name[32];
    // Four digits are a minimum: 7 gives "game-0007" and 12345 gives "game-12345".
    std::snprintf(name, sizeof name, "/game-%04d", number);
    return options.directory + name;
}

std::string writeGameRecords(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                             const GameOutcome& outcome) {
    const std::string stem = gameFileStem(options, plan.number);
    const std::string files[2][2] = {{stem + ".bpgn", gameRecordText(options, plan, record, outcome)},
                                     {stem + ".pgn", pgnText(options, plan, record, outcome)}};
    std::string errors;
    for (const auto& [path, contents] : files) {
        const std::string error = writeTextFile(path, contents);
        // A failure does not stop the loop, so the second file is still tried and both errors can
        // be reported.
        if (!error.empty()) errors += (errors.empty() ? "" : "; ") + error;
    }
    return errors;
}

std::string writeTextFile(const std::string& path, const std::string& text) {
    // "w" replaces an existing file. The "e" asks for close-on-exec, so an engine process started
    // meanwhile does not inherit the open file.
    FILE* f = std::fopen(path.c_str(), "we");
    if (!f) return "cannot write " + path + ": " + std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved at once because fclose may change errno.
    const int writeErrno = errno;
    // fclose stands first so that it runs even after a failed write. Buffered text may reach the
    // disk only here, so a full disk can show up as a failed close.
    if (std::fclose(f) != 0 || !written) return "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
    return "";
}
