/*
 * Writes a file through a synced temporary file and a rename, and finds unused names for keeping
 * damaged files. Each failure removes the temporary file and reports why.
 */
#include "base/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/platform.h"
#include "base/runtime.h"

namespace {

bool name_taken(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling symlink still counts as taken.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Tests stop the process here, between the write and the rename of a file whose path ends in
// $VORNEX_TEST_HALT_BEFORE_RENAME, to check that the old file survives a process killed at the
// worst moment.
void halt_when_asked(const std::string& path, const std::string& temporary) {
    const char* suffix = std::getenv("VORNEX_TEST_HALT_BEFORE_RENAME");
    if (!suffix || !*suffix || !path.ends_with(suffix)) return;
    log_line("test: halted before renaming %s", temporary.c_str());
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view data, std::string* why) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        set_reason(why, "cannot create %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The sync is the left operand, so it runs even after a short write. Likewise fclose below
    // always runs, so the FILE is never left open.
    ok = platform_sync_file(f) && ok;
    // errno is saved before fclose, which may overwrite it.
    int error = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(temporary.c_str());
        set_reason(why, "cannot write %s: %s", temporary.c_str(), std::strerror(error));
        return false;
    }
    // The test hook sits after the data is durable and before the rename, so a halt there leaves
    // `path` holding its old content.
    halt_when_asked(path, temporary);
    if (!platform_replace_file(temporary.c_str(), path.c_str())) {
        error = errno;
        std::remove(temporary.c_str());
        set_reason(why, "cannot replace %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

std::string free_name_beside(const std::string& path, const char* suffix) {
    std::string name = path + suffix;
    // For example, "save.dat" with ".bad" tries save.dat.bad, then save.dat.1.bad, then
    // save.dat.2.bad.
    for (int n = 1; name_taken(name); ++n)
        name = path + "." + std::to_string(n) + suffix;
    return name;
}
