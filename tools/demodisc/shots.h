// The demo disc's shot files and name tables.
#pragma once

#include <string>
#include <vector>

#include "author/bytes.h"

struct ShotFile {
    std::string name;  // the shot's game name, as avenues give it
    std::string path;  // where the file lies on the disc
    Bytes data;
};

// Every shot of the game; the first is the start shot.
std::vector<ShotFile> demo_shots();

// The texts of KESP/FILES.TRN and KESP/MUSIC.SUB.
std::string files_trn_text();
std::string music_sub_text();
