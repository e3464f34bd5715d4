// Writing fixture files and whole game directories to disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "author/bytes.h"

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes away.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "vornex");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Path of `rel` ("a/b.txt") below the directory.
    std::string operator/(std::string_view rel) const { return (path_ / rel).string(); }

  private:
    std::filesystem::path path_;
};

// Writes `data` to `path`, creating missing parent directories. False on failure.
bool write_file(const std::filesystem::path& path, const Bytes& data);
bool write_text_file(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; empty when it cannot be read.
Bytes read_file(const std::filesystem::path& path);
