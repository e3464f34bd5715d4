/*
 * Decodes a PNG file into packed 0x00RRGGBB pixels through libpng's simplified API; any read
 * failure returns ok false.
 */
#include "support/png.h"

#include <png.h>

DecodedPng decode_png(const std::string& path) {
    DecodedPng d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return d;
    d.width = image.width;
    d.height = image.height;
    d.pixels.reserve(rgb.size() / 3);
    // Three bytes per pixel: R 0x12, G 0x34, B 0x56 pack to 0x123456.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        d.pixels.push_back((uint32_t{rgb[i]} << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    d.ok = true;
    return d;
}
