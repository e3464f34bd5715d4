// A small bitmap font of our own: proportional glyphs in an 8-row cell (capitals and digits
// 7 rows high on a baseline below row 6, descenders in row 7) for ASCII 32..126 and the
// accented small letters French needs. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int FONT_CELL_HEIGHT = 8;

// Decodes UTF-8; a malformed byte gives U+FFFD.
std::u32string utf8_decode(std::string_view text);

// True when the font has a glyph for `c`.
bool font_has_glyph(char32_t c);

// The characters of `text` without a glyph, in order of first appearance (empty: the font
// draws all of it).
std::u32string font_missing(std::string_view text);

// Draws `text` with the top-left corner of its cell at (x, y): plot(px, py) is called for
// every pixel that is set, each font pixel being a scale_x × scale_y block. A character
// without a glyph is drawn as a hollow box. Returns the width drawn.
int font_draw(std::string_view text, int x, int y, int scale_x, int scale_y,
              const std::function<void(int, int)>& plot);

// The width `font_draw` gives `text` at a horizontal scale.
int font_text_width(std::string_view text, int scale_x = 1);

// Breaks `text` into lines of at most `max_width` pixels at blanks ("\n" forces a break); a
// word wider than the limit stays whole on its own line.
std::vector<std::string> font_wrap(std::string_view text, int max_width, int scale_x = 1);
