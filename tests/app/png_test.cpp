/*
 * Checks write_png in three ways: by decoding its output with a separate reader, by pinning the
 * file's byte layout, and by making writes fail through a missing directory, a full device and a
 * per-process file size limit in a child process. Frames are 320×400 pixels of 32 bits each, and
 * only the low 24 bits must reach the file.
 */
#include "app/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "author/files.h"
#include "support/png.h"

namespace {

// Red is x, green is y and blue is 7x + 13y, each taken mod 256, with 0xAB in the top byte, so
// swapped rows, columns or channels show up.
std::vector<uint32_t> test_frame(bool black) {
    std::vector<uint32_t> frame(PNG_WIDTH * PNG_HEIGHT, 0);
    if (black) return frame;
    for (int y = 0; y < PNG_HEIGHT; ++y)
        for (int x = 0; x < PNG_WIDTH; ++x)
            frame[y * PNG_WIDTH + x] = (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) |
                                       uint32_t((x * 7 + y * 13) & 0xFF) | 0xAB000000u;
    return frame;
}

// Reads a big-endian 32-bit value, the way PNG stores lengths and CRCs.
uint32_t be32(const Bytes& b, size_t off) {
    return (uint32_t{b[off]} << 24) | (b[off + 1] << 16) | (b[off + 2] << 8) | b[off + 3];
}

TEST(Png, IndependentReaderSeesTheFramePixelForPixel) {
    for (bool black : {false, true}) {
        SCOPED_TRACE(black ? "black" : "pattern");
        TempDir dir;
        std::string path = dir / "shot.png";
        std::vector<uint32_t> frame = test_frame(black);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(write_png(frame.data(), path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot: " + path + "\n");
        DecodedPng d = decode_png(path);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 320u);
        EXPECT_EQ(d.height, 400u);
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(d.pixels[i], frame[i] & 0xFFFFFF) << "pixel " << i;
    }
}

TEST(Png, FileLayoutIsFixed) {
    TempDir dir;
    std::string path = dir / "layout.png";
    testing::internal::CaptureStderr();
    write_png(test_frame(false).data(), path.c_str());
    testing::internal::GetCapturedStderr();
    Bytes f = read_file(path);
    // The raw data is 400 rows × (1 filter byte + 960) = 384400 bytes, stored uncompressed in five
    // 65535-byte blocks plus one of 56725, each with a 5-byte header: 2 + 384400 + 30 + 4
    // (Adler-32) = 384436. Around it come 8 bytes of signature, 25 for IHDR (13 + 12), and 12 each
    // for the IDAT and IEND framing.
    ASSERT_EQ(f.size(), 8u + 25 + 12 + 384436 + 12);
    EXPECT_EQ(be32(f, 8), 13u);
    EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "IHDR");
    EXPECT_EQ(be32(f, 33), 384436u);
    EXPECT_EQ(std::string(f.begin() + 37, f.begin() + 41), "IDAT");
    const size_t stream = 41;
    // A zlib header for deflate with a 32 KiB window.
    EXPECT_EQ(f[stream], 0x78);
    EXPECT_EQ(f[stream + 1], 0x01);
    for (size_t k = 0; k < 5; ++k) {
        size_t h = stream + 2 + 65540 * k;
        EXPECT_EQ(Bytes(f.begin() + h, f.begin() + h + 5), (Bytes{0x00, 0xFF, 0xFF, 0x00, 0x00}));
    }
    // The last block starts at 2 + 5 × 65540 = 327702: BFINAL 1, then LEN 0xDD95 = 56725 and its
    // complement 0x226A, both little-endian.
    size_t last = stream + 327702;
    EXPECT_EQ(Bytes(f.begin() + last, f.begin() + last + 5), (Bytes{0x01, 0x95, 0xDD, 0x6A, 0x22}));
    EXPECT_EQ(std::string(f.end() - 8, f.end() - 4), "IEND");
    EXPECT_EQ(be32(f, f.size() - 4), 0xAE426082u);  // the CRC of a bare IEND chunk
}

TEST(Png, FailedWritesAreReportedAndLeaveNoFile) {
    std::vector<uint32_t> frame = test_frame(false);
    TempDir dir;
    std::string missing_dir = dir / "no/such/dir/x.png";
    testing::internal::CaptureStderr();
    std::string why;
    EXPECT_FALSE(write_png(frame.data(), missing_dir.c_str(), &why));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "screenshot: cannot write " + missing_dir + "\n");
    // why gets the system's error text for the failure.
    EXPECT_EQ(why, "No such file or directory");  // what the window's display shows

    if (std::filesystem::exists("/dev/full")) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(write_png(frame.data(), "/dev/full", &why));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot: cannot write /dev/full\n");
        EXPECT_EQ(why, "No space left on device");
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // a device is never removed
    }
}

// Writes a screenshot while the process may write only 100000 bytes to any file, then exits
// with 0 when the write was reported as failed and no file remains.
void write_with_small_file_limit(const std::string& path) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Ignoring SIGXFSZ makes the over-limit write fail with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    bool written = write_png(test_frame(false).data(), path.c_str());
    // Exits with 0 only for a reported failure that leaves no file; anything else gives 2.
    std::exit(!written && !std::filesystem::exists(path) ? 0 : 2);
}

TEST(PngDeathTest, AFullDiskRemovesThePartialFile) {
    TempDir dir;
    std::string path = dir / "partial.png";
    // EXPECT_EXIT runs this in a child, so the file size limit never reaches the test process; the
    // file needs 384493 bytes, far above 100000.
    EXPECT_EXIT(write_with_small_file_limit(path), testing::ExitedWithCode(0),
                "screenshot: cannot write .*partial.png");
}

}  // namespace
