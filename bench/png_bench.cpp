// PNG screenshots.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "app/png.h"
#include "author/files.h"

namespace {

void BM_WritePng(benchmark::State& state) {
    TempDir dir("vornex-bench-png");
    std::string path = dir / "shot.png";
    std::vector<uint32_t> frame(PNG_WIDTH * PNG_HEIGHT);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u);
    // The writer logs one line per file: send it elsewhere while measuring.
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(write_png(frame.data(), path.c_str()));
    dup2(saved, 2);
    close(saved);
    close(null);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

}  // namespace
