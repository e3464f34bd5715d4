// Finding the game directory and indexing every file below it.
#pragma once

#include "base/name_map.h"

// The FileIndex: every file below the game directory, by relative path and by bare name.
struct FileIndex {
    NameMap by_path;  // "kesp/files.map" -> full path
    NameMap by_name;  // "files.map" -> full path, or "" when the name occurs more than once
};

extern FileIndex file_index;

// True when the candidate directory holds STARTSHOT or KESP/FILES.MAP (in either case).
bool probe_data_dir(const char* candidate);

// Indexes the files of `dir` and of its subdirectories down to depth 8.
void index_directory(const char* dir, const char* rel_prefix, int depth);

// Empties the index (the program builds it once; tests build it many times).
void file_index_clear();
