/*
 * Chooses the reader by the magic bytes at the start of the file; shot_read adds name resolution,
 * loading the whole file, the failure log line and the shot's name on top of shot_parse.
 */
#include "shot/shot.h"

#include "base/bytes.h"
#include "base/resolve.h"
#include "base/runtime.h"

namespace {

constexpr size_t DTV3_MAGIC_SIZE = 12;
constexpr size_t VER2_HEADER_SIZE = 282;

}  // namespace

ShotPtr shot_parse(const uint8_t* bytes, size_t length, std::string* why, std::string* damage) {
    ByteCursor file(bytes, length);
    // DTV3 is checked first: "FORM" at 0 and "DTV3" at 8; VER2SHOT needs its full 282-byte header
    // before its three tags are compared.
    if (length >= DTV3_MAGIC_SIZE && file.tag_at(0, "FORM") && file.tag_at(8, "DTV3")) {
        return read_dtv3_shot(bytes, length, why, damage);
    }
    if (length >= VER2_HEADER_SIZE && file.tag_at(0, "VER2") && file.tag_at(4, "SHOT") &&
        file.tag_at(8, "SCNF")) {
        return read_ver2_shot(bytes, length, why, damage);
    }
    set_reason(why, "neither a DTV3 nor a VER2SHOT shot file");
    return nullptr;
}

ShotPtr shot_read(const char* name, std::string* resolved_path, std::string* why) {
    // A null name is treated as empty, so both resolution and the log line get a string.
    if (!name) name = "";
    if (resolved_path) resolved_path->clear();
    const char* found = resolve_game_file(name);
    ShotPtr shot;
    if (found) {
        // The resolution buffer is shared: keep a copy before anything else resolves.
        std::string path = found;
        if (resolved_path) *resolved_path = path;
        uint64_t size = 0;
        FileBuffer buffer = load_whole_file(path.c_str(), &size);
        if (buffer)
            shot = shot_parse(buffer.get(), static_cast<size_t>(size), why);
        else
            set_reason(why, "cannot be read");
    } else {
        set_reason(why, "not found");
    }
    if (!shot) {
        log_line("shot: cannot load '%s'", name);
        return nullptr;
    }
    text_copy(shot->name, name);
    return shot;
}

void shot_free(ShotPtr& shot) {
    shot.reset();
}
