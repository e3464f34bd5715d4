// vornex's icon, drawn from the demo disc's art: the lighthouse at dusk on a rounded tile.
#pragma once

#include <cstdint>
#include <vector>

// A square picture with transparency: size × size pixels of 4 bytes (red, green, blue,
// alpha), rows from the top.
struct IconImage {
    int size = 0;
    std::vector<uint8_t> rgba;
};

// The icon at `size` × `size` pixels (16 and more). Each size is drawn at its own resolution,
// so small icons stay sharp.
IconImage draw_icon(int size);
