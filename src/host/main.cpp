/*
 * Program entry; hands the arguments to vornex_main and returns its result.
 */
#include "host/options.h"

int main(int argc, char** argv) {
    return vornex_main(argc, argv);
}
