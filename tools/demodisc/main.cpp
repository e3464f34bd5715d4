// demodisc DIR: writes the demo disc into DIR.
#include <cstdio>

#include "demodisc/disc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demodisc DIR\n");
        return 1;
    }
    // All files are built in memory before anything is written, so the total printed below is
    // exactly what was handed to demo_disc_write.
    const std::vector<DiscFile> files = demo_disc_files();
    const std::string error = demo_disc_write(argv[1], files);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Sums the data sizes only, not the space the files take on disk.
    size_t bytes = 0;
    for (const DiscFile& f : files)
        bytes += f.data.size();
    std::printf("demodisc: %zu files, %zu bytes in %s\n", files.size(), bytes, argv[1]);
    return 0;
}
