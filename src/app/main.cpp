// SDL does not take over main(): it is told the program's own entry point is ready.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "app/host.h"
#include "app/program.h"

int main(int argc, char** argv) {
    SDL_SetMainReady();
    const int status = vornex_main(argc, argv);
    host_ended(status);
    return status;
}
