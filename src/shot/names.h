// Fixed-width name fields of shot files and the avenue names of VER2SHOT files.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "shot/shot.h"

// Width of a name field in a shot file; at most the first 31 bytes count.
constexpr size_t NAME_FIELD_WIDTH = 32;

// Reads the name field that starts at the beginning of `field`: bytes up to the first NUL, at
// most 31 of them, with trailing blanks (0x20 only) removed. Returns the length, 0 to 31.
int read_name_field(const ByteCursor& field, char (&out)[FILE_NAME_SIZE]);

// The avenue a VER2SHOT name stands for: an optional "^" (remember the current shot), then
// "None", "Return", "Quit", "Reset", "!program" or a shot name. Weight 1, no mask or cues.
Avenue avenue_from_name(std::string_view name);
