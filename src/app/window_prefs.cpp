/*
 * One table maps each scale mode to its name, so parsing and naming always agree. Names must match
 * exactly and are case-sensitive.
 */
#include "app/window_prefs.h"

#include <cstring>

namespace {

struct Named {
    const char* name;
    ScaleMode mode;
};

constexpr Named kModes[] = {
    {"nearest", ScaleMode::nearest},
    {"sharp", ScaleMode::sharp},
    {"smooth", ScaleMode::smooth},
};

}  // namespace

bool parse_scale_mode(const char* text, ScaleMode* mode) {
    for (const Named& m : kModes) {
        if (std::strcmp(text, m.name) == 0) {
            *mode = m.mode;
            return true;
        }
    }
    return false;
}

const char* scale_mode_name(ScaleMode mode) {
    for (const Named& m : kModes)
        if (m.mode == mode) return m.name;
    // A mode missing from the table falls back to the default's name.
    return "nearest";
}
