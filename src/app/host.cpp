/*
 * Desktop host: waits inside SDL until the due time, rests after frames shown without vsync, and
 * ignores the save and end notices.
 */
#include "app/host.h"

#include <SDL.h>

#include <algorithm>

bool host_wait(uint64_t now_ms, uint64_t due_ms) {
    if (due_ms <= now_ms) return false;
    // SDL takes an int of milliseconds, hence the clamp.
    const uint64_t wait = std::min<uint64_t>(due_ms - now_ms, INT32_MAX);
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    return true;
}

void host_presented(bool vsync, const uint32_t*, uint64_t) {
    if (!vsync) SDL_Delay(5);
}

void host_user_files_written() {}

void host_ended(int) {}
