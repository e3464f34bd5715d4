#include <windows.h>

#include <cstdio>
#include <string>

#include "base/platform.h"

bool platform_list_directory(const char* dir,
                             const std::function<void(const char* name, bool is_dir)>& visit) {
    // "\*" alone would list the root of the current drive, and a pattern cut short would
    // name another directory: neither is the directory asked for.
    if (!*dir) return false;
    char pattern[1200];
    int length = std::snprintf(pattern, sizeof pattern, "%s\\*", dir);
    if (length < 0 || static_cast<size_t>(length) >= sizeof pattern) return false;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        visit(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return true;
}

namespace {

std::wstring to_wide(const char* text, UINT code_page, DWORD flags) {
    int n = MultiByteToWideChar(code_page, flags, text, -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(code_page, flags, text, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

// Empty when the text cannot be converted; *lossy tells whether a character had no
// equivalent in the code page.
std::string to_narrow(const std::wstring& wide, UINT code_page, bool* lossy) {
    // UTF-8 takes neither flags nor a default character.
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* used = utf8 ? nullptr : &used_default;
    int n = WideCharToMultiByte(code_page, flags, wide.c_str(), -1, nullptr, 0, nullptr, used);
    if (n <= 0) return {};
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(code_page, flags, wide.c_str(), -1, narrow.data(), n, nullptr, used);
    narrow.resize(static_cast<size_t>(n - 1));
    if (lossy) *lossy = used_default != FALSE;
    return narrow;
}

}  // namespace

std::string platform_path_from_utf8(const char* utf8) {
    const UINT ansi = GetACP();
    if (ansi == CP_UTF8) return utf8;
    std::wstring wide = to_wide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (wide.empty()) return utf8;
    bool lossy = false;
    std::string narrow = to_narrow(wide, ansi, &lossy);
    if (narrow.empty()) return utf8;
    if (!lossy) return narrow;
    // The short form of a path is made of characters every code page has.
    DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0) return narrow;
    std::wstring short_path(n, L'\0');
    n = GetShortPathNameW(wide.c_str(), short_path.data(), n);
    if (n == 0 || n >= short_path.size()) return narrow;
    short_path.resize(n);
    std::string short_narrow = to_narrow(short_path, ansi, nullptr);
    return short_narrow.empty() ? narrow : short_narrow;
}

std::string platform_utf8_from_native(const char* text) {
    std::wstring wide = to_wide(text, CP_ACP, 0);
    std::string utf8 = wide.empty() ? std::string() : to_narrow(wide, CP_UTF8, nullptr);
    return utf8.empty() ? std::string(text) : utf8;
}

bool platform_replace_file(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
