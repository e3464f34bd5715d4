/*
 * Tests the replay text format by reading it back and by writing it. The `read` helper calls
 * replay_next on one ReplayReader until it returns something other than an item. It collects each
 * item, whether reading stopped at the end or at an error, and the settings the reader gathered.
 * The builders `ticks`, `point` and `simple` make expected items with only the fields that matter
 * set, so equality also checks that every other field keeps its default. The cases cover a
 * hand-written file, a table of bad inputs whose messages must match exactly from both the
 * stepping reader and replay_validate, and a round trip through the writers.
 */
#include "app/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Result of reading a whole text. `ok` is true only when the loop stopped at ReplayStep::end;
// otherwise `error` holds replay_next's message.
struct Read {
    bool ok = false;
    std::string error;
    ReplaySettings settings;
    std::vector<ReplayItem> items;
};

Read read(const std::string& text) {
    Read r;
    ReplayReader reader(text);
    ReplayItem item;
    ReplayStep step;
    // The same `item` object is reused for every step, so pushing a copy each time is what keeps
    // the earlier items. Any step other than `item` stops the loop, whether it is the end or a
    // failure.
    while ((step = replay_next(reader, &item, &r.error)) == ReplayStep::item)
        r.items.push_back(item);
    r.ok = step == ReplayStep::end;
    // The settings are copied even when reading failed, so the struct shows whatever the reader
    // gathered before it stopped.
    r.settings = reader.settings;
    return r;
}

// The kind is left at ReplayItem's default, and the expected lists compare 'tick' and 'ticks'
// lines against that default.
ReplayItem ticks(uint64_t first, uint64_t last, uint64_t step, uint32_t line) {
    ReplayItem i;
    i.first = first;
    i.last = last;
    i.step = step;
    i.line = line;
    return i;
}

ReplayItem point(ReplayKind kind, int32_t x, int32_t y, uint32_t line) {
    ReplayItem i;
    i.kind = kind;
    i.x = x;
    i.y = y;
    i.line = line;
    return i;
}

ReplayItem simple(ReplayKind kind, int32_t code, uint32_t line) {
    ReplayItem i;
    i.kind = kind;
    i.code = code;
    i.line = line;
    return i;
}

TEST(ReplayFile, ReadsTheFormatAsWrittenByHand) {
    const Read r = read(
        "# a session\r\n"
        "vornex-replay 1\r\n"
        "seed 5                 # then any of: start NAME, lang NAME, nofade\r\n"
        "start the hall\r\n"
        "lang french\n"
        "nofade\n"
        "\n"
        "ticks 0 3000 5         # engine clock readings\n"
        "tick 3003\n"
        "tick 3003\n"
        "ticks 3010 3010 7      # one reading: the step does not count\n"
        "a 160 100\n"
        "\t b\n"
        "key 3\n"
        "move -4 199\n"
        "  # a comment line\n"
        "key 13");
    ASSERT_TRUE(r.ok) << r.error;
    ReplaySettings settings;
    settings.seed = 5;
    settings.start = "the hall";
    settings.lang = "french";
    settings.nofade = true;
    EXPECT_EQ(r.settings, settings);
    const std::vector<ReplayItem> expected = {
        ticks(0, 3000, 5, 8),
        ticks(3003, 3003, 1, 9),
        ticks(3003, 3003, 1, 10),
        ticks(3010, 3010, 1, 11),
        point(ReplayKind::button_a, 160, 100, 12),
        simple(ReplayKind::button_b, 0, 13),
        simple(ReplayKind::key, 3, 14),
        point(ReplayKind::move, -4, 199, 15),
        simple(ReplayKind::key, 13, 17),
    };
    EXPECT_EQ(r.items, expected);
}

TEST(ReplayFile, DamagedForeignOrBackwardFilesNameTheLine) {
    const std::string head = "vornex-replay 1\n";
    // `text` is a std::string so that the last case's NUL byte, kept by the `s` suffix, reaches
    // the reader instead of ending the literal.
    struct Case {
        std::string text;
        std::string error;
    };
    // Worked numbers: in 'ticks 0 100 7', 100 is not a whole number of 7s (14 × 7 = 98).
    // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value. 'ticks 0
    // 18446744073709551615 1' would give 2^64 readings, which is over the limit. 2147483648 is one
    // past the largest int32_t, and 4294967296 is one past the largest uint32_t. A backward clock
    // is also caught across lines: 95 follows a range that ended at 100.
    const Case cases[] = {
        {"", "not a vornex replay file (it is empty)"},
        {"# only a comment\n\n", "not a vornex replay file (it is empty)"},
        {"\x7f"
         "ELF\x02\x01\x01",
         "not a vornex replay file (it is not text)"},
        {"ticks 0 10 5\n", "not a vornex replay file (its first line should be 'vornex-replay 1')"},
        {"vornex-replay 2\n", "line 1: version 2 is not known; this vornex reads version 1"},
        {"vornex-replay\n", "line 1: 'vornex-replay' takes one number: the version"},
        {head + "vornex-replay 1\n", "line 2: a second 'vornex-replay' line"},
        {head + "tick 10\ntick 9\n", "line 3: the clock reading 9 goes back from 10"},
        {head + "ticks 0 100 5\nticks 95 200 5\n",
         "line 3: the clock reading 95 goes back from 100"},
        {head + "ticks 0 100 7\n", "line 2: the last reading 100 is not 0 plus whole steps of 7"},
        {head + "ticks 0 100 0\n", "line 2: the step of 'ticks' must be at least 1 ms"},
        {head + "ticks 50 10 5\n", "line 2: the last reading 10 comes before the first 50"},
        {head + "ticks 0 30\n",
         "line 2: 'ticks' takes three numbers: the first reading, the last reading and the step, "
         "in ms"},
        {head + "tick\n", "line 2: 'tick' takes one number: the clock reading in ms"},
        {head + "tick 5x\n", "line 2: '5x' is not a number of milliseconds"},
        {head + "tick -5\n", "line 2: '-5' is not a number of milliseconds"},
        {head + "tick 18446744073709551616\n",
         "line 2: '18446744073709551616' is not a number of milliseconds"},
        {head + "ticks 0 18446744073709551615 1\n",
         "line 2: more than 2147483648 clock readings in all"},
        {head + "a 160\n", "line 2: 'a' takes two whole numbers: the game pixel's x and y"},
        {head + "move 1 2147483648\n",
         "line 2: 'move' takes two whole numbers: the game pixel's x and y"},
        {head + "b 1\n", "line 2: 'b' takes nothing more"},
        {head + "key 14\n", "line 2: key 14 is not a game key (the codes are 2 to 13)"},
        {head + "key\n", "line 2: 'key' takes one number: the game key's code, 2 to 13"},
        {head + "tick 5\nseed 3\n",
         "line 3: 'seed' comes after the first clock reading or input; settings go before them"},
        {head + "seed 3\nseed 4\n", "line 3: a second 'seed' line"},
        {head + "seed 4294967296\n", "line 2: 'seed' takes one number from 0 to 4294967295"},
        {head + "start\n", "line 2: 'start' needs a name"},
        {head + "nofade 1\n", "line 2: 'nofade' takes nothing more"},
        {head + "tick 5\nclick 3 4\n", "line 3: unknown item 'click'"},
        {head + "tick 5\ntic", "line 3: unknown item 'tic'"},
        {head + "tick 5\nb\0\n"s, "line 3: holds a character that is not text"},
    };
    // Each case is checked twice: once by stepping and once through replay_validate with a null
    // second argument. Both must give the identical message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = read(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        std::string error;
        EXPECT_FALSE(replay_validate(c.text, nullptr, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ReplayFile, WrittenItemsReadBackTheSame) {
    ReplaySettings settings;
    settings.seed = 4294967295u;
    settings.start = "KESP\\MY ROOM#2";
    settings.lang = "french";
    const std::vector<ReplayItem> items = {
        ticks(0, 3000, 5, 0),
        ticks(3003, 3003, 1, 0),
        ticks(3003, 3003, 1, 0),
        point(ReplayKind::button_a, -3, 199, 0),
        simple(ReplayKind::key, 2, 0),
        simple(ReplayKind::button_b, 0, 0),
        point(ReplayKind::move, 0, 0, 0),
        ticks(UINT64_MAX - 10, UINT64_MAX, 5, 0),
    };
    std::string text = replay_header_text(settings);
    for (const ReplayItem& i : items)
        text += replay_item_text(i);
    // Only the text before the first 'ticks' is compared, so just the header's exact form is
    // pinned. This shows the start name written as it is, with no escaping.
    EXPECT_EQ(text.substr(0, text.find("ticks")),
              "vornex-replay 1\nseed 4294967295\nstart KESP\\MY ROOM#2\nlang french\n");
    const Read r = read(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.settings, settings);
    ASSERT_EQ(r.items.size(), items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        ReplayItem expected = items[k];
        expected.line = static_cast<uint32_t>(5 + k);
        EXPECT_EQ(r.items[k], expected) << k;
    }
}

}  // namespace
