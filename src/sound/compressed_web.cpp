// The web build decodes no compressed CD audio: such a file is recognised (so that its bytes
// are never played as raw sectors) and refused.
#include "sound/compressed.h"

#include "base/runtime.h"

struct CompressedFile {};

void CompressedClose::operator()(CompressedFile* file) const noexcept {
    delete file;
}

CompressedPtr compressed_open(const char*, std::string* why) {
    set_reason(why, "compressed CD audio is not played in the browser");
    return nullptr;
}

CompressedInfo compressed_info(const CompressedFile&) {
    return {};
}

SoundSegment compressed_read(CompressedFile&, int64_t, int64_t) {
    return {};
}
