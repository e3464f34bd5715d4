#include <windows.h>

#include <cstdio>

#include "host/platform.h"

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
