/*
 * Renders text in a small bitmap font for fixtures. glyph_table parses the GLYPHS picture strings
 * once into bit rows trimmed to their drawn width. utf8_decode turns text into code points, and
 * font_draw lays glyphs out with a pen, calling plot for each set pixel scaled into a block.
 * font_text_width measures text by drawing with a no-op plot, and font_wrap breaks paragraphs into
 * lines by measuring candidates. font_missing lists characters the table lacks; font_draw shows
 * those as hollow boxes.
 */
#include "author/font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace {

// Each glyph: eight rows, top to bottom, separated by blanks; '#' is a set pixel. Empty
// columns at the left and right are trimmed, so glyphs are as wide as they draw.
struct GlyphSource {
    char32_t code;
    // Rows are separated by single spaces; rows beyond the cell height are ignored.
    const char* rows;
};

// Rows of one entry need not share a width, and a glyph may be narrower than five columns. An
// entry with no '#' gets width 0.
constexpr GlyphSource GLYPHS[] = {
    {U'A', ".###. #...# #...# ##### #...# #...# #...# ....."},
    {U'B', "####. #...# #...# ####. #...# #...# ####. ....."},
    {U'C', ".###. #...# #.... #.... #.... #...# .###. ....."},
    {U'D', "####. #...# #...# #...# #...# #...# ####. ....."},
    {U'E', "##### #.... #.... ####. #.... #.... ##### ....."},
    {U'F', "##### #.... #.... ####. #.... #.... #.... ....."},
    {U'G', ".###. #...# #.... #.### #...# #...# .#### ....."},
    {U'H', "#...# #...# #...# ##### #...# #...# #...# ....."},
    {U'I', "### .#. .#. .#. .#. .#. ### ..."},
    {U'J', "..### ...#. ...#. ...#. ...#. #..#. .##.. ....."},
    {U'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...# ....."},
    {U'L', "#.... #.... #.... #.... #.... #.... ##### ....."},
    {U'M', "#...# ##.## #.#.# #.#.# #...# #...# #...# ....."},
    {U'N', "#...# #...# ##..# #.#.# #..## #...# #...# ....."},
    {U'O', ".###. #...# #...# #...# #...# #...# .###. ....."},
    {U'P', "####. #...# #...# ####. #.... #.... #.... ....."},
    {U'Q', ".###. #...# #...# #...# #.#.# #..#. .##.# ....."},
    {U'R', "####. #...# #...# ####. #.#.. #..#. #...# ....."},
    {U'S', ".#### #.... #.... .###. ....# ....# ####. ....."},
    {U'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ....."},
    {U'U', "#...# #...# #...# #...# #...# #...# .###. ....."},
    {U'V', "#...# #...# #...# #...# #...# .#.#. ..#.. ....."},
    {U'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. ....."},
    {U'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...# ....."},
    {U'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. ....."},
    {U'Z', "##### ....# ...#. ..#.. .#... #.... ##### ....."},

    {U'a', "..... ..... .###. ....# .#### #...# .#### ....."},
    {U'b', "#.... #.... ####. #...# #...# #...# ####. ....."},
    {U'c', "..... ..... .###. #.... #.... #...# .###. ....."},
    {U'd', "....# ....# .#### #...# #...# #...# .#### ....."},
    {U'e', "..... ..... .###. #...# ##### #.... .###. ....."},
    {U'f', "..##. .#... .#... ###.. .#... .#... .#... ....."},
    {U'g', "..... ..... .#### #...# #...# .#### ....# .###."},
    {U'h', "#.... #.... #.##. ##..# #...# #...# #...# ....."},
    {U'i', ".#. ... ##. .#. .#. .#. ### ..."},
    {U'j', "..#. .... .##. ..#. ..#. ..#. #.#. .#.."},
    {U'k', "#... #... #..# #.#. ##.. #.#. #..# ...."},
    {U'l', "##. .#. .#. .#. .#. .#. ### ..."},
    {U'm', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# ....."},
    {U'n', "..... ..... #.##. ##..# #...# #...# #...# ....."},
    {U'o', "..... ..... .###. #...# #...# #...# .###. ....."},
    {U'p', "..... ..... ####. #...# #...# ####. #.... #...."},
    {U'q', "..... ..... .#### #...# #...# .#### ....# ....#"},
    {U'r', "..... ..... #.##. ##..# #.... #.... #.... ....."},
    {U's', "..... ..... .###. #.... .###. ....# ####. ....."},
    {U't', ".#.. .#.. ###. .#.. .#.. .#.# ..#. ...."},
    {U'u', "..... ..... #...# #...# #...# #..## .##.# ....."},
    {U'v', "..... ..... #...# #...# #...# .#.#. ..#.. ....."},
    {U'w', "..... ..... #...# #...# #.#.# #.#.# .#.#. ....."},
    {U'x', "..... ..... #...# .#.#. ..#.. .#.#. #...# ....."},
    {U'y', "..... ..... #...# #...# #...# .#### ....# .###."},
    {U'z', "..... ..... ##### ...#. ..#.. .#... ##### ....."},

    {U'0', ".###. #...# #..## #.#.# ##..# #...# .###. ....."},
    {U'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. ....."},
    {U'2', ".###. #...# ....# ...#. ..#.. .#... ##### ....."},
    {U'3', "####. ....# ....# .###. ....# ....# ####. ....."},
    {U'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#. ....."},
    {U'5', "##### #.... ####. ....# ....# #...# .###. ....."},
    {U'6', "..##. .#... #.... ####. #...# #...# .###. ....."},
    {U'7', "##### ....# ...#. ..#.. .#... .#... .#... ....."},
    {U'8', ".###. #...# #...# .###. #...# #...# .###. ....."},
    {U'9', ".###. #...# #...# .#### ....# ...#. .##.. ....."},

    {U'!', "# # # # # . # ."},
    {U'"', "#.# #.# ... ... ... ... ... ..."},
    {U'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. ....."},
    {U'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.. ....."},
    {U'%', "##..# ##..# ...#. ..#.. .#... #..## #..## ....."},
    {U'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# ....."},
    {U'\'', "# # . . . . . ."},
    {U'(', ".# #. #. #. #. #. .# .."},
    {U')', "#. .# .# .# .# .# #. .."},
    {U'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ..... ....."},
    {U'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ....."},
    {U',', ".. .. .. .. .. .# .# #."},
    {U'-', ".... .... .... #### .... .... .... ...."},
    {U'.', ". . . . . . # ."},
    {U'/', "....# ....# ...#. ..#.. .#... #.... #.... ....."},
    {U':', ". . . # . . # ."},
    {U';', ".. .. .. .# .. .. .# #."},
    {U'<', "...# ..#. .#.. #... .#.. ..#. ...# ...."},
    {U'=', ".... .... #### .... #### .... .... ...."},
    {U'>', "#... .#.. ..#. ...# ..#. .#.. #... ...."},
    {U'?', ".###. #...# ....# ...#. ..#.. ..... ..#.. ....."},
    {U'@', ".###. #...# #.### #.#.# #.### #.... .###. ....."},
    {U'[', "## #. #. #. #. #. ## .."},
    {U'\\', "#.... #.... .#... ..#.. ...#. ....# ....# ....."},
    {U']', "## .# .# .# .# .# ## .."},
    {U'^', "..#.. .#.#. #...# ..... ..... ..... ..... ....."},
    {U'_', "..... ..... ..... ..... ..... ..... ..... #####"},
    {U'`', "#. .# .. .. .. .. .. .."},
    {U'{', "..# .#. .#. #.. .#. .#. ..# ..."},
    {U'|', "# # # # # # # ."},
    {U'}', "#.. .#. .#. ..# .#. .#. #.. ..."},
    {U'~', "..... ..... .#... #.#.# ...#. ..... ..... ....."},

    // Capitals with an accent keep the accent in row 0 and squeeze the letter into rows 1-6.
    {U'\u00C0', ".#... .###. #...# #...# ##### #...# #...# ....."},  // A grave
    {U'\u00C9', "...#. ##### #.... ####. #.... #.... ##### ....."},  // E acute
    {U'\u00C8', ".#... ##### #.... ####. #.... #.... ##### ....."},  // E grave
    {U'\u00E0', ".#... ..#.. .###. ....# .#### #...# .#### ....."},  // a grave
    {U'\u00E2', "..#.. .#.#. .###. ....# .#### #...# .#### ....."},  // a circumflex
    {U'\u00E7', "..... ..... .###. #.... #.... #...# .###. ..#.."},  // c cedilla
    {U'\u00E8', ".#... ..#.. .###. #...# ##### #.... .###. ....."},  // e grave
    {U'\u00E9', "...#. ..#.. .###. #...# ##### #.... .###. ....."},  // e acute
    {U'\u00EA', "..#.. .#.#. .###. #...# ##### #.... .###. ....."},  // e circumflex
    {U'\u00EB', ".#.#. ..... .###. #...# ##### #.... .###. ....."},  // e diaeresis
    {U'\u00EE', ".#. #.# ##. .#. .#. .#. ### ..."},                  // i circumflex
    {U'\u00EF', "#.# ... ##. .#. .#. .#. ### ..."},                  // i diaeresis
    {U'\u00F4', "..#.. .#.#. .###. #...# #...# #...# .###. ....."},  // o circumflex
    {U'\u00F9', ".#... ..#.. #...# #...# #...# #..## .##.# ....."},  // u grave
    {U'\u00FB', "..#.. .#.#. #...# #...# #...# #..## .##.# ....."},  // u circumflex
    {U'\u00AB', "..... ..... .#..# #..#. .#..# ..... ..... ....."},  // guillemets
    {U'\u00BB', "..... ..... #..#. .#..# #..#. ..... ..... ....."},
    {U'\u2019', "# # . . . . . ."},  // typographic apostrophe
};

// Bit rows of one glyph after trimming: its width columns map to the low width bits, with the
// leftmost column in the highest of them.
struct Glyph {
    int width = 0;
    std::array<uint8_t, FONT_CELL_HEIGHT> rows{};  // bit (width - 1 - x) is column x
};

// Built once, on the first call, as a function-local static. A later GLYPHS entry with the same
// code would replace an earlier one.
const std::map<char32_t, Glyph>& glyph_table() {
    static const std::map<char32_t, Glyph> table = [] {
        std::map<char32_t, Glyph> t;
        for (const GlyphSource& src : GLYPHS) {
            std::array<std::string, FONT_CELL_HEIGHT> rows;
            int r = 0;
            // Each space ends a row. Rows past FONT_CELL_HEIGHT are dropped, and rows the string
            // lacks stay empty.
            for (const char* p = src.rows; *p && r < FONT_CELL_HEIGHT; ++p) {
                if (*p == ' ') {
                    ++r;
                } else {
                    rows[static_cast<size_t>(r)] += *p;
                }
            }
            const int cols = static_cast<int>(rows[0].size());
            // left and right end as the outermost columns holding '#' in any row. With none, left
            // stays above right and the width is 0.
            int left = cols, right = -1;
            for (const std::string& row : rows) {
                for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                    if (row[static_cast<size_t>(x)] == '#') {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            Glyph g;
            // Example: 'I' (".###" rows "### .#. ...") has left 0 and right 2, so width 3; row 0
            // becomes 0b111 and row 1 becomes 0b010.
            g.width = right >= left ? right - left + 1 : 0;
            for (int y = 0; y < FONT_CELL_HEIGHT; ++y) {
                for (int x = left; x <= right; ++x) {
                    // Guards rows shorter than the widest one.
                    if (x < static_cast<int>(rows[static_cast<size_t>(y)].size()) &&
                        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                        g.rows[static_cast<size_t>(y)] |= static_cast<uint8_t>(1u << (right - x));
                }
            }
            t[src.code] = g;
        }
        return t;
    }();
    return table;
}

// Advances and the box width are in glyph pixels, before scaling.
constexpr int SPACE_ADVANCE = 3;
constexpr int LETTER_GAP = 1;
constexpr int BOX_WIDTH = 5;

}  // namespace

// Decodes sequences of one to four bytes. A stray continuation byte, a lead byte of 0xF8 or above,
// or a sequence that is cut short or broken gives U+FFFD and skips just that one byte, so decoding
// resumes at the next.
std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        char32_t c = b;
        // Keeps the lead byte's payload bits: five for 110xxxxx, four for 1110xxxx, three for
        // 11110xxx.
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else if (b >= 0x80) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, and each must be 10xxxxxx. Example:
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const uint8_t n = static_cast<uint8_t>(text[i + k]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += extra + 1;
    }
    return out;
}

bool font_has_glyph(char32_t c) {
    // A space has no table entry but is drawn as an advance, so it counts as present.
    return c == U' ' || glyph_table().count(c) != 0;
}

std::u32string font_missing(std::string_view text) {
    std::u32string missing;
    for (char32_t c : utf8_decode(text)) {
        // Newlines are skipped, and each missing character is listed once, in order of first
        // appearance.
        if (c != U'\n' && !font_has_glyph(c) && missing.find(c) == std::u32string::npos)
            missing += c;
    }
    return missing;
}

// Positions are counted in glyph pixels: the pen advances by glyph widths and gaps, and block
// turns each glyph pixel into scale_x by scale_y plot calls offset from (x, y).
int font_draw(std::string_view text, int x, int y, int scale_x, int scale_y,
              const std::function<void(int, int)>& plot) {
    const auto& table = glyph_table();
    int pen = 0;
    bool first = true;
    auto block = [&](int gx, int gy) {
        for (int j = 0; j < scale_y; ++j)
            for (int i = 0; i < scale_x; ++i)
                plot(x + (pen + gx) * scale_x + i, y + gy * scale_y + j);
    };
    for (char32_t c : utf8_decode(text)) {
        // A newline neither moves the pen nor changes whether the next glyph gets a gap.
        if (c == U'\n') continue;
        // A space advances by SPACE_ADVANCE and suppresses the LETTER_GAP before the next glyph.
        if (c == U' ') {
            pen += SPACE_ADVANCE;
            first = true;
            continue;
        }
        if (!first) pen += LETTER_GAP;
        first = false;
        auto hit = table.find(c);
        // A character without a glyph draws the outline of a BOX_WIDTH by 7 box and advances by
        // BOX_WIDTH.
        if (hit == table.end()) {
            for (int gy = 0; gy < 7; ++gy) {
                for (int gx = 0; gx < BOX_WIDTH; ++gx) {
                    if (gy == 0 || gy == 6 || gx == 0 || gx == BOX_WIDTH - 1) block(gx, gy);
                }
            }
            pen += BOX_WIDTH;
            continue;
        }
        const Glyph& g = hit->second;
        for (int gy = 0; gy < FONT_CELL_HEIGHT; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                // Bit (width - 1 - gx) is column gx, matching how glyph_table packed the rows.
                if (g.rows[static_cast<size_t>(gy)] & (1u << (g.width - 1 - gx))) block(gx, gy);
            }
        }
        pen += g.width;
    }
    // The width is in output pixels. "Hi" is H 5 + gap 1 + i 3 = 9, so 18 at scale_x 2; no gap
    // follows the last glyph.
    return pen * scale_x;
}

int font_text_width(std::string_view text, int scale_x) {
    // scale_y does not affect the returned width, so 1 is passed.
    return font_draw(text, 0, 0, scale_x, 1, [](int, int) {});
}

// Each '\n' starts a new paragraph, and each paragraph yields at least one line. Empty text gives
// one empty line, and a trailing newline adds an empty last line.
std::vector<std::string> font_wrap(std::string_view text, int max_width, int scale_x) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t p = 0;
        while (p < paragraph.size()) {
            // Words are split at single spaces; runs of spaces give empty words, which are
            // skipped.
            size_t q = paragraph.find(' ', p);
            if (q == std::string_view::npos) q = paragraph.size();
            std::string_view word = paragraph.substr(p, q - p);
            if (!word.empty()) {
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // A word moves to a new line only when the line already holds one, so a word wider
                // than max_width stays on a line of its own. Example at max_width 20, scale 1: "Hi
                // Hi" measures 9 + 3 + 9 = 21, so "Hi Hi Hi" wraps to three lines of "Hi".
                if (!line.empty() && font_text_width(candidate, scale_x) > max_width) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
            }
            p = q + 1;
        }
        lines.push_back(line);
        // After the last paragraph, start exceeds text.size() and the loop ends.
        start = end + 1;
    }
    return lines;
}
