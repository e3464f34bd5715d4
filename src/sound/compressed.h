// CD audio tracks held in compressed files: FLAC, Ogg (Vorbis, Opus) and MP3, recognised by
// their first bytes; FLAC and Ogg decoded with libsndfile, MPEG audio with libmpg123.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sound/mixer.h"

// Bytes of a file's start that compressed_magic looks at (fewer when the file is shorter).
constexpr size_t COMPRESSED_MAGIC_BYTES = 4096;

// True when a file starting with `head` is FLAC ("fLaC"), Ogg ("OggS"), MP3 (an ID3v2 tag, or
// two MPEG audio frame headers in a row) or FLAC behind an ID3v2 tag. RIFF WAVE files and
// everything else are not.
bool compressed_magic(const uint8_t* head, size_t size);

// Where the audio of a file starting with `head` begins: after an ID3v2 tag (and its footer),
// else at 0.
size_t compressed_audio_start(const uint8_t* head, size_t size);

struct CompressedFile;  // an open file (compressed.cpp)
struct CompressedClose {
    void operator()(CompressedFile* file) const noexcept;
};
using CompressedPtr = std::unique_ptr<CompressedFile, CompressedClose>;

struct CompressedInfo {
    int32_t rate = 0;      // frames per second
    int32_t channels = 0;  // as stored; decoding keeps the first two
    int64_t frames = 0;    // the decoded length the file declares
};

// Opens a FLAC, Ogg Vorbis, Ogg Opus or MPEG audio file. None when it cannot be read as one
// of them; *why (when given) then gets the reason.
CompressedPtr compressed_open(const char* path, std::string* why = nullptr);

CompressedInfo compressed_info(const CompressedFile& file);

// Frames [first, first + count) of the file as one segment at its own rate, mono or stereo,
// `repeat` 1: the same samples a decode of the whole file from its start gives there. Fewer
// frames (none at all included) when the file ends or breaks before the range does.
SoundSegment compressed_read(CompressedFile& file, int64_t first, int64_t count);
