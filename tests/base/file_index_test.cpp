/*
 * Tests the game-data directory probe and the global file index that index_directory fills from a
 * directory tree. The index is process-wide state, so each fixture test clears it before and after
 * it runs. The index keeps two NameMaps. by_path is keyed by the path relative to the game
 * directory. by_name is keyed by the bare file name, and its value becomes empty once that name
 * turns up twice. Lookups ignore case, and each value is the full on-disk path with its original
 * case.
 */
#include "base/file_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/files.h"
#include "base/platform.h"
#include "support/files.h"

namespace {

// Only an all-capital or all-lower-case marker counts. StartShot is rejected even though it spells
// STARTSHOT, and kesp/other.map shows that a KESP directory alone is not enough.
TEST(DataDir, ProbeAcceptsEitherMarkerInEitherCase) {
    struct Case {
        std::vector<std::string> files;
        bool accepted;
    };
    const Case cases[] = {
        {{"STARTSHOT"}, true},      {{"startshot"}, true},       {{"KESP/FILES.MAP"}, true},
        {{"kesp/files.map"}, true}, {{"kesp/other.map"}, false}, {{"StartShot"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        TempDir dir;
        make_files(dir, c.files);
        EXPECT_EQ(probe_data_dir(dir.str().c_str()), c.accepted);
    }
}

class Index : public testing::Test {
  protected:
    void SetUp() override { file_index_clear(); }
    void TearDown() override { file_index_clear(); }
    // Indexes the whole temporary directory as the game directory with an empty relative prefix,
    // so the keys below are paths from its root.
    void index(const TempDir& dir) { index_directory(dir.str().c_str(), "", 0); }
    static std::string found(const NameMap& map, const std::string& key) {
        const char* v = name_map_find(map, key);
        return v ? v : "<none>";
    }
};

TEST_F(Index, FilesByRelativePathAndBareName) {
    TempDir dir;
    make_files(dir, {"STARTSHOT", "KESP/FILES.MAP", "KESP/Pics/Title.ILBM", ".hidden"});
    index(dir);
    // The hidden file counts too, giving four entries; the KESP and Pics directories themselves
    // add none.
    EXPECT_EQ(file_index.by_path.count, 4u);
    EXPECT_EQ(found(file_index.by_path, "kesp/pics/title.ilbm"),
              dir.str() + "/KESP/Pics/Title.ILBM");
    EXPECT_EQ(found(file_index.by_path, "KESP/FILES.map"), dir.str() + "/KESP/FILES.MAP");
    EXPECT_EQ(found(file_index.by_path, ".hidden"), dir.str() + "/.hidden");
    // by_name is keyed by the last path component only, so TITLE.ilbm finds a file two directories
    // down.
    EXPECT_EQ(found(file_index.by_name, "TITLE.ilbm"), dir.str() + "/KESP/Pics/Title.ILBM");
    EXPECT_EQ(found(file_index.by_path, "kesp"), "<none>");  // directories are not entries
}

TEST_F(Index, BareNamesSeenTwiceOrMoreAreAmbiguous) {
    for (int copies : {2, 3}) {
        SCOPED_TRACE(copies);
        // Cleared inside the loop as well, because the fixture only clears around the whole test
        // and the two-copy run would otherwise leave its entries behind.
        file_index_clear();
        TempDir dir;
        for (int i = 0; i < copies; ++i)
            make_files(dir, {"lang" + std::to_string(i) + "/pic.iff"});
        index(dir);
        EXPECT_EQ(found(file_index.by_name, "pic.iff"), "");
        EXPECT_EQ(file_index.by_path.count, static_cast<uint64_t>(copies));
    }
}

TEST_F(Index, PathsDifferingOnlyInCaseKeepTheFirstEnumerated) {
    TempDir dir;
    make_files(dir, {"Shot.dat", "SHOT.DAT"});
    std::string first;
    // Asks the platform which of the two spellings it lists first, since listing order is not
    // fixed and the first one listed is the one kept.
    platform_list_directory(dir.str().c_str(), [&](const char* name, bool) {
        if (first.empty() && name[0] == 'S') first = name;
    });
    index(dir);
    EXPECT_EQ(file_index.by_path.count, 1u);
    EXPECT_EQ(found(file_index.by_path, "shot.dat"), dir.str() + "/" + first);
    // The two spellings are one key to by_name as well, so the name is seen twice and is ambiguous
    // even though by_path kept a single entry.
    EXPECT_EQ(found(file_index.by_name, "shot.dat"), "");
}

// Files directly inside the eighth nested directory are indexed, but the ninth level is not
// entered, so deep9 is absent and the count stays 1.
TEST_F(Index, DescendsEightLevelsBelowTheGameDirectory) {
    TempDir dir;
    std::string eight = "1/2/3/4/5/6/7/8";
    make_files(dir, {eight + "/deep8", eight + "/9/deep9"});
    index(dir);
    EXPECT_EQ(found(file_index.by_path, eight + "/deep8"), dir.str() + "/" + eight + "/deep8");
    EXPECT_EQ(found(file_index.by_path, eight + "/9/deep9"), "<none>");
    EXPECT_EQ(file_index.by_path.count, 1u);
}

TEST_F(Index, EmptyDirectoriesOrAMissingDirectoryGiveNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "a/b");
    std::filesystem::create_directories(dir.path() / "c");
    index(dir);
    EXPECT_EQ(file_index.by_path.count, 0u);
    // A directory that does not exist is not an error; it just adds nothing.
    index_directory((dir / "missing").c_str(), "", 0);
    EXPECT_EQ(file_index.by_path.count, 0u);
}

}  // namespace
