#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/platform.h"

bool platform_list_directory(const char* dir,
                             const std::function<void(const char* name, bool is_dir)>& visit) {
    DIR* d = opendir(dir);
    if (!d) return false;
    while (const dirent* entry = readdir(d)) {
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // The entry type is not known without a look at what the name leads to.
            struct stat st;
            std::string full = std::string(dir) + "/" + entry->d_name;
            is_dir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        visit(entry->d_name, is_dir);
    }
    closedir(d);
    return true;
}

// Paths and texts are bytes here: the file functions take what SDL gives.
std::string platform_path_from_utf8(const char* utf8) {
    return utf8;
}

std::string platform_utf8_from_native(const char* text) {
    return text;
}

bool platform_replace_file(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}
