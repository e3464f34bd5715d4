// Pictures decoded by the player against independent decoders and encoders: netpbm's
// ilbmtoppm and ppmtoilbm for ILBM files, ffmpeg for ANIM Byte Vertical Delta files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "picture/compose.h"
#include "picture/picture.h"
#include "support/process.h"

namespace {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a binary PPM (P6, maxval 255). Empty on anything else.
RgbImage parse_ppm(const std::string& data) {
    RgbImage img;
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < data.size()) {
            char ch = data[pos];
            if (ch == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
            } else if (std::isspace(static_cast<unsigned char>(ch))) {
                if (!t.empty()) break;
                ++pos;
            } else {
                t += ch;
                ++pos;
            }
        }
        return t;
    };
    if (token() != "P6") return img;
    int w = std::stoi(token()), h = std::stoi(token()), maxval = std::stoi(token());
    ++pos;  // the single whitespace byte before the raster
    if (maxval != 255 || data.size() < pos + static_cast<size_t>(w) * h * 3) return img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&data[pos + 3 * i]);
        img.pixels[i] = (uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
    }
    return img;
}

std::string ppm_of(const RgbImage& img) {
    std::string out =
        "P6\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n255\n";
    for (uint32_t c : img.pixels) {
        out += static_cast<char>(c >> 16);
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c);
    }
    return out;
}

// Where a picture's colours land in the FrameBuffer: row doubling or interlace, hires pairs
// averaged, everything past 320 columns and 400 rows cut. Undrawn pixels stay 0xFF000000.
std::vector<uint32_t> expected_frame(const RgbImage& img, bool interlaced, bool hires) {
    std::vector<uint32_t> fb(FRAME_PIXELS, 0xFF000000);
    for (int y = 0; y < img.height; ++y) {
        for (int t : {interlaced ? y : 2 * y, interlaced ? -1 : 2 * y + 1}) {
            if (t < 0 || t > 399) continue;
            for (int k = 0; k < 320; ++k) {
                uint32_t c;
                if (hires) {
                    if (2 * k + 1 >= img.width) break;
                    c = ((img.at(2 * k, y) >> 1) & 0x7F7F7F) +
                        ((img.at(2 * k + 1, y) >> 1) & 0x7F7F7F);
                } else {
                    if (k >= img.width) break;
                    c = img.at(k, y);
                }
                fb[static_cast<size_t>(t) * 320 + k] = c;
            }
        }
    }
    return fb;
}

// The picture's shown frame drawn the player's way.
std::vector<uint32_t> drawn_frame(Picture* pic) {
    auto fb = std::make_unique<FrameBuffer>();
    std::fill(fb->pixels, fb->pixels + FRAME_PIXELS, 0xFF000000);
    picture_draw(pic, fb.get());
    return std::vector<uint32_t>(fb->pixels, fb->pixels + FRAME_PIXELS);
}

// Counts the pixels that differ and reports the first one.
void expect_frames_match(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (differ++ == 0) {
            ADD_FAILURE() << "first difference at (" << i % 320 << ", " << i / 320 << "): player "
                          << std::hex << got[i] << ", independent decoder " << want[i];
        }
    }
    EXPECT_EQ(differ, 0u) << "pixels that differ";
}

// ilbmtoppm widens the 4-bit values of hold-and-modify pixels as v × 16, where the player
// takes v × 0x11. With every palette channel of the form n × 0x11, mapping each channel c to
// (c >> 4) × 0x11 turns its output into the player's rule.
void widen_ham_channels(RgbImage* img) {
    for (uint32_t& c : img->pixels) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0})
            out |= (((c >> shift) & 0xFF) >> 4) * 0x11u << shift;
        c = out;
    }
}

std::vector<uint32_t> ham_palette(std::mt19937& rng) {
    std::vector<uint32_t> pal(16);
    for (uint32_t& c : pal)
        c = (rng() % 16) * 0x110000u + (rng() % 16) * 0x1100u + (rng() % 16) * 0x11u;
    return pal;
}

RgbImage run_ilbmtoppm(const std::string& path) {
    ProcessResult r = run_process({{"ilbmtoppm", path}, {}, "", 60});
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_ppm(r.out);
}

std::vector<uint32_t> random_palette(std::mt19937& rng, int n) {
    std::vector<uint32_t> pal(n);
    for (uint32_t& c : pal)
        c = rng() & 0xFFFFFF;
    pal[0] |= 0x010101;  // keep the palette 8-bit: some low nibble is set
    return pal;
}

// Flat areas and noise, so that both run forms of the encoders are used.
IndexedImage test_image(int w, int h, int colours, std::mt19937& rng) {
    IndexedImage img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool noise = (x / 16 + y / 8) % 3 == 0;
            img.set(x, y,
                    static_cast<uint8_t>(noise ? rng() % colours : (x / 13 + y / 7) % colours));
        }
    }
    return img;
}

TEST(NetpbmOracle, IlbmtoppmReadsWhatThePlayerShows) {
    if (!have_program("ilbmtoppm")) GTEST_SKIP() << "ilbmtoppm (netpbm) is not installed";
    std::mt19937 rng(31);
    struct Case {
        const char* name;
        int width, height, depth;
        std::optional<uint32_t> camg;
        uint8_t compression, masking;
        bool cmap_4bit = false;
    };
    const Case cases[] = {
        {"1 plane", 320, 200, 1, std::nullopt, 1, 0},
        {"2 planes, odd width", 37, 21, 2, std::nullopt, 1, 0},
        {"3 planes plain", 100, 50, 3, std::nullopt, 0, 0},
        {"4 planes with mask plane", 320, 200, 4, std::nullopt, 1, 1},
        {"5 planes", 321, 60, 5, 0, 1, 0},
        {"6 planes", 320, 200, 6, std::nullopt, 1, 0},
        {"7 planes", 336, 80, 7, std::nullopt, 1, 0},
        {"8 planes", 320, 256, 8, std::nullopt, 1, 0},
        {"8 planes interlaced", 320, 400, 8, 0x4, 1, 0},
        {"8 planes hires", 640, 200, 8, 0x8000, 1, 0},
        {"4 planes hires interlaced", 640, 400, 4, 0x8004, 0, 0},
        {"extra half-brite", 320, 200, 6, 0x80, 1, 0},
        {"hold-and-modify", 320, 200, 6, 0x800, 1, 0},
        {"hold-and-modify hires", 640, 100, 6, 0x8800, 1, 0},
        {"4-bit CMAP", 320, 200, 5, std::nullopt, 1, 0, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IlbmContent content;
        int colours = 1 << c.depth;
        content.image = test_image(c.width, c.height, colours, rng);
        content.depth = c.depth;
        bool ham = c.camg && (*c.camg & 0x800);
        content.palette = random_palette(rng, c.camg && (*c.camg & 0x80) ? 32 : colours);
        if (ham) {
            // ilbmtoppm starts each row from black, the player from entry 0: begin every row
            // with a palette pixel.
            content.palette = ham_palette(rng);
            for (int y = 0; y < c.height; ++y)
                content.image.set(0, y, static_cast<uint8_t>(y % 16));
        }
        content.camg = c.camg;
        content.compression = c.compression;
        content.masking = c.masking;
        content.cmap_4bit = c.cmap_4bit;
        std::string path = dir / "picture.iff";
        ASSERT_TRUE(write_file(path, ilbm_file(content)));
        RgbImage want = run_ilbmtoppm(path);
        if (ham) widen_ham_channels(&want);
        // ilbmtoppm takes a 4-bit CMAP as it is (0xF0 stays 0xF0); the player widens it.
        if (c.cmap_4bit) {
            for (uint32_t& px : want.pixels)
                px |= (px >> 4) & 0x0F0F0F;
        }
        ASSERT_EQ(want.width, c.width);
        ASSERT_EQ(want.height, c.height);

        PicturePtr pic = picture_load(path.c_str());
        ASSERT_NE(pic, nullptr);
        expect_frames_match(drawn_frame(pic.get()),
                            expected_frame(want, pic->interlaced, pic->hires));
    }
}

TEST(NetpbmOracle, PlayerReadsWhatPpmtoilbmWrites) {
    if (!have_program("ppmtoilbm") || !have_program("ilbmtoppm")) {
        GTEST_SKIP() << "ppmtoilbm/ilbmtoppm (netpbm) are not installed";
    }
    std::mt19937 rng(37);
    struct Case {
        const char* name;
        int width, height, colours;
        std::vector<std::string> options;
        bool lossless;  // otherwise compare with ilbmtoppm's reading of the same file
    };
    const Case cases[] = {
        {"2 colours", 320, 200, 2, {}, true},
        {"32 colours, odd width", 45, 30, 32, {}, true},
        {"200 colours in 8 planes", 320, 200, 200, {"-maxplanes", "8"}, true},
        {"uncompressed", 320, 200, 16, {"-nocompress"}, true},
        {"fixed 7 planes", 99, 40, 100, {"-fixplanes", "7"}, true},
        {"HAM6", 320, 200, 4096, {"-ham6"}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pal = random_palette(rng, c.colours);
        RgbImage src;
        src.width = c.width;
        src.height = c.height;
        IndexedImage idx = test_image(c.width, c.height, c.colours, rng);
        for (uint8_t v : idx.pixels)
            src.pixels.push_back(pal[v]);
        if (c.colours > 256) {
            for (uint32_t& px : src.pixels)
                px = rng() & 0xFFFFFF;
        }
        std::string ppm_path = dir / "source.ppm";
        std::string ilbm_path = dir / "netpbm.iff";
        std::string ppm = ppm_of(src);
        ASSERT_TRUE(write_file(ppm_path, Bytes(ppm.begin(), ppm.end())));
        std::vector<std::string> args = {"ppmtoilbm"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(ppm_path);
        ProcessResult r = run_process({args, {}, "", 60});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(write_file(ilbm_path, Bytes(r.out.begin(), r.out.end())));

        PicturePtr pic = picture_load(ilbm_path.c_str());
        ASSERT_NE(pic, nullptr);
        RgbImage want = src;
        if (!c.lossless) {
            // netpbm's HAM files have a grey palette of n × 0x11 levels and start rows black.
            ASSERT_TRUE(pic->ham);
            ASSERT_EQ(pic->palette[0], 0u);
            want = run_ilbmtoppm(ilbm_path);
            widen_ham_channels(&want);
        }
        ASSERT_EQ(want.width, c.width);
        expect_frames_match(drawn_frame(pic.get()),
                            expected_frame(want, pic->interlaced, pic->hires));
    }
}

// ffmpeg's frames of an ANIM file, one PPM per stored frame.
std::vector<RgbImage> run_ffmpeg(const TempDir& dir, const std::string& path) {
    std::string pattern = dir / "frame%03d.ppm";
    ProcessResult r =
        run_process({{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", path,
                      "-fps_mode", "passthrough", "-f", "image2", "-vcodec", "ppm", pattern},
                     {},
                     "",
                     120});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<RgbImage> frames;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.ppm", i);
        Bytes data = read_file(dir / name);
        if (data.empty()) break;
        frames.push_back(parse_ppm(std::string(data.begin(), data.end())));
        std::filesystem::remove(dir / name);
    }
    return frames;
}

TEST(FfmpegOracle, AnimationFramesMatch) {
    if (!have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    std::mt19937 rng(41);
    struct Case {
        const char* name;
        int width, height, depth, steps;
        int changed_percent;
        bool frame_palettes = false;
    };
    const Case cases[] = {
        {"320x200, 8 planes", 320, 200, 8, 6, 10},
        {"odd width, 4 planes", 37, 50, 4, 5, 30},
        {"hires, 5 planes", 640, 200, 5, 3, 5},
        {"everything changes", 96, 64, 6, 3, 100},
        {"palettes in the frames", 64, 40, 3, 4, 20, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int colours = 1 << c.depth;
        AnimContent content;
        content.first.image = test_image(c.width, c.height, colours, rng);
        content.first.depth = c.depth;
        content.first.palette = random_palette(rng, colours);
        IndexedImage image = content.first.image;
        for (int s = 0; s < c.steps; ++s) {
            // A moving block of one colour plus scattered pixels.
            int bx = (s * 23) % c.width, by = (s * 17) % c.height;
            for (int y = by; y < std::min(c.height, by + 20); ++y) {
                for (int x = bx; x < std::min(c.width, bx + 30); ++x) {
                    image.set(x, y, static_cast<uint8_t>(s % colours));
                }
            }
            for (size_t i = 0; i < image.pixels.size(); ++i) {
                if (static_cast<int>(rng() % 100) < c.changed_percent) {
                    image.pixels[i] = static_cast<uint8_t>(rng() % colours);
                }
            }
            std::optional<std::vector<uint32_t>> palette;
            if (c.frame_palettes && s != 2) palette = random_palette(rng, colours);
            content.steps.push_back({image, static_cast<uint32_t>(1 + s), palette});
        }
        std::string path = dir / "anim.iff";
        ASSERT_TRUE(write_file(path, anim_file(content)));
        std::vector<RgbImage> want = run_ffmpeg(dir, path);
        ASSERT_EQ(want.size(), static_cast<size_t>(c.steps) + 1);

        PicturePtr pic = picture_load(path.c_str());
        ASSERT_NE(pic, nullptr);
        ASSERT_EQ(pic->frame_count, c.steps);
        // The engine's order: rewind, frame 0 into the back set, then flip and apply the next
        // one. A frame's palette takes effect when its delta is applied, one frame before
        // ffmpeg shows it, so each frame is compared before the next delta goes in.
        picture_rewind(pic.get());
        for (int shown = 0; shown <= c.steps; ++shown) {
            SCOPED_TRACE("frame " + std::to_string(shown));
            if (shown > 0) picture_flip(pic.get());
            ASSERT_EQ(want[shown].width, c.width);
            expect_frames_match(drawn_frame(pic.get()),
                                expected_frame(want[shown], pic->interlaced, pic->hires));
            picture_apply_frame(pic.get(), shown);
        }
    }
}

}  // namespace
