// Small helpers for tests that work on real directory trees.
#pragma once

#include <string>
#include <vector>

#include "author/files.h"

// Runs with the working directory changed, restoring it afterwards.
class InDirectory {
  public:
    explicit InDirectory(const std::string& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

  private:
    char* old_;
};

// Writes an empty file at each path below `dir` (directories are made as needed).
void make_files(const TempDir& dir, const std::vector<std::string>& files);
