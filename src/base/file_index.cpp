/*
 * Walks a directory tree once and records each file in the global FileIndex twice: under its
 * slash-separated relative path and under its bare name. Both are matched without regard to case.
 * probe_data_dir separately tests a candidate directory for one of its marker files.
 */
#include "base/file_index.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/platform.h"
#include "base/runtime.h"

FileIndex file_index;

bool probe_data_dir(const char* candidate) {
    static const char* const kMarkers[] = {"STARTSHOT", "startshot", "KESP/FILES.MAP",
                                           "kesp/files.map"};
    for (const char* marker : kMarkers) {
        char path[2200];
        std::snprintf(path, sizeof path, "%s/%s", candidate, marker);
        if (file_exists(path)) return true;
    }
    return false;
}

namespace {

// Appends `parts` to a path of at most 1199 characters, cutting what does not fit.
struct PathText {
    char text[1200];
    size_t length = 0;

    void append(std::string_view part) {
        size_t room = sizeof text - 1 - length;
        size_t n = part.size() < room ? part.size() : room;
        std::memcpy(text + length, part.data(), n);
        length += n;
        text[length] = '\0';
    }
};

}  // namespace

void index_directory(const char* dir, const char* rel_prefix, int depth) {
    // The top call passes 0, so files down to eight subdirectory levels below it are indexed and
    // anything deeper is skipped.
    if (depth > 8) return;
    const char separator[2] = {PLATFORM_SEPARATOR, '\0'};
    platform_list_directory(dir, [&](const char* name, bool is_dir) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
        PathText full, rel;
        full.append(dir);
        full.append(separator);
        full.append(name);
        rel.append(rel_prefix);
        if (*rel_prefix) rel.append("/");
        rel.append(name);
        if (is_dir) {
            index_directory(full.text, rel.text, depth + 1);
            return;
        }
        // Relative paths use "/" whatever the platform, and with replace false the first file
        // listed wins when two paths differ only in case.
        name_map_put(file_index.by_path, rel.text, full.text, false);
        bool seen = name_map_find(file_index.by_name, name) != nullptr;
        // The first file of a name stores its full path; any later one turns the value into "",
        // which resolve_game_file treats as not unique.
        name_map_put(file_index.by_name, name, seen ? "" : full.text, true);
    });
}

void file_index_clear() {
    file_index = FileIndex{};
}
