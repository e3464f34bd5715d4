#include <windows.h>

#include <cstdio>

#include "host/platform.h"

bool platform_list_directory(const char* dir,
                             const std::function<void(const char* name, bool is_dir)>& visit) {
    char pattern[1200];
    std::snprintf(pattern, sizeof pattern, "%s\\*", dir);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        visit(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return true;
}
