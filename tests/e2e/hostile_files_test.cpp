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

// "log FILE" never writes over the engine's own files, by their names or
// through a link; a file named on purpose is added to, not cut short; and
// the engine's own log at its default name is not reached through a link.
TEST(HostileFiles, TheLogSparesTheEnginesFilesAndWhatItDidNotWrite) {
    const std::string learnFile = "kv-4b.Brisk08.bin", settingsFile = "kv-4b.Brisk08.ini";
    const std::string learned(4194304, '\1');
    struct Case {
        const char* name;
        const char* target;       // what "log" names
        const char* refusedName;  // the engine file it names, or nullptr when it is written
    };
    const Case cases[] = {
        {"the learn file", "kv-4b.Brisk08.bin", "kv-4b.Brisk08.bin"},
        {"the learn file from another path", "./sub/../kv-4b.Brisk08.bin", "kv-4b.Brisk08.bin"},
        {"a link to the learn file", "learned.lnk", "kv-4b.Brisk08.bin"},
        {"the settings file", "kv-4b.Brisk08.ini", "kv-4b.Brisk08.ini"},
        {"a file of the user's", "mine.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.files = {{learnFile, learned}, {settingsFile, "sd 3\n"}, {"mine.txt", "kept\n"}};
        options.prepare = [](const std::string& directory) {
            EXPECT_EQ(mkdir((directory + "/sub").c_str(), 0700), 0);
            EXPECT_EQ(symlink("kv-4b.Brisk08.bin", (directory + "/learned.lnk").c_str()), 0);
        };
        const EngineRun run = runEngine({std::string("log ") + c.target, "xyz", "quit"}, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(run.file(learnFile) == learned);
        EXPECT_EQ(run.file(settingsFile), "sd 3\n");
        if (c.refusedName) {
            EXPECT_NE(run.out.find(std::string("Error (the log would write over ") + c.refusedName + "): log " +
                                   c.target + "\n"),
                      std::string::npos)
                << run.out;
        } else {
            const std::string mine = run.file("mine.txt");
            EXPECT_EQ(mine.compare(0, 5, "kept\n"), 0) << mine;
            EXPECT_NE(mine.find("< xyz"), std::string::npos) << mine;
        }
        std::filesystem::remove_all(run.directory);
    }
    // The default log's name is a link to a file of the user's: not followed.
    EngineOptions options;
    options.files = {{"target.txt", "untouched\n"}};
    options.prepare = [](const std::string& directory) {
        EXPECT_EQ(symlink("target.txt", (directory + "/kv-4b.Brisk08.txt").c_str()), 0);
    };
    const EngineRun run = runEngine({"xyz", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.file("target.txt"), "untouched\n");
    std::filesystem::remove_all(run.directory);
}
