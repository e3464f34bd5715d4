/*
 * Tests the settings file and how it meets the command line. settings_parse reads "key = value"
 * lines into a Settings and lists problems per line without dropping the good lines.
 * settings_format writes the values either as a fresh file or into the user's own text, keeping
 * its comments and order. settings_apply lays the settings under the command-line Options.
 * settings_load and settings_store work on the global `settings`, writing only when needed and
 * renaming an unreadable or damaged file aside. The SettingsOnDisk fixture resets that global
 * after each test.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "author/files.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

// Each case starts from a default Settings and its lambda makes the expected changes. Booleans
// accept yes, on, true, 1 and off. A leading '+' is allowed, and an empty language keeps the
// default. Only the first '=' splits, so the directory keeps its spaces, '#' and '='. Surrounding
// tabs, spaces and CR are trimmed. Lines starting with '#' or ';' are ignored.
TEST(SettingsFile, EveryKeyReadsItsValues) {
    struct Case {
        std::string line;
        std::function<void(Settings&)> expect;  // changes from the defaults
    };
    const Case cases[] = {
        {"language = french", [](Settings& s) { s.language = "french"; }},
        {"language =", [](Settings&) {}},
        {"fullscreen = yes", [](Settings& s) { s.fullscreen = true; }},
        {"fullscreen=on", [](Settings& s) { s.fullscreen = true; }},
        {"square_pixels = true", [](Settings& s) { s.square = true; }},
        {"scale = sharp", [](Settings& s) { s.scale = ScaleMode::sharp; }},
        {"scale = smooth", [](Settings& s) { s.scale = ScaleMode::smooth; }},
        {"master_volume = 0", [](Settings& s) { s.master_volume = 0; }},
        {"effects_volume = +40", [](Settings& s) { s.effects_volume = 40; }},
        {"music_volume = 7", [](Settings& s) { s.music_volume = 7; }},
        {"cd_volume = 99", [](Settings& s) { s.cd_volume = 99; }},
        {"mute = 1", [](Settings& s) { s.mute = true; }},
        {"pause_on_focus_loss = off", [](Settings& s) { s.pause_on_focus_loss = false; }},
        {"gamepad_hotspot_aid = yes", [](Settings& s) { s.gamepad_hotspot_aid = true; }},
        {"last_game_dir = /media/cd rom/#1 = x",
         [](Settings& s) { s.last_game_dir = "/media/cd rom/#1 = x"; }},
        {"window_size = 800x600",
         [](Settings& s) {
             s.window_width = 800;
             s.window_height = 600;
         }},
        {"window_position = -5, 40",
         [](Settings& s) {
             s.window_placed = true;
             s.window_x = -5;
             s.window_y = 40;
         }},
        {"\t mute  =  yes \r", [](Settings& s) { s.mute = true; }},
        {"# mute = yes", [](Settings&) {}},
        {"; mute = yes", [](Settings&) {}},
        {"mute = yes\nmute = no", [](Settings&) {}},  // the last one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<SettingsProblem> problems;
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(settings_parse(c.line, &problems), expected);
        EXPECT_TRUE(problems.empty());
    }
}

// Keys are case-sensitive. Volumes must lie in 0 to 100, so 101 and −1 fail. An oversized number,
// a zero width, a missing height, a third coordinate, a 64-character language and a control byte
// in a path are each rejected. Only the offending line is named.
TEST(SettingsFile, LinesThatCannotBeReadKeepTheDefaultsAndAreNamed) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {"mute", "not a \"key = value\" line"},
        {"volume = 50", "unknown key 'volume'"},
        {"Mute = yes", "unknown key 'Mute'"},
        {"mute = maybe", "'maybe' is not a value for mute"},
        {"master_volume = 101", "'101' is not a value for master_volume"},
        {"master_volume = -1", "'-1' is not a value for master_volume"},
        {"music_volume = 5%", "'5%' is not a value for music_volume"},
        {"cd_volume = 99999999999", "'99999999999' is not a value for cd_volume"},
        {"scale = blurry", "'blurry' is not a value for scale"},
        {"window_size = 0x600", "'0x600' is not a value for window_size"},
        {"window_size = 800", "'800' is not a value for window_size"},
        {"window_position = 1,2,3", "'1,2,3' is not a value for window_position"},
        {"language = " + std::string(64, 'x'),
         "'" + std::string(64, 'x') + "' is not a value for language"},
        {"last_game_dir = a\x01"
         "b",
         "'a\x01"
         "b' is not a value for last_game_dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<SettingsProblem> problems;
        // The lines around the bad one are still read.
        Settings s = settings_parse("fullscreen = yes\n" + c.line + "\ncd_volume = 3\n", &problems);
        Settings expected;
        expected.fullscreen = true;
        expected.cd_volume = 3;
        EXPECT_EQ(s, expected);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 2);
        EXPECT_EQ(problems[0].reason, c.reason);
    }
}

TEST(SettingsFile, WritingKeepsTheUsersLinesAndReadsBackTheSame) {
    Settings s;
    s.language = "danish";
    s.master_volume = 30;
    s.mute = true;
    s.last_game_dir = "C:\\Games\\Velmorrow CD";
    s.window_width = 1024;
    s.window_height = 768;

    // A fresh file: every key, each reading back.
    std::string fresh = settings_format(s, "");
    // A fresh file starts with a header comment and writes an unplaced position as the word
    // 'default'.
    EXPECT_EQ(fresh.rfind("# vornex settings", 0), 0u);
    std::vector<SettingsProblem> problems;
    EXPECT_EQ(settings_parse(fresh, &problems), s);
    EXPECT_TRUE(problems.empty());
    EXPECT_NE(fresh.find("window_position = default\n"), std::string::npos);

    // An edited file: comments, blank lines and order stay; the values change in place; a bad
    // line and a repeated key go; missing keys are added at the end.
    const std::string edited =
        "# my settings\r\n"
        "\n"
        "  mute = no\r\n"
        "volume = 3\n"
        "master_volume = 100\n"
        "mute = no\n";
    // Worked through the edited text: CRLF becomes LF, and the indented 'mute = no' becomes 'mute
    // = yes'. The unknown 'volume' line is dropped, master_volume changes from 100 to 30, and the
    // second 'mute' is removed. 'language' is the first missing key appended after the user's
    // lines.
    std::string written = settings_format(s, edited);
    EXPECT_EQ(
        written.rfind("# my settings\n\nmute = yes\nmaster_volume = 30\nlanguage = danish\n", 0),
        0u)
        << written;
    EXPECT_EQ(written.find("\nvolume = 3"), std::string::npos);
    EXPECT_EQ(settings_parse(written, &problems), s);
    EXPECT_TRUE(problems.empty());
    // Formatting the written text again gives it back unchanged, so repeated saves do not drift.
    EXPECT_EQ(settings_format(s, written), written);
}

TEST(SettingsFile, CommandLineOverridesForTheRun) {
    Settings s;
    s.language = "french";
    s.fullscreen = true;
    Options plain;
    // With no options given on the command line, language and fullscreen come from the settings.
    Options applied = settings_apply(plain, s);
    EXPECT_EQ(applied.language, "french");
    EXPECT_TRUE(applied.fullscreen);
    EXPECT_FALSE(applied.square);

    Options named;
    named.language = "german";
    named.language_given = true;
    named.square = true;
    // `language_given` keeps the command-line language over the settings' one. A `square` already
    // true in the options stays true even though the settings leave it false.
    applied = settings_apply(named, s);
    EXPECT_EQ(applied.language, "german");
    EXPECT_TRUE(applied.square);
}

class SettingsOnDisk : public testing::Test {
  protected:
    // Each test gets its own temporary directory, so the `.bad` and `.tmp` checks cannot see
    // another test's files.
    TempDir dir{"vornex-settings"};
    std::string path = dir / "settings.ini";
    void TearDown() override { settings = SettingsState{}; }
};

// A missing file is not reported. The first store still writes a fresh file because none existed.
TEST_F(SettingsOnDisk, MissingFileGivesTheDefaultsAndIsWrittenOnlyWhenSomethingChanged) {
    testing::internal::CaptureStderr();
    settings_load(path);
    EXPECT_EQ(settings.values, Settings{});
    EXPECT_TRUE(settings_store());
    EXPECT_TRUE(fs::exists(path));  // a fresh file with every key
    std::string first = read_text(path);

    // Unchanged values: nothing is written, not even to put a removed file back.
    settings_load(path);
    fs::remove(path);
    EXPECT_TRUE(settings_store());
    EXPECT_FALSE(fs::exists(path));

    ASSERT_TRUE(write_text_file(path, first));
    settings_load(path);
    settings.values.master_volume = 60;
    // A changed value is written, and no `.tmp` file is left beside the result.
    EXPECT_TRUE(settings_store());
    EXPECT_NE(read_text(path).find("master_volume = 60\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SettingsOnDisk, DamagedFileIsNamedOnceAndKeptAside) {
    const std::string damaged = "# mine\nmusic_volume = 20\nmusic_volume = loud\nvolume 3\n";
    ASSERT_TRUE(write_text_file(path, damaged));
    ASSERT_TRUE(write_text_file(path + ".bad", "an older bad file"));
    testing::internal::CaptureStderr();
    settings_load(path);
    // `.bad` already exists, so the damaged file is moved to `.1.bad` and the older one is left
    // alone. The original path no longer exists afterwards.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: " + path +
                  " line 3: 'loud' is not a value for music_volume (and 1 more); " +
                  "using the defaults for it, the file is kept as " + path + ".1.bad\n");
    EXPECT_EQ(settings.values.music_volume, 20);
    EXPECT_EQ(read_text(path + ".1.bad"), damaged);
    EXPECT_EQ(read_text(path + ".bad"), "an older bad file");
    EXPECT_FALSE(fs::exists(path));

    // The next write makes a good file with the user's comment, and leaves the kept ones.
    EXPECT_TRUE(settings_store());
    std::string written = read_text(path);
    EXPECT_EQ(written.rfind("# mine\nmusic_volume = 20\n", 0), 0u) << written;
    EXPECT_EQ(read_text(path + ".1.bad"), damaged);
}

TEST_F(SettingsOnDisk, UnreadableFileIsNamedAndNeverReplaced) {
    // A directory where the file should be cannot be read as one.
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    settings_load(path);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "settings: " + path +
                       " cannot read it; using the defaults for it, the file is " + "kept as " +
                       path + ".bad\n");
    EXPECT_EQ(settings.values, Settings{});
    EXPECT_TRUE(fs::is_directory(path + ".bad"));
}

}  // namespace
