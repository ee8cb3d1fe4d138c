// The manual pages as a user gets them: installed by cmake --install into
// section 6, and rendered by man without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/engine_process.h"

namespace {

// status is what pclose returns, a wait status and not a plain exit code, so only 0 is easy to
// read: the command ended normally with success. It stays -1 when the pipe could not be opened.
struct Command {
    int status;
    std::string out;
};

Command run(const std::string& command) {
    Command result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // Reads to the end before pclose, which waits for the command: one that is still writing into
    // a full pipe would never finish.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

}  // namespace

TEST(Manual, PagesAreInstalledAndRenderWithoutWarnings) {
    if (std::system("man --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "man (Debian package man-db) is missing";
    const std::string prefix = makeTempDirectory();
    const Command install = run("cmake --install '" KV_BUILD_DIR "' --prefix '" + prefix + "' 2>&1");
    ASSERT_EQ(install.status, 0) << install.out;
    struct Page {
        const char* name;
        const char* mentions[4];
    };
    // Each entry must appear literally in the rendered page, so changing the wording or the
    // formatting of a manual page can make this table fail.
    const Page pages[] = {
        {"korvalein", {"--version", "log off", "kv-4b.Brisk08.ini", "ptell"}},
        {"korvalein-arena", {"-engine COMMAND", "-sprt", "results.txt", "korvalein(6)"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string path = prefix + "/share/man/man6/" + page.name + ".6";
        ASSERT_TRUE(std::filesystem::exists(path)) << install.out;
        // Warnings go to standard error, which the second command keeps alone.
        const Command shown = run("MANWIDTH=80 man --warnings -l '" + path + "' 2>/dev/null");
        // The order of the redirections matters: standard error is first pointed at the pipe, and
        // only then is standard output thrown away. The other way round both would be lost and the
        // check would always pass.
        const Command warned = run("MANWIDTH=80 man --warnings -l '" + path + "' 2>&1 >/dev/null");
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(warned.out, "");
        // The line breaks on both sides require the heading to stand alone at the left margin, so
        // the same word inside the text does not count.
        for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"})
            EXPECT_NE(shown.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading << shown.out;
        for (const char* text : page.mentions) EXPECT_NE(shown.out.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/doc/korvalein/LICENSE"));
    std::filesystem::remove_all(prefix);
}
