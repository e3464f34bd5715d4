// The program's icon: the demo disc's lighthouse at night on a rounded tile, drawn at any size.
// The player embeds it as its window icon; installers take PNGs of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IconImage {
    int size = 0;                // width and height in pixels
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row, straight (not premultiplied) alpha
};

// The icon drawn for `size` × `size` pixels (at least 8).
IconImage draw_icon(int size);

// Writes the icon as an RGBA PNG file; false when the file cannot be written.
bool write_icon_png(const IconImage& icon, const std::string& path);

// Writes a C++ header holding the icon's pixels as WINDOW_ICON_SIZE and WINDOW_ICON_PIXELS;
// false when the file cannot be written.
bool write_icon_header(const IconImage& icon, const std::string& path);
