// icons: writes vornex's icon.
//   icons png DIR SIZE...   DIR/SIZExSIZE/apps/vornex.png for each size (the layout of an icon
//                           theme such as hicolor)
//   icons ico FILE SIZE...  one Windows icon file holding every size
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
                 "SIZE is a number of pixels from 16 to 256\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "png") != 0 && std::strcmp(argv[1], "ico") != 0))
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
    if (std::strcmp(argv[1], "png") == 0) {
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
