#include "app/voc_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/sound.h"
#include "sound/decode.h"
#include "support/process.h"

namespace {

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// shift into int's sign bit.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint32_t le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// Runs the program's decode-voc mode as a child process and checks the standard 44-byte mono
// 16-bit PCM WAV it writes. `rate` is the rate expected from the first segment; the later 44100
// block does not change it. `segments` counts voc_load's segments, and the repeat section does not
// add any.
TEST(DecodeVocTool, WritesAllSegmentsOnceUnderTheFirstRate) {
    struct Case {
        const char* name;
        Bytes voc;
        uint32_t rate;
        size_t segments;
    };
    const Case cases[] = {
        {"one segment", VocWriter().sound(0xA6, 0, {0x80, 0xFF, 0x00}).terminator().bytes(), 11111,
         1},
        {"three segments, rates and a repeat section",
         VocWriter()
             .sound(0xCE, 1, {0x80, 0x17, 0x8F})
             .repeat_start(2)
             .sound(0xA6, 0, {0x10, 0x20, 0x30, 0x40})
             .repeat_end()
             .new_format(44100, 16, 1, 0, pcm16_bytes({1000, -1000, 5}))
             .bytes(),
         20000, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir / "in.voc";
        const std::string out = dir / "out.wav";
        ASSERT_TRUE(write_file(in, c.voc));
        ProcessResult r = run_vornex({"--decode-voc", in, out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");

        Playlist segs = voc_load(in.c_str());
        ASSERT_EQ(segs.size(), c.segments);
        std::vector<int16_t> all;
        for (const SoundSegment& s : segs)
            all.insert(all.end(), s.samples.begin(), s.samples.begin() + s.frames);
        const uint32_t n = static_cast<uint32_t>(all.size());

        const Bytes wav = read_file(out);
        // Worked for n samples: the file is 44 + 2n bytes, and the RIFF size is 36 + 2n. The fmt
        // chunk is 16 bytes: format 1 (PCM), 1 channel, the rate, a byte rate of 2 × rate, a block
        // align of 2 and 16 bits per sample. The data size is 2n.
        ASSERT_EQ(wav.size(), 44 + 2 * all.size());
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(le32(wav, 4), 36 + 2 * n);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le32(wav, 16), 16u);
        EXPECT_EQ(le16(wav, 20), 1u);
        EXPECT_EQ(le16(wav, 22), 1u);
        EXPECT_EQ(le32(wav, 24), c.rate);
        EXPECT_EQ(le32(wav, 28), 2 * c.rate);
        EXPECT_EQ(le16(wav, 32), 2u);
        EXPECT_EQ(le16(wav, 34), 16u);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(le32(wav, 40), 2 * n);
        EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), pcm16_bytes(all));

        // An independent reader agrees on the format and the samples.
        if (have_program("sox")) {
            const std::string raw = dir / "sox.raw";
            ProcessSpec spec;
            spec.args = {"sox", "-V1", out, "-t", "raw", "-e", "signed", "-b", "16", raw};
            ProcessResult s = run_process(spec);
            EXPECT_EQ(s.status, 0) << s.err;
            EXPECT_EQ(read_file(raw), pcm16_bytes(all));
        }
    }
}

TEST(DecodeVocTool, Failures) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "good.voc", VocWriter().sound(0xA6, 0, {0x81}).bytes()));
    ASSERT_TRUE(write_file(dir / "text.voc", Bytes(100, 'a')));
    ASSERT_TRUE(write_file(dir / "silent.voc", VocWriter().marker(1).terminator().bytes()));
    struct Case {
        const char* name;
        std::string in;
        std::string out;
        std::string err;  // why, on standard error
    };
    // Each failure writes one line on standard error and exits with status 1.
    const std::string text = dir / "text.voc", silent = dir / "silent.voc",
                      missing = dir / "missing.voc", no_dir = dir / "no/such/dir/d.wav";
    const Case cases[] = {
        {"not a Creative Voice File", text, dir / "a.wav",
         "decode-voc: " + text + " is not a Creative Voice File\n"},
        {"no samples", silent, dir / "b.wav",
         "decode-voc: " + silent + " holds no sound (no sound data)\n"},
        {"missing input", missing, dir / "c.wav", "decode-voc: cannot read " + missing + "\n"},
        {"output cannot be opened", dir / "good.voc", no_dir,
         "decode-voc: cannot write " + no_dir + "\n"},
        {"output is a directory", dir / "good.voc", dir.str(),
         "decode-voc: cannot write " + dir.str() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult r = run_vornex({"--decode-voc", c.in, c.out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // When the output is the directory itself, it exists before the run, so the "no file left
        // behind" check is skipped.
        if (c.out != dir.str()) {
            EXPECT_FALSE(std::filesystem::exists(c.out));
        }
    }
    // A device whose every write fails checks that a failed write is reported as status 1. The
    // call runs in-process.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(run_decode_voc_tool((dir / "good.voc").c_str(), "/dev/full"), 1);
    }
}

}  // namespace
