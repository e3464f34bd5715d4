#include "sound/compressed.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/runtime.h"

struct CompressedFile {
    SNDFILE* handle = nullptr;
    SF_INFO info{};
};

void CompressedClose::operator()(CompressedFile* file) const noexcept {
    if (file->handle) sf_close(file->handle);
    delete file;
}

namespace {

// Kilobits per second by version (0: MPEG-1, 1: MPEG-2 and 2.5), layer (0: I, 1: II, 2: III)
// and index; 0 marks the free and the bad index.
constexpr int BITRATES[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Frames per second by version bits (00: 2.5, 10: 2, 11: 1) and index.
constexpr int MPEG_RATES[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

constexpr int64_t MAX_RESERVE = int64_t{1} << 24;  // frames reserved before decoding
constexpr int64_t READ_FRAMES = 1 << 16;           // frames decoded at a time

struct FrameHeader {
    int version_bits;
    int layer_bits;
    int rate;
    size_t length;  // bytes, header included
};

// The MPEG audio frame header at p (4 bytes), if it is one with a known bit rate.
bool frame_header(const uint8_t* p, FrameHeader* h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version_bits = (p[1] >> 3) & 3;
    const int layer_bits = (p[1] >> 1) & 3;
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    if (version_bits == 1 || layer_bits == 0 || rate_index == 3) return false;
    const int layer = 3 - layer_bits;  // 0: I, 1: II, 2: III
    const int kbps = BITRATES[version_bits == 3 ? 0 : 1][layer][bitrate_index];
    const int rate = MPEG_RATES[version_bits][rate_index];
    if (kbps == 0) return false;
    const int padding = (p[2] >> 1) & 1;
    size_t length;
    if (layer == 0)
        length = static_cast<size_t>((12 * kbps * 1000 / rate + padding) * 4);
    else if (layer == 2 && version_bits != 3)
        length = static_cast<size_t>(72 * kbps * 1000 / rate + padding);
    else
        length = static_cast<size_t>(144 * kbps * 1000 / rate + padding);
    *h = {version_bits, layer_bits, rate, length};
    return true;
}

bool id3v2_tag(const uint8_t* p, size_t size) {
    if (size < 10 || std::memcmp(p, "ID3", 3) != 0) return false;
    if (p[3] < 2 || p[3] > 4 || p[4] == 0xFF) return false;
    for (int k = 6; k < 10; ++k)
        if (p[k] & 0x80) return false;
    return true;
}

// Frames decoded before the start of a range and thrown away, so that the decoder's state
// at the range equals that of a decode from the file's start. FLAC frames stand alone.
int64_t preroll(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
            return 16384;
        case SF_FORMAT_OPUS:
            return info.samplerate * 2;
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return 1152 * 16;
        default:
            return 0;
    }
}

// Reads up to `frames` frames into `out` (room for frames × channels); the count read.
int64_t read_frames(CompressedFile& file, int16_t* out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        const sf_count_t got =
            sf_readf_short(file.handle, out + done * file.info.channels, frames - done);
        if (got <= 0) break;
        done += got;
    }
    return done;
}

}  // namespace

bool compressed_magic(const uint8_t* head, size_t size) {
    if (size >= 4 && (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "OggS", 4) == 0))
        return true;
    if (id3v2_tag(head, size)) return true;
    FrameHeader first, second;
    if (size < 4 || !frame_header(head, &first)) return false;
    if (first.length + 4 > size || !frame_header(head + first.length, &second)) return false;
    return second.version_bits == first.version_bits && second.layer_bits == first.layer_bits &&
           second.rate == first.rate;
}

CompressedPtr compressed_open(const char* path, std::string* why) {
    CompressedPtr file(new CompressedFile);
    file->handle = sf_open(path, SFM_READ, &file->info);
    if (!file->handle) {
        set_reason(why, "%s", sf_strerror(nullptr));
        return nullptr;
    }
    const int major = file->info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_FLAC && major != SF_FORMAT_OGG && major != SF_FORMAT_MPEG) {
        set_reason(why, "not FLAC, Ogg or MPEG audio");
        return nullptr;
    }
    if (file->info.channels < 1 || file->info.samplerate < 1) {
        set_reason(why, "no channels or no rate");
        return nullptr;
    }
    return file;
}

CompressedInfo compressed_info(const CompressedFile& file) {
    CompressedInfo info;
    info.rate = file.info.samplerate;
    info.channels = file.info.channels;
    info.frames = file.info.frames == SF_COUNT_MAX ? 0 : std::max<int64_t>(file.info.frames, 0);
    return info;
}

SoundSegment compressed_read(CompressedFile& file, int64_t first, int64_t count) {
    SoundSegment seg;
    const int32_t stored = file.info.channels;
    seg.channels = stored >= 2 ? 2 : 1;
    seg.rate = file.info.samplerate;
    seg.repeat = 1;
    if (first < 0 || count <= 0) return seg;
    const int64_t declared = compressed_info(file).frames;
    if (declared > 0 && first + count > declared) count = std::max<int64_t>(declared - first, 0);
    if (count > INT32_MAX) count = INT32_MAX;
    if (count == 0) return seg;

    // Seek a little before the range, then decode forward to it.
    int64_t at = std::max<int64_t>(first - preroll(file.info), 0);
    if (sf_seek(file.handle, at, SEEK_SET) != at) {
        if (sf_seek(file.handle, 0, SEEK_SET) != 0) return seg;
        at = 0;
    }
    std::vector<int16_t> skip(static_cast<size_t>(4096) * stored);
    while (at < first) {
        const int64_t n = std::min<int64_t>(first - at, 4096);
        const int64_t got = read_frames(file, skip.data(), n);
        at += got;
        if (got < n) return seg;
    }

    // The buffer grows with what is decoded: a damaged header may declare any length.
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(std::min<int64_t>(count, MAX_RESERVE)) * stored);
    int64_t got = 0;
    while (got < count) {
        const int64_t n = std::min<int64_t>(count - got, READ_FRAMES);
        samples.resize(static_cast<size_t>(got + n) * stored);
        const int64_t read = read_frames(file, samples.data() + got * stored, n);
        got += read;
        if (read < n) break;
    }
    samples.resize(static_cast<size_t>(got) * stored);
    if (stored > 2) {
        // Keep the first two channels.
        for (int64_t i = 0; i < got; ++i) {
            samples[static_cast<size_t>(2 * i)] = samples[static_cast<size_t>(i * stored)];
            samples[static_cast<size_t>(2 * i + 1)] = samples[static_cast<size_t>(i * stored + 1)];
        }
        samples.resize(static_cast<size_t>(got) * 2);
    }
    seg.frames = static_cast<int32_t>(got);
    seg.samples = std::move(samples);
    return seg;
}
