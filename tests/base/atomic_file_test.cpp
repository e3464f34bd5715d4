/*
 * Checks that write_file_atomically replaces a file's whole contents and leaves no ".tmp" file
 * behind, whether it succeeds or fails. When the rename onto a directory fails, the directory
 * stays untouched. When the target's directory is missing, the reason mentions "cannot create".
 * Also checks how free_name_beside chooses an unused name next to a file.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "author/files.h"

namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeOrLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir / "settings.ini";
    std::string why;
    ASSERT_TRUE(write_file_atomically(path, "first\n", &why)) << why;
    ASSERT_TRUE(write_file_atomically(path, "second\n", &why)) << why;
    EXPECT_EQ(read_file(path), (Bytes{'s', 'e', 'c', 'o', 'n', 'd', '\n'}));
    // A successful write also removes the temporary file it wrote first.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // The rename fails (a directory is in the way): the temporary file goes, nothing else moves.
    const std::string blocked = dir / "blocked";
    fs::create_directories(blocked + "/inside");
    EXPECT_FALSE(write_file_atomically(blocked, "x", &why));
    EXPECT_NE(why.find("cannot replace " + blocked), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(blocked + ".tmp"));
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));

    // No directory for the temporary file.
    EXPECT_FALSE(write_file_atomically(dir / "none/settings.ini", "x", &why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
}

TEST(AtomicFile, FreeNamesBesideAFile) {
    TempDir dir;
    const std::string path = dir / "s.ini";
    // With no file in the way, the suffix is simply appended. Once "s.ini.bad" and "s.ini.1.bad"
    // exist, the numbered names are tried in turn and the first free one, "s.ini.2.bad", is
    // returned.
    EXPECT_EQ(free_name_beside(path, ".bad"), path + ".bad");
    write_text_file(path + ".bad", "");
    write_text_file(path + ".1.bad", "");
    EXPECT_EQ(free_name_beside(path, ".bad"), path + ".2.bad");
}

}  // namespace
