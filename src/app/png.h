// PNG screenshots of the FrameBuffer: one IDAT of stored deflate blocks, so every file has
// the same size and no compression library is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int PNG_WIDTH = 320;
constexpr int PNG_HEIGHT = 400;

// Writes 320 × 400 pixels (0x00RRGGBB, row by row) to `path` as an RGB PNG and logs
// "screenshot: %s", or "screenshot: cannot write %s" when any write fails; a partly written
// file is then removed. True when the whole file was written; otherwise *why (when given)
// says what went wrong.
bool write_png(const uint32_t* pixels, const char* path, std::string* why = nullptr);

// CRC-32 as PNG chunks use it (reflected 0xEDB88320, preset and final complement).
uint32_t png_crc32(uint32_t crc, const uint8_t* data, size_t length);
