#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace {

TEST(DataDir, ExecutableCandidatesInOrderThenWorkingDirectory) {
    // base is <root>/a/b/c/ ; the game directory sits at one of the candidate places.
    struct Case {
        std::string game;      // where STARTSHOT lives, relative to root
        std::string expected;  // the answer, after the base path
    };
    const Case cases[] = {
        {"a/b/c", ""},
        {"a/b", ".."},
        {"a", "../.."},
        {"", "../../.."},
        {"a/b/c/CDKESP", "CDKESP"},
        {"a/b/CDKESP", "../CDKESP"},
        {"a/b/c/data", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        TempDir root;
        std::string base = root / "a/b/c/";
        make_files(root, {c.game.empty() ? "STARTSHOT" : c.game + "/STARTSHOT", "a/b/c/x"});
        // A game in the working directory loses against every executable candidate.
        TempDir work;
        make_files(work, {"STARTSHOT"});
        InDirectory in(work.str());
        EXPECT_EQ(find_data_dir_from(base.c_str()), base + c.expected);
    }
}

TEST(DataDir, WorkingDirectoryCandidatesInOrder) {
    struct Case {
        std::string game;
        std::string cwd;
        std::string expected;
    };
    const Case cases[] = {
        {"w", "w", "."},
        {"", "w", ".."},
        {"", "w/x", "../.."},
        {"", "w/x/y", "../../.."},
        {"w/CDKESP", "w", "CDKESP"},
        {"CDKESP", "w", "../CDKESP"},
        {"w/data", "w", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game + " from " + c.cwd);
        TempDir root;
        make_files(root, {(c.game.empty() ? "" : c.game + "/") + "kesp/files.map", c.cwd + "/f"});
        TempDir exe;  // the executable's directory holds no game
        InDirectory in(root / c.cwd);
        EXPECT_EQ(find_data_dir_from((exe.str() + "/").c_str()), c.expected);
        EXPECT_EQ(find_data_dir_from(nullptr), c.expected);
    }
    TempDir empty;
    InDirectory in(empty.str());
    EXPECT_EQ(find_data_dir_from(nullptr), std::nullopt);
}

}  // namespace
