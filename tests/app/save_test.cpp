/*
 * Tests the save file and where it lives. save_format and save_parse must round-trip a SavedGame,
 * which holds the disc, the language and a position made of a shot name, a return stack and a
 * choice seed. save_problem must give a status and message for each kind of unusable save.
 * disc_identity is computed from an indexed game directory. save_write can keep the previous save
 * aside. The DiscIdentity fixture clears the global file index and name tables before each
 * computation and after each test, because identity_of works through that shared state.
 */
#include "app/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "author/files.h"
#include "author/shot.h"
#include "base/file_index.h"
#include "base/resolve.h"

namespace {

namespace fs = std::filesystem;

// Used both as the disc written into saves and as the disc that save_parse expects. A different
// disc makes a save `foreign`.
const std::string kDisc = "0123456789abcdef";

// The shot name's space and '%' are percent-encoded (%20, %25), and so are the non-printing bytes
// in the return names. The '=' inside a value is left as it is. The stack is filled to exactly
// ENGINE_RETURN_STACK_SIZE entries, one of them empty. The choice seed −32768 is accepted, while
// 40000 is rejected below.
TEST(SaveFile, RoundTripKeepsOddNamesAndAFullStack) {
    SavedGame game{kDisc, "french", {"two words%", {}, -32768}};
    for (int i = 0; i < ENGINE_RETURN_STACK_SIZE; ++i)
        game.position.return_stack.push_back(i == 3 ? std::string()
                                                    : "r\x01\x7F=" + std::to_string(i));
    const std::string text = save_format(game);
    // rfind with position 0 is a starts-with check, so only the first return line's encoding is
    // pinned.
    EXPECT_EQ(text.rfind("vornex save 1\ndisc = 0123456789abcdef\nlanguage = french\n"
                         "shot = two%20words%25\nchoice_seed = -32768\nreturn = r%01%7F=0\n",
                         0),
              0u)
        << text;
    SaveRead r = save_parse(text, kDisc);
    ASSERT_EQ(r.status, SaveStatus::ok) << r.reason;
    EXPECT_EQ(r.game, game);
}

// The messages show that a non-numeric version and version 0 both count as "no format version". A
// higher version is `too_new` whatever follows it. A line needs spaces around '='. A shot name
// that is empty or 66 characters long is rejected. A duplicate key is named by the line where it
// repeats. A trailing CRLF blank line is still usable.
TEST(SaveFile, SavesThatCannotBeUsedSayWhy) {
    const std::string head = "vornex save 1\ndisc = " + kDisc + "\n";
    const std::string body = "language = english\nshot = HALL\nchoice_seed = 3\n";
    struct Case {
        std::string text;
        SaveStatus status;
        std::string problem;
    };
    const Case cases[] = {
        {"", SaveStatus::damaged, "is damaged (an empty file)"},
        {"PNG\r\n", SaveStatus::damaged, "is damaged (not a vornex save)"},
        {"vornex save one\n", SaveStatus::damaged, "is damaged (line 1: no format version)"},
        {"vornex save 0\n", SaveStatus::damaged, "is damaged (line 1: no format version)"},
        {"vornex save 2\nanything at all", SaveStatus::too_new,
         "was written by a newer vornex (format 2)"},
        {head + body + "sound = on\n", SaveStatus::damaged,
         "is damaged (line 6: unknown key 'sound')"},
        {head + body + "shot=HALL\n", SaveStatus::damaged,
         "is damaged (line 6: not a \"key = value\" line)"},
        {head + body + "shot = HALL\n", SaveStatus::damaged, "is damaged (line 6: a second shot)"},
        {head + "language = english\nshot = HALL\nchoice_seed = 40000\n", SaveStatus::damaged,
         "is damaged (line 5: a choice_seed out of range)"},
        {head + "language = english\nshot = \nchoice_seed = 1\n", SaveStatus::damaged,
         "is damaged (line 4: a shot name that cannot be used)"},
        {head + "language = english\nshot = " + std::string(66, 's') + "\nchoice_seed = 1\n",
         SaveStatus::damaged, "is damaged (line 4: a shot name that cannot be used)"},
        {head + body + "return = a%2\n", SaveStatus::damaged,
         "is damaged (line 6: a value that cannot be read)"},
        {head + body + "return = a b\n", SaveStatus::damaged,
         "is damaged (line 6: a value that cannot be read)"},
        {head + "shot = HALL\nchoice_seed = 3\n", SaveStatus::damaged,
         "is damaged (disc, language, shot or choice_seed is missing)"},
        {"vornex save 1\ndisc = fedcba9876543210\n" + body, SaveStatus::foreign,
         "belongs to another game disc"},
        {head + body + "\r\n", SaveStatus::ok, "can be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SaveRead r = save_parse(c.text, kDisc);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(save_problem(r), c.problem);
    }
    std::string full = head + body;
    for (int i = 0; i <= ENGINE_RETURN_STACK_SIZE; ++i)
        full += "return = x\n";
    EXPECT_EQ(save_problem(save_parse(full, kDisc)),
              "is damaged (line 57: more return names than the stack holds)");
}

class DiscIdentity : public testing::Test {
  protected:
    void TearDown() override {
        file_index_clear();
        name_tables_clear();
    }
    // The index must be cleared and rebuilt from `dir`, and the name tables reloaded, before
    // disc_identity is called. Otherwise the identity would reflect the previous directory.
    static std::string identity_of(const TempDir& dir) {
        file_index_clear();
        name_tables_clear();
        index_directory(dir.str().c_str(), "", 0);
        load_name_tables();
        return disc_identity();
    }
    // Writes a start shot that names a picture, a FILES.MAP, and an extra text file. The test
    // shows that the shot and the map change the identity, while the extra file does not.
    static void write_game(const TempDir& dir, const std::string& map) {
        DraftShot start;
        start.graphics.picture = "SKY.PIC";
        write_file(dir / "STARTSHOT", dtv3_shot(start));
        write_text_file(dir / "KESP/FILES.MAP", map);
        write_text_file(dir / "KESP/OTHER.TXT", "not part of the identity");
    }
};

// The identity is 16 characters long. It is equal for two directories with equal content, and
// unchanged when OTHER.TXT changes. It differs when the map's target changes, or when the map is
// restored but the start shot names another picture.
TEST_F(DiscIdentity, FollowsTheContentNotThePath) {
    TempDir a("vornex-disc-a"), b("vornex-disc-b");
    write_game(a, "SKY.PIC=pics/sky.pic\n");
    write_game(b, "SKY.PIC=pics/sky.pic\n");
    const std::string id = identity_of(a);
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(identity_of(b), id);  // a copy elsewhere
    write_text_file(b / "KESP/OTHER.TXT", "changed");
    EXPECT_EQ(identity_of(b), id);
    write_text_file(b / "KESP/FILES.MAP", "SKY.PIC=pics/sky2.pic\n");
    EXPECT_NE(identity_of(b), id);
    write_game(b, "SKY.PIC=pics/sky.pic\n");
    DraftShot other;
    other.graphics.picture = "SEA.PIC";
    write_file(b / "STARTSHOT", dtv3_shot(other));
    EXPECT_NE(identity_of(b), id);
}

// With keep set to true, an existing save is moved to `.previous.save` before writing. The first
// write has nothing to keep, so no previous file appears. With false, the old previous file is
// left as it was and still holds `first`. Reading an absent path gives `missing`.
TEST(SaveFile, WritingKeepsTheSaveBeforeItWhenAsked) {
    TempDir dir;
    const std::string path = save_path(dir.str() + "/", kDisc);
    EXPECT_EQ(fs::path(path).filename(), "disc-" + kDisc + ".save");
    SavedGame first{kDisc, "english", {"HALL", {}, 1}};
    SavedGame second{kDisc, "english", {"ROOM", {"HALL"}, 2}};
    std::string why;
    ASSERT_TRUE(save_write(path, first, true, &why)) << why;
    EXPECT_FALSE(fs::exists(dir / ("disc-" + kDisc + ".previous.save")));
    ASSERT_TRUE(save_write(path, second, true, &why)) << why;
    EXPECT_EQ(save_read(path, kDisc).game, second);
    EXPECT_EQ(save_read(dir / ("disc-" + kDisc + ".previous.save"), kDisc).game, first);
    ASSERT_TRUE(save_write(path, first, false, &why)) << why;
    EXPECT_EQ(save_read(dir / ("disc-" + kDisc + ".previous.save"), kDisc).game, first);
    EXPECT_EQ(save_read(dir / "none.save", kDisc).status, SaveStatus::missing);
}

}  // namespace
