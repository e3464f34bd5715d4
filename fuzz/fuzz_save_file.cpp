// The input as a save file of the disc "0123456789abcdef": a save that reads must be written
// and read back to the same game; anything else must be refused with a reason.
#include <cstdlib>
#include <string>

#include "app/save.h"
#include "targets.h"

int fuzz_save_file(const uint8_t* data, size_t size) {
    static const std::string kDisc = "0123456789abcdef";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SaveRead r = save_parse(text, kDisc);
    if (r.status == SaveStatus::damaged && r.reason.empty()) std::abort();
    if (r.status != SaveStatus::ok) return 0;
    SaveRead again = save_parse(save_format(r.game), kDisc);
    if (again.status != SaveStatus::ok || !(again.game == r.game)) std::abort();
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_save_file)
