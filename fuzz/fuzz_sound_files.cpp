// The input as a sound file: decoded by voc_load and by sample_file_load.
#include "author/files.h"
#include "sound/decode.h"
#include "targets.h"

int fuzz_sound_files(const uint8_t* data, size_t size) {
    // Both loaders take a path, so the input is rewritten for each run to one file in a directory
    // made once per process.
    static TempDir* dir = new TempDir("vornex-fuzz-sound");
    std::string path = *dir / "input";
    write_file(path, Bytes(data, data + size));
    Playlist playlist = voc_load(path.c_str());
    // VOC segments must be mono, with a positive rate and no more frames than samples.
    for (const SoundSegment& s : playlist)
        if (s.channels != 1 || s.rate <= 0 || s.frames < 0 ||
            static_cast<size_t>(s.frames) > s.samples.size())
            __builtin_trap();
    // The sample file result is checked for rate and frame bounds; its channel count is not
    // checked.
    if (std::optional<SoundSegment> s = sample_file_load(path.c_str(), 1))
        if (s->rate <= 0 || s->frames < 0 || static_cast<size_t>(s->frames) > s->samples.size())
            __builtin_trap();
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_sound_files)
