// Small FLAC, Ogg Vorbis and MP3 files written through libsndfile's own encoders, for the CD
// fuzz target's disc and its seed corpus.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "author/bytes.h"

// `frames` frames of a falling tone at `rate` with `channels`, encoded as `format` (a
// libsndfile major and minor type); empty when libsndfile cannot write it.
inline Bytes compressed_seed(int format, int rate, int channels, int frames) {
    // Memory holds the growing file image and the cursor that all five callbacks share; libsndfile
    // hands its address back to each callback as the user pointer.
    struct Memory {
        Bytes data;
        sf_count_t at = 0;
    } memory;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* m) { return static_cast<sf_count_t>(((Memory*)m)->data.size()); };
    // whence picks the base (0, the cursor or the current end) and offset is added without any
    // bound, so a seek past the end only moves the cursor and a later write fills the gap through
    // resize.
    io.seek = [](sf_count_t offset, int whence, void* m) {
        Memory& mem = *static_cast<Memory*>(m);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? mem.at
                                                     : static_cast<sf_count_t>(mem.data.size());
        mem.at = base + offset;
        return mem.at;
    };
    io.read = [](void* out, sf_count_t n, void* m) {
        Memory& mem = *static_cast<Memory*>(m);
        const sf_count_t left = static_cast<sf_count_t>(mem.data.size()) - mem.at;
        // got is n clamped to the bytes left and never negative, so a read at or past the end
        // returns 0; e.g. size 100, cursor 90, n 32 gives 10.
        const sf_count_t got = n < left ? n : (left > 0 ? left : 0);
        if (got > 0) std::memcpy(out, mem.data.data() + mem.at, static_cast<size_t>(got));
        mem.at += got;
        return got;
    };
    io.write = [](const void* in, sf_count_t n, void* m) {
        Memory& mem = *static_cast<Memory*>(m);
        // The buffer grows only when the write runs past its end, so rewriting earlier bytes
        // overwrites them in place and keeps the size.
        if (mem.data.size() < static_cast<size_t>(mem.at + n))
            mem.data.resize(static_cast<size_t>(mem.at + n));
        std::memcpy(mem.data.data() + mem.at, in, static_cast<size_t>(n));
        mem.at += n;
        return n;
    };
    io.tell = [](void* m) { return static_cast<Memory*>(m)->at; };
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!f) return {};
    // Samples are interleaved: frame i, channel c sits at i * channels + c.
    std::vector<short> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] = static_cast<short>(
                12000 * std::sin(i * (0.05 + 0.02 * c) * (1.0 - 0.5 * i / frames)));
    sf_writef_short(f, samples.data(), frames);
    // sf_close finishes the stream through the write callback, so memory.data is read only after
    // it.
    sf_close(f);
    return memory.data;
}

inline Bytes flac_seed() {
    return compressed_seed(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 6000);
}
inline Bytes ogg_seed() {
    return compressed_seed(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 6000);
}
inline Bytes mp3_seed() {
    return compressed_seed(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 6000);
}
