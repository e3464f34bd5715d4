// The icon as files: PNG pictures and a Windows icon file holding several sizes.
#pragma once

#include <string>
#include <vector>

#include "author/bytes.h"
#include "icons/icon.h"

// A PNG file of the icon (8-bit RGBA, compressed by libpng). Empty when libpng fails.
Bytes icon_png(const IconImage& icon);

// A Windows .ico file holding each of `icons` (sizes 1 to 256) as a PNG picture, the form
// Windows takes from Vista on. Empty when a size is out of range or a PNG cannot be made.
Bytes icon_ico(const std::vector<IconImage>& icons);

// A C++ header that embeds the icon in the player as its window icon: WINDOW_ICON_SIZE and
// WINDOW_ICON_PIXELS, 0xAARRGGBB pixels row by row.
std::string icon_header(const IconImage& icon);
