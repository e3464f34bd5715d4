// The input read as a DTV3 shot file and as a VER2SHOT shot file; every shot that comes out
// must keep the model's invariants.
#include <cstring>

#include "shot/shot.h"
#include "targets.h"

namespace {

bool terminated(const char* text, size_t size) {
    return strnlen(text, size) < size;
}

void check(const Shot& shot) {
    bool sound =
        terminated(shot.name, sizeof shot.name) && terminated(shot.picture, sizeof shot.picture);
    for (const auto& overlay : shot.overlays)
        sound = sound && terminated(overlay, sizeof overlay);
    if (shot.audio_cue) sound = sound && terminated(shot.audio_cue->name, FILE_NAME_SIZE);
    for (const ShotEvent& e : shot.events) {
        sound = sound && (e.points.empty() || int32_t(e.points.size()) == e.point_count);
        for (const Avenue& a : e.avenues) {
            sound = sound && terminated(a.target, sizeof a.target);
            if (a.audio_cue) sound = sound && terminated(a.audio_cue->name, FILE_NAME_SIZE);
        }
    }
    if (!sound) __builtin_trap();
}

}  // namespace

int fuzz_shot_files(const uint8_t* data, size_t size) {
    if (ShotPtr shot = read_dtv3_shot(data, size)) check(*shot);
    if (ShotPtr shot = read_ver2_shot(data, size)) check(*shot);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_shot_files)
