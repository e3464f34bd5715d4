// Replay files: a recorded session as text, one item per line (--record writes them, --replay
// plays them). The format is public:
//
//   vornex-replay 1
//   seed 5                 settings before the first item: seed N, start NAME, lang NAME,
//   start shore            nofade
//   ticks 0 3000 5         engine clock readings 0, 5, 10, ... 3000 ms, one tick each
//   tick 3003              one clock reading
//   a 160 100              button A at game pixel (160, 100)
//   b                      button B
//   key 3                  a game key as the engine's key code (2 to 13)
//   move 40 12             the pointer moved to game pixel (40, 12)
//
// A line whose first non-blank character is "#" is a comment, and so is the rest of a line
// from a "#" that follows a blank. Clock readings never go backwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The options a replay file sets for the run it replays.
struct ReplaySettings {
    std::optional<uint32_t> seed;
    std::optional<std::string> start;
    std::optional<std::string> lang;
    bool nofade = false;

    bool operator==(const ReplaySettings&) const = default;
};

enum class ReplayKind : uint8_t { ticks, button_a, button_b, key, move };

struct ReplayItem {
    ReplayKind kind = ReplayKind::ticks;
    // ticks: the readings first, first + step, ... last ("tick T" is first = last = T).
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t step = 1;
    int32_t x = 0;     // button_a, move
    int32_t y = 0;     // button_a, move
    int32_t code = 0;  // key
    uint32_t line = 0;

    bool operator==(const ReplayItem&) const = default;
};

// Most clock readings a file may hold in all (over 120 days of play in 5 ms steps).
constexpr uint64_t REPLAY_MAX_READINGS = uint64_t{1} << 31;

// Reads a replay file's text item by item; settings lines are taken into `settings` on the
// way. The text must stay alive while the reader is used.
struct ReplayReader {
    std::string_view text;
    size_t pos = 0;
    uint32_t line = 0;
    bool header_seen = false;
    bool items_seen = false;
    bool have_reading = false;
    uint64_t last_reading = 0;
    uint64_t readings = 0;
    ReplaySettings settings;

    explicit ReplayReader(std::string_view replay_text) : text(replay_text) {}
};

enum class ReplayStep { item, end, error };

// The next item. `error` gets "line N: ..." (or a sentence about the whole file) when the text
// is damaged, foreign, or its clock readings go backwards.
ReplayStep replay_next(ReplayReader& reader, ReplayItem* item, std::string* error);

// Reads the whole text; true when every line is sound. `settings` gets the file's settings.
bool replay_validate(std::string_view text, ReplaySettings* settings, std::string* error);

// The first lines of a file: the header and one line per setting that is given.
std::string replay_header_text(const ReplaySettings& settings);

// One item as its line, with the line end ("tick 5\n", "ticks 0 3000 5\n", "a 160 100\n").
std::string replay_item_text(const ReplayItem& item);
