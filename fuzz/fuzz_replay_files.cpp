// The input read as a replay file. Every item a sound file gives must keep the format's rules
// (clock readings never go back, a run of readings ends on a whole step, keys are game keys),
// and writing the file's settings and items out again must read back as the same file.
#include <string>
#include <string_view>
#include <vector>

#include "app/replay.h"
#include "targets.h"

namespace {

void require(bool sound) {
    if (!sound) __builtin_trap();
}

}  // namespace

int fuzz_replay_files(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReplayReader reader(text);
    std::vector<ReplayItem> items;
    ReplayItem item;
    std::string error;
    ReplayStep step;
    uint64_t previous = 0;
    while ((step = replay_next(reader, &item, &error)) == ReplayStep::item) {
        if (item.kind == ReplayKind::ticks) {
            require(item.first >= previous && item.last >= item.first && item.step >= 1 &&
                    (item.last - item.first) % item.step == 0);
            previous = item.last;
        }
        if (item.kind == ReplayKind::key) require(item.code >= 2 && item.code <= 13);
        items.push_back(item);
    }
    require(step == ReplayStep::end || !error.empty());
    if (step != ReplayStep::end) return 0;

    std::string again = replay_header_text(reader.settings);
    for (const ReplayItem& i : items)
        again += replay_item_text(i);
    ReplayReader second(again);
    size_t k = 0;
    while ((step = replay_next(second, &item, &error)) == ReplayStep::item) {
        require(k < items.size());
        ReplayItem expected = items[k++];
        expected.line = item.line;
        require(item == expected);
    }
    require(step == ReplayStep::end && k == items.size() && second.settings == reader.settings);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_replay_files)
