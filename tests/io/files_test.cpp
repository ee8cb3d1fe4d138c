/*
 * Checks where openSearchedFile looks for a file and how readCommandFile passes what it reads to
 * the line handler. The fixture makes three temporary directories, moves the process into one,
 * points DB_DIRECTORY and HOME at the other two, and puts a recorder in place of parseCommand. The
 * working directory and the handler belong to the whole process, so each test must go through
 * TearDown before other tests run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "io/io.h"
#include "support/engine_process.h"

using Lines = std::vector<std::string>;

static Lines handed;
static void recordLine(const char* line) { handed.push_back(line); }

static void writeFile(const std::string& path, const std::string& contents) {
    // The stream is a temporary that closes at the end of the statement, so the contents are in
    // the file before the next step opens it. Zero bytes in the string are written too.
    std::ofstream(path, std::ios::binary) << contents;
}

static std::string readAll(FILE* stream) {
    std::string text;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, n);
    return text;
}

// Three places to search: the database directory, the current directory
// and the home directory, each a fresh directory of its own.
class FileSearch : public ::testing::Test {
protected:
    std::string database, current, home;
    char savedDirectory[4096] = {};

    void SetUp() override {
        database = makeTempDirectory();
        current = makeTempDirectory();
        home = makeTempDirectory();
        // Must be read before the chdir below, as TearDown returns to it.
        ASSERT_NE(getcwd(savedDirectory, sizeof savedDirectory), nullptr);
        ASSERT_EQ(chdir(current.c_str()), 0);
        setenv("DB_DIRECTORY", database.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        handed.clear();
        lineHandler = recordLine;
    }
    void TearDown() override {
        lineHandler = parseCommand;
        unsetenv("DB_DIRECTORY");
        // Leaves the temporary directory before it is removed, so the process is not left standing
        // in a deleted one.
        ASSERT_EQ(chdir(savedDirectory), 0);
        for (const auto& directory : {database, current, home}) std::filesystem::remove_all(directory);
    }
    std::string opened(const char* name) {
        FILE* stream = openSearchedFile(name, "rt");
        if (!stream) return "(none)";
        std::string text = readAll(stream);
        fclose(stream);
        return text;
    }
};

// Each file holds the name of its place, so the text read tells which copy was opened. With
// databaseSet false the variable is absent from the environment, not empty.
struct SearchCase {
    bool inDatabase, inCurrent, inHome, databaseSet;
    const char* found;
};

TEST_F(FileSearch, TriesTheDatabaseThenHereThenHome) {
    const SearchCase cases[] = {
        {true, true, true, true, "database"},
        {false, true, true, true, "current"},
        {false, false, true, true, "home"},
        {true, true, true, false, "current"},
        {true, false, false, false, "(none)"},
        {false, false, false, true, "(none)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        // Files of earlier cases stay in the directories, so each case uses a new name:
        // search0.ini, search1.ini and so on.
        std::string name = "search" + std::to_string(n++) + ".ini";
        if (c.inDatabase) writeFile(database + "/" + name, "database");
        if (c.inCurrent) writeFile(current + "/" + name, "current");
        if (c.inHome) writeFile(home + "/" + name, "home");
        if (c.databaseSet) setenv("DB_DIRECTORY", database.c_str(), 1);
        else unsetenv("DB_DIRECTORY");
        EXPECT_EQ(opened(name.c_str()), c.found);
    }
}

TEST_F(FileSearch, PassesOverDirectories) {
    // On Linux fopen can open a directory for reading, so a stream that is not null does not yet
    // prove that a file was found.
    ASSERT_EQ(mkdir((database + "/kv.ini").c_str(), 0755), 0);
    writeFile(home + "/kv.ini", "home");
    EXPECT_EQ(opened("kv.ini"), "home");
    readCommandFile("kv.ini");
    // The text has no line feed, so the read that takes it also meets the end of the file and no
    // empty read follows.
    EXPECT_EQ(handed, Lines{"home"});
}

// A path cut to the 512-byte buffer would name a different file: the file
// "kv.in" stands where the cut would land.
TEST_F(FileSearch, SkipsAPlaceWhosePathDoesNotFit) {
    std::string deep = database;
    // Built from parts of at most 100 characters, because file systems commonly limit one name to
    // 255. The result is 440 or 441 long, which leaves room for a last part that sets the exact
    // length.
    while (deep.size() < 440) {
        size_t step = std::min<size_t>(100, 440 - deep.size());
        deep.append("/").append(step, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    writeFile(current + "/kv.ini", "current");
    std::string name = "kv.ini";
    // Pad the directory so that directory/name is 512 characters, one too many.
    std::string padded = deep + "/" + std::string(512 - deep.size() - 2 - name.size(), 'p');
    ASSERT_EQ(mkdir(padded.c_str(), 0755), 0);
    std::string full = padded + "/" + name;
    ASSERT_EQ(full.size(), 512u);
    writeFile(full, "too long");
    writeFile(full.substr(0, 511), "cut");
    setenv("DB_DIRECTORY", padded.c_str(), 1);
    EXPECT_EQ(opened(name.c_str()), "current");

    // One character less fits the buffer with its terminating zero.
    std::string shorter = padded.substr(0, padded.size() - 1);
    // This directory has 504 characters; with the slash and the six of "kv.ini" the path has 511,
    // and the terminating zero takes the last byte.
    ASSERT_EQ(mkdir(shorter.c_str(), 0755), 0);
    writeFile(shorter + "/" + name, "fits");
    setenv("DB_DIRECTORY", shorter.c_str(), 1);
    EXPECT_EQ(opened(name.c_str()), "fits");
}

TEST_F(FileSearch, ReadCommandFileHandsOverEveryRead) {
    // Too long by one: dropped whole, so its end never runs as a command.
    const std::string longLine = std::string(508, 'x') + "quit";
    const std::string fits(511, 'f');
    // The zero byte needs the explicit length, since a plain literal would end at it. The reader
    // has to drop it and join "se" and "t".
    writeFile(current + "/commands.ini",
              "sd 5\n\nhash 64\n" + longLine + "\n" + fits + "\nse" + std::string("\0", 1) + "t\nlast");
    ::testing::internal::CaptureStdout();
    readCommandFile("commands.ini");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error (line longer than 511 characters in commands.ini): " + std::string(64, 'x') + "...\n");
    // Lines from a file keep their line feed, which does not count towards the 511 characters, and
    // the final line is handed over without one.
    EXPECT_EQ(handed, (Lines{"sd 5\n", "\n", "hash 64\n", fits + "\n", "set\n", "last"}));

    handed.clear();
    writeFile(current + "/ended.ini", "force\n");
    readCommandFile("ended.ini");
    // The read that finds the end of the file is handed over too, empty.
    EXPECT_EQ(handed, (Lines{"force\n", ""}));

    handed.clear();
    // A file found in none of the places causes no call of the handler, not even an empty one.
    readCommandFile("missing.ini");
    EXPECT_TRUE(handed.empty());
}
