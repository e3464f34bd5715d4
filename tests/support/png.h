// Reading the player's PNG files back with libpng, an independent decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// Decodes with libpng, which checks every CRC and the zlib stream's Adler-32.
DecodedPng decode_png(const std::string& path);
