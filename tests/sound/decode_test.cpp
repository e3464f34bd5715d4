/*
 * Tests the sound decoders against hand-worked samples: voc_decode_data for raw PCM and Creative
 * ADPCM, dc_block's high-pass filter, voc_load turning Creative Voice File blocks into a playlist
 * of segments, and sample_file_load for 8SVX and plain sample files. voc_load runs every segment
 * through dc_block while sample_file_load does not, so voc_load results are compared with raw
 * values passed through the same filter. When both ffmpeg and sox are installed, their decoding of
 * the same files serves as a second reference. A last test checks that the damage note describes a
 * cut file without changing its samples.
 */
#include "sound/decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/sound.h"
#include "support/process.h"

namespace {

// Decodes into a fresh buffer, so each call starts with no earlier samples.
std::vector<int16_t> decode(const Bytes& data, int32_t packing, bool is16) {
    SampleBuffer buffer;
    voc_decode_data(buffer, data.data(), data.size(), packing, is16);
    return buffer.samples;
}

TEST(VocDecodeData, Packings) {
    struct Case {
        const char* name;
        Bytes data;
        int32_t packing;
        bool is16;
        std::vector<int16_t> expected;
    };
    // Unsigned 8-bit values v become (v - 128) * 256: 0xFF gives 32512, 0x00 gives -32768, 0x81
    // gives 256. ADPCM data output their first byte as a reference sample on that scale, then one
    // sample per code, high bits of each byte first; the running value is clamped to 0..255, so
    // 0xFA starts at 31232 and two codes of 7 stop at 32512, while 0x03 starts at -32000 and codes
    // of 15 stop at -32768.
    const Case cases[] = {
        {"unsigned 8-bit", {0x80, 0xFF, 0x00, 0x81}, 0, false, {0, 32512, -32768, 256}},
        {"unsigned 8-bit, no bytes", {}, 0, false, {}},
        {"16-bit little-endian, odd byte dropped",
         {0x34, 0x12, 0x00, 0x80, 0x07},
         0,
         true,
         {0x1234, -32768}},
        {"16-bit, one byte", {0x07}, 0, true, {}},
        {"16-bit ignores the packing", {0x01, 0x00}, 3, true, {1}},
        // ref 128; codes 1, 7 (step 0 -> 16), 8, 15 (index 24: -1, step back to 0; then -7)
        {"4-bit ADPCM", {0x80, 0x17, 0x8F}, 1, false, {0, 256, 2048, 1792, 0}},
        {"4-bit ADPCM clamps at 255", {0xFA, 0x77}, 1, false, {31232, 32512, 32512}},
        {"4-bit ADPCM clamps at 0", {0x03, 0xFF}, 1, false, {-32000, -32768, -32768}},
        // codes 3 (step 8), 3 (index 11: +7, step 16), 6 (index 22: -10)
        {"2.6-bit ADPCM", {0x80, 0x6F}, 2, false, {0, 768, 2560, 0}},
        // codes 1, 1, 3, 2: +1 (step 4), +3 (step 8), -6 (step 12), -4 (step 8)
        {"2-bit ADPCM", {0x80, 0x5E}, 3, false, {0, 256, 1024, -512, -1536}},
        {"packing above 3 is 2-bit ADPCM", {0x80, 0x5E}, 200, false, {0, 256, 1024, -512, -1536}},
        {"ADPCM reference byte alone", {0x90}, 1, false, {4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.data, c.packing, c.is16), c.expected);
    }
}

// ADPCM step state must not carry from one call to the next; the buffer keeps appending, so only
// the last three samples belong to the second call.
TEST(VocDecodeData, EachCallStartsFromItsOwnReference) {
    SampleBuffer buffer;
    const Bytes first = {0x80, 0x77};  // step ends at 32
    const Bytes second = {0x90, 0x10};
    voc_decode_data(buffer, first.data(), first.size(), 1, false);
    voc_decode_data(buffer, second.data(), second.size(), 1, false);
    // The second call: reference 0x90, step 0: code 1 adds 1, code 0 adds nothing.
    const std::vector<int16_t> tail(buffer.samples.end() - 3, buffer.samples.end());
    EXPECT_EQ(tail, (std::vector<int16_t>{4096, 4352, 4352}));
}

// The cases fit y[n] = x[n] - x[n-1] + a * y[n-1] with a = 1 - 16π/rate, the first sample taken as
// its own predecessor, the running y kept unclamped, and each stored output truncated toward zero
// and saturated to int16.
TEST(DcBlock, FilterAndSaturation) {
    struct Case {
        const char* name;
        int32_t rate;
        std::vector<int16_t> input;
        // A checker per case, so a case can test every sample or only the ones that are well
        // defined.
        std::function<void(const std::vector<int16_t>&)> check;
    };
    const Case cases[] = {
        {"first sample and a constant become 0",
         8000,
         {500, 500, 500},
         [](const std::vector<int16_t>& y) {
             EXPECT_EQ(y, (std::vector<int16_t>{0, 0, 0}));
         }},
        {"a step decays by a = 1 - 16pi/rate",
         8000,
         {0, 1000, 1000, 1000},
         // 1000, 1000 a = 993.7, 1000 a^2 = 987.5
         [](const std::vector<int16_t>& y) {
             EXPECT_EQ(y, (std::vector<int16_t>{0, 1000, 993, 987}));
         }},
        {"a negative step truncates toward zero",
         8000,
         {0, -1000, -1000},
         [](const std::vector<int16_t>& y) {
             EXPECT_EQ(y, (std::vector<int16_t>{0, -1000, -993}));
         }},
        {"output saturates while the running value does not",
         44100,
         {-32768, 32767, 32767, -32768, -32768},
         // y: 0, 65535, 65460.3, 65535 a^2 - 65535 = -149.3
         [](const std::vector<int16_t>& y) {
             EXPECT_EQ(y[0], 0);
             EXPECT_EQ(y[1], 32767);
             EXPECT_EQ(y[2], 32767);
             EXPECT_EQ(y[3], -149);
         }},
        {"an unstable filter at rate 1 stays in range", 1,
         [] {
             std::vector<int16_t> v(600, 0);
             v[1] = 1000;
             return v;
         }(),
         // a = -49.27: the running value alternates in sign, grows to infinity and stays
         // there; every output is the saturated value of its sign.
         [](const std::vector<int16_t>& y) {
             for (size_t k = 3; k < y.size(); ++k)
                 ASSERT_EQ(y[k], (k % 2) ? 32767 : -32768) << k;
         }},
        {"rate 0 gives no number at all: silence",
         0,
         {100, 200, 300},
         [](const std::vector<int16_t>& y) {
             EXPECT_EQ(y, (std::vector<int16_t>{0, 0, 0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dc_block works in place, so each case filters a copy of its input.
        std::vector<int16_t> y = c.input;
        dc_block(y.data(), static_cast<int64_t>(y.size()), c.rate);
        c.check(y);
    }
    // A count of 0 must not touch even the first element.
    int16_t untouched = 77;
    dc_block(&untouched, 0, 8000);
    EXPECT_EQ(untouched, 77);
}

// The samples voc_load should produce for raw samples at `rate`: the filtered ones.
std::vector<int16_t> filtered(std::vector<int16_t> raw, int32_t rate) {
    // raw is taken by value, so the caller's vector stays unfiltered.
    dc_block(raw.data(), static_cast<int64_t>(raw.size()), rate);
    return raw;
}

// One segment voc_load should return: its rate, its repeat as a count of plays with 0 for endless,
// and its samples before dc_block.
struct SegmentExpect {
    int32_t rate;
    int32_t repeat;
    std::vector<int16_t> raw;  // before the filter
};

TEST(VocLoad, BlocksAndSegments) {
    const uint8_t tc11111 = 0xA6;  // 1000000 / 90
    const uint8_t tc20000 = 0xCE;  // 1000000 / 50
    struct Case {
        const char* name;
        Bytes file;
        std::vector<SegmentExpect> expected;
    };
    // pcm decodes to pcm_raw by the (v - 128) * 256 rule, and 0x81, 0x82, 0x83 give 256, 512, 768
    // in the cases below.
    const Bytes pcm = {0x80, 0xFF, 0x00};
    const std::vector<int16_t> pcm_raw = {0, 32512, -32768};
    const Bytes stereo = {0x90, 0x70, 0xC0, 0xC0};  // (4096 - 4096) / 2, (16384 + 16384) / 2
    // The table pins down how blocks become segments: a rate change splits and an equal rate
    // joins; inside a repeat section every block joins the first segment, whose repeat becomes
    // count + 1, or 0 for the endless count 0xFFFF; a repeat block too short to hold a count only
    // ends the segment; silence adds length + 1 zeros, never splits, and sets the rate only when
    // none is set yet; samples with no rate play at 8000 Hz; markers, text and unknown types are
    // skipped and type 0 ends the walk.
    const Case cases[] = {
        {"one 8-bit block",
         VocWriter().sound(tc11111, 0, pcm).terminator().bytes(),
         {{11111, 1, pcm_raw}}},
        {"a rate change splits",
         VocWriter().sound(tc11111, 0, pcm).sound(tc20000, 0, {0x81}).terminator().bytes(),
         {{11111, 1, pcm_raw}, {20000, 1, {256}}}},
        {"the same rate joins",
         VocWriter().sound(tc11111, 0, pcm).sound(tc11111, 0, {0x81}).bytes(),
         {{11111, 1, {0, 32512, -32768, 256}}}},
        {"a repeat section keeps one segment at its first rate",
         VocWriter()
             .repeat_start(2)
             .sound(tc11111, 0, pcm)
             .sound(tc20000, 0, {0x81})
             .repeat_end()
             .sound(tc20000, 0, {0x82})
             .bytes(),
         {{11111, 3, {0, 32512, -32768, 256}}, {20000, 1, {512}}}},
        {"repeat count 0xFFFF is endless",
         VocWriter().sound(tc11111, 0, {0x81}).repeat_start(0xFFFF).sound(tc11111, 0, pcm).bytes(),
         {{11111, 1, {256}}, {11111, 0, pcm_raw}}},
        {"a short repeat block only ends the segment",
         VocWriter().sound(tc11111, 0, {0x81}).block(6, {0x05}).sound(tc11111, 0, {0x82}).bytes(),
         {{11111, 1, {256}}, {11111, 1, {512}}}},
        {"an extended block sets the next block's rate and packing only",
         VocWriter()
             .extended(voc_extended_time_constant(11025, 1), 1, 0)
             .sound(tc20000, 0, {0x80, 0x17})
             .sound(tc20000, 0, {0x17})
             .bytes(),
         {{11025, 1, {0, 256, 2048}}, {20000, 1, {-26880}}}},
        {"stereo extended data: half rate, left and right averaged",
         VocWriter()
             .extended(voc_extended_time_constant(22050, 2), 0, 1)
             .sound(tc20000, 0, stereo)
             .bytes(),
         {{256000000 / (65536 - voc_extended_time_constant(22050, 2)) / 2, 1, {0, 16384}}}},
        {"continuation after ADPCM is 8-bit",
         VocWriter().sound(tc11111, 1, {0x80, 0x17}).continuation({0xFF, 0x00}).bytes(),
         {{11111, 1, {0, 256, 2048, 32512, -32768}}}},
        {"silence: length + 1 zeros, its rate when first",
         VocWriter().silence(3, tc20000).sound(tc20000, 0, {0x81}).bytes(),
         {{20000, 1, {0, 0, 0, 0, 256}}}},
        {"silence never splits",
         VocWriter().sound(tc11111, 0, {0x81}).silence(1, tc20000).bytes(),
         {{11111, 1, {256, 0, 0}}}},
        {"samples before any rate play at 8000 Hz",
         VocWriter().continuation({0x81, 0x82}).bytes(),
         {{8000, 1, {256, 512}}}},
        {"new format: 16-bit, codec 4",
         VocWriter().new_format(22050, 16, 1, 4, {0x10, 0x00, 0x20, 0x00, 0x30}).bytes(),
         {{22050, 1, {16, 32}}}},
        {"new format: 8-bit, codec 0",
         VocWriter().new_format(16000, 8, 1, 0, {0x81, 0x7F}).bytes(),
         {{16000, 1, {256, -256}}}},
        {"new format: other codecs add nothing but split",
         VocWriter()
             .sound(tc11111, 0, {0x81})
             .new_format(22050, 8, 1, 2, {0x11, 0x22})
             .continuation({0x83})
             .bytes(),
         {{11111, 1, {256}}, {22050, 1, {768}}}},
        {"new format: rate 0 plays at 8000 Hz",
         VocWriter().new_format(0, 8, 1, 0, {0x81}).bytes(),
         {{8000, 1, {256}}}},
        {"new format: a rate of 2^31 or more plays at 8000 Hz",
         VocWriter()
             .new_format(0x80000000u, 8, 1, 0, {0x81})
             .new_format(0xFFFFFFFFu, 8, 1, 0, {0x82})
             .bytes(),
         {{8000, 1, {256, 512}}}},
        {"new format: stereo averaged",
         VocWriter().new_format(22050, 16, 2, 0, pcm16_bytes({100, 300, -5, 0, 7})).bytes(),
         {{22050, 1, {200, -2}}}},
        {"markers, text and unknown types are skipped",
         VocWriter()
             .marker(3)
             .text("hello")
             .block(12, {1, 2, 3})
             .block(200, {})
             .sound(tc11111, 0, {0x81})
             .bytes(),
         {{11111, 1, {256}}}},
        {"type 0 ends the walk",
         VocWriter().sound(tc11111, 0, {0x81}).terminator().sound(tc11111, 0, {0x82}).bytes(),
         {{11111, 1, {256}}}},
        {"a block longer than the file is cut",
         VocWriter().block(1, {tc11111, 0, 0x81, 0x82}, 0xFFFFFF).bytes(),
         {{11111, 1, {256, 512}}}},
        {"a first-block offset past the header",
         VocWriter(40).sound(tc11111, 0, {0x81}).bytes(),
         {{11111, 1, {256}}}},
    };
    TempDir dir;
    // An extended block applies its rate and packing to the next sound block only: 0x80, 0x17
    // decode as 4-bit ADPCM to 0, 256, 2048 at 11025 Hz, then 0x17 at packing 0 gives (23 - 128) *
    // 256 = -26880 at 20000 Hz. A new-format block whose codec is neither 0 nor 4 adds no samples
    // but opens a segment at its rate, which the following continuation fills. Stereo frames are
    // averaged with truncation toward zero, so 16-bit pairs (100, 300) and (-5, 0) give 200 and
    // -2, and the unpaired 7 is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file in one temporary directory.
        const std::string path = dir / "t.voc";
        ASSERT_TRUE(write_file(path, c.file));
        // A new-format rate of 0, or one that does not fit a signed 32-bit value, falls back to
        // 8000 Hz, which is why the two blocks of that case share one segment.
        Playlist got = voc_load(path.c_str());
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE("segment " + std::to_string(k));
            const SegmentExpect& e = c.expected[k];
            EXPECT_EQ(got[k].rate, e.rate);
            EXPECT_EQ(got[k].repeat, e.repeat);
            // Every segment is mono; stereo sources are averaged down to one channel.
            EXPECT_EQ(got[k].channels, 1);
            EXPECT_EQ(got[k].frames, static_cast<int32_t>(e.raw.size()));
            // The expected samples pass through dc_block at the expected rate, since the filter
            // constant depends on the rate.
            EXPECT_EQ(got[k].samples, filtered(e.raw, e.rate));
        }
    }
}

TEST(VocLoad, RefusedFiles) {
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes bad_signature = VocWriter().sound(0xA6, 0, {0x81}).bytes();
    // Changing the first byte breaks the signature while leaving the blocks intact.
    bad_signature[0] = 'c';
    Bytes short_file = VocWriter().bytes();
    // Cut to 25 bytes, one short of the 26-byte header minimum.
    short_file.resize(25);
    const Case cases[] = {
        {"under 26 bytes", short_file, "not a Creative Voice File"},
        {"wrong signature", bad_signature, "not a Creative Voice File"},
        {"first block at the end", VocWriter(26).bytes(), "no sound data"},
        {"first block past the end", VocWriter(26).block(1, {0xA6, 0}).bytes(), "no sound data"},
        {"no samples", VocWriter().marker(1).sound(0xA6, 0, {}).bytes(), "no sound data"},
        {"other codecs only", VocWriter().new_format(8000, 8, 1, 6, {1, 2, 3}).bytes(),
         "no sound data"},
    };
    Bytes past_end = VocWriter(26).bytes();
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // Rewrites the low byte of the header's first-block offset to 200, past the end of this
        // file.
        if (std::string(c.name) == "first block past the end") file[20] = 200;
        ASSERT_TRUE(write_file(dir / "t.voc", file));
        // Each file is loaded without and then with a reason string; both must return an empty
        // playlist, and only the second reports why.
        EXPECT_TRUE(voc_load((dir / "t.voc").c_str()).empty());
        std::string why;
        EXPECT_TRUE(voc_load((dir / "t.voc").c_str(), &why).empty());
        EXPECT_EQ(why, c.reason);
    }
    // A file that does not exist gives its own reason.
    EXPECT_TRUE(voc_load((dir / "missing.voc").c_str()).empty());
    std::string why;
    EXPECT_TRUE(voc_load((dir / "missing.voc").c_str(), &why).empty());
    EXPECT_EQ(why, "cannot be read");
}

// Expected result of sample_file_load: whether it succeeds, and the rate and samples of the
// segment when it does.
struct SampleCase {
    const char* name;
    Bytes file;
    bool ok;
    int32_t rate;
    std::vector<int16_t> samples;
};

TEST(SampleFileLoad, SvxAndPlainFiles) {
    const Bytes body = {0x7F, 0x80, 0x01, 0xFF};
    // 8SVX bodies are signed bytes scaled by 256 and by volume / 65536, truncated toward zero; a
    // volume of 0 or above 65536 leaves full scale. For volume 21845, 127 * 256 * 21845 / 65536 =
    // 10837.3 gives 10837. Plain files hold a six-byte header with a count and a rate before
    // signed 8-bit data; a rate under 100 is in kilohertz, and the count is cut to the data
    // present, so in the last case the bytes 0x00, 0x16 are rate 22 and 'AIFF' becomes four
    // samples.
    const SampleCase cases[] = {
        {"8SVX at full volume",
         svx_file(11025, 65536, body),
         true,
         11025,
         {32512, -32768, 256, -256}},
        {"8SVX at half volume",
         svx_file(11025, 32768, body),
         true,
         11025,
         {16256, -16384, 128, -128}},
        {"8SVX volume 0 keeps full scale",
         svx_file(8000, 0, body),
         true,
         8000,
         {32512, -32768, 256, -256}},
        {"8SVX volume above 65536 keeps full scale",
         svx_file(8000, 65537, body),
         true,
         8000,
         {32512, -32768, 256, -256}},
        {"8SVX volume 1/3 truncates toward zero",
         svx_file(8000, 21845, {0x7F, 0x81}),
         true,
         8000,
         {10837, -10837}},
        {"8SVX: other chunks skipped, odd chunk padded, last BODY wins",
         iff_form("8SVX", concat({iff_chunk("NAME", {'a', 'b', 'c'}), iff_chunk("BODY", {0x01}),
                                  iff_chunk("VHDR", svx_vhdr(22050, 65536)),
                                  iff_chunk("BODY", {0x02, 0x03})})),
         true,
         22050,
         {512, 768}},
        {"8SVX BODY longer than the file is cut",
         iff_form("8SVX", concat({iff_chunk("VHDR", svx_vhdr(8000, 65536)),
                                  iff_chunk_declared("BODY", {0x05, 0x06}, 1000)})),
         true,
         8000,
         {1280, 1536}},
        {"8SVX without BODY",
         iff_form("8SVX", iff_chunk("VHDR", svx_vhdr(8000, 65536))),
         false,
         0,
         {}},
        {"8SVX without rate", svx_file(0, 65536, body), false, 0, {}},
        {"8SVX without VHDR", iff_form("8SVX", iff_chunk("BODY", body)), false, 0, {}},
        {"8SVX VHDR shorter than 20 bytes",
         iff_form("8SVX", concat({iff_chunk("VHDR", Bytes(19, 1)), iff_chunk("BODY", body)})),
         false,
         0,
         {}},
        {"8SVX under 20 bytes", iff_form("8SVX", Bytes(4, 0)), false, 0, {}},
        {"plain, rate 22 is 22 kHz",
         plain_sample_file(3, 22, {0x01, 0x02, 0x80}),
         true,
         22000,
         {256, 512, -32768}},
        {"plain, rate 8363 is in hertz", plain_sample_file(1, 8363, {0x7F}), true, 8363, {32512}},
        {"plain, rate 99 and 100", plain_sample_file(1, 99, {0x01}), true, 99000, {256}},
        {"plain, rate 100 is in hertz", plain_sample_file(1, 100, {0x01}), true, 100, {256}},
        {"plain, count cut to the data", plain_sample_file(1000, 8000, Bytes(500, 0x02)), true,
         8000, std::vector<int16_t>(500, 512)},
        {"plain, a count of 2^32 - 1 is cut to the file, never negative",
         plain_sample_file(0xFFFFFFFFu, 8000, {0x03, 0x04}),
         true,
         8000,
         {768, 1024}},
        {"plain, a count of 2^31 is cut to the file",
         plain_sample_file(0x80000000u, 8000, {0x03}),
         true,
         8000,
         {768}},
        {"plain, fewer samples than the data",
         plain_sample_file(1, 8000, {0x03, 0x04}),
         true,
         8000,
         {768}},
        {"plain, rate 0", plain_sample_file(1, 0, {0x03}), false, 0, {}},
        {"under 7 bytes", plain_sample_file(1, 8000, {}), false, 0, {}},
        {"FORM of another type is a plain file",
         {'F', 'O', 'R', 'M', 0x00, 0x16, 'A', 'I', 'F', 'F'},
         true,
         22000,
         {16640, 18688, 17920, 17920}},
    };
    // Failure reasons keyed by case name; every case with ok false needs an entry, or at() throws.
    const std::map<std::string, std::string> reasons = {
        {"8SVX without BODY", "8SVX file without a BODY chunk"},
        {"8SVX without rate", "sample rate 0"},
        {"8SVX without VHDR", "8SVX file without a VHDR chunk of 20 bytes"},
        {"8SVX VHDR shorter than 20 bytes", "8SVX file without a VHDR chunk of 20 bytes"},
        {"8SVX under 20 bytes", "8SVX file shorter than 20 bytes"},
        {"plain, rate 0", "sample rate 0"},
        {"under 7 bytes", "sound file shorter than 7 bytes"},
    };
    TempDir dir;
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file(dir / "s.bin", c.file));
        // The second argument, 5, must come back as the segment's repeat.
        std::optional<SoundSegment> seg = sample_file_load((dir / "s.bin").c_str(), 5);
        ASSERT_EQ(seg.has_value(), c.ok);
        if (!c.ok) {
            std::string why;
            EXPECT_FALSE(sample_file_load((dir / "s.bin").c_str(), 5, &why).has_value());
            EXPECT_EQ(why, reasons.at(c.name));
        }
        if (!seg || c.rate == 0) continue;
        EXPECT_EQ(seg->rate, c.rate);
        EXPECT_EQ(seg->repeat, 5);
        EXPECT_EQ(seg->channels, 1);
        EXPECT_EQ(seg->frames, static_cast<int32_t>(c.samples.size()));
        // Only the first frames samples are compared, since the buffer may hold more than frames,
        // as the zero-frame test below shows.
        std::vector<int16_t> got(seg->samples.begin(), seg->samples.begin() + seg->frames);
        EXPECT_EQ(got, c.samples);
    }
    EXPECT_FALSE(sample_file_load((dir / "missing").c_str(), 1).has_value());
}

// A count of 0 yields a segment of zero frames rather than a failure, with repeat 0 passed through
// and a samples buffer that is still not empty.
TEST(SampleFileLoad, EmptyDataGivesAZeroFrameSegment) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "s.bin", plain_sample_file(0, 8000, {0x55})));
    std::optional<SoundSegment> seg = sample_file_load((dir / "s.bin").c_str(), 0);
    ASSERT_TRUE(seg.has_value());
    EXPECT_EQ(seg->frames, 0);
    EXPECT_EQ(seg->repeat, 0);
    EXPECT_GE(seg->samples.size(), 1u);
}

// ---- Independent decoders: ffmpeg and sox decode the same files.

std::vector<int16_t> read_s16(const std::string& path) {
    // Reads the file as little-endian signed 16-bit samples; an odd last byte is ignored.
    Bytes raw = read_file(path);
    std::vector<int16_t> v(raw.size() / 2);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = static_cast<int16_t>(raw[2 * k] | (raw[2 * k + 1] << 8));
    return v;
}

// Decodes `in` to signed 16-bit mono samples with an independent tool; empty on failure.
std::vector<int16_t> tool_decode(const std::vector<std::string>& args, const std::string& out) {
    ProcessSpec spec;
    spec.args = args;
    ProcessResult r = run_process(spec);
    // A failing tool is reported with its stderr; the output file is read regardless.
    EXPECT_EQ(r.status, 0) << r.err;
    return read_s16(out);
}

// A wandering unsigned 8-bit signal that stays clear of 0 and 255, so the ADPCM steps move
// up and down and the reference value is never clamped.
Bytes wander_u8(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    int32_t x = 128;
    for (uint8_t& b : v) {
        // Each step moves by -20..20 and is then clamped to 50..205.
        x += static_cast<int32_t>(gen() % 41) - 20;
        x = x < 50 ? 50 : (x > 205 ? 205 : x);
        b = static_cast<uint8_t>(x);
    }
    return v;
}

// Spread 16-bit samples: each takes the low 16 bits of one generator output.
std::vector<int16_t> wander_s16(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<int16_t> v(n);
    for (int16_t& s : v)
        s = static_cast<int16_t>(gen());
    return v;
}

// ffmpeg's adpcm_sbpro decoders use their own step rules, not the Creative tables, so ADPCM
// is checked against sox only. sox keeps its reference one above 255 after clamping there,
// so the ADPCM signals here never reach the top.
TEST(IndependentDecoders, VocMatchesFfmpegAndSox) {
    if (!have_program("ffmpeg") || !have_program("sox")) GTEST_SKIP() << "ffmpeg or sox missing";
    // Encodes a wandering signal with the given packing, also used as the seed, so each ADPCM case
    // gets its own signal at 22050 Hz.
    auto adpcm = [](int32_t packing) {
        return VocWriter()
            .sound(voc_time_constant(22050), static_cast<uint8_t>(packing),
                   creative_adpcm_encode(wander_u8(3001, static_cast<uint32_t>(packing)), packing))
            .terminator()
            .bytes();
    };
    struct Case {
        const char* name;
        Bytes file;
        bool ffmpeg;
    };
    const Case cases[] = {
        {"unsigned 8-bit",
         VocWriter().sound(voc_time_constant(22050), 0, wander_u8(3001, 9)).terminator().bytes(),
         true},
        {"16-bit new format",
         VocWriter().new_format(32000, 16, 1, 4, pcm16_bytes(wander_s16(2000, 3))).bytes(), true},
        {"4-bit ADPCM", adpcm(1), false},
        {"2.6-bit ADPCM", adpcm(2), false},
        {"2-bit ADPCM", adpcm(3), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir / "in.voc";
        ASSERT_TRUE(write_file(in, c.file));
        Playlist ours = voc_load(in.c_str());
        ASSERT_EQ(ours.size(), 1u);
        const std::string sx = dir / "sox.raw";
        std::vector<int16_t> by_sox = tool_decode(
            {"sox", "-V1", "-t", "voc", in, "-t", "raw", "-e", "signed", "-b", "16", sx}, sx);
        if (!c.ffmpeg) {
            // Guards the premise above: no sample of sox's output equals 32512, the value of
            // reference 255.
            ASSERT_EQ(std::count(by_sox.begin(), by_sox.end(), 32512), 0);
        }
        // The tools give the samples before the DC filter.
        EXPECT_EQ(ours[0].samples, filtered(by_sox, ours[0].rate)) << "sox";
        if (c.ffmpeg) {
            const std::string ff = dir / "ff.raw";
            std::vector<int16_t> by_ffmpeg = tool_decode(
                {"ffmpeg", "-v", "error", "-y", "-i", in, "-f", "s16le", "-ac", "1", ff}, ff);
            EXPECT_EQ(ours[0].samples, filtered(by_ffmpeg, ours[0].rate)) << "ffmpeg";
        }
    }
}

// sample_file_load applies no DC filter, so its samples are compared with the tools' output
// directly. The 8SVX file is at full volume so no scaling differs; the plain file has a count of
// 2000, equal to its body, and rate 22, which ffmpeg is told as 22000 Hz raw signed 8-bit after
// skipping the six-byte header.
TEST(IndependentDecoders, SampleFilesMatchFfmpegAndSox) {
    if (!have_program("ffmpeg") || !have_program("sox")) GTEST_SKIP() << "ffmpeg or sox missing";
    Bytes body(2000);
    std::mt19937 gen(7);
    for (uint8_t& b : body)
        b = static_cast<uint8_t>(gen());
    TempDir dir;
    const std::string svx = dir / "s.8svx";
    ASSERT_TRUE(write_file(svx, svx_file(16000, 65536, body)));
    const std::string plain = dir / "s.bin";
    ASSERT_TRUE(write_file(plain, plain_sample_file(2000, 22, body)));
    const std::string out = dir / "out.raw";

    std::optional<SoundSegment> ours = sample_file_load(svx.c_str(), 1);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->samples, tool_decode({"sox", "-V1", "-t", "8svx", svx, "-t", "raw", "-e",
                                          "signed", "-b", "16", out},
                                         out))
        << "sox 8SVX";
    EXPECT_EQ(ours->samples,
              tool_decode({"ffmpeg", "-v", "error", "-y", "-i", svx, "-f", "s16le", out}, out))
        << "ffmpeg 8SVX";

    ours = sample_file_load(plain.c_str(), 1);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->samples,
              tool_decode({"ffmpeg", "-v", "error", "-y", "-skip_initial_bytes", "6", "-f", "s8",
                           "-ar", "22000", "-ac", "1", "-i", plain, "-f", "s16le", out},
                          out))
        << "ffmpeg plain";
}

}  // namespace

namespace {

// The damage note is empty for a whole file and describes a cut one, and asking for it must not
// change the decoded samples. Each file holds 100 bytes of 8-bit data and each cut removes 10
// bytes, hence 90 of 100 for 8SVX.
TEST(SoundDamage, CutFilesAreNotedAndDecodeAsBefore) {
    Bytes pcm;
    for (int i = 0; i < 100; ++i)
        pcm.push_back(static_cast<uint8_t>(i * 5));
    const Bytes voc = VocWriter().sound(voc_time_constant(8000), 0, pcm).bytes();  // no end block
    const Bytes svx = svx_file(8000, 65536, pcm);
    struct Case {
        const char* name;
        bool is_voc;
        Bytes file;
        const char* damage;
    };
    const Case cases[] = {
        {"whole Creative Voice File", true, voc, ""},
        {"Creative Voice File cut in a block", true, Bytes(voc.begin(), voc.end() - 10),
         "truncated (a block of type 1 is cut short)"},
        {"whole 8SVX", false, svx, ""},
        {"8SVX cut in its BODY", false, Bytes(svx.begin(), svx.end() - 10),
         "truncated (BODY holds 90 of 100 samples)"},
        {"whole plain sample file", false, plain_sample_file(100, 8, pcm), ""},
        {"plain sample file with fewer samples than it counts", false,
         plain_sample_file(100, 8, Bytes(pcm.begin(), pcm.begin() + 90)),
         "truncated (90 of 100 samples)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "sound";
        ASSERT_TRUE(write_file(path, c.file));
        std::string damage;
        if (c.is_voc) {
            // The third argument receives the damage note; the reason pointer is left null.
            const Playlist noted = voc_load(path.c_str(), nullptr, &damage);
            const Playlist plain = voc_load(path.c_str());
            ASSERT_EQ(noted.size(), 1u);
            ASSERT_EQ(plain.size(), 1u);
            EXPECT_EQ(noted[0].samples, plain[0].samples);
        } else {
            const auto noted = sample_file_load(path.c_str(), 1, nullptr, &damage);
            const auto plain = sample_file_load(path.c_str(), 1);
            ASSERT_TRUE(noted && plain);
            EXPECT_EQ(noted->samples, plain->samples);
        }
        EXPECT_EQ(damage, c.damage);
    }
}

}  // namespace
