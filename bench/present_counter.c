/* Counts the frames the player presents: preloaded into vornex, it wraps SDL_RenderPresent and
 * writes "frames: N" to standard error when the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

static unsigned long presented;

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    ++presented;
    real(renderer);
}

__attribute__((destructor)) static void report(void) {
    fprintf(stderr, "frames: %lu\n", presented);
}
