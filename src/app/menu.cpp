#include "app/menu.h"

#include <SDL.h>

#include <string_view>

#include "app/data_dir.h"
#include "app/settings.h"
#include "base/file_index.h"
#include "base/platform.h"

// Where an install puts the demo disc, seen from the directory of the executable. The build
// gives it from its install directories.
#ifndef VORNEX_DEMO_FROM_BIN
#define VORNEX_DEMO_FROM_BIN "../share/vornex/demo"
#endif

const char* installed_demo_from_bin() {
    return VORNEX_DEMO_FROM_BIN;
}

std::optional<std::string> remembered_game_dir() {
    if (settings.values.last_game_dir.empty()) return std::nullopt;
    return settings.values.last_game_dir;
}

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// `dir` (ending in a separator) followed by `relative`, each leading "../" of `relative` taking
// away the last name of `dir` instead: "/usr/bin/" and "../share" give "/usr/share". Works on
// the bytes, so that a path in any narrow encoding keeps its characters.
std::string path_below(std::string dir, std::string_view relative) {
    while (relative.substr(0, 3) == "../" || relative.substr(0, 3) == "..\\") {
        size_t end = dir.size();
        while (end > 0 && is_separator(dir[end - 1]))
            --end;
        size_t start = end;
        while (start > 0 && !is_separator(dir[start - 1]))
            --start;
        const std::string_view name = std::string_view(dir).substr(start, end - start);
        if (start == 0 || name.empty() || name == "." || name == "..") break;
        dir.resize(start);
        relative.remove_prefix(3);
    }
    return dir + std::string(relative);
}

}  // namespace

std::optional<std::string> menu_data_dir_from(const char* base_path,
                                              const std::optional<std::string>& remembered) {
    if (remembered && !remembered->empty() && probe_data_dir(remembered->c_str()))
        return remembered;
    if (base_path) {
        const std::string demo = path_below(base_path, installed_demo_from_bin());
        if (probe_data_dir(demo.c_str())) return demo;
    }
    return find_data_dir_from(base_path);
}

std::optional<std::string> menu_data_dir() {
    char* base = SDL_GetBasePath();
    const bool have_base = base != nullptr;
    // SDL speaks UTF-8; the file functions may take another encoding.
    const std::string native = have_base ? platform_path_from_utf8(base) : std::string();
    SDL_free(base);
    return menu_data_dir_from(have_base ? native.c_str() : nullptr, remembered_game_dir());
}
