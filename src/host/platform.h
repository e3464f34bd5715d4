// The platform layer: directory enumeration and the native path separator.
#pragma once

#include <functional>

// Separator the platform uses in full paths.
#if defined(_WIN32)
constexpr char PLATFORM_SEPARATOR = '\\';
#else
constexpr char PLATFORM_SEPARATOR = '/';
#endif

// Calls `visit` with the name of every entry of directory `dir`, in the order the file system
// gives them ("." and ".." included where the platform lists them), and whether the entry is
// a directory. False when the enumeration cannot start.
bool platform_list_directory(const char* dir,
                             const std::function<void(const char* name, bool is_dir)>& visit);
