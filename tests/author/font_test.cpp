// The authoring library's bitmap font: UTF-8 texts, widths, line breaking and missing glyphs.
#include "author/font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Font, DecodesUtf8) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"Velmorrow", U"Velmorrow"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},  // two-byte letters
        {"\xE2\x82\xAC", U"\u20AC"},              // three bytes
        {"a\xFF"
         "b",
         U"a\uFFFDb"},          // not a lead byte
        {"a\xC3", U"a\uFFFD"},  // cut short
        {"\xC3"
         "b",
         U"\uFFFDb"},  // no continuation
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(utf8_decode(text), decoded) << text;
}

TEST(Font, WidthIsWhatIsDrawn) {
    // Letters are one column apart, a blank is three columns; every pixel drawn lies inside
    // the width and the cell.
    struct Case {
        std::string text;
        int scale;
        int width;
    };
    const Case cases[] = {{"", 1, 0},     {"A", 1, 5}, {"AA", 1, 11},
                          {"A A", 1, 13}, {"i", 1, 3}, {"AA", 2, 22}};
    for (const Case& c : cases) {
        int right = -1, bottom = -1;
        const int drawn = font_draw(c.text, 0, 0, c.scale, c.scale, [&](int x, int y) {
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        });
        EXPECT_EQ(drawn, c.width) << c.text;
        EXPECT_EQ(font_text_width(c.text, c.scale), c.width) << c.text;
        EXPECT_LT(right, c.width) << c.text;
        EXPECT_LT(bottom, FONT_CELL_HEIGHT * c.scale) << c.text;
    }
}

TEST(Font, WrapsAtBlanksWithinTheWidth) {
    const int narrow = font_text_width("light the lamp");
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"light the lamp now", narrow, {"light the lamp", "now"}},
        {"light the lamp", narrow, {"light the lamp"}},
        {"one\ntwo three", 1000, {"one", "two three"}},
        {"a lighthousekeeper b", font_text_width("a b"), {"a", "lighthousekeeper", "b"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = font_wrap(c.text, c.width);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const std::string& line : lines) {
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(font_text_width(line), c.width) << line;
            }
        }
    }
}

TEST(Font, KnowsWhichCharactersItCannotDraw) {
    EXPECT_EQ(font_missing("Le phare \xC3\xA9teint \xC3\xA0 l'\xC3\xA9t\xC3\xA9"), U"");
    EXPECT_EQ(font_missing("\xE2\x82\xAC 5 \xE2\x82\xAC \xE2\x9C\x93"), U"\u20AC\u2713");
    EXPECT_FALSE(font_has_glyph(U'\u20AC'));
    // A character without a glyph still takes room: a hollow box.
    int pixels = 0;
    EXPECT_EQ(font_draw("\xE2\x82\xAC", 0, 0, 1, 1, [&](int, int) { ++pixels; }), 5);
    EXPECT_EQ(pixels, 2 * 5 + 2 * 5);
}

}  // namespace
