// Writes a game whose start shot shows one 320 × 200 picture of 256 colours (ByteRun1, a
// photograph-like mix of smooth and noisy areas) and nothing else, for comparing the player's
// picture decoding with other decoders. Usage: benchgame DIR
#include <cstdio>
#include <string>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: benchgame DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    IlbmContent picture;
    picture.depth = 8;
    picture.image = IndexedImage(320, 200);
    uint32_t noise = 12345;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            noise = noise * 1103515245u + 12345u;
            int smooth = (x + y) / 3;
            int grain = y < 100 ? 0 : static_cast<int>((noise >> 16) % 24);
            picture.image.set(x, y, static_cast<uint8_t>((smooth + grain) & 0xFF));
        }
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i) palette.push_back((i << 16) | ((255 - i) << 8) | (i / 2 + 40));
    picture.palette = palette;
    DraftShot start;
    start.graphics.picture = "PICTURE.ILBM";
    start.input_mode = 1;
    bool ok = write_file(dir + "/KESP/PICTURE.ILBM", ilbm_file(picture)) &&
              write_file(dir + "/STARTSHOT", dtv3_shot(start));
    if (!ok) std::fprintf(stderr, "benchgame: cannot write %s\n", dir.c_str());
    return ok ? 0 : 1;
}
