/*
 * Checks two name helpers against tables of cases: read_name_field, which copies a NUL-padded
 * fixed-width name field out of a ByteCursor into a C string and returns its length, and
 * avenue_from_name, which splits an avenue name into an action, flags and a target. Each row runs
 * under SCOPED_TRACE so that a failure names its row.
 */
#include "shot/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "author/bytes.h"

namespace {

TEST(ReadNameField, CopiesUpToNulOrThirtyOneBytesAndTrimsBlanks) {
    struct Case {
        const char* name;
        Bytes field;  // written as given, then padded with NUL to 32 bytes
        const char* want;
    };
    // Building from a string_view keeps embedded NULs, so rows written as
    // std::string_view("\0ROOM", 5) are not cut at their first NUL.
    auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    const Case cases[] = {
        {"plain name", text("ROOM"), "ROOM"},
        {"blanks before the NUL", text("ROOM    "), "ROOM"},
        {"first byte NUL", text(std::string_view("\0ROOM", 5)), ""},
        {"blanks only", text(std::string(32, ' ')), ""},
        {"32 non-NUL bytes", text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
        {"31 bytes then blank", text("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 "),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
        {"blank as the 31st byte", text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 X"),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
        {"trailing tab stays", text("ROOM\t"), "ROOM\t"},
        {"inner and leading blanks stay", text(" A B  "), " A B"},
        {"text after the NUL ignored", text(std::string_view("AB\0CD", 5)), "AB"},
        {"8-bit characters", Bytes{0xE9, 0x80, 0xFF}, "\xE9\x80\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        // Pads each field with NUL up to NAME_FIELD_WIDTH, so the "32 non-NUL bytes" row gets no
        // padding at all and shows that only 31 bytes are copied.
        w.raw(c.field).fill(NAME_FIELD_WIDTH - c.field.size());
        char out[FILE_NAME_SIZE];
        // Prefilling with 'x' makes a missing terminator or a byte written past the name fail
        // EXPECT_STREQ instead of passing on leftover zeros.
        std::memset(out, 'x', sizeof out);
        int length = read_name_field(ByteCursor(w.out.data(), w.out.size()), out);
        EXPECT_STREQ(out, c.want);
        // The length is taken after trimming: "ROOM    " gives 4 and the all-blank field gives 0.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.want)));
    }
}

TEST(ReadNameField, FieldCutByTheEndOfTheDataReadsNoFurther) {
    // Only 3 bytes of the field exist; the byte after them must not be read.
    const uint8_t bytes[] = {'A', 'B', 'C', 'Z'};
    char out[FILE_NAME_SIZE];
    // The cursor ends after 3 bytes while 'Z' sits in memory right behind them, so reading past
    // the cursor's end would give "ABCZ".
    EXPECT_EQ(read_name_field(ByteCursor(bytes, 3), out), 3);
    EXPECT_STREQ(out, "ABC");
}

// As the rows show, one leading '^' sets AVENUE_REMEMBER and is removed; then a leading '!' makes
// an external action whose target is the rest, with no further '^' handling; otherwise only the
// exact, case-sensitive words None, Return, Quit and Reset become actions with an empty target,
// and every other name, the empty one included, is a shot target.
TEST(AvenueFromName, FollowsTheNameGrammar) {
    struct Case {
        const char* name;
        int action;
        int flags;
        const char* target;
    };
    const Case cases[] = {
        {"None", ACTION_NONE, 0, ""},
        {"Return", ACTION_RETURN, 0, ""},
        {"Quit", ACTION_QUIT, 0, ""},
        {"Reset", ACTION_RESET, 0, ""},
        {"^Quit", ACTION_QUIT, AVENUE_REMEMBER, ""},
        {"^None", ACTION_NONE, AVENUE_REMEMBER, ""},
        {"^Return", ACTION_RETURN, AVENUE_REMEMBER, ""},
        {"return", ACTION_SHOT, 0, "return"},
        {"NONE", ACTION_SHOT, 0, "NONE"},
        {"Quit2", ACTION_SHOT, 0, "Quit2"},
        {"!PLAYER.EXE", ACTION_EXTERNAL, 0, "PLAYER.EXE"},
        {"^!PLAYER", ACTION_EXTERNAL, AVENUE_REMEMBER, "PLAYER"},
        {"!^PLAYER", ACTION_EXTERNAL, 0, "^PLAYER"},
        {"!", ACTION_EXTERNAL, 0, ""},
        {"^^HALL", ACTION_SHOT, AVENUE_REMEMBER, "^HALL"},
        {"^HALL", ACTION_SHOT, AVENUE_REMEMBER, "HALL"},
        {"HALL", ACTION_SHOT, 0, "HALL"},
        {"^", ACTION_SHOT, AVENUE_REMEMBER, ""},
        {"", ACTION_SHOT, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Avenue avenue = avenue_from_name(c.name);
        EXPECT_EQ(avenue.action, c.action);
        EXPECT_EQ(avenue.flags, c.flags);
        EXPECT_STREQ(avenue.target, c.target);
        // Fields a name cannot express get the same defaults in every row.
        EXPECT_EQ(avenue.weight, 1);
        EXPECT_FALSE(avenue.frame_mask.has_value());
        EXPECT_EQ(avenue.audio_cue, nullptr);
        EXPECT_EQ(avenue.cd_cue, nullptr);
    }
}

TEST(AvenueFromName, TargetIsCutToThirtyTwoCharacters) {
    std::string long_name(40, 'S');
    Avenue avenue = avenue_from_name(long_name);
    EXPECT_EQ(std::string(avenue.target), long_name.substr(0, 32));
}

}  // namespace
