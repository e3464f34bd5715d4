// Draws the program's icon:
//   icon header OUT.h SIZE      the window icon's pixels for the player to embed
//   icon png OUT.png SIZE...    one PNG per size (OUT.png with "-SIZE" before ".png" when
//                               more than one size is given)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "icon/icon_art.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: icon header OUT.h SIZE | icon png OUT.png SIZE...\n");
    return 2;
}

// A size from 8 to 1024; 0 for anything else.
int parse_size(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return *text && *end == '\0' && v >= 8 && v <= 1024 ? static_cast<int>(v) : 0;
}

std::string sized_name(const std::string& out, int size) {
    const size_t dot = out.rfind(".png");
    const std::string stem = dot == std::string::npos ? out : out.substr(0, dot);
    return stem + "-" + std::to_string(size) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string mode = argv[1], out = argv[2];
    if (mode == "header" && argc == 4) {
        const int size = parse_size(argv[3]);
        if (!size) return usage();
        if (!write_icon_header(draw_icon(size), out)) {
            std::fprintf(stderr, "icon: cannot write %s\n", out.c_str());
            return 1;
        }
        return 0;
    }
    if (mode != "png") return usage();
    for (int i = 3; i < argc; ++i) {
        const int size = parse_size(argv[i]);
        if (!size) return usage();
        const std::string name = argc == 4 ? out : sized_name(out, size);
        if (!write_icon_png(draw_icon(size), name)) {
            std::fprintf(stderr, "icon: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
