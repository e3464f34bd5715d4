/*
 * Prints the version line and flushes it so it is out before exit.
 */
#include "app/version.h"

#include <cstdio>

void print_version() {
    std::printf("vornex %s\n", vornex_version());
    std::fflush(stdout);
}
