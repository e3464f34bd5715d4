// Writes a game whose start shot shows one picture of 256 colours (ByteRun1, a photograph-like
// mix of smooth and noisy areas; 320 × 200 unless a size is given) and nothing else, for
// comparing the player's picture decoding with other decoders; with "anim", a start shot that
// loops an animation of 320 × 200 at 12 frames per second, each frame unlike the last; or, with
// --shots, the generated game of that many shots (pictures, animations, overlays, sounds,
// music), for the checker.
// Usage: benchgame DIR [WIDTH HEIGHT]
//        benchgame DIR anim
//        benchgame --shots N DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "author/files.h"
#include "author/generated_game.h"
#include "author/ilbm.h"
#include "author/shot.h"

namespace {

// Eight frames of a bright band moving down a dark picture; the last two deltas rebuild the
// first two frames, so the loop shows frames 0 to 7 over and over.
int write_anim_game(const std::string& dir) {
    constexpr int kFrames = 8;
    auto frame = [](int k) {
        IlbmContent f;
        f.depth = 4;
        f.image = IndexedImage(320, 200, 1);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if ((y / 25) == k) f.image.set(x, y, static_cast<uint8_t>(2 + (x / 40) % 14));
        std::vector<uint32_t> palette;
        for (uint32_t i = 0; i < 16; ++i)
            palette.push_back(i < 2 ? 0x101020 * i : (i * 16) << 16 | (255 - i * 16) << 8 | 200);
        f.palette = palette;
        return f;
    };
    AnimContent anim;
    anim.first = frame(0);
    for (int k = 1; k < kFrames + 2; ++k)
        anim.steps.push_back({frame(k % kFrames).image, 1, {}});
    DraftShot start;
    start.graphics.picture = "LOOP.ANIM";
    start.graphics.anim_fps = 12;
    start.input_mode = 1;
    bool ok = write_file(dir + "/KESP/LOOP.ANIM", anim_file(anim)) &&
              write_file(dir + "/STARTSHOT", dtv3_shot(start));
    if (!ok) std::fprintf(stderr, "benchgame: cannot write %s\n", dir.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "anim") return write_anim_game(argv[1]);
    if (argc == 4 && std::string(argv[1]) == "--shots") {
        const int shots = std::atoi(argv[2]);
        if (shots < 1 || shots > 100000) {
            std::fprintf(stderr, "benchgame: the number of shots must be 1 to 100000\n");
            return 1;
        }
        write_generated_game(argv[3], shots, 20261213);
        // The writer does not report failures: the last files it writes must be there.
        const std::string dir = argv[3];
        if (read_file(dir + "/STARTSHOT").empty() || read_file(dir + "/KESP/FILES.MAP").empty()) {
            std::fprintf(stderr, "benchgame: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr,
                     "usage: benchgame DIR [WIDTH HEIGHT] | benchgame DIR anim | "
                     "benchgame --shots N DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const int width = argc == 4 ? std::atoi(argv[2]) : 320;
    const int height = argc == 4 ? std::atoi(argv[3]) : 200;
    if (width < 1 || width > 2048 || height < 1 || height > 2048) {
        std::fprintf(stderr, "benchgame: the size must be 1 to 2048 each way\n");
        return 1;
    }
    IlbmContent picture;
    picture.depth = 8;
    picture.image = IndexedImage(width, height);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            int smooth = (x + y) / 3;
            int grain = y < height / 2 ? 0 : static_cast<int>((noise >> 16) % 24);
            picture.image.set(x, y, static_cast<uint8_t>((smooth + grain) & 0xFF));
        }
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back((i << 16) | ((255 - i) << 8) | (i / 2 + 40));
    picture.palette = palette;
    DraftShot start;
    start.graphics.picture = "PICTURE.ILBM";
    start.input_mode = 1;
    bool ok = write_file(dir + "/KESP/PICTURE.ILBM", ilbm_file(picture)) &&
              write_file(dir + "/STARTSHOT", dtv3_shot(start));
    if (!ok) std::fprintf(stderr, "benchgame: cannot write %s\n", dir.c_str());
    return ok ? 0 : 1;
}
