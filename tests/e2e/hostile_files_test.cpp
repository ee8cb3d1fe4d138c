// Files the engine is told to read that are no regular files: refused with
// one line, never read for ever and never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/engine_process.h"

namespace {

constexpr const char* settingsName = "kv-4b.Brisk08.ini";

enum class Kind { fifo, zeroDevice, directory };

// A directory holding a settings file of the given kind.
std::string placeWith(Kind kind, const std::string& name) {
    const std::string directory = makeTempDirectory();
    const std::string path = directory + "/" + name;
    switch (kind) {
    case Kind::fifo: EXPECT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Kind::zeroDevice: EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
    case Kind::directory: EXPECT_EQ(mkdir(path.c_str(), 0700), 0); break;
    }
    return directory;
}

}  // namespace

TEST(HostileFiles, SettingsThatAreNoRegularFile) {
    struct Case {
        const char* name;
        Kind kind;
        bool refusedAloud;  // a directory is passed over in silence
    };
    const Case cases[] = {
        {"fifo", Kind::fifo, true}, {"/dev/zero", Kind::zeroDevice, true}, {"directory", Kind::directory, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = placeWith(c.kind, settingsName);
        EngineOptions options;
        options.env = {{"DB_DIRECTORY", directory}};
        options.timeoutMs = 5000;
        const EngineRun run = runEngine({"quit"}, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        const std::string refusal = "Not a regular file, not read: " + directory + "/" + settingsName + "\n";
        EXPECT_EQ(run.out.find(refusal) != std::string::npos, c.refusedAloud) << run.out;
        std::filesystem::remove_all(directory);
    }
}

TEST(HostileFiles, PersonalityThatIsAFifo) {
    const std::string directory = placeWith(Kind::fifo, "brisk.per");
    EngineOptions options;
    options.env = {{"DB_DIRECTORY", directory}};
    options.timeoutMs = 5000;
    const EngineRun run = runEngine({"personality brisk.per", "variant crazyhouse", "quit"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("Not a regular file, not read: " + directory + "/brisk.per\n"), std::string::npos)
        << run.out;
    std::filesystem::remove_all(directory);
}

// The log is written where the engine starts: whatever stands at its name
// that is no regular file is left alone, with one line, and the engine runs
// without a log instead of waiting for a reader that never comes.
TEST(HostileFiles, LogThatIsNoRegularFile) {
    const std::string logName = "kv-4b.Brisk08.txt";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> place;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& path) { EXPECT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"/dev/null", [](const std::string& path) { EXPECT_EQ(symlink("/dev/null", path.c_str()), 0); }},
        {"directory", [](const std::string& path) { EXPECT_EQ(mkdir(path.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.prepare = [&](const std::string& directory) { c.place(directory + "/" + logName); };
        options.timeoutMs = 5000;
        const EngineRun run = runEngine({"xyz", "quit"}, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("Not a regular file, not written: " + logName + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Illegal move: xyz\n"), std::string::npos);
        struct stat info;
        ASSERT_EQ(lstat((run.directory + "/" + logName).c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));
        std::filesystem::remove_all(run.directory);
    }
}
