/*
 * Resolves a game file name to a full path through the three name tables and the FileIndex: a
 * files.trn swap, then a files.map location, then the name itself, each tried with and without
 * "kesp/", and last the bare file name when only one file has it. Each answer is copied into the
 * shared name_tables.result.
 */
#include "base/resolve.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/file_index.h"
#include "base/runtime.h"

NameTables name_tables;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Looks a game name up in the FileIndex as language_path(name, prefix) would place it.
// `candidate` keeps the text before normalisation.
const char* look_up(std::string_view name, bool prefix, char (&candidate)[600]) {
    language_path(name, prefix, candidate);
    char normalized[512];
    normalize_rel_path(candidate, normalized);
    return name_map_find(file_index.by_path, normalized);
}

const char* answer(const char* path) {
    // Cut to 1199 characters; the text the previous call returned is overwritten.
    text_copy(name_tables.result, path);
    return name_tables.result;
}

}  // namespace

void set_game_language(std::string_view language) {
    if (language.empty()) return;
    text_copy(name_tables.language, language);
    for (char* c = name_tables.language; *c; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

void load_name_table(NameMap& map, const char* table_name, char separator) {
    char normalized[512];
    normalize_rel_path(table_name, normalized);
    const char* path = name_map_find(file_index.by_path, normalized);
    // A missing or unreadable table leaves the map as it was, without a message.
    if (!path) return;
    uint64_t size = 0;
    FileBuffer buffer = load_whole_file(path, &size);
    if (!buffer) return;
    parse_name_table(map, std::string_view(reinterpret_cast<const char*>(buffer.get()), size),
                     separator);
}

void load_name_tables() {
    load_name_table(name_tables.file_map, "kesp/files.map", '=');
    load_name_table(name_tables.file_trn, "kesp/files.trn", '=');
    // Music substitutes split at the first space, the other two tables at "=".
    load_name_table(name_tables.music_sub, "kesp/music.sub", ' ');
}

void parse_name_table(NameMap& map, std::string_view text, char separator) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        // Skipping every CR and LF at once drops blank lines and handles CRLF endings; with no
        // line end left, npos empties the text and ends the loop.
        size_t next = text.find_first_not_of("\r\n", end);
        text = next == std::string_view::npos ? std::string_view() : text.substr(next);

        size_t sep = line.find(separator);
        if (sep == std::string_view::npos) continue;
        std::string_view key = line.substr(0, sep);
        // Only the blanks next to the separator are trimmed: "  a.pic = b.pic " gives key "
        // a.pic" and value "b.pic ".
        while (!key.empty() && is_blank(key.back()))
            key.remove_suffix(1);
        std::string_view value = line.substr(sep + 1);
        while (!value.empty() && is_blank(value.front()))
            value.remove_prefix(1);
        if (!key.empty() && !value.empty()) name_map_put(map, key, value, false);
    }
}

void normalize_rel_path(std::string_view path, char (&out)[512]) {
    size_t n = 0;
    for (char c : path) {
        if (n == sizeof out - 1) break;
        if (c == '\\') c = '/';
        if (c == '/' && (n == 0 || out[n - 1] == '/')) continue;
        out[n++] = c;
    }
    out[n] = '\0';
}

void language_path(std::string_view name, bool prefix, char (&out)[600]) {
    const char* p = prefix ? "kesp/" : "";
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        std::snprintf(out, sizeof out, "%s%.*s", p, static_cast<int>(name.size()), name.data());
        return;
    }
    // Only the text before the first colon counts as a volume, cut to 63 characters before the
    // comparison.
    std::string_view volume = name.substr(0, colon < 63 ? colon : 63);
    std::string_view rest = name.substr(colon + 1);
    if (equal_ignoring_case(volume, "LANGUAGE_DIR")) {
        // Example: "LANGUAGE_DIR:intro.pic" with prefix set and the default language gives
        // "kesp/english/intro.pic"; any other volume, as in "X:intro.pic", is dropped to
        // "intro.pic".
        std::snprintf(out, sizeof out, "%s%s/%.*s", p, name_tables.language,
                      static_cast<int>(rest.size()), rest.data());
    } else {
        std::snprintf(out, sizeof out, "%s%.*s", p, static_cast<int>(rest.size()), rest.data());
    }
}

const char* resolve_game_file(const char* name) {
    if (!name || !*name) return nullptr;
    // Both tables are looked up without regard to case; a translated name replaces the original
    // for every step below.
    const char* translated = name_map_find(name_tables.file_trn, name);
    const char* t = translated ? translated : name;
    char candidate[600];
    // A mapped location is tried with the "kesp/" prefix first, while the plain name below is
    // tried without it first.
    if (const char* mapped = name_map_find(name_tables.file_map, t)) {
        if (const char* hit = look_up(mapped, true, candidate)) return answer(hit);
        if (const char* hit = look_up(mapped, false, candidate)) return answer(hit);
    }
    if (const char* hit = look_up(t, false, candidate)) return answer(hit);
    if (const char* hit = look_up(t, true, candidate)) return answer(hit);
    // candidate still holds the last form tried, the prefixed one, so its text after the last "/"
    // is the bare file name.
    const char* slash = std::strrchr(candidate, '/');
    const char* bare = slash ? slash + 1 : candidate;
    const char* unique = name_map_find(file_index.by_name, bare);
    // An empty value marks a name found in more than one directory, which is not guessed at.
    if (!unique || !*unique) return nullptr;
    log_line("note: '%s' not found, using %s", name, unique);
    return answer(unique);
}

void name_tables_clear() {
    name_tables = NameTables{};
}
