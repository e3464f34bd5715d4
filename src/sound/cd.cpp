/*
 * Reads a CUE sheet into the global track table and plays audio tracks from raw sector files on
 * the CD mixer channel. cue_sheet_load must run first. It clears cd_audio.tracks and feeds each
 * line of the sheet to a SheetParser, which carries the current FILE path, its data offset and the
 * current TRACK number from line to line. It then sets cd_available when some audio track's file
 * exists. cd_track_play and cd_track_length turn a track's sector range and the file size into a
 * byte range, and cd_cue_start converts a cue's minute, second and frame times into frame offsets
 * for cd_track_play.
 */
#include "sound/cd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/chunks.h"
#include "base/runtime.h"
#include "sound/mixer.h"

// The single track table and flags that every function here reads and that cue_sheet_load
// rewrites.
CdAudio cd_audio;

namespace {

// Names tried in this order inside data_dir, then in its parent, when no sheet path is given; the
// first one that exists wins.
constexpr const char* SHEET_NAMES[] = {"kesp.cue", "KESP.cue", "cdkesp.cue", "CDKESP.cue",
                                       "game.cue"};
constexpr int32_t NO_WAVE_OFFSET = 44;

// Closes a C stream when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle open_read(const char* path) {
    return FileHandle(std::fopen(path, "rb"));
}

// Clamps to the int32_t range, e.g. 3000000000 becomes INT32_MAX and -3000000000 becomes
// INT32_MIN.
int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads a decimal integer as "%d" does (leading white space, optional sign), saturating
// instead of overflowing. False when no digit follows.
bool scan_int(const char*& p, int64_t* out) {
    const char* q = p;
    while (is_space(*q))
        ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    int64_t v = 0;
    while (*q >= '0' && *q <= '9') {
        // Accumulation stops once v reaches 2^40, so later digits are consumed but ignored and v
        // stays far below int64_t overflow; callers clamp the result with saturate32.
        if (v < (int64_t{1} << 40)) v = v * 10 + (*q - '0');
        ++q;
    }
    *out = negative ? -v : v;
    // p advances only on success, so a failed scan leaves the caller's position where it was.
    p = q;
    return true;
}

// The integer at the start of `p`, 0 when there is none (as atoi, without overflow).
int32_t parse_int(const char* p) {
    int64_t v = 0;
    return scan_int(p, &v) ? saturate32(v) : 0;
}

// "%d %d:%d:%d": index number, minutes, seconds, frames.
bool parse_index(const char* p, int64_t (&v)[4]) {
    // Example: " 01 02:30:10" gives 1, 2, 30 and 10; a space before a colon fails, because each
    // colon must directly follow the digits before it.
    if (!scan_int(p, &v[0]) || !scan_int(p, &v[1])) return false;
    for (int k = 2; k < 4; ++k) {
        if (*p != ':') return false;
        ++p;
        if (!scan_int(p, &v[k])) return false;
    }
    return true;
}

// An open file as a chunk source: reads at absolute positions.
struct FileSource {
    std::FILE* file;
    bool read_at(uint64_t pos, void* out, size_t n) const {
        // Positions above INT32_MAX are refused, so the cast to long for fseek cannot lose value
        // where long is 32 bits.
        return pos <= INT32_MAX && std::fseek(file, static_cast<long>(pos), SEEK_SET) == 0 &&
               std::fread(out, 1, n, file) == n;
    }
};

// Byte offset of the data chunk of a WAVE file; 44 when the file cannot be walked.
int32_t wave_data_offset(const char* path) {
    FileHandle f = open_read(path);
    if (!f) return NO_WAVE_OFFSET;
    uint8_t head[12];
    // Only a RIFF header whose form type is WAVE is walked; anything else keeps NO_WAVE_OFFSET.
    if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return NO_WAVE_OFFSET;
    const FileSource source{f.get()};
    // The walk starts at byte 12, just past the RIFF header and form type.
    ChunkWalker<FileSource> walk(source, ChunkStyle::riff, 12, UINT64_MAX);
    Chunk chunk;
    while (walk.next(chunk)) {
        // The data chunk's payload offset becomes the track's sector-0 offset; offsets beyond
        // INT32_MAX fall back to NO_WAVE_OFFSET.
        if (chunk.tag == chunk_tag("data"))
            return chunk.data > INT32_MAX ? NO_WAVE_OFFSET : static_cast<int32_t>(chunk.data);
    }
    return NO_WAVE_OFFSET;
}

// State carried from one sheet line to the next: the sheet's directory with its trailing
// separator, the path and sector-0 offset of the latest FILE, and the latest TRACK number.
struct SheetParser {
    char dir[1024] = {};
    char file_path[1024] = {};
    int32_t data_offset = 0;
    int32_t track = 0;
};

// Takes the quoted name when the line has a pair of quotes, else the first word after FILE; the
// stored path is dir followed by that name.
void parse_file_line(SheetParser& sp, const char* line) {
    char name[512] = {};
    const char* open = std::strchr(line, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (close) {
        text_copy(name, std::string_view(open + 1, static_cast<size_t>(close - open - 1)));
    } else {
        // Skips the four letters of FILE; an unquoted name ends at the first white space.
        const char* p = line + 4;
        while (is_space(*p))
            ++p;
        const char* end = p;
        while (*end && !is_space(*end))
            ++end;
        text_copy(name, std::string_view(p, static_cast<size_t>(end - p)));
    }
    // A FILE line without a name names no file: its tracks can never be opened.
    if (name[0] == '\0') {
        sp.file_path[0] = '\0';
    } else {
        char joined[1024 + 512];
        std::snprintf(joined, sizeof joined, "%s%s", sp.dir, name);
        text_copy(sp.file_path, joined);
    }
    // Only a FILE line that mentions WAVE gets its offset from the file's own header; other files
    // start their sectors at byte 0.
    sp.data_offset = std::strstr(line, "WAVE") ? wave_data_offset(sp.file_path) : 0;
}

// Dispatches on the keyword that opens the line after leading blanks; lines with any other keyword
// are ignored.
void parse_line(SheetParser& sp, const char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    CdTrack* tracks = cd_audio.tracks;
    if (std::strncmp(line, "FILE", 4) == 0) {
        parse_file_line(sp, line);
    } else if (std::strncmp(line, "TRACK", 5) == 0) {
        sp.track = parse_int(line + 5);
        // Track numbers outside 1 to 99 are dropped, and sp.track keeps the bad value, so the
        // INDEX lines that follow are ignored as well.
        if (sp.track < 1 || sp.track >= CD_TRACK_COUNT) return;
        CdTrack& t = tracks[sp.track];
        // A track records the FILE in force when it appears; first_sector 0 and end_sector -1
        // stand until its INDEX 01 or the next track of the same file sets them.
        text_copy(t.path, sp.file_path);
        t.is_audio = std::strstr(line, "AUDIO") != nullptr;
        t.data_offset = sp.data_offset;
        t.first_sector = 0;
        t.end_sector = -1;
    } else if (std::strncmp(line, "INDEX", 5) == 0) {
        if (sp.track < 1 || sp.track >= CD_TRACK_COUNT) return;
        int64_t v[4];
        // Only INDEX 01 sets the track start; INDEX 00 and the other indexes are skipped.
        if (!parse_index(line + 5, v) || v[0] != 1) return;
        // Minutes, seconds and frames at 75 frames per second, e.g. 01:02:03 gives (1*60+2)*75+3 =
        // 4653.
        const int32_t sector = saturate32((v[1] * 60 + v[2]) * 75 + v[3]);
        tracks[sp.track].first_sector = sector;
        // The previous track ends where this one starts, but only when both come from the same
        // file; the last track of a file keeps end_sector -1.
        if (sp.track >= 2 && std::strcmp(tracks[sp.track - 1].path, sp.file_path) == 0)
            tracks[sp.track - 1].end_sector = sector;
    }
}

}  // namespace

void cue_sheet_load(const std::optional<std::string>& sheet, const char* data_dir) {
    char path[4096] = {};
    if (sheet) {
        text_copy(path, *sheet);
    } else {
        // Tries data_dir/NAME, then data_dir/../NAME, for each name in turn. When none exists it
        // returns before touching the table, so earlier tracks and cd_available stay as they were,
        // and nothing is logged.
        bool found = false;
        for (const char* up : {"", "../"}) {
            for (const char* name : SHEET_NAMES) {
                std::snprintf(path, sizeof path, "%s/%s%s", data_dir, up, name);
                if (file_exists(path)) {
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        if (!found) return;
    }
    FileBuffer text = load_whole_file(path, nullptr);
    if (!text) {
        log_line("CD audio: cannot use %s", path);
        return;
    }
    SheetParser sp;
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    if (last) text_copy(sp.dir, std::string_view(path, static_cast<size_t>(last - path + 1)));

    // The table is cleared only after the sheet has been read, so a sheet that cannot be loaded
    // keeps the previous tracks.
    std::memset(cd_audio.tracks, 0, sizeof cd_audio.tracks);
    const char* p = reinterpret_cast<const char*>(text.get());
    // Splits on CR and LF and skips runs of them, so blank lines and CRLF endings never reach
    // parse_line.
    while (*p) {
        const size_t n = std::strcspn(p, "\r\n");
        if (n > 0) {
            std::string line(p, n);
            parse_line(sp, line.c_str());
        }
        p += n;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
    text.reset();

    // cd_available becomes true when at least one audio track's file exists; the log names the
    // sheet either way.
    cd_audio.cd_available = false;
    for (int32_t t = 1; t < CD_TRACK_COUNT; ++t)
        if (cd_audio.tracks[t].is_audio && file_exists(cd_audio.tracks[t].path))
            cd_audio.cd_available = true;
    if (cd_audio.cd_available)
        log_line("CD audio: using %s", path);
    else
        log_line("CD audio: cannot use %s", path);
}

// The CD channel is stopped first, so even a refused request silences what was playing.
void cd_track_play(int32_t track, int64_t start, int64_t end) {
    mixer_stop(MIXER_CD);
    if (track < 1 || track >= CD_TRACK_COUNT || !cd_audio.cd_available) return;
    const CdTrack& t = cd_audio.tracks[track];
    if (!t.is_audio) return;
    FileHandle f = open_read(t.path);
    if (!f) return;
    long file_size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) file_size = std::ftell(f.get());
    // Files of 2 GiB or more, and files whose size cannot be read, are not played.
    if (file_size < 0 || file_size > INT32_MAX) return;
    const int64_t size = file_size;

    // Without an end from the sheet, the track runs to the file's last whole sector: e.g. 10000044
    // bytes at offset 44 give 10000000 / 2352 = 4251 sectors.
    const int64_t track_end =
        t.end_sector >= 0 ? t.end_sector : (size - t.data_offset) / CD_SECTOR_BYTES;
    // start and end count from the track's first_sector; the end is clamped to track_end, and an
    // empty or reversed range plays nothing.
    const int64_t first = t.first_sector + start;
    int64_t last = end < 0 ? track_end : t.first_sector + end;
    if (last > track_end) last = track_end;
    const int64_t count = last - first;
    if (count <= 0) return;

    // The buffer holds what the file can deliver for the range, never more: a damaged sheet
    // may claim far more sectors than the file has.
    const int64_t pos = first * CD_SECTOR_BYTES + t.data_offset;
    int64_t bytes = count * CD_SECTOR_BYTES;
    const int64_t available = pos >= 0 && pos < size ? size - pos : 0;
    if (bytes > available) bytes = available;
    size_t got = 0;
    // Sized up to whole 16-bit samples; fread fills at most `bytes` of it and records what it
    // actually read in got.
    std::vector<int16_t> samples(static_cast<size_t>(bytes + 1) / 2);
    if (bytes > 0 && std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) == 0)
        got = std::fread(samples.data(), 1, static_cast<size_t>(bytes), f.get());
    f.reset();

    SoundSegment seg;
    // Each stereo frame is four bytes, so the resize drops any partial frame at the end of what
    // was read.
    seg.frames = static_cast<int32_t>(got / 4);
    samples.resize(static_cast<size_t>(seg.frames) * 2);
    swap_le16_samples(samples.data(), samples.size());
    seg.samples = std::move(samples);
    seg.channels = 2;
    seg.rate = 44100;
    seg.repeat = 1;
    // The logged length is in sectors: frames divided by CD_SECTOR_FRAMES, the 588 four-byte
    // frames of one 2352-byte sector.
    if (cd_audio.cd_trace)
        log_line("CD: track %d, %ld frames from %ld", track,
                 static_cast<long>(seg.frames / CD_SECTOR_FRAMES), static_cast<long>(start));
    Playlist playlist;
    playlist.push_back(std::move(seg));
    mixer_play(MIXER_CD, std::move(playlist));
}

// Uses the same end as cd_track_play, except that an end_sector beyond the file is cut to the
// file's sector count. Unlike playing, it does not require is_audio or cd_available.
int64_t cd_track_length(int32_t track) {
    if (track < 1 || track >= CD_TRACK_COUNT) return -1;
    const CdTrack& t = cd_audio.tracks[track];
    if (t.path[0] == '\0') return -1;
    FileHandle f = open_read(t.path);
    if (!f) return -1;
    long file_size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) file_size = std::ftell(f.get());
    if (file_size < 0 || file_size > INT32_MAX) return -1;  // cd_track_play refuses it too
    const int64_t in_file = (int64_t{file_size} - t.data_offset) / CD_SECTOR_BYTES;
    const int64_t end = t.end_sector >= 0 && t.end_sector < in_file ? t.end_sector : in_file;
    // Example: first_sector 150 in a file of 4251 sectors gives 4101; an INDEX 01 at or past the
    // end gives 0.
    return end > t.first_sector ? end - t.first_sector : 0;
}

void cd_cue_start(const CdCue* cue) {
    if (!cue || !cd_audio.cd_available) return;
    mixer_stop(MIXER_CD);
    // Both track modes play the whole track from its INDEX 01. The range mode turns its start and
    // end times into frames after INDEX 01 and plays only a non-empty range, and other modes only
    // leave the channel stopped.
    switch (cue->mode) {
        case CD_MODE_TRACK_A:
        case CD_MODE_TRACK_B:
            cd_track_play(cue->track, 0, -1);
            break;
        case CD_MODE_RANGE: {
            const int64_t s =
                (int64_t{cue->start_minute} * 60 + cue->start_second) * 75 + cue->start_frame;
            const int64_t e =
                (int64_t{cue->end_minute} * 60 + cue->end_second) * 75 + cue->end_frame;
            if (e > s) cd_track_play(cue->track, s, e);
            break;
        }
        default:
            break;
    }
}
