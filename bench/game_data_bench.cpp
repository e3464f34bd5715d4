// File index and name resolution.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "author/files.h"
#include "base/file_index.h"
#include "base/resolve.h"

namespace {

// 20,000 files in 200 directories, written once per run.
const TempDir& file_tree() {
    // The lambda runs only on the first call, so every benchmark in the run shares one tree that
    // is written once.
    static TempDir* tree = [] {
        auto* t = new TempDir("vornex-bench-tree");
        // 200 directories × 100 files gives 20,000 empty files, with paths such as dir7/File3.iff.
        for (int d = 0; d < 200; ++d)
            for (int f = 0; f < 100; ++f)
                write_file(*t / ("dir" + std::to_string(d) + "/File" + std::to_string(f) + ".iff"),
                           {});
        return t;
    }();
    return *tree;
}

void BM_IndexDirectory(benchmark::State& state) {
    const TempDir& tree = file_tree();
    for (auto _ : state) {
        // Clearing before each pass means every iteration indexes the whole tree from an empty
        // index.
        file_index_clear();
        index_directory(tree.str().c_str(), "", 0);
        benchmark::DoNotOptimize(file_index.by_path.count);
    }
    // The counter reports the entry count left by the last pass.
    state.counters["files"] = static_cast<double>(file_index.by_path.count);
}
BENCHMARK(BM_IndexDirectory)->Unit(benchmark::kMillisecond);

// Baseline for the index: find(1) listing the same tree.
void BM_IndexBaselineFind(benchmark::State& state) {
    // Standard output goes to /dev/null, so the timing covers the walk and not the printing of
    // 20,000 paths.
    std::string command = "find " + file_tree().str() + " -type f >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_IndexBaselineFind)->Unit(benchmark::kMillisecond);

void BM_NameMapFind(benchmark::State& state) {
    NameMap map;
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) {
        // For i = 350 the key is "kesp/dir3/file350.iff", since 350 / 100 = 3.
        std::string key =
            "kesp/dir" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".iff";
        name_map_put(map, key, "/cd/" + key, false);
        key[0] = 'K';  // look up in another case than stored
        keys.push_back(key);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name_map_find(map, keys[i]));
        // 7919 shares no factor with 20,000, so the index visits every key once before repeating,
        // in scattered rather than insertion order.
        i = (i + 7919) % keys.size();
    }
}
BENCHMARK(BM_NameMapFind);

void BM_ResolveMappedName(benchmark::State& state) {
    const TempDir& tree = file_tree();
    file_index_clear();
    name_tables_clear();
    index_directory(tree.str().c_str(), "", 0);
    // The check after the loop expects the mixed-case name "TitlePic" to resolve through this
    // upper-case entry to a file that exists in the indexed tree.
    name_map_put(name_tables.file_map, "TITLEPIC", "dir150/File42.iff", false);
    for (auto _ : state)
        benchmark::DoNotOptimize(resolve_game_file("TitlePic"));
    if (!resolve_game_file("TitlePic")) state.SkipWithError("the mapped name did not resolve");
}
BENCHMARK(BM_ResolveMappedName);

}  // namespace
