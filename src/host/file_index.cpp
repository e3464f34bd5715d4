/*
 * Finds the game data directory by probing candidates for a marker file, then indexes every file
 * beneath it. Candidates beside the executable's base path are tried before ones relative to the
 * working directory. The index maps each relative path, joined with '/', to its full path, and
 * each bare file name to its full path, stored as empty once that name has been seen before.
 */
#include "host/file_index.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/platform.h"
#include "host/runtime.h"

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

std::optional<std::string> find_data_dir_from(const char* base_path) {
    static const char* const kBeside[] = {"",       "..",        "../..", "../../..",
                                          "CDKESP", "../CDKESP", "data"};
    static const char* const kWorking[] = {".",      "..",        "../..", "../../..",
                                           "CDKESP", "../CDKESP", "data"};
    if (base_path) {
        for (const char* c : kBeside) {
            char candidate[2048];
            // SDL's base path ends with a separator, so the empty suffix probes the executable's
            // own directory.
            std::snprintf(candidate, sizeof candidate, "%s%s", base_path, c);
            if (probe_data_dir(candidate)) return std::string(candidate);
        }
    }
    for (const char* c : kWorking) {
        if (probe_data_dir(c)) return std::string(c);
    }
    return std::nullopt;
}

std::optional<std::string> find_data_dir() {
    char* base = SDL_GetBasePath();
    std::optional<std::string> found;
    if (base) {
        // SDL speaks UTF-8; the file functions may take another encoding.
        std::string native = platform_path_from_utf8(base);
        found = find_data_dir_from(native.c_str());
    } else {
        found = find_data_dir_from(nullptr);
    }
    // SDL_free accepts null, so one call covers both branches.
    SDL_free(base);
    return found;
}

namespace {

// Appends `parts` to a path of at most 1199 characters, cutting what does not fit.
struct PathText {
    char text[1200];
    size_t length = 0;

    void append(std::string_view part) {
        // One byte is kept for the terminator; a part longer than the room left is cut short.
        size_t room = sizeof text - 1 - length;
        size_t n = part.size() < room ? part.size() : room;
        std::memcpy(text + length, part.data(), n);
        length += n;
        text[length] = '\0';
    }
};

}  // namespace

void index_directory(const char* dir, const char* rel_prefix, int depth) {
    // Recursion stops past depth 8, so deeper files are not indexed.
    if (depth > 8) return;
    const char separator[2] = {PLATFORM_SEPARATOR, '\0'};
    platform_list_directory(dir, [&](const char* name, bool is_dir) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
        PathText full, rel;
        full.append(dir);
        full.append(separator);
        full.append(name);
        rel.append(rel_prefix);
        // Relative paths use '/' whatever the platform separator, with no leading slash at the top
        // level.
        if (*rel_prefix) rel.append("/");
        rel.append(name);
        if (is_dir) {
            index_directory(full.text, rel.text, depth + 1);
            return;
        }
        name_map_put(file_index.by_path, rel.text, full.text, false);
        bool seen = name_map_find(file_index.by_name, name) != nullptr;
        name_map_put(file_index.by_name, name, seen ? "" : full.text, true);
    });
}

void file_index_clear() {
    file_index = FileIndex{};
}
