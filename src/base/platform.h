// The platform layer: directory enumeration, the native path separator, and the text
// encoding of paths.
#pragma once

#include <functional>
#include <string>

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

// A path that SDL gives in UTF-8, in the narrow encoding the C runtime's file functions take
// (on Windows the ANSI code page; where the path has characters outside it, its short form).
std::string platform_path_from_utf8(const char* utf8);

// A narrow text that may hold paths, in UTF-8 for SDL to show.
std::string platform_utf8_from_native(const char* text);

// Renames `from` to `to`, replacing a file already named `to`. False when it cannot.
bool platform_replace_file(const char* from, const char* to);
