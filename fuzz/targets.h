// Fuzz targets: each drives a real code path with bounded work for one input. libFuzzer calls
// them through LLVMFuzzerTestOneInput; the regression test replays kept inputs through them.
#pragma once

#include <cstddef>
#include <cstdint>

int fuzz_command_line(const uint8_t* data, size_t size);
int fuzz_name_tables(const uint8_t* data, size_t size);
int fuzz_shot_files(const uint8_t* data, size_t size);
int fuzz_sound_files(const uint8_t* data, size_t size);
int fuzz_cue_sheet(const uint8_t* data, size_t size);
int fuzz_picture_files(const uint8_t* data, size_t size);
int fuzz_engine(const uint8_t* data, size_t size);
int fuzz_module(const uint8_t* data, size_t size);
int fuzz_settings_file(const uint8_t* data, size_t size);
int fuzz_save_file(const uint8_t* data, size_t size);
int fuzz_replay_files(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;  // also the directory name of its corpus and regression inputs
    int (*run)(const uint8_t* data, size_t size);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"command_line", fuzz_command_line},
    {"name_tables", fuzz_name_tables},
    {"shot_files", fuzz_shot_files},
    {"sound_files", fuzz_sound_files},
    {"cue_sheet", fuzz_cue_sheet},
    {"picture_files", fuzz_picture_files},
    {"engine", fuzz_engine},
    {"module", fuzz_module},
    {"settings_file", fuzz_settings_file},
    {"save_file", fuzz_save_file},
    {"replay_files", fuzz_replay_files},
};

// Defines the libFuzzer entry point for one target in its own binary.
#if defined(VORNEX_FUZZ_MAIN)
#define VORNEX_FUZZ_ENTRY(function)                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        return function(data, size);                                          \
    }
#else
#define VORNEX_FUZZ_ENTRY(function)
#endif
