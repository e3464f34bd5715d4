/* Counts the frames the player presents: preloaded into vornex, it wraps SDL_RenderPresent and
 * writes "frames: N" to standard error when the process ends and whenever it gets SIGUSR1 (so
 * that a benchmark can count the frames of a stretch of time). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

static volatile unsigned long presented;

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    ++presented;
    real(renderer);
}

/* Only async-signal-safe calls: the digits are formatted by hand and written with write(). */
static void report_now(int sig) {
    (void)sig;
    char line[32] = "frames: ";
    char digits[24];
    int n = 0;
    unsigned long v = presented;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    int at = 8;
    while (n) line[at++] = digits[--n];
    line[at++] = '\n';
    ssize_t ignored = write(2, line, (size_t)at);
    (void)ignored;
}

__attribute__((constructor)) static void install(void) {
    signal(SIGUSR1, report_now);
}

__attribute__((destructor)) static void report(void) {
    fprintf(stderr, "frames: %lu\n", presented);
}
