/*
 * Tests how a game file name becomes a path on disk. normalize_rel_path rewrites separators, and
 * language_path expands volume and LANGUAGE_DIR: prefixes. load_name_tables reads FILES.MAP,
 * FILES.TRN and MUSIC.SUB, and resolve_game_file tries its candidate paths in turn. The calls run
 * in order: index the directory with index_directory, then load the tables, then resolve names.
 * The file index, the tables and the language set by set_game_language are all global, so tests
 * clear them. A resolved path comes back in name_tables.result, and a fallback found by bare name
 * is reported on stderr.
 */
#include "base/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/files.h"
#include "base/file_index.h"

namespace {

class GameNames : public testing::Test {
  protected:
    void SetUp() override {
        file_index_clear();
        name_tables_clear();
    }
    void TearDown() override {
        file_index_clear();
        name_tables_clear();
    }
    // Writes the files (path, content) and indexes the directory.
    void build(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [path, text] : files)
            ASSERT_TRUE(write_text_file(dir / path, text));
        index_directory(dir.str().c_str(), "", 0);
    }
    void load_tables() { load_name_tables(); }
    static std::string found(const NameMap& map, const std::string& key) {
        const char* v = name_map_find(map, key);
        return v ? v : "<none>";
    }
    std::string resolved(const char* name) {
        const char* r = resolve_game_file(name);
        return r ? r : "<none>";
    }
    // A fresh temporary directory for each test, which build writes into and indexes.
    TempDir dir;
};

// Only separators change: backslashes become slashes, runs of separators collapse to one, leading
// ones are dropped and a trailing one is kept. Dot segments pass through untouched.
TEST(NormalizeRelPath, SlashesOnlyAreRewritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"KESP\\\\Pics//Title.iff", "KESP/Pics/Title.iff"},
        {"//lead/ing", "lead/ing"},
        {"\\a\\b\\", "a/b/"},
        {"./x/../y", "./x/../y"},
        {"", ""},
    };
    for (auto [in, out] : cases) {
        char buf[512];
        normalize_rel_path(in, buf);
        EXPECT_STREQ(buf, out) << in;
    }
    char buf[512];
    // Output is cut to fit the 512-byte buffer, leaving 511 characters plus the terminator.
    normalize_rel_path(std::string(600, 'n'), buf);
    EXPECT_EQ(std::string(buf), std::string(511, 'n'));
}

TEST(LanguagePath, VolumesAndLanguageDirectories) {
    name_tables_clear();
    // The language is stored in lower case, and an empty name leaves the previous language in
    // place.
    set_game_language("FRENCH");
    EXPECT_STREQ(name_tables.language, "french");
    set_game_language("");
    EXPECT_STREQ(name_tables.language, "french");
    struct Case {
        const char* name;
        bool prefix;
        const char* out;
    };
    // A LANGUAGE_DIR: prefix, matched in any case, becomes the language directory. With prefix
    // true the result is placed under kesp/. Any other text up to the first colon is dropped
    // together with the colon, so C:\x.iff keeps its backslash and a:b:c keeps b:c.
    const Case cases[] = {
        {"LANGUAGE_DIR:speech/a.voc", true, "kesp/french/speech/a.voc"},
        {"language_dir:a.voc", false, "french/a.voc"},
        {"CDKESP:pics/b.iff", true, "kesp/pics/b.iff"},
        {"C:\\x.iff", false, "\\x.iff"},
        {":rooted", false, "rooted"},
        {"plain.iff", true, "kesp/plain.iff"},
        {"a:b:c", false, "b:c"},
    };
    for (const Case& c : cases) {
        char out[600];
        language_path(c.name, c.prefix, out);
        EXPECT_STREQ(out, c.out) << c.name;
    }
    char out[600];
    // The 600-byte buffer bounds the result: 5 bytes of kesp/ plus 594 l's plus the terminator
    // make 600.
    language_path(std::string(700, 'l'), true, out);
    EXPECT_EQ(std::string(out), "kesp/" + std::string(594, 'l'));
    // Cleared again because this plain TEST has no fixture to reset the global tables for the
    // tests that follow.
    name_tables_clear();
}

// FILES.MAP lines split at the first '=', and a lone \r also ends a line. A final line with no
// newline is still read.
TEST_F(GameNames, TableLinesAndTheirEntries) {
    build({{"kesp/files.map",
            "KEY =  value\r\n\r\n  spaced\t= v2 \t\n"
            "no separator here\nKEY=later\n=novalue\nnokey=\nempty=\t\n"
            "a=b=c\r\rlast=one"},
           {"kesp/music.sub", "THEME \t !music\\theme.voc  \nSOLO\nTWO WORDS here\n"},
           {"kesp/files.trn", std::string("before=x\nNUL\0after=y\n", 22)}});
    load_tables();
    // The blank before '=' is dropped from the key and the blanks after it from the value, and
    // keys match without case. The later KEY=later does not replace this first value.
    EXPECT_EQ(found(name_tables.file_map, "key"), "value");
    // Leading blanks of a key are kept, and so are trailing blanks and tabs of a value.
    EXPECT_EQ(found(name_tables.file_map, "  spaced"), "v2 \t");
    EXPECT_EQ(found(name_tables.file_map, "spaced"), "<none>");
    EXPECT_EQ(found(name_tables.file_map, "a"), "b=c");
    EXPECT_EQ(found(name_tables.file_map, "last"), "one");
    EXPECT_EQ(found(name_tables.file_map, "nokey"), "<none>");
    EXPECT_EQ(found(name_tables.file_map, "empty"), "<none>");
    // Four entries remain. Lines with no '=', an empty key, an empty value or a value of only
    // blanks add nothing.
    EXPECT_EQ(name_tables.file_map.count, 4u);
    // MUSIC.SUB splits at the first run of blanks rather than at '='. SOLO has no value, so it
    // adds nothing.
    EXPECT_EQ(found(name_tables.music_sub, "theme"), "!music\\theme.voc  ");
    EXPECT_EQ(found(name_tables.music_sub, "two"), "WORDS here");
    EXPECT_EQ(name_tables.music_sub.count, 2u);
    EXPECT_EQ(found(name_tables.file_trn, "before"), "x");
    // Nothing after the NUL byte is read as an entry.
    EXPECT_EQ(found(name_tables.file_trn, "after"), "<none>");
}

TEST_F(GameNames, MissingTablesLeaveTheirMapsEmpty) {
    build({{"STARTSHOT", ""}});
    load_tables();
    EXPECT_EQ(name_tables.file_map.count + name_tables.file_trn.count + name_tables.music_sub.count,
              0u);
    // With no tables at all, a name still resolves straight through the file index.
    EXPECT_EQ(resolved("startshot"), dir.str() + "/STARTSHOT");
}

// A mapped name is looked for under kesp/ before the game root, yet an unmapped plain name is
// tried at the root before kesp/. A FILES.MAP entry wins over the literal name. A FILES.TRN entry
// is translated first and then mapped, so translated reaches target.iff through ALIAS. A
// LANGUAGE_DIR: target tries kesp/french before french. Only when every candidate misses does a
// unique bare name from by_name answer, with a note.
TEST_F(GameNames, ResolutionTriesItsCandidatesInOrder) {
    // Each case has the same tables; the files present decide which step answers.
    const std::string map =
        "MAPPED=pics/m.iff\nLANG=LANGUAGE_DIR:talk.voc\nVOL=CDKESP:vol.iff\n"
        "ALIAS=target.iff\n";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* expected;  // relative to the game directory, or nullptr for none
        bool note;
    };
    const Case cases[] = {
        {"MAPPED", {"kesp/pics/m.iff", "pics/m.iff"}, "kesp/pics/m.iff", false},
        {"MAPPED", {"pics/m.iff", "mapped"}, "pics/m.iff", false},
        {"plain.iff", {"plain.iff", "kesp/plain.iff"}, "plain.iff", false},
        {"plain.iff", {"kesp/plain.iff"}, "kesp/plain.iff", false},
        {"Dir\\\\Sub//Pic.IFF", {"kesp/dir/sub/pic.iff"}, "kesp/dir/sub/pic.iff", false},
        {"LANG", {"kesp/french/talk.voc", "french/talk.voc"}, "kesp/french/talk.voc", false},
        {"LANG", {"french/talk.voc", "english/talk.voc"}, "french/talk.voc", false},
        {"VOL", {"vol.iff"}, "vol.iff", false},
        {"translated", {"kesp/target.iff"}, "kesp/target.iff", false},
        {"stray.iff", {"deep/down/stray.iff"}, "deep/down/stray.iff", true},
        {"sub/stray.iff", {"deep/stray.iff"}, "deep/stray.iff", true},
        {"sub\\stray.iff", {"deep/stray.iff"}, nullptr, false},  // a backslash is no separator here
        {"twice.iff", {"a/twice.iff", "b/twice.iff"}, nullptr, false},
        {"MAPPED", {}, nullptr, false},
        {"", {"kesp/x"}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + (c.expected ? c.expected : "none"));
        file_index_clear();
        name_tables_clear();
        // Every case resolves in french, so LANGUAGE_DIR: targets expand to french directories.
        set_game_language("french");
        TempDir game;
        ASSERT_TRUE(write_text_file(game / "kesp/files.map", map));
        ASSERT_TRUE(write_text_file(game / "kesp/files.trn", "translated=ALIAS\n"));
        for (const std::string& f : c.files)
            ASSERT_TRUE(write_text_file(game / f, ""));
        index_directory(game.str().c_str(), "", 0);
        load_tables();
        // Stderr is captured around the call alone, because the fallback note is part of the
        // expected result.
        testing::internal::CaptureStderr();
        const char* r = resolve_game_file(c.name);
        std::string err = testing::internal::GetCapturedStderr();
        // An ambiguous bare name, an empty request or a mapped name with no file gives null and
        // prints nothing.
        if (!c.expected) {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(err, "");
            continue;
        }
        std::string want = game / c.expected;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r), want);
        // The result is handed back in the shared name_tables.result buffer rather than in memory
        // of its own.
        EXPECT_EQ(r, name_tables.result);
        EXPECT_EQ(err, c.note
                           ? "note: '" + std::string(c.name) + "' not found, using " + want + "\n"
                           : "");
    }
}

// When a translated name misses and the bare-name fallback finds the file, the note names the name
// asked for, old, not the translated new.iff.
TEST_F(GameNames, ATranslatedNameFallingBackNamesTheRequestedName) {
    build({{"kesp/files.trn", "OLD=new.iff\n"}, {"x/y/new.iff", ""}});
    load_tables();
    testing::internal::CaptureStderr();
    EXPECT_EQ(resolved("old"), dir.str() + "/x/y/new.iff");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "note: 'old' not found, using " + dir.str() + "/x/y/new.iff\n");
}

}  // namespace
