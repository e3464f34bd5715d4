/*
 * Gives the process one failure policy: diagnostics go to standard error, and exhausted memory,
 * whether through alloc_or_die, calloc_or_die or any C++ new, ends the process through fatal_error
 * with status 1. The global new and delete operators are replaced so C++ memory comes from malloc
 * or, for over-aligned types, the platform's aligned allocator, each released by its matching
 * free.
 */
#include "base/runtime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#if defined(_WIN32)
#include <malloc.h>
#endif

void log_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void fatal_error(const char* format, ...) {
    std::fputs("fatal: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    // Streams are flushed and nothing else is torn down: no destructor runs while the audio
    // thread may still be playing.
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors, so the flush before it is what gets
    // buffered output out.
    std::_Exit(1);
}

void set_reason(std::string* why, const char* format, ...) {
    if (!why) return;
    char text[160];
    va_list args;
    va_start(args, format);
    // The message is cut to 159 characters, and any earlier reason is overwritten, unlike
    // note_damage.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *why = text;
}

void note_damage(std::string* damage, const char* format, ...) {
    if (!damage || !damage->empty()) return;
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *damage = text;
}

void* alloc_or_die(uint64_t size) {
    // A request of 0 bytes asks for 1, so success always gives a non-null pointer.
    void* p = std::malloc(size ? size : 1);
    if (!p) fatal_error("out of memory (%zu bytes)", static_cast<size_t>(size));
    return p;
}

void* calloc_or_die(uint64_t count, uint64_t size) {
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (!p) fatal_error("out of memory (%zu bytes)", static_cast<size_t>(count * size));
    return p;
}

FileBuffer load_whole_file(const char* path, uint64_t* size) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    // ftell gives -1 on failure; files over INT32_MAX bytes are refused, which also keeps length +
    // 16 from overflowing.
    if (end < 0 || end > INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    size_t length = static_cast<size_t>(end);
    // calloc supplies the 16 zero bytes after the data; an empty file still yields a 16-byte
    // buffer and a size of 0.
    FileBuffer buffer(static_cast<uint8_t*>(calloc_or_die(length + 16, 1)));
    size_t got = length ? std::fread(buffer.get(), 1, length, f) : 0;
    std::fclose(f);
    // A short read discards the buffer, and *size is written only on success.
    if (got != length) return nullptr;
    if (size) *size = length;
    return buffer;
}

bool file_exists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Every C++ allocation obeys the same rule as alloc_or_die: exhausted memory ends the process
// with the size that was asked for. Memory comes from the C heap, so free() pairs with it.
namespace {
void* new_or_die(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) fatal_error("out of memory (%zu bytes)", size);
    return p;
}
void* aligned_new_or_die(size_t size, std::align_val_t align) {
    size_t a = static_cast<size_t>(align);
#if defined(_WIN32)
    // Memory from _aligned_malloc must go back through _aligned_free, hence the separate aligned
    // deletes below.
    void* p = _aligned_malloc(size ? size : 1, a);
#else
    // aligned_alloc takes a size that is a multiple of the alignment: 10 bytes at alignment 64
    // become 64, and 0 becomes one alignment unit.
    size_t rounded = (size + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded ? rounded : a);
#endif
    if (!p) fatal_error("out of memory (%zu bytes)", size);
    return p;
}
void aligned_free(void* p) noexcept {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}
}  // namespace

void* operator new(size_t size) {
    return new_or_die(size);
}
void* operator new[](size_t size) {
    return new_or_die(size);
}
// The nothrow forms never return null: exhausted memory ends the process as it does for plain new.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return new_or_die(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return new_or_die(size);
}
void* operator new(size_t size, std::align_val_t a) {
    return aligned_new_or_die(size, a);
}
void* operator new[](size_t size, std::align_val_t a) {
    return aligned_new_or_die(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// Sized deletes ignore the size, since free needs none.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    aligned_free(p);
}
