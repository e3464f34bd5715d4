/*
 * Keeps the per-user settings as a table of keys. Each key has a reader that checks a text value
 * into a Settings record and a writer that turns the record's field back into text. settings_parse
 * splits the text into lines and applies each entry to a copy of the record, so a rejected line
 * leaves the record unchanged. settings_format walks the file as it was loaded: it keeps blank and
 * comment lines, rewrites each readable key once with the current value, and appends the keys it
 * did not meet. settings_load fills the shared `settings` and moves a file with bad lines aside;
 * settings_store writes it back only when the text would change.
 */
#include "app/settings.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/host.h"
#include "base/atomic_file.h"
#include "base/decimal.h"
#include "base/platform.h"
#include "base/runtime.h"

// The one shared state: settings_load resets and fills it, and settings_store writes from it.
SettingsState settings;

namespace {

// The longest language value accepted, in bytes; a longer value makes the line a problem.
constexpr size_t LANGUAGE_MAX = 63;
// The longest last_game_dir value accepted, in bytes.
constexpr size_t DIRECTORY_MAX = 1023;
// Each window_size side must lie in 1..this.
constexpr int32_t WINDOW_SIZE_MAX = 16384;
// Each window_position coordinate must lie in -this..this.
constexpr int32_t WINDOW_POSITION_MAX = 32767;

// Goes in only when there is no loaded text, so a new file starts with it and an existing file
// keeps its own lines.
const char* const kHeader =
    "# vornex settings: one \"key = value\" per line; a line starting with # is a comment.\n"
    "# The command line overrides them for one run. The README's Settings section lists "
    "every key.\n";

// Strips only spaces and tabs. Carriage returns are already removed by for_each_line before any
// line reaches here.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// True for any byte below 0x20 or DEL. Bytes from 0x80 up pass, so UTF-8 text is accepted.
bool has_control(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// One leading '+' is dropped before parse_decimal, and the result must lie in low..high inclusive.
// With 0..100, "+50" gives 50 and "101" fails. *out is written only on success.
bool read_int(std::string_view text, int32_t low, int32_t high, int32_t* out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t v = 0;
    if (!parse_decimal(text, &v) || v < low || v > high) return false;
    *out = v;
    return true;
}

// Matching is exact and case-sensitive, so "Yes" or "TRUE" is refused; *out is left alone on
// failure.
bool read_bool(std::string_view text, bool* out) {
    static const char* const kYes[] = {"yes", "true", "on", "1"};
    static const char* const kNo[] = {"no", "false", "off", "0"};
    for (const char* y : kYes)
        if (text == y) return *out = true, true;
    for (const char* n : kNo)
        if (text == n) return *out = false, true;
    return false;
}

// Two integers joined by `separator` ("1280x960", "100,50").
bool read_pair(std::string_view text, char separator, int32_t low, int32_t high, int32_t* a,
               int32_t* b) {
    // Splits at the first separator and checks both trimmed halves against the same bounds, so
    // "1280 x 960" reads as 1280 and 960. Nothing is written unless both halves read.
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return false;
    int32_t x = 0, y = 0;
    if (!read_int(trim(text.substr(0, at)), low, high, &x) ||
        !read_int(trim(text.substr(at + 1)), low, high, &y))
        return false;
    *a = x;
    *b = y;
    return true;
}

const char* yes_no(bool v) {
    return v ? "yes" : "no";
}

// One key of the file: how its value is read into the record and written from it.
struct Key {
    const char* name;
    // Returns false to refuse the value. Callers always pass a copy or a scratch record, so a
    // refusal never reaches the kept settings.
    bool (*read)(std::string_view value, Settings* s);
    std::string (*write)(const Settings& s);
};

bool read_volume(std::string_view v, int32_t* level) {
    return read_int(v, 0, SETTINGS_VOLUME_MAX, level);
}

// The order of this table is the order in which settings_format appends missing keys, and each
// entry's position is its index into written[].
const Key kKeys[] = {
    {"language",
     [](std::string_view v, Settings* s) {
         if (v.size() > LANGUAGE_MAX || has_control(v)) return false;
         // An empty language value reads as "english" rather than as an empty name.
         s->language = v.empty() ? "english" : std::string(v);
         return true;
     },
     [](const Settings& s) { return s.language; }},
    {"fullscreen", [](std::string_view v, Settings* s) { return read_bool(v, &s->fullscreen); },
     [](const Settings& s) { return std::string(yes_no(s.fullscreen)); }},
    {"square_pixels", [](std::string_view v, Settings* s) { return read_bool(v, &s->square); },
     [](const Settings& s) { return std::string(yes_no(s.square)); }},
    {"scale",
     [](std::string_view v, Settings* s) {
         // Copied into a std::string because parse_scale_mode takes a NUL-terminated text.
         return parse_scale_mode(std::string(v).c_str(), &s->scale);
     },
     [](const Settings& s) { return std::string(scale_mode_name(s.scale)); }},
    {"master_volume",
     [](std::string_view v, Settings* s) { return read_volume(v, &s->master_volume); },
     [](const Settings& s) { return std::to_string(s.master_volume); }},
    {"effects_volume",
     [](std::string_view v, Settings* s) { return read_volume(v, &s->effects_volume); },
     [](const Settings& s) { return std::to_string(s.effects_volume); }},
    {"music_volume",
     [](std::string_view v, Settings* s) { return read_volume(v, &s->music_volume); },
     [](const Settings& s) { return std::to_string(s.music_volume); }},
    {"cd_volume", [](std::string_view v, Settings* s) { return read_volume(v, &s->cd_volume); },
     [](const Settings& s) { return std::to_string(s.cd_volume); }},
    {"mute", [](std::string_view v, Settings* s) { return read_bool(v, &s->mute); },
     [](const Settings& s) { return std::string(yes_no(s.mute)); }},
    {"pause_on_focus_loss",
     [](std::string_view v, Settings* s) { return read_bool(v, &s->pause_on_focus_loss); },
     [](const Settings& s) { return std::string(yes_no(s.pause_on_focus_loss)); }},
    {"gamepad_hotspot_aid",
     [](std::string_view v, Settings* s) { return read_bool(v, &s->gamepad_hotspot_aid); },
     [](const Settings& s) { return std::string(yes_no(s.gamepad_hotspot_aid)); }},
    {"last_game_dir",
     [](std::string_view v, Settings* s) {
         if (v.size() > DIRECTORY_MAX || has_control(v)) return false;
         // Taken as written; an empty value is accepted and stands for no directory yet.
         s->last_game_dir = std::string(v);
         return true;
     },
     [](const Settings& s) { return s.last_game_dir; }},
    {"window_size",
     [](std::string_view v, Settings* s) {
         // "default" stores 0 for both sides. The writer turns any side that is not positive back
         // into "default", so the value round-trips.
         if (v == "default") return s->window_width = s->window_height = 0, true;
         return read_pair(v, 'x', 1, WINDOW_SIZE_MAX, &s->window_width, &s->window_height);
     },
     [](const Settings& s) {
         if (s.window_width <= 0 || s.window_height <= 0) return std::string("default");
         return std::to_string(s.window_width) + "x" + std::to_string(s.window_height);
     }},
    {"window_position",
     [](std::string_view v, Settings* s) {
         // "default" clears the placed flag and zeroes the coordinates. Anything else must be a
         // comma pair within ±WINDOW_POSITION_MAX and marks the window as placed.
         if (v == "default") return s->window_placed = false, s->window_x = s->window_y = 0, true;
         if (!read_pair(v, ',', -WINDOW_POSITION_MAX, WINDOW_POSITION_MAX, &s->window_x,
                        &s->window_y))
             return false;
         s->window_placed = true;
         return true;
     },
     [](const Settings& s) {
         if (!s.window_placed) return std::string("default");
         return std::to_string(s.window_x) + "," + std::to_string(s.window_y);
     }},
};

// Linear search by exact, case-sensitive name; returns null for an unknown key.
const Key* find_key(std::string_view name) {
    for (const Key& k : kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// One line of the file, split.
struct Line {
    std::string_view text;  // without its line end
    // blank means empty after trimming, comment means the line starts with # or ;, entry means it
    // has an '=', and bad means non-empty text without one.
    enum { blank, comment, entry, bad } kind = blank;
    std::string_view key, value;
};

// Splits at the first '=', so a value may itself hold '='. A line such as "= 5" gives an empty
// key, which read_entry reports as unknown. For example, "  scale = nearest " gives key "scale"
// and value "nearest".
Line split_line(std::string_view text) {
    Line line;
    line.text = text;
    std::string_view t = trim(text);
    if (t.empty()) return line;
    if (t.front() == '#' || t.front() == ';') {
        line.kind = Line::comment;
        return line;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        line.kind = Line::bad;
        return line;
    }
    line.kind = Line::entry;
    line.key = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

// Calls `visit` with every line of `text` (a final line without a line end included).
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
    // Numbers lines from 1 and removes every trailing '\r', so CRLF files read like LF files. A
    // text ending in '\n' gives no extra empty line, and an empty text gives no lines.
    int32_t number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        visit(++number, raw);
    }
}

// Whether a line reads: a known key with a value it accepts.
bool read_entry(const Line& line, Settings* s, std::string* reason) {
    if (line.kind == Line::bad) {
        *reason = "not a \"key = value\" line";
        return false;
    }
    // Reached only for entry lines, because callers return early on blank and comment lines.
    const Key* key = find_key(line.key);
    if (!key) {
        *reason = "unknown key '" + std::string(line.key) + "'";
        return false;
    }
    if (!key->read(line.value, s)) {
        *reason = "'" + std::string(line.value) + "' is not a value for " + key->name;
        return false;
    }
    return true;
}

// Only printable bytes reach the file, so a value cannot break its line.
std::string written_value(const Key& key, const Settings& s) {
    // A value holding a control byte is written out as empty instead.
    std::string v = key.write(s);
    return has_control(v) ? std::string() : v;
}

}  // namespace

Settings settings_parse(std::string_view text, std::vector<SettingsProblem>* problems) {
    // Later lines override earlier ones for the same key: "mute = yes" followed by "mute = no"
    // leaves mute false.
    Settings s;
    for_each_line(text, [&](int32_t number, std::string_view raw) {
        Line line = split_line(raw);
        if (line.kind == Line::blank || line.kind == Line::comment) return;
        // The entry is read into a copy, and the copy is kept only on success, so a failing line
        // changes nothing.
        Settings attempt = s;
        std::string reason;
        if (read_entry(line, &attempt, &reason))
            s = std::move(attempt);
        else if (problems)
            problems->push_back({number, reason});
    });
    return s;
}

std::string settings_format(const Settings& s, std::string_view original) {
    // The header goes only into a brand-new file.
    std::string out = original.empty() ? std::string(kHeader) : std::string();
    // One flag per kKeys entry, set when that key has been written from the original text.
    bool written[std::size(kKeys)] = {};
    for_each_line(original, [&](int32_t, std::string_view raw) {
        Line line = split_line(raw);
        if (line.kind == Line::blank || line.kind == Line::comment) {
            // Blank and comment lines are copied verbatim but always end in '\n', so CRLF line
            // ends are not kept.
            out.append(raw).push_back('\n');
            return;
        }
        // Used only to test whether the line reads. The value read is thrown away and replaced by
        // the one from s.
        Settings scratch;
        std::string reason;
        // A line that fails to read is dropped from the new text.
        if (!read_entry(line, &scratch, &reason)) return;
        const Key* key = find_key(line.key);
        // The pointer difference gives the key's position in kKeys. find_key cannot return null
        // here, because read_entry has just found the same key.
        size_t index = static_cast<size_t>(key - kKeys);
        // A repeated key keeps only its first position; its later lines are dropped.
        if (written[index]) return;
        written[index] = true;
        out += std::string(key->name) + " = " + written_value(*key, s) + "\n";
    });
    // Keys not met in the original go at the end in table order. With an empty original, that
    // gives the header followed by every key.
    for (size_t i = 0; i < std::size(kKeys); ++i)
        if (!written[i])
            out += std::string(kKeys[i].name) + " = " + written_value(kKeys[i], s) + "\n";
    return out;
}

std::string user_directory() {
    // The variable wins when it is set and non-empty. A failure to create the directory is ignored
    // and the name is still returned.
    if (const char* dir = std::getenv("VORNEX_CONFIG_DIR"); dir && *dir) {
        std::string d = dir;
        std::error_code ec;
        std::filesystem::create_directories(d, ec);
        // Adds the platform separator unless the name already ends in '/' or in that separator.
        if (d.back() != '/' && d.back() != PLATFORM_SEPARATOR) d += PLATFORM_SEPARATOR;
        return d;
    }
    char* pref = SDL_GetPrefPath("", "vornex");
    // When SDL has no per-user path, the result is an empty string, which settings_load treats as
    // no file.
    if (!pref) return {};
    std::string d = platform_path_from_utf8(pref);
    // The text is converted before SDL_free releases SDL's copy.
    SDL_free(pref);
    return d;
}

void settings_load(const std::string& path) {
    // Resets everything first, so writable is true again and loaded_text is empty for a missing
    // file.
    settings = SettingsState{};
    settings.path = path;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as present and goes on to
    // the read below.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    uint64_t size = 0;
    FileBuffer buffer = load_whole_file(path.c_str(), &size);
    std::vector<SettingsProblem> problems;
    // A read failure skips parsing and falls through to the rename with no problems recorded.
    if (buffer) {
        std::string_view text(reinterpret_cast<const char*>(buffer.get()), size);
        settings.values = settings_parse(text, &problems);
        // The whole text is kept, bad lines included; settings_format drops those lines on the
        // next store.
        settings.loaded_text = std::string(text);
        // A clean file ends here. Anything else is kept under a free ".bad" name beside it.
        if (problems.empty()) return;
    }
    // Keep the file under another name: the next write must not replace it.
    std::string kept = free_name_beside(path, ".bad");
    std::string where = buffer
                            ? "line " + std::to_string(problems[0].line) + ": " + problems[0].reason
                            : std::string("cannot read it");
    if (problems.size() > 1) where += " (and " + std::to_string(problems.size() - 1) + " more)";
    // The lines that were read (comments included) go into the next file; the bad ones do not.
    if (std::rename(path.c_str(), kept.c_str()) == 0) {
        log_line("settings: %s %s; using the defaults for it, the file is kept as %s", path.c_str(),
                 where.c_str(), kept.c_str());
    } else {
        settings.writable = false;
        log_line("settings: %s %s; using the defaults for it, the file is left as it is",
                 path.c_str(), where.c_str());
    }
}

bool settings_store() {
    // With no path, or with a file that could not be moved aside, this does nothing and reports
    // success.
    if (settings.path.empty() || !settings.writable) return true;
    std::string text = settings_format(settings.values, settings.loaded_text);
    // An unchanged text is not rewritten. A first run still writes, because loaded_text starts
    // empty and the formatted text has the header.
    if (text == settings.loaded_text) return true;
    std::string why;
    if (!write_file_atomically(settings.path, text, &why)) {
        log_line("settings: %s", why.c_str());
        return false;
    }
    // The written text becomes the new baseline, so a second store with the same values writes
    // nothing.
    settings.loaded_text = std::move(text);
    host_user_files_written();
    return true;
}

Options settings_apply(const Options& command_line, const Settings& s) {
    Options o = command_line;
    // The command line wins. Text settings apply only when not given, and booleans are OR-ed, so a
    // setting can turn fullscreen on but never off.
    if (!o.language_given) o.language = s.language;
    o.fullscreen = o.fullscreen || s.fullscreen;
    o.square = o.square || s.square;
    if (!o.window.scale_given) o.window.scale = s.scale;
    o.window.pad_hotspot_aid = o.window.pad_hotspot_aid || s.gamepad_hotspot_aid;
    // A placement is taken only when both size sides are positive and a position was stored; a
    // default size with a stored position gives no placement.
    if (s.window_width > 0 && s.window_height > 0 && s.window_placed)
        o.window.placement = WindowRect{s.window_x, s.window_y, s.window_width, s.window_height};
    return o;
}
