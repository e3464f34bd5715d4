/*
 * Reads and writes the line-based replay format: a 'vornex-replay 1' header, then settings lines
 * (seed, start, lang, nofade), then clock readings ('tick', 'ticks') and inputs ('a', 'b', 'key',
 * 'move'). replay_next pulls one item per call from a ReplayReader. Across calls the reader keeps
 * the line number, the last clock reading, the count of readings and whether settings are still
 * allowed. Settings are stored in the reader instead of being returned. replay_validate drains a
 * whole text, and replay_header_text and replay_item_text write lines in the form the reader
 * accepts.
 */
#include "app/replay.h"

#include <cstdio>
#include <vector>

#include "base/decimal.h"

namespace {

constexpr std::string_view HEADER = "vornex-replay";
constexpr uint32_t VERSION = 1;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A word of the file as it may be shown in a message: at most 24 characters, bytes that are
// not printable ASCII shown as "?".
std::string shown(std::string_view word) {
    // A 30-character word shows its first 24 characters followed by "...", and a tab inside it
    // shows as "?".
    std::string out;
    for (char c : word.substr(0, 24))
        out += c >= 0x20 && c < 0x7F ? c : '?';
    if (word.size() > 24) out += "...";
    return out;
}

std::string at_line(uint32_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// A decimal number without sign: false when `word` is anything else or exceeds `max`.
bool parse_unsigned(std::string_view word, uint64_t max, uint64_t* out) {
    uint64_t v = 0;
    // parse_decimal decides the accepted syntax and the bound is checked afterwards, so a seed of
    // 4294967296 is refused.
    if (!parse_decimal(word, &v) || v > max) return false;
    *out = v;
    return true;
}

// The line's words, after the comment is cut off. `rest` gets the text after the first word
// (trimmed), for settings whose value is a name.
std::vector<std::string_view> words_of(std::string_view line, std::string_view* rest) {
    for (size_t i = 0; i < line.size(); ++i) {
        // A '#' starts a comment only at the start of the line or after a blank, so "a#1" stays
        // one word while "a 1 # note" loses its comment.
        if (line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) {
            line = line.substr(0, i);
            break;
        }
    }
    std::vector<std::string_view> words;
    size_t i = 0;
    *rest = {};
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size()) break;
        size_t j = i;
        while (j < line.size() && !is_blank(line[j]))
            ++j;
        // When the second word starts, rest takes everything from there to the end, trimmed on the
        // right only, so "start hall of doors" gives rest "hall of doors" with its inner blanks
        // kept.
        if (words.size() == 1) {
            std::string_view r = line.substr(i);
            while (!r.empty() && is_blank(r.back()))
                r.remove_suffix(1);
            *rest = r;
        }
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Checks one clock reading against the one before it.
bool take_reading(ReplayReader& r, uint64_t reading, std::string* error) {
    // Readings may repeat but never go back; the first reading in the file is accepted as it is.
    if (r.have_reading && reading < r.last_reading) {
        *error = at_line(r.line, "the clock reading " + std::to_string(reading) +
                                     " goes back from " + std::to_string(r.last_reading));
        return false;
    }
    r.have_reading = true;
    r.last_reading = reading;
    return true;
}

bool parse_ticks(ReplayReader& r, const std::vector<std::string_view>& w, ReplayItem* item,
                 std::string* error) {
    const bool one = w[0] == "tick";
    if (w.size() != (one ? 2u : 4u)) {
        *error = at_line(r.line, one ? "'tick' takes one number: the clock reading in ms"
                                     : "'ticks' takes three numbers: the first reading, the "
                                       "last reading and the step, in ms");
        return false;
    }
    // The step defaults to 1 so that a single 'tick' passes the step checks below.
    uint64_t v[3] = {0, 0, 1};
    for (size_t k = 1; k < w.size(); ++k) {
        if (!parse_unsigned(w[k], UINT64_MAX, &v[k - 1])) {
            *error = at_line(r.line, "'" + shown(w[k]) + "' is not a number of milliseconds");
            return false;
        }
    }
    if (one) v[1] = v[0];
    if (v[2] == 0) {
        *error = at_line(r.line, "the step of 'ticks' must be at least 1 ms");
        return false;
    }
    if (v[1] < v[0]) {
        *error = at_line(r.line, "the last reading " + std::to_string(v[1]) +
                                     " comes before the first " + std::to_string(v[0]));
        return false;
    }
    if ((v[1] - v[0]) % v[2] != 0) {
        *error = at_line(r.line, "the last reading " + std::to_string(v[1]) + " is not " +
                                     std::to_string(v[0]) + " plus whole steps of " +
                                     std::to_string(v[2]));
        return false;
    }
    // For example, "ticks 100 400 100" gives 3 steps and so 4 readings: 100, 200, 300 and 400.
    const uint64_t steps = (v[1] - v[0]) / v[2];  // readings - 1, which cannot overflow
    // Comparing against the remaining room keeps the sum from overflowing; a line is refused when
    // it would bring the total past REPLAY_MAX_READINGS.
    if (steps >= REPLAY_MAX_READINGS - r.readings) {
        *error = at_line(
            r.line, "more than " + std::to_string(REPLAY_MAX_READINGS) + " clock readings in all");
        return false;
    }
    // Only the first reading is checked against the previous line; the last one then becomes the
    // reading that the next line must not go below.
    if (!take_reading(r, v[0], error)) return false;
    r.last_reading = v[1];
    r.readings += steps + 1;
    item->kind = ReplayKind::ticks;
    item->first = v[0];
    item->last = v[1];
    item->step = v[0] == v[1] ? 1 : v[2];  // one reading has no step: "ticks 5 5 9" is "tick 5"
    return true;
}

bool parse_point(ReplayReader& r, const std::vector<std::string_view>& w, ReplayItem* item,
                 std::string* error) {
    const bool click = w[0] == "a";
    // No bound against the frame size is applied here.
    if (w.size() != 3 || !parse_decimal(w[1], &item->x) || !parse_decimal(w[2], &item->y)) {
        *error = at_line(r.line, std::string(click ? "'a'" : "'move'") +
                                     " takes two whole numbers: the game pixel's x and y");
        return false;
    }
    item->kind = click ? ReplayKind::button_a : ReplayKind::move;
    return true;
}

// A settings line; false with an error for a setting out of place, repeated or malformed.
bool parse_setting(ReplayReader& r, const std::vector<std::string_view>& w, std::string_view rest,
                   std::string* error) {
    const std::string word(w[0]);
    // items_seen is set by the first tick or input, so any setting after it is refused.
    if (r.items_seen) {
        *error = at_line(r.line, "'" + word +
                                     "' comes after the first clock reading or input; settings "
                                     "go before them");
        return false;
    }
    ReplaySettings& s = r.settings;
    const bool repeated = (word == "seed" && s.seed) || (word == "start" && s.start) ||
                          (word == "lang" && s.lang) || (word == "nofade" && s.nofade);
    if (repeated) {
        *error = at_line(r.line, "a second '" + word + "' line");
        return false;
    }
    if (word == "seed") {
        uint64_t seed = 0;
        if (w.size() != 2 || !parse_unsigned(w[1], UINT32_MAX, &seed)) {
            *error = at_line(r.line, "'seed' takes one number from 0 to 4294967295");
            return false;
        }
        s.seed = static_cast<uint32_t>(seed);
    } else if (word == "nofade") {
        if (w.size() != 1) {
            *error = at_line(r.line, "'nofade' takes nothing more");
            return false;
        }
        s.nofade = true;
    } else {
        // start and lang take the rest of the line rather than the second word, so their names may
        // hold blanks, while seed and nofade are checked by word count.
        if (rest.empty()) {
            *error = at_line(r.line, "'" + word + "' needs a name");
            return false;
        }
        (word == "start" ? s.start : s.lang) = std::string(rest);
    }
    return true;
}

}  // namespace

ReplayStep replay_next(ReplayReader& r, ReplayItem* item, std::string* error) {
    while (r.pos < r.text.size()) {
        size_t end = r.text.find('\n', r.pos);
        if (end == std::string_view::npos) end = r.text.size();
        std::string_view line = r.text.substr(r.pos, end - r.pos);
        // pos may step one past the end of the text after the last line; the loop test then ends
        // the loop.
        r.pos = end + 1;
        ++r.line;
        // CRLF line ends are accepted by dropping the carriage return before the character check.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line) {
            // Tab is the only control character allowed. A NUL or other control byte before the
            // header is taken to mean the file is not text at all.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                *error = r.header_seen ? at_line(r.line, "holds a character that is not text")
                                       : "not a vornex replay file (it is not text)";
                return ReplayStep::error;
            }
        }
        std::string_view rest;
        const std::vector<std::string_view> w = words_of(line, &rest);
        // Blank and comment-only lines are skipped everywhere, so the header need not be on the
        // first physical line.
        if (w.empty()) continue;

        if (!r.header_seen) {
            if (w[0] != HEADER) {
                *error = "not a vornex replay file (its first line should be 'vornex-replay 1')";
                return ReplayStep::error;
            }
            uint64_t version = 0;
            if (w.size() != 2 || !parse_unsigned(w[1], UINT32_MAX, &version)) {
                *error = at_line(r.line, "'vornex-replay' takes one number: the version");
                return ReplayStep::error;
            }
            if (version != VERSION) {
                *error = at_line(r.line, "version " + std::to_string(version) +
                                             " is not known; this vornex reads version 1");
                return ReplayStep::error;
            }
            r.header_seen = true;
            continue;
        }

        *item = ReplayItem{};
        item->line = r.line;
        bool ok = true;
        if (w[0] == "tick" || w[0] == "ticks") {
            ok = parse_ticks(r, w, item, error);
        } else if (w[0] == "a" || w[0] == "move") {
            ok = parse_point(r, w, item, error);
        } else if (w[0] == "b") {
            item->kind = ReplayKind::button_b;
            if (w.size() != 1) {
                *error = at_line(r.line, "'b' takes nothing more");
                ok = false;
            }
        } else if (w[0] == "key") {
            item->kind = ReplayKind::key;
            if (w.size() != 2 || !parse_decimal(w[1], &item->code)) {
                *error = at_line(r.line, "'key' takes one number: the game key's code, 2 to 13");
                ok = false;
            } else if (item->code < 2 || item->code > 13) {
                *error = at_line(r.line, "key " + std::to_string(item->code) +
                                             " is not a game key (the codes are 2 to 13)");
                ok = false;
            }
        } else if (w[0] == "seed" || w[0] == "start" || w[0] == "lang" || w[0] == "nofade") {
            if (!parse_setting(r, w, rest, error)) return ReplayStep::error;
            // Settings return nothing to the caller; the loop moves on to the next line, so each
            // call still yields an item, the end or an error.
            continue;
        } else if (w[0] == HEADER) {
            *error = at_line(r.line, "a second 'vornex-replay' line");
            ok = false;
        } else {
            *error = at_line(r.line, "unknown item '" + shown(w[0]) + "'");
            ok = false;
        }
        if (!ok) return ReplayStep::error;
        // Any returned item closes the settings section.
        r.items_seen = true;
        return ReplayStep::item;
    }
    // A text holding only blank or comment lines counts as empty.
    if (!r.header_seen) {
        *error = "not a vornex replay file (it is empty)";
        return ReplayStep::error;
    }
    return ReplayStep::end;
}

bool replay_validate(std::string_view text, ReplaySettings* settings, std::string* error) {
    ReplayReader reader(text);
    ReplayItem item;
    ReplayStep step;
    // Items are read and dropped; only the outcome and the settings seen are kept.
    while ((step = replay_next(reader, &item, error)) == ReplayStep::item) {
    }
    // Settings are handed out even when validation fails, holding those read before the error.
    if (settings) *settings = reader.settings;
    return step == ReplayStep::end;
}

std::string replay_header_text(const ReplaySettings& s) {
    std::string out = std::string(HEADER) + " " + std::to_string(VERSION) + "\n";
    if (s.seed) out += "seed " + std::to_string(*s.seed) + "\n";
    if (s.start) out += "start " + *s.start + "\n";
    if (s.lang) out += "lang " + *s.lang + "\n";
    if (s.nofade) out += "nofade\n";
    return out;
}

std::string replay_item_text(const ReplayItem& item) {
    switch (item.kind) {
        case ReplayKind::ticks:
            // A reading range of one value is written as 'tick', matching what parse_ticks
            // accepts.
            if (item.first == item.last) return "tick " + std::to_string(item.first) + "\n";
            return "ticks " + std::to_string(item.first) + " " + std::to_string(item.last) + " " +
                   std::to_string(item.step) + "\n";
        case ReplayKind::button_a:
            return "a " + std::to_string(item.x) + " " + std::to_string(item.y) + "\n";
        case ReplayKind::button_b:
            return "b\n";
        case ReplayKind::key:
            return "key " + std::to_string(item.code) + "\n";
        case ReplayKind::move:
            return "move " + std::to_string(item.x) + " " + std::to_string(item.y) + "\n";
    }
    return {};
}
