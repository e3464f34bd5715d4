// A small deterministic pseudo-random generator (xorshift64*) for noise in generated pictures
// and sounds: the same seed always gives the same numbers, on every machine.
#pragma once

#include <cstdint>

struct Prng {
    uint64_t state;

    explicit Prng(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
    // 0 .. n - 1 (n > 0).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
    // [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // [-1, 1).
    double symmetric() { return unit() * 2.0 - 1.0; }
};
