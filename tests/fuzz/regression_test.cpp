// Replays every kept fuzz input (fuzz/regressions/<target>/*) through its target.
#include <gtest/gtest.h>

#include <filesystem>

#include "author/files.h"
#include "targets.h"

namespace {

// Each kept input is read from disk and passed to its target's run.
TEST(FuzzRegressions, EveryKeptInputRunsCleanly) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(VORNEX_SOURCE_DIR) / "fuzz" / "regressions";
    for (const FuzzTarget& target : kFuzzTargets) {
        fs::path dir = root / target.name;
        // A target without a regressions directory has no kept inputs and is skipped.
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            Bytes input = read_file(entry.path());
            // run returns 0 for an input handled without failure; the scoped trace names the
            // failing file.
            EXPECT_EQ(target.run(input.data(), input.size()), 0);
        }
    }
}

}  // namespace
