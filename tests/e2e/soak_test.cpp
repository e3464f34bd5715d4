// A simulated hour of autoplay over a generated game of 200 shots: the run ends cleanly, logs
// no error, leaks nothing (the sanitized build checks leaks at exit) and its memory stops
// growing once the game has been played for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"
#include "author/generated_game.h"
#include "support/process.h"

namespace {

// Resident memory of a process in bytes, or 0 when it cannot be read.
uint64_t resident_bytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

TEST(Soak, AnHourOfAutoplayOverTwoHundredShots) {
    TempDir game{"vornex-soak"};
    TempDir work{"vornex-work"};
    GeneratedGame generated = write_generated_game(game.str(), 200, 20261212);
    ProcessSpec spec;
    spec.args = {VORNEX_BINARY, "--data",  game.str(),     "--nosound",
                 "--autoplay",  "--trace", "--seed",       "4242",
                 "--run-ms",    "3600000", "--screenshot", work / "soak.png"};
    spec.timeout_seconds = 300;  // the run takes seconds, also sanitized; a hang fails here
    BackgroundProcess player(spec);
    ASSERT_TRUE(player.started());
    std::vector<uint64_t> samples;
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::seconds(static_cast<int>(spec.timeout_seconds));
    while (player.running() && std::chrono::steady_clock::now() < give_up) {
        if (uint64_t rss = resident_bytes(player.pid())) samples.push_back(rss);
        player.drain(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ProcessResult r = player.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timed_out);

    // Every line is a shot change or the screenshot; count the shots visited.
    std::vector<std::string> visited;
    const std::vector<std::string> lines = lines_of(r.err);
    for (const std::string& line : lines) {
        if (line.rfind("shot: ", 0) == 0) {
            std::string name = line.substr(6, line.find("  [") - 6);
            if (std::find(visited.begin(), visited.end(), name) == visited.end())
                visited.push_back(name);
        } else {
            EXPECT_EQ(line.rfind("screenshot: ", 0), 0u) << line;
        }
    }
    EXPECT_GT(lines.size(), 1000u);   // autoplay tries every 1.5 s outside fades; timers besides
    EXPECT_GE(visited.size(), 180u);  // most of the 200 shots

#if !defined(VORNEX_SANITIZED)
    // After the first quarter of the run the high-water mark may still rise to what a fade
    // between the two largest shots holds (both shots' assets and the scratch frame that
    // measures the outgoing picture), but no further: more is memory kept from shot to shot.
    ASSERT_GE(samples.size(), 8u) << "the run was too short to sample";
    uint64_t warm = 0, peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i < samples.size() / 4) warm = std::max(warm, samples[i]);
        peak = std::max(peak, samples[i]);
    }
    RecordProperty("rss_after_warm_up", std::to_string(warm));
    RecordProperty("rss_peak", std::to_string(peak));
    std::printf("soak: %zu samples, RSS after warm-up %llu KiB, peak %llu KiB, one shot %llu KiB\n",
                samples.size(), static_cast<unsigned long long>(warm / 1024),
                static_cast<unsigned long long>(peak / 1024),
                static_cast<unsigned long long>(generated.largest_shot_bytes / 1024));
    EXPECT_LE(peak - warm, 2 * generated.largest_shot_bytes + 512000);
#endif
}

}  // namespace
