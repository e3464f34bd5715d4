/*
 * Creates uniquely named temporary directories that are removed on destruction, and writes or
 * reads whole files as bytes.
 */
#include "author/files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    std::random_device rd;
    // Combines two random_device draws into the 64-bit seed.
    std::mt19937_64 gen((uint64_t{rd()} << 32) ^ rd());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path p = fs::temp_directory_path() /
                     (std::string(prefix) + "-" + std::to_string(gen() % 100000000000ULL));
        std::error_code ec;
        // create_directory returns false when the name already exists, so a taken name is retried
        // with a new number. After 1000 attempts the process aborts.
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    std::fprintf(stderr, "cannot create a temporary directory in %s\n",
                 fs::temp_directory_path().string().c_str());
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

bool write_file(const fs::path& path, const Bytes& data) {
    std::error_code ec;
    // A failure here is ignored; opening the file then fails and returns false.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Also false when the data could not be written out.
    return static_cast<bool>(f.flush());
}

bool write_text_file(const fs::path& path, std::string_view text) {
    return write_file(path, Bytes(text.begin(), text.end()));
}

Bytes read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    // An unreadable file and an empty one both give empty bytes.
    if (!f) return {};
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
