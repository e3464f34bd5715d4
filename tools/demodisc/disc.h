// The whole demo disc: every file with its place, and writing them into a directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "author/bytes.h"

struct DiscFile {
    std::string path;  // relative, "/" between components
    Bytes data;
};

// The name of the file that marks a directory as a demo disc written by this tool.
constexpr const char* DEMO_DISC_MARKER = "DEMODISC.TXT";

// Every file of the disc, in a fixed order.
std::vector<DiscFile> demo_disc_files();

// Writes the disc into `dir`, replacing an earlier demo disc there (a directory that holds
// other files is left alone). Empty on success, else what went wrong.
std::string demo_disc_write(const std::filesystem::path& dir, const std::vector<DiscFile>& files);
