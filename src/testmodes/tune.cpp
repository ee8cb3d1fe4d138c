// The tuner. Every position of a crazyhouse game record, after the first
// few moves and out of check, is followed down its line of good captures
// (as the quiescence search would) to a quiet position, whose terms are kept
// with the game's result. The weights are then fitted by gradient descent
// on the squared error between the result and the predicted win chance.
#include "testmodes/tune.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/values.h"
#include "common/clock.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "testmodes/arguments.h"
#include "testmodes/gamerecord.h"
#include "testmodes/testmodes.h"

namespace {

// The opening moves say little about the result.
constexpr int firstTunedPly = 8;
constexpr int maxQuietDepth = 16;
constexpr int defaultEpochs = 3000;

Move quietLists[maxQuietDepth][moveListSize];

// The games are crazyhouse: no partner sends or sits.
constexpr PartnerContext noPartner{};

// The line of good captures that the quiescence search would follow from b,
// with its score for the side to move; length is the line's length. It is
// judged by the classic evaluation, so that the positions, and so the fit,
// depend on the games alone and not on the weights the tuner was built with.
int quietLine(Board& b, int alpha, int beta, int depth, Move (&line)[maxQuietDepth], int& length) {
    length = 0;
    int best = eval(b, noPartner);
    if (depth >= maxQuietDepth || best >= beta) return best;
    if (best > alpha) alpha = best;
    Move* list = quietLists[depth];
    if (genCaptures(b, list) == 0) return best;
    const Move* goodEnd = orderCaptures(b, list);
    Move below[maxQuietDepth];
    for (const Move* m = list; m < goodEnd; ++m) {
        b.makeMove(*m);
        if (b.inCheck(b.notToMove())) {
            b.unmakeMove();
            continue;
        }
        int belowLength = 0;
        const int score = -quietLine(b, -beta, -alpha, depth + 1, below, belowLength);
        b.unmakeMove();
        if (score <= best) continue;
        best = score;
        line[depth] = *m;
        for (int i = depth + 1; i < depth + 1 + belowLength; ++i) line[i] = below[i];
        length = 1 + belowLength;
        if (best >= beta) break;
        if (best > alpha) alpha = best;
    }
    return best;
}

TuneSample sampleOf(const Board& b) {
    int32_t terms[dropTermCount];
    dropTerms(b, noPartner, terms);
    TuneSample s{};
    for (int t = 0; t < dropTermCount; ++t)
        s.terms[t] = int16_t(terms[t] < -32768 ? -32768 : terms[t] > 32767 ? 32767 : terms[t]);
    return s;
}

void addQuietSample(Board& b, std::vector<TuneSample>& game, std::vector<std::string>* fens) {
    if (b.inCheck(b.sideToMove)) return;
    Move line[maxQuietDepth];
    int length = 0;
    quietLine(b, -1000000, 1000000, 0, line, length);
    for (int i = 0; i < length; ++i) b.makeMove(line[i]);
    game.push_back(sampleOf(b));
    if (fens) fens->push_back(fenText(b, b.ply / 2 + 1));
    for (int i = 0; i < length; ++i) b.unmakeMove();
}

bool startsWith(const char* text, const char* prefix) { return !std::strncmp(text, prefix, std::strlen(prefix)); }

// The quoted value of a tag token "[Name "value" ] ".
std::string tagValue(const char* text) {
    const char* open = std::strchr(text, '"');
    const char* close = open ? std::strrchr(text, '"') : nullptr;
    return open && close > open ? std::string(open + 1, close) : "";
}

bool setUpFenTag(Board& b, const std::string& fen) {
    constexpr int maxFields = 6;
    std::string text = fen;
    const char* fields[maxFields];
    int count = 0;
    for (char* field = std::strtok(text.data(), " "); field && count < maxFields; field = std::strtok(nullptr, " "))
        fields[count++] = field;
    PositionSetup position;
    if (readFen(fields, count, position)) return false;
    setUpPosition(b, position);
    return true;
}

void newTuneGame(Board& b) {
    b.newGame();
    b.useCrazyhouseRules();
    gameControl.crazyhouseMode = 1;
    partnership.partnerSitting = partnership.partnerSaidGo = 0;
}

float resultValue(const char* text) {
    return !std::strcmp(text, "1-0") ? 1.0f : !std::strcmp(text, "0-1") ? 0.0f : 0.5f;
}

bool isResultText(const char* text) {
    return !std::strcmp(text, "1-0") || !std::strcmp(text, "0-1") || !std::strcmp(text, "1/2-1/2");
}

}  // namespace

double winProbability(double score, double k) { return 1.0 / (1.0 + std::exp(-k * score * std::log(10.0) / 400.0)); }

double whiteScore(const TuneSample& s, const TuneWeights& w) {
    double sum = 0;
    for (int t = 0; t < dropTermCount; ++t) sum += w[t] * s.terms[t];
    return sum / dropWeightScale;
}

double tuneLoss(const std::vector<TuneSample>& samples, const TuneWeights& w, double k) {
    double sum = 0;
    for (const TuneSample& s : samples) {
        const double error = s.result - winProbability(whiteScore(s, w), k);
        sum += error * error;
    }
    return samples.empty() ? 0 : sum / double(samples.size());
}

double fitSlope(const std::vector<TuneSample>& samples, const TuneWeights& w) {
    // The loss is smooth and has one minimum in the slope: a golden search.
    double low = 0.05, high = 4.0;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
        const double a = high - ratio * (high - low), c = low + ratio * (high - low);
        if (tuneLoss(samples, w, a) < tuneLoss(samples, w, c)) high = c;
        else low = a;
    }
    return (low + high) / 2;
}

double fitWeights(const std::vector<TuneSample>& samples, TuneWeights& w, double k, int epochs) {
    if (samples.empty()) return 0;
    // Each weight moves in steps sized to its term's spread, so that terms
    // counted in tens and in thousands learn at the same pace (Adam).
    TuneWeights spread{}, m{}, v{};
    for (const TuneSample& s : samples)
        for (int t = 0; t < dropTermCount; ++t) spread[t] += double(s.terms[t]) * s.terms[t];
    for (double& x : spread) x = std::sqrt(x / double(samples.size()));
    const double beta1 = 0.9, beta2 = 0.999, rate = 2.0 * dropWeightScale;
    const double slope = k * std::log(10.0) / 400.0;
    // A fit can take an hour: a line on standard error every so often says how far it is.
    constexpr long long progressEveryMs = 10000;
    const long long startMs = nowMs();
    long long nextProgressMs = startMs + progressEveryMs;
    for (int epoch = 1; epoch <= epochs; ++epoch) {
        TuneWeights gradient{};
        double squaredError = 0;
        for (const TuneSample& s : samples) {
            const double p = winProbability(whiteScore(s, w), k);
            squaredError += (s.result - p) * (s.result - p);
            // d(error^2)/d(score) for the logistic.
            const double g = -2.0 * (s.result - p) * p * (1 - p) * slope / dropWeightScale;
            for (int t = 0; t < dropTermCount; ++t)
                if (s.terms[t]) gradient[t] += g * s.terms[t];
        }
        if (const long long now = nowMs(); now >= nextProgressMs) {
            const double perEpoch = double(now - startMs) / epoch;
            std::fprintf(stderr, "tune: epoch %d of %d, error %.5f, %.0f s, about %.0f s left\n", epoch, epochs,
                         squaredError / double(samples.size()), (now - startMs) / 1000.0,
                         perEpoch * (epochs - epoch) / 1000.0);
            nextProgressMs = now + progressEveryMs;
        }
        // Later epochs take smaller steps, so the weights settle.
        const double step = rate * (1.0 - 0.9 * epoch / epochs);
        for (int t = 0; t < dropTermCount; ++t) {
            if (spread[t] == 0) continue;  // a term the data never shows keeps its weight
            const double g = gradient[t] / double(samples.size()) / spread[t];
            m[t] = beta1 * m[t] + (1 - beta1) * g;
            v[t] = beta2 * v[t] + (1 - beta2) * g * g;
            const double mHat = m[t] / (1 - std::pow(beta1, epoch)), vHat = v[t] / (1 - std::pow(beta2, epoch));
            w[t] -= step * mHat / (std::sqrt(vHat) + 1e-12) / spread[t];
        }
    }
    return tuneLoss(samples, w, k);
}

void setPromiseWeights(TuneWeights& w) {
    // A promised piece stands in for the first piece in hand, which the
    // classic balance (counting bughouse hands in full), the hand term and
    // the first piece's term value together; it is worth half of that.
    struct Promise {
        DropTerm promise, hand, first;
        PieceType type;
    };
    const Promise promises[] = {{promisedRook, handRook, handAnyRook, rook},
                                {promisedKnight, handKnight, handAnyKnight, knight},
                                {promisedPawn, handPawn, handAnyPawn, pawn}};
    for (const auto& [promise, hand, first, type] : promises) {
        const double classic = w[classicMaterial] * defaultPieceValue[type];
        w[promise] = 0.5 * (classic + w[hand] + w[first]) - classic;
    }
}

int readTuneGames(FILE* file, std::vector<TuneSample>& samples, std::vector<std::string>* fens) {
    Board& b = gameBoard;
    std::vector<TuneSample> game;
    std::vector<std::string> gameFens;
    int games = 0;
    bool playing = false, skipped = false;
    GameText text;
    newTuneGame(b);
    for (;;) {
        readToken(file, text);
        if (!text[0]) break;
        if (text[0] == '{') continue;
        if (text[0] == '[') {
            // A tag after moves starts the next game; one cut off before its
            // result has no label.
            if (playing) {
                newTuneGame(b);
                game.clear();
                gameFens.clear();
                playing = skipped = false;
            }
            if (startsWith(text, "[Variant") && tagValue(text) != "crazyhouse") skipped = true;
            if (startsWith(text, "[FEN") && !setUpFenTag(b, tagValue(text))) skipped = true;
            continue;
        }
        if (isResultText(text)) {
            if (!skipped) {
                for (TuneSample& s : game) s.result = resultValue(text);
                samples.insert(samples.end(), game.begin(), game.end());
                if (fens) fens->insert(fens->end(), gameFens.begin(), gameFens.end());
                ++games;
            }
            newTuneGame(b);
            game.clear();
            gameFens.clear();
            playing = skipped = false;
            continue;
        }
        // A move number with its board letter, then the move.
        char* after = nullptr;
        std::strtol(text, &after, 10);
        if (after == text) continue;
        const bool boardA = *after == 'A' || *after == 'a';
        readToken(file, text);
        playing = true;
        if (skipped || !boardA) continue;
        const Move m = textToMove(b, text);
        if (b.ply >= maxGamePly - 1 || !isLegalMove(b, m)) {
            skipped = true;
            continue;
        }
        b.makeMove(m);
        if (b.ply >= firstTunedPly) addQuietSample(b, game, fens ? &gameFens : nullptr);
    }
    return games;
}

int readLabelledPositions(FILE* file, double share, std::vector<TuneSample>& samples, int& badLine) {
    Board& b = gameBoard;
    char line[512];
    int count = 0;
    badLine = 0;
    for (int number = 1; std::fgets(line, sizeof line, file); ++number) {
        char* first = std::strchr(line, ';');
        char* second = first ? std::strchr(first + 1, ';') : nullptr;
        if (!second) {
            if (line[0] == '\n' || line[0] == '#') continue;
            badLine = number;
            return -1;
        }
        *first = *second = '\0';
        char* end = nullptr;
        const double result = std::strtod(first + 1, &end);
        const bool resultRead = end != first + 1 && result >= 0 && result <= 1;
        const double score = std::strtod(second + 1, &end);
        // A score of "nan" would poison every weight of the fit.
        const bool scoreRead = end != second + 1 && std::isfinite(score);
        newTuneGame(b);
        if (!resultRead || !scoreRead || !setUpFenTag(b, line)) {
            badLine = number;
            return -1;
        }
        TuneSample s = sampleOf(b);
        s.result = float(share * winProbability(score, 1.0) + (1 - share) * result);
        samples.push_back(s);
        ++count;
    }
    return count;
}

namespace {

// The quiet positions with their results, for a stronger engine to score.
bool writePositions(const char* path, const std::vector<TuneSample>& samples, const std::vector<std::string>& fens) {
    FILE* out = std::fopen(path, "w");
    if (!out) return false;
    for (size_t i = 0; i < samples.size(); ++i) std::fprintf(out, "%s;%g\n", fens[i].c_str(), samples[i].result);
    return std::fclose(out) == 0;
}

// The generated source: one weight a line, named.
bool writeWeights(const char* path, const TuneWeights& w, const std::string& source, double before, double after) {
    FILE* out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// Written by `korvalein tune` from %s\n", source.c_str());
    std::fprintf(out, "// (mean squared error %.5f before the fit, %.5f after).\n", before, after);
    std::fprintf(out, "#include \"eval/dropterms.h\"\n\n");
    std::fprintf(out, "const std::array<int32_t, dropTermCount> dropWeights = {\n");
    for (int t = 0; t < dropTermCount; ++t)
        std::fprintf(out, "    %ld,  // %s\n", std::lround(w[t]), dropTermName(t));
    std::fprintf(out, "};\n");
    // A table written for other terms must not build.
    std::fprintf(out, "static_assert(dropTermCount == %d, \"the table lists every term\");\n", int(dropTermCount));
    return std::fclose(out) == 0;
}

}  // namespace

int runTune(int argc, char** argv) {
    int epochs = defaultEpochs;
    const char* writePath = nullptr;
    const char* positionsPath = nullptr;
    const char* labelledPath = nullptr;
    double share = 0.75;
    int next = 2;
    for (; next + 1 < argc && argv[next][0] == '-'; next += 2) {
        if (!std::strcmp(argv[next], "-epochs")) {
            epochs = readDepthArgument(argv[next + 1], 1000000);
            if (!epochs) return refuseArguments("tune: -epochs needs a count from 1, not \"%s\"", argv[next + 1]);
        } else if (!std::strcmp(argv[next], "-write")) {
            writePath = argv[next + 1];
        } else if (!std::strcmp(argv[next], "-positions")) {
            positionsPath = argv[next + 1];
        } else if (!std::strcmp(argv[next], "-labelled")) {
            labelledPath = argv[next + 1];
        } else if (!std::strcmp(argv[next], "-share")) {
            char* end = nullptr;
            share = std::strtod(argv[next + 1], &end);
            if (end == argv[next + 1] || *end || !(share >= 0 && share <= 1))
                return refuseArguments("tune: -share needs a number from 0 to 1, not \"%s\"", argv[next + 1]);
        } else {
            return refuseArguments("tune: unknown option \"%s\"", argv[next]);
        }
    }
    if (next >= argc && !labelledPath) {
        std::fprintf(stderr, "Usage: korvalein tune [-epochs N] [-write FILE] [-positions OUT] "
                             "[-labelled FILE [-share P]] [RECORD...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<TuneSample> samples;
    std::vector<std::string> fens;
    int games = 0;
    for (; next < argc; ++next) {
        FILE* file = openGameFile("tune", argv[next]);
        if (!file) return 1;
        games += readTuneGames(file, samples, positionsPath ? &fens : nullptr);
        std::fclose(file);
    }
    if (positionsPath) {
        if (!writePositions(positionsPath, samples, fens)) {
            std::fprintf(stderr, "tune: cannot write \"%s\"\n", positionsPath);
            return 1;
        }
        std::printf("%d games, %zu quiet positions written to %s\n", games, samples.size(), positionsPath);
        return 0;
    }
    if (labelledPath) {
        FILE* file = openGameFile("tune", labelledPath);
        if (!file) return 1;
        int badLine = 0;
        const int read = readLabelledPositions(file, share, samples, badLine);
        std::fclose(file);
        if (read < 0) {
            std::fprintf(stderr, "tune: line %d of \"%s\" is not FEN;RESULT;SCORE\n", badLine, labelledPath);
            return 1;
        }
        std::printf("%d scored positions, the teacher's share %.2f\n", read, share);
    }
    if (samples.empty()) {
        std::fprintf(stderr, "tune: no crazyhouse game with a result in the records\n");
        return 1;
    }
    TuneWeights w;
    for (int t = 0; t < dropTermCount; ++t) w[t] = dropInitialWeights[t];
    const double k = fitSlope(samples, w);
    const double before = tuneLoss(samples, w, k);
    if (games) std::printf("%d games, ", games);
    std::printf("%zu quiet positions; slope %.3f, error %.5f\n", samples.size(), k, before);
    std::fflush(stdout);
    const double after = fitWeights(samples, w, k, epochs);
    setPromiseWeights(w);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("after %d epochs: error %.5f (%.1f s)\n", epochs, after, seconds);
    for (int t = 0; t < dropTermCount; ++t)
        std::printf("%-24s %7d -> %7ld\n", dropTermName(t), dropInitialWeights[t], std::lround(w[t]));
    std::string source = std::to_string(samples.size()) + " quiet positions";
    if (labelledPath) source += " scored by a stronger engine (its share " + std::to_string(std::lround(share * 100)) + " %)";
    if (games) source += std::string(labelledPath ? " and " : " ") + "of " + std::to_string(games) + " games";
    if (writePath && !writeWeights(writePath, w, source, before, after)) {
        std::fprintf(stderr, "tune: cannot write \"%s\"\n", writePath);
        return 1;
    }
    return 0;
}
