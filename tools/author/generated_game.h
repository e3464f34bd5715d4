// A generated game directory of many shots, for soak runs and whole-process benchmarks: every
// shot has its own picture (some animated), overlays, cues and ways on to other shots.
#pragma once

#include <cstdint>
#include <string>

struct GeneratedGame {
    int shots = 0;
    // The memory one shot's assets take at most once loaded: picture files with their plane
    // sets and colour indices, sound files with their decoded samples.
    uint64_t largest_shot_bytes = 0;
};

// Writes a game of `shots` shots (both shot-file variants) below `root`, deterministic for
// `seed`. Every shot is reachable from STARTSHOT and has a clickable hotspot.
GeneratedGame write_generated_game(const std::string& root, int shots, uint32_t seed);
