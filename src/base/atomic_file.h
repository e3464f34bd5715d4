// Replacing a user's file whole or not at all: the new content goes to a temporary file
// beside it, which is synced and then renamed over the old one.
#pragma once

#include <string>
#include <string_view>

// Writes `data` to `path` through "<path>.tmp" and a rename, so that `path` always holds
// either its old content or all of the new one. False when any step fails (*why, when given,
// says which); the temporary file is then removed and `path` is untouched.
bool write_file_atomically(const std::string& path, std::string_view data,
                           std::string* why = nullptr);

// A name beside `path` that names nothing yet: "<path>.bad", then "<path>.1.bad", ... Used to
// keep a damaged file rather than replace it.
std::string free_name_beside(const std::string& path, const char* suffix);
