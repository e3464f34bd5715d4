// icons: writes vornex's icon.
//   icons png DIR SIZE...   DIR/SIZExSIZE/apps/vornex.png for each size (the layout of an icon
//                           theme such as hicolor)
//   icons ico FILE SIZE...  one Windows icon file holding every size
//   icons header FILE SIZE  the window icon the player embeds, as a C++ header
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "author/files.h"
#include "icons/icon.h"
#include "icons/icon_files.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: icons png DIR SIZE...\n"
                 "       icons ico FILE SIZE...\n"
                 "       icons header FILE SIZE\n"
                 "SIZE is a number of pixels from 16 to 256\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 4 || (mode != "png" && mode != "ico" && mode != "header") ||
        (mode == "header" && argc != 4))
        return usage();
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 256) {
            std::fprintf(stderr, "icons: not a size from 16 to 256: %s\n", argv[i]);
            return usage();
        }
        sizes.push_back(static_cast<int>(size));
    }
    const std::string target = argv[2];
    if (mode == "header") {
        if (!write_text_file(target, icon_header(draw_icon(sizes[0])))) {
            std::fprintf(stderr, "icons: cannot write %s\n", target.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "png") {
        for (int size : sizes) {
            const std::string side = std::to_string(size);
            const std::string path = target + "/" + side + "x" + side + "/apps/vornex.png";
            const Bytes png = icon_png(draw_icon(size));
            if (png.empty() || !write_file(path, png)) {
                std::fprintf(stderr, "icons: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    std::vector<IconImage> icons;
    for (int size : sizes)
        icons.push_back(draw_icon(size));
    const Bytes ico = icon_ico(icons);
    if (ico.empty() || !write_file(target, ico)) {
        std::fprintf(stderr, "icons: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
