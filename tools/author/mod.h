// ProTracker modules: 4-channel "M.K." MOD files with up to 31 signed 8-bit samples, and
// patterns placed from the note sequencer's notes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "author/bytes.h"
#include "author/synth.h"

constexpr int MOD_CHANNELS = 4;
constexpr int MOD_ROWS = 64;
// The rate at which a sample plays for the note of period 428 (C-2 in tracker terms, MIDI 60
// here): the PAL clock 3546894.6 Hz divided by 428.
constexpr double MOD_C2_RATE = 3546894.6 / 428.0;

struct ModSample {
    std::string name;          // up to 22 characters
    Bytes data;                // signed 8-bit; an even length of at most 131070 bytes
    int volume = 64;           // 0..64
    int finetune = 0;          // -8..7
    uint32_t loop_start = 0;   // bytes (even)
    uint32_t loop_length = 0;  // bytes (even); 0 = no loop
};

struct ModCell {
    int sample = 0;  // 1..31; 0 = keep the channel's sample
    int period = 0;  // 0 = no note
    int effect = 0;  // 0..15
    int param = 0;   // 0..255
};

using ModRow = std::array<ModCell, MOD_CHANNELS>;
using ModPattern = std::array<ModRow, MOD_ROWS>;

struct ModSong {
    std::string title;  // up to 20 characters
    std::vector<ModSample> samples;
    std::vector<ModPattern> patterns;
    std::vector<uint8_t> order;  // pattern numbers, 1..128 positions
    int restart = 0;             // position the song continues from after its end
};

// The ProTracker period of a MIDI note from C-1 (MIDI 48, period 856) to B-3 (MIDI 83, period
// 113) at finetune 0; 0 for any other note.
int mod_period(int midi_note);

// A sample of `signal` (mono) resampled to MOD_C2_RATE, so that a sound recorded at the pitch of
// MIDI note 60 plays at the pitch of each note it is given. Cut to the longest length a MOD
// sample may have.
Bytes mod_sample_data(const Signal& signal);

// Places `notes` (beats as the sequencer writes them) on `channel` with `sample`:
// `rows_per_beat` rows to a beat, patterns added as needed and each new pattern appended to
// the order. A note's velocity becomes a set-volume effect (C) unless it is 1; notes outside
// mod_period's range, and notes that fall on a row already holding one, are left out. Returns
// the number of notes placed.
int mod_place_notes(ModSong& song, const std::vector<Note>& notes, int channel, int sample,
                    int rows_per_beat);

// The whole file.
Bytes mod_file(const ModSong& song);
