#include "app/menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/files.h"

namespace {

// An installed tree under root: prefix/bin/ holds the executable, the demo disc lies where an
// install puts it, and a game the settings may remember lies in root/cd.
TEST(MenuDataDir, RememberedGameThenInstalledDemoThenTheSearch) {
    const std::string demo = std::string("prefix/bin/") + installed_demo_from_bin();
    struct Case {
        const char* what;
        std::vector<std::string> files;         // below root
        std::optional<std::string> remembered;  // below root; "" stays empty
        std::optional<std::string> expected;    // below root, or a path as found
    };
    const Case cases[] = {
        {"the remembered game first", {"cd/STARTSHOT", demo + "/STARTSHOT"}, "cd", "cd"},
        {"a remembered directory without a game is passed over",
         {"cd/readme.txt", demo + "/KESP/FILES.MAP"},
         "cd",
         "prefix/share/vornex/demo"},
        {"a remembered directory that is gone",
         {demo + "/STARTSHOT"},
         "gone",
         "prefix/share/vornex/demo"},
        {"an empty remembered text", {demo + "/STARTSHOT"}, "", "prefix/share/vornex/demo"},
        {"no demo: the search beside the executable",
         {"prefix/bin/data/STARTSHOT"},
         std::nullopt,
         "prefix/bin/data"},
        {"nothing anywhere", {"prefix/bin/vornex"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        make_files(root, c.files);
        std::optional<std::string> remembered;
        if (c.remembered) remembered = c.remembered->empty() ? "" : root / *c.remembered;
        TempDir work;  // the working directory holds no game
        InDirectory in(work.str());
        const std::string base = root / "prefix/bin/";
        std::optional<std::string> expected;
        if (c.expected) expected = root / *c.expected;
        EXPECT_EQ(menu_data_dir_from(base.c_str(), remembered), expected);
    }
}

TEST(MenuDataDir, WithoutTheExecutablesDirectoryTheWorkingDirectoryIsSearched) {
    TempDir work;
    make_files(work, {"STARTSHOT"});
    InDirectory in(work.str());
    EXPECT_EQ(menu_data_dir_from(nullptr, std::nullopt), ".");
}

}  // namespace
