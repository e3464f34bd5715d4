#include "sound/compressed.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/runtime.h"

// FLAC and Ogg files are read by libsndfile, MPEG audio by libmpg123 itself: libsndfile gives
// no way to keep libmpg123 from printing to standard error about a damaged stream.
struct CompressedFile {
    SNDFILE* sndfile = nullptr;
    SF_INFO info{};  // for libsndfile
    mpg123_handle* mpg123 = nullptr;
    std::FILE* stream = nullptr;  // read by libmpg123
    int32_t rate = 0;
    int32_t channels = 0;
    int64_t frames = 0;   // 0: not declared
    int64_t preroll = 0;  // frames decoded and dropped before a range (preroll_for)
};

void CompressedClose::operator()(CompressedFile* file) const noexcept {
    if (file->sndfile) sf_close(file->sndfile);
    if (file->mpg123) mpg123_delete(file->mpg123);
    if (file->stream) std::fclose(file->stream);
    delete file;
}

namespace {

constexpr int64_t MAX_RESERVE = int64_t{1} << 24;  // frames reserved before decoding
constexpr int64_t READ_FRAMES = 1 << 16;           // frames decoded at a time

// Frames decoded before the start of a range and thrown away, so that the decoder's state
// at the range equals that of a decode from the file's start: a Vorbis block overlaps the one
// before it, Opus carries energy and filter state from frame to frame, and an MP3 frame may
// take its data from the frames before it (the bit reservoir). FLAC frames stand alone.
int64_t preroll_for(int format, int32_t rate) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
            return 16384;
        case SF_FORMAT_OPUS:
            return int64_t{rate} * 2;
        default:
            return 0;
    }
}
constexpr int64_t MPEG_PREROLL = 1152 * 16;

// libmpg123 reads through a C stream.
ssize_t stream_read(void* handle, void* out, size_t n) {
    return static_cast<ssize_t>(std::fread(out, 1, n, static_cast<std::FILE*>(handle)));
}
off_t stream_seek(void* handle, off_t offset, int whence) {
    std::FILE* f = static_cast<std::FILE*>(handle);
    if (std::fseek(f, static_cast<long>(offset), whence) != 0) return -1;
    return static_cast<off_t>(std::ftell(f));
}

bool open_mpeg(CompressedFile& file, const char* path, std::string* why) {
    file.stream = std::fopen(path, "rb");
    if (!file.stream) {
        set_reason(why, "cannot open");
        return false;
    }
    int error = MPG123_OK;
    file.mpg123 = mpg123_new(nullptr, &error);
    mpg123_handle* mh = file.mpg123;
    if (!mh) {
        set_reason(why, "%s", mpg123_plain_strerror(error));
        return false;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t k = 0; k < count; ++k)
        mpg123_format(mh, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_replace_reader_handle(mh, stream_read, stream_seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, file.stream) != MPG123_OK ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1) {
        set_reason(why, "%s", mpg123_strerror(mh));
        return false;
    }
    // A scan of the frame headers gives the exact length and makes seeking exact.
    mpg123_scan(mh);
    const off_t length = mpg123_length(mh);
    file.rate = static_cast<int32_t>(rate);
    file.channels = channels;
    file.frames = length > 0 ? static_cast<int64_t>(length) : 0;
    file.preroll = MPEG_PREROLL;
    return true;
}

bool open_sndfile(CompressedFile& file, const char* path, std::string* why) {
    file.sndfile = sf_open(path, SFM_READ, &file.info);
    if (!file.sndfile) {
        set_reason(why, "%s", sf_strerror(nullptr));
        return false;
    }
    const int major = file.info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_FLAC && major != SF_FORMAT_OGG) {
        set_reason(why, "not FLAC or Ogg");
        return false;
    }
    file.rate = file.info.samplerate;
    file.channels = file.info.channels;
    file.frames = file.info.frames > 0 && file.info.frames != SF_COUNT_MAX ? file.info.frames : 0;
    file.preroll = preroll_for(file.info.format, file.rate);
    return true;
}

bool seek_to(CompressedFile& file, int64_t frame) {
    if (file.mpg123) return mpg123_seek(file.mpg123, static_cast<off_t>(frame), SEEK_SET) == frame;
    return sf_seek(file.sndfile, frame, SEEK_SET) == frame;
}

// Reads up to `frames` frames into `out` (room for frames × channels); the count read.
int64_t read_frames(CompressedFile& file, int16_t* out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        int64_t got = 0;
        if (file.mpg123) {
            size_t bytes = 0;
            const size_t frame_bytes = sizeof(int16_t) * static_cast<size_t>(file.channels);
            const int status = mpg123_read(
                file.mpg123, reinterpret_cast<unsigned char*>(out + done * file.channels),
                static_cast<size_t>(frames - done) * frame_bytes, &bytes);
            got = static_cast<int64_t>(bytes / frame_bytes);
            // A change of format (a stream glued to another) ends the file here.
            if (status != MPG123_OK && got == 0) break;
        } else {
            got = sf_readf_short(file.sndfile, out + done * file.channels, frames - done);
        }
        if (got <= 0) break;
        done += got;
    }
    return done;
}

// True when the file is MPEG audio rather than FLAC or Ogg (either may sit behind a tag).
bool holds_mpeg(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t head[10] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    if (n >= 4 && (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "OggS", 4) == 0)) {
        std::fclose(f);
        return false;
    }
    const size_t audio = compressed_audio_start(head, n);
    uint8_t magic[4] = {};
    if (audio > 0 && std::fseek(f, static_cast<long>(audio), SEEK_SET) == 0)
        n = std::fread(magic, 1, 4, f);
    std::fclose(f);
    return !(audio > 0 && n == 4 && std::memcmp(magic, "fLaC", 4) == 0);
}

}  // namespace

CompressedPtr compressed_open(const char* path, std::string* why) {
    CompressedPtr file(new CompressedFile);
    if (!(holds_mpeg(path) ? open_mpeg(*file, path, why) : open_sndfile(*file, path, why)))
        return nullptr;
    if (file->channels < 1 || file->rate < 1) {
        set_reason(why, "no channels or no rate");
        return nullptr;
    }
    return file;
}

CompressedInfo compressed_info(const CompressedFile& file) {
    CompressedInfo info;
    info.rate = file.rate;
    info.channels = file.channels;
    info.frames = file.frames;
    return info;
}

SoundSegment compressed_read(CompressedFile& file, int64_t first, int64_t count) {
    SoundSegment seg;
    const int32_t stored = file.channels;
    seg.channels = stored >= 2 ? 2 : 1;
    seg.rate = file.rate;
    seg.repeat = 1;
    if (first < 0 || count <= 0) return seg;
    const int64_t declared = file.frames;
    if (declared > 0 && first + count > declared) count = std::max<int64_t>(declared - first, 0);
    if (count > INT32_MAX) count = INT32_MAX;
    if (count == 0) return seg;

    // Seek a little before the range, then decode forward to it.
    int64_t at = std::max<int64_t>(first - file.preroll, 0);
    if (!seek_to(file, at)) {
        if (!seek_to(file, 0)) return seg;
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
