/*
 * Tries a fixed list of candidate directories, first joined to the executable's directory and then
 * relative to the working directory, and returns the first that probe_data_dir accepts.
 */
#include "app/data_dir.h"

#include <SDL.h>

#include <cstdio>

#include "base/file_index.h"
#include "base/platform.h"

// Candidates are joined by plain concatenation, so base_path must end with a separator, as
// SDL_GetBasePath's does; "" tries the directory itself. Paths longer than the buffer are cut
// short.
std::optional<std::string> find_data_dir_from(const char* base_path) {
    static const char* const kBeside[] = {"",       "..",        "../..", "../../..",
                                          "CDKESP", "../CDKESP", "data"};
    static const char* const kWorking[] = {".",      "..",        "../..", "../../..",
                                           "CDKESP", "../CDKESP", "data"};
    if (base_path) {
        for (const char* c : kBeside) {
            char candidate[2048];
            std::snprintf(candidate, sizeof candidate, "%s%s", base_path, c);
            if (probe_data_dir(candidate)) return std::string(candidate);
        }
    }
    for (const char* c : kWorking) {
        if (probe_data_dir(c)) return std::string(c);
    }
    return std::nullopt;
}

// With no base path from SDL only the working directory is searched; the SDL string is freed
// either way.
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
    SDL_free(base);
    return found;
}
