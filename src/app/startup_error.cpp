/*
 * Reports start-up failures on standard error and, unless `headless` is set, in an SDL error
 * message box.
 */
#include "app/startup_error.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "base/platform.h"

bool headless = false;

void show_startup_error(const char* format, const char* arg) {
    char message[1024];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // The message is cut at 1023 bytes, and a null arg fills %s with empty text.
    std::snprintf(message, sizeof message, format, arg ? arg : "");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    if (!headless) {
        // The message may hold a path in the file functions' encoding; SDL shows UTF-8.
        std::string shown = platform_utf8_from_native(message);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velmorrow", shown.c_str(), nullptr);
    }
}
