// Process-wide runtime support: diagnostics, fatal stop, allocation that never
// returns empty-handed, whole-file reading and fixed-size texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__MINGW32__)
// MinGW formats with its own C99 printf (%zu and friends), not the Microsoft runtime's.
#define VORNEX_PRINTF(fmt_index, first_arg) \
    __attribute__((format(gnu_printf, fmt_index, first_arg)))
#elif defined(__GNUC__)
#define VORNEX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define VORNEX_PRINTF(fmt_index, first_arg)
#endif

// Writes one formatted line to standard error (a newline is always added).
void log_line(const char* format, ...) VORNEX_PRINTF(1, 2);

// Writes "fatal: " and the formatted message to standard error and exits with status 1.
[[noreturn]] void fatal_error(const char* format, ...) VORNEX_PRINTF(1, 2);

// Uninitialised memory of `size` bytes (0 asks for 1); ends the process when the heap is empty.
void* alloc_or_die(uint64_t size);

// Zeroed memory of count × size bytes (0 is raised to 1); ends the process when the heap is empty.
void* calloc_or_die(uint64_t count, uint64_t size);

// Releases C-heap memory (alloc_or_die, calloc_or_die) owned by a unique_ptr.
struct HeapFree {
    void operator()(void* p) const noexcept { std::free(p); }
};

// Owned buffer from load_whole_file: the file's bytes followed by 16 zero bytes.
using FileBuffer = std::unique_ptr<uint8_t[], HeapFree>;

// Reads a whole file. Returns none when it cannot be opened, measured (2 GiB or more) or read
// completely. The buffer holds the data and 16 trailing zero bytes; *size gets the data length.
FileBuffer load_whole_file(const char* path, uint64_t* size);

// True when the path opens for reading.
bool file_exists(const char* path);

// Keeps a reader's short reason for refusing a file ("no BODY chunk", "unknown compression
// 7") in *why when the caller asked for one (why is not null). Readers log nothing themselves.
void set_reason(std::string* why, const char* format, ...) VORNEX_PRINTF(2, 3);

// Keeps a note of damage a reader read around ("truncated (BODY ends at row 61 of 200)") in
// *damage when the caller asked for one and nothing was noted before: the first note stays.
// Noting damage never changes what a reader decodes.
void note_damage(std::string* damage, const char* format, ...) VORNEX_PRINTF(2, 3);

// Copies `src` into a fixed-size text, cutting it to N - 1 characters; always terminated.
template <size_t N>
void text_copy(char (&dst)[N], std::string_view src) {
    size_t n = src.size() < N - 1 ? src.size() : N - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}
