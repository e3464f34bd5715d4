/*
 * Turns an IconImage's RGBA bytes into file contents in memory: a PNG, a Windows icon holding
 * several PNGs, or C++ source text. icon_png encodes through a libpng write callback that appends
 * to a byte vector. icon_ico reuses icon_png for each picture and places the pictures behind an
 * ICO header and directory.
 */
#include "icons/icon_files.h"

#include <png.h>

#include <cstdio>

namespace {

// This is libpng's write callback: each block of encoded bytes is appended to the Bytes registered
// by png_set_write_fn.
void append_to_bytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

Bytes icon_png(const IconImage& icon) {
    const size_t size = static_cast<size_t>(icon.size);
    // The byte count must match the size exactly; for example, size 16 needs 1024 bytes.
    if (icon.size <= 0 || icon.rgba.size() != size * size * 4) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    Bytes out;
    // The row pointers point straight into the icon's buffer, 4 × size bytes apart.
    std::vector<png_const_bytep> rows(size);
    for (size_t y = 0; y < size; ++y)
        rows[y] = icon.rgba.data() + y * size * 4;
    // libpng reports its errors by jumping back here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_to_bytes, nullptr);
    png_set_IHDR(png, info, icon.size, icon.size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 9 is zlib's strongest compression.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes icon_ico(const std::vector<IconImage>& icons) {
    std::vector<Bytes> pictures;
    for (const IconImage& icon : icons) {
        // ICO stores each side in one byte, with 0 standing for 256, so larger sizes cannot be
        // recorded.
        if (icon.size < 1 || icon.size > 256) return {};
        pictures.push_back(icon_png(icon));
        if (pictures.back().empty()) return {};
    }
    // The header, one 16-byte directory entry per picture, then the pictures.
    ByteWriter w;
    // The header holds a reserved 0, type 1 (icon), and the picture count.
    w.le16(0).le16(1).le16(static_cast<uint32_t>(icons.size()));
    // The first picture starts after the 6-byte header and all directory entries; with three
    // pictures, that is offset 54.
    size_t offset = 6 + 16 * icons.size();
    for (size_t i = 0; i < icons.size(); ++i) {
        const uint32_t side = icons[i].size == 256 ? 0 : static_cast<uint32_t>(icons[i].size);
        w.u8(side).u8(side).u8(0).u8(0);  // width, height (0 is 256), no palette
        w.le16(1).le16(32);               // planes, bits per pixel
        w.le32(static_cast<uint32_t>(pictures[i].size())).le32(static_cast<uint32_t>(offset));
        offset += pictures[i].size();
    }
    for (const Bytes& picture : pictures)
        w.raw(picture);
    return w.out;
}

std::string icon_header(const IconImage& icon) {
    std::string out =
        "// Written by tools/icons at build time: the window icon, 0xAARRGGBB pixels.\n"
        "#pragma once\n\n#include <cstdint>\n\n"
        "constexpr int WINDOW_ICON_SIZE = " +
        std::to_string(icon.size) + ";\nconstexpr uint32_t WINDOW_ICON_PIXELS[" +
        std::to_string(icon.rgba.size() / 4) + "] = {\n";
    char word[16];
    for (size_t i = 0; i < icon.rgba.size() / 4; ++i) {
        const uint8_t* p = icon.rgba.data() + 4 * i;
        // R, G, B, A bytes 10 20 30 FF become 0xFF102030.
        const uint32_t argb =
            (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        // Each word needs 12 bytes including the terminator, which fits in the 16-byte buffer.
        std::snprintf(word, sizeof word, "0x%08X,", argb);
        out += (i % 8 == 0 ? "    " : " ") + std::string(word) + (i % 8 == 7 ? "\n" : "");
    }
    return out + "};\n";
}
