// Sound synthesis for generated sound effects and music: band-limited oscillators, FM bells,
// plucked strings, envelopes, filters, echo and reverb, a note sequencer, and conversions to the
// sample formats the sound writers take. Signals are float samples, nominally -1..1, mono or
// interleaved stereo.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "author/bytes.h"
#include "author/prng.h"

struct Signal {
    int32_t rate = 44100;
    int32_t channels = 1;  // 1, or 2 interleaved left, right
    std::vector<float> samples;

    Signal() = default;
    Signal(int32_t sample_rate, int32_t channel_count, double seconds);
    int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    double seconds() const { return static_cast<double>(frames()) / rate; }
};

// The frequency of a MIDI note number (69 = A 440 Hz; fractions are cents / 100).
double midi_hz(double note);
// "C4", "F#3", "Bb2" (C4 = 60); -1 for anything else.
int note_number(std::string_view name);

enum class Timbre {
    SINE,
    SAW,     // band-limited sawtooth through a two-pole low-pass
    SQUARE,  // band-limited square through a two-pole low-pass
    BELL,    // two-operator FM with a decaying index
    PLUCK,   // plucked string (Karplus-Strong)
    ORGAN,   // a few sine harmonics
};

struct Instrument {
    Timbre timbre = Timbre::SINE;
    double attack = 0.01;     // seconds
    double decay = 0.2;       // seconds to fall to `sustain`
    double sustain = 0.7;     // level while the note is held
    double release = 0.3;     // seconds to fall silent after the note ends
    double cutoff = 0;        // SAW, SQUARE: low-pass cutoff in Hz (0: no filter)
    double cutoff_track = 0;  // ... plus the note's frequency times this
    double detune_cents = 0;  // a second oscillator this far above the first (0: none)
    double vibrato_hz = 0;
    double vibrato_cents = 0;
    double fm_ratio = 3.5;         // BELL: modulator frequency / carrier frequency
    double fm_index = 2.5;         // BELL: modulation index at the start
    double fm_decay = 1.2;         // BELL: seconds for the index to fall by e
    double pluck_damping = 0.996;  // PLUCK: loss per period
};

// Adds one note: it starts at `start` seconds, is held for `length` seconds, then releases.
// `pan` -1 (left) .. 1 (right) for stereo signals. With `wrap` the note's tail continues from
// the start of the signal (for seamless loops); otherwise it is cut at the end. `seed` drives
// the noise of plucked strings.
void add_note(Signal& out, double start, double length, double hz, double velocity,
              const Instrument& instrument, double pan = 0, bool wrap = false, uint64_t seed = 1);

// A note of a sequence, in beats.
struct Note {
    double beat = 0;
    double length = 1;
    int pitch = 60;
    double velocity = 1;
};

// A melody written as space-separated items "NAME/BEATS": a note name ("E5"), a chord of names
// joined by "+" ("C4+E4+G4"), or "-" for a rest; items follow one another from `start_beat`,
// `transpose` semitones higher. BEATS may be a decimal fraction ("0.5"). A name that is not a
// note is silent but takes its time; an item without a positive length is skipped.
std::vector<Note> melody(std::string_view text, double start_beat = 0, double velocity = 1,
                         int transpose = 0);

// Renders notes at `bpm`; each note is held for `legato` of its length.
void add_notes(Signal& out, const std::vector<Note>& notes, double bpm,
               const Instrument& instrument, double gain, double pan = 0, bool wrap = false,
               double legato = 0.9, uint64_t seed = 1);

// Second-order filter (RBJ biquad).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad low_pass(double rate, double hz, double q = 0.707);
    static Biquad high_pass(double rate, double hz, double q = 0.707);
    static Biquad band_pass(double rate, double hz, double q);
    double run(double x);
};

// Filters a whole signal (each channel separately).
void filter(Signal& signal, const Biquad& prototype);
void low_pass(Signal& signal, double hz, double q = 0.707);
void high_pass(Signal& signal, double hz, double q = 0.707);

// White noise of `seconds`, amplitude 1.
Signal white_noise(int32_t rate, double seconds, uint64_t seed);

// Feedback echo; with `wrap` the echoes of the end continue at the start (loops).
void echo(Signal& signal, double delay, double feedback, double mix, bool wrap = false);
// A small room reverb (parallel combs and series all-passes); with `wrap` the signal is treated
// as a loop and the reverb tail continues over its start.
void reverb(Signal& signal, double size, double mix, bool wrap = false);

// Adds `from` into `into` at `at` seconds, scaled by `gain` (mono into stereo is centred).
void mix_into(Signal& into, const Signal& from, double at, double gain, bool wrap = false);
// Scales so that the largest sample is `peak`; a silent signal stays silent.
void normalize(Signal& signal, double peak);
// Fades the first and last `seconds` in and out.
void fade_edges(Signal& signal, double in_seconds, double out_seconds);

// Conversions. Samples are clamped to -1..1 first.
std::vector<int16_t> to_pcm16(const Signal& signal);
Bytes to_pcm16_bytes(const Signal& signal);  // little-endian, interleaved as the signal
Bytes to_u8(const Signal& signal);           // unsigned 8-bit (128 = silence)
Bytes to_s8(const Signal& signal);           // signed 8-bit
// A copy at another rate (linear interpolation), for writing one sound at a file's rate.
Signal resample(const Signal& signal, int32_t rate);
