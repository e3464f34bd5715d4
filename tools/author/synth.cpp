/*
 * Synthesizes and processes floating-point audio held in a Signal of interleaved samples.
 * note_number and melody turn note text into Notes, and add_notes converts beats to seconds and
 * gives each note a fresh seed. add_note renders each note from an oscillator, an FM pair or a
 * plucked string, shapes it with the envelope and an optional two-pole low-pass, and adds it into
 * the signal through put. The in-place effects (biquad filters, echo, reverb, mix_into, normalize,
 * fade_edges) share the same sample buffer, and the wrap flag makes output that runs past the end
 * continue from the start so a loop joins.
 */
#include "author/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// The correction that removes the step of a sawtooth or square at phase 0 (polyBLEP).
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Envelope level `t` seconds after the note starts, for a note held `length` seconds.
double envelope(const Instrument& in, double t, double length) {
    // Attack is a linear rise to 1, skipped when attack is 0. Decay then falls from 1 toward
    // sustain as exp(-5 d): with sustain 0.5 and decay 0.2 s, the level 0.2 s after the attack is
    // about 0.503. A zero decay jumps straight to sustain.
    auto held = [&](double u) {
        if (u < in.attack) return in.attack > 0 ? u / in.attack : 1.0;
        const double d = in.decay > 0 ? (u - in.attack) / in.decay : 1e9;
        return in.sustain + (1.0 - in.sustain) * std::exp(-5.0 * d);
    };
    if (t < length) return held(t);
    const double r = in.release > 0 ? (t - length) / in.release : 1e9;
    // After the note ends, the level reached at `length` falls exponentially and is also
    // multiplied by a linear ramp, so it hits exactly 0 `release` seconds later. A zero release
    // silences the note at once.
    return held(length) * std::exp(-5.0 * r) * std::max(0.0, 1.0 - r);
}

struct Oscillator {
    double phase = 0;

    // One sample of the waveform at frequency `hz`, then the phase moves on.
    double step(Timbre timbre, double hz, double rate) {
        // dt is the phase advance per sample; 441 Hz at 44100 Hz gives 0.01.
        const double dt = hz / rate;
        double v = 0;
        switch (timbre) {
            case Timbre::SAW:
                // Subtracting the correction from the plain ramp smooths its jump from +1 to -1 at
                // the wrap.
                v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
                break;
            case Timbre::SQUARE: {
                v = phase < 0.5 ? 1.0 : -1.0;
                // The square has two edges: the rising one at phase 0, and the falling one at
                // phase 0.5, whose correction is read at the phase shifted by a half.
                v += poly_blep(phase, dt);
                v -= poly_blep(std::fmod(phase + 0.5, 1.0), dt);
                break;
            }
            case Timbre::ORGAN:
                v = std::sin(TAU * phase) + 0.5 * std::sin(2 * TAU * phase) +
                    0.3 * std::sin(3 * TAU * phase) + 0.15 * std::sin(4 * TAU * phase);
                // The harmonic amplitudes add up to 1.95, and the 0.6 scales the sum to at most
                // 1.17.
                v *= 0.6;
                break;
            // Covers the sine and every timbre without its own case.
            default:
                v = std::sin(TAU * phase);
                break;
        }
        phase += dt;
        // Keeps the phase in [0, 1).
        phase -= std::floor(phase);
        return v;
    }
};

// The left and right gains of a pan position (-1 left .. 1 right), equal power.
struct PanGains {
    double left, right;
    // The angle (pan + 1)·π/4 runs from 0 to π/2, so left² + right² is always 1. Pan 0 gives about
    // 0.707 on each side, and pan -1 gives 1 and 0.
    explicit PanGains(double pan)
        : left(std::cos((pan + 1.0) * std::numbers::pi / 4.0)),
          right(std::sin((pan + 1.0) * std::numbers::pi / 4.0)) {}
};

// Adds to the buffer rather than overwriting it, so notes and layers mix. Frames past the end are
// dropped or, with wrap, taken modulo the length (frame 130 of 100 lands on 30). Negative frames
// are dropped even with wrap, and an empty signal takes nothing.
void put(Signal& out, int64_t frame, double value, const PanGains& pan, bool wrap) {
    const int64_t frames = out.frames();
    if (frames == 0) return;
    if (frame >= frames) {
        if (!wrap) return;
        frame %= frames;
    }
    if (frame < 0) return;
    if (out.channels == 2) {
        out.samples[static_cast<size_t>(frame) * 2] += static_cast<float>(value * pan.left);
        out.samples[static_cast<size_t>(frame) * 2 + 1] += static_cast<float>(value * pan.right);
    } else {
        out.samples[static_cast<size_t>(frame)] += static_cast<float>(value);
    }
}

// Models a plucked string as a delay loop: a short burst of smoothed noise, then each sample is
// the damped average of two samples one period back.
std::vector<double> pluck(double hz, double rate, int64_t count, const Instrument& in,
                          uint64_t seed) {
    std::vector<double> y(static_cast<size_t>(count), 0.0);
    // The two-point average delays the loop by half a sample, which the subtracted 0.5 offsets.
    // 440 Hz at 44100 Hz gives a period of 99.73 samples, and the period is never below 2.
    const double period = std::max(2.0, rate / hz - 0.5);
    // The noise burst fills a little more than one period: 101 samples in that example.
    const int64_t burst = static_cast<int64_t>(period) + 2;
    Prng rng(seed);
    double smooth = 0;
    // Reads between samples by linear interpolation. Positions before the start read as 0, and the
    // last sample has no right neighbour, so it is used as it is.
    auto at = [&](double pos) {
        if (pos < 0) return 0.0;
        const int64_t i = static_cast<int64_t>(pos);
        const double f = pos - static_cast<double>(i);
        const double a = y[static_cast<size_t>(i)];
        const double b = i + 1 < count ? y[static_cast<size_t>(i + 1)] : a;
        return a + (b - a) * f;
    };
    for (int64_t n = 0; n < count; ++n) {
        if (n < burst) {
            // One-pole smoothing of the noise dulls the attack.
            smooth = 0.5 * smooth + 0.5 * rng.symmetric();
            y[static_cast<size_t>(n)] = smooth;
        } else {
            const double p = static_cast<double>(n) - period;
            // A pluck_damping below 1 makes each trip round the loop quieter.
            y[static_cast<size_t>(n)] = in.pluck_damping * 0.5 * (at(p) + at(p - 1.0));
        }
    }
    return y;
}

// Comb and all-pass stages of the reverb.
struct Delay {
    std::vector<double> line;
    size_t pos = 0;
    explicit Delay(size_t n) : line(std::max<size_t>(n, 1), 0.0) {}
    double& slot() { return line[pos]; }
    void advance() { pos = (pos + 1) % line.size(); }
};

// Four damped combs run in parallel; their sum is scaled by a quarter and then passes through two
// all-passes in series.
struct RoomChannel {
    std::vector<Delay> combs;
    std::vector<double> comb_damp_state;
    std::vector<Delay> allpasses;
    double feedback;

    // A larger size lengthens the combs and raises feedback; size 0.5 gives 0.825. At 44100 Hz
    // with size 0.4 and no spread, the first comb holds 1309 samples. Spread adds milliseconds per
    // channel so the channels differ.
    RoomChannel(double rate, double size, double spread) : feedback(0.7 + 0.25 * size) {
        const double comb_ms[4] = {29.7, 37.1, 41.1, 43.7};
        const double all_ms[2] = {5.0, 1.7};
        for (double ms : comb_ms)
            combs.emplace_back(static_cast<size_t>(rate * (ms + spread) * (0.6 + size) / 1000.0));
        comb_damp_state.assign(combs.size(), 0.0);
        for (double ms : all_ms)
            allpasses.emplace_back(static_cast<size_t>(rate * ms / 1000.0));
    }

    double run(double x) {
        double sum = 0;
        for (size_t k = 0; k < combs.size(); ++k) {
            double& s = combs[k].slot();
            const double out = s;
            // A one-pole low-pass in the feedback path makes high frequencies die away faster than
            // low ones.
            comb_damp_state[k] = 0.6 * out + 0.4 * comb_damp_state[k];
            s = x + comb_damp_state[k] * feedback;
            combs[k].advance();
            sum += out;
        }
        double y = sum * 0.25;
        for (Delay& a : allpasses) {
            double& s = a.slot();
            const double buffered = s;
            // The all-pass uses gain 0.7 in both directions, which smears echoes in time while
            // keeping the level flat across frequency.
            const double out = -0.7 * y + buffered;
            s = y + 0.7 * buffered;
            a.advance();
            y = out;
        }
        return y;
    }
};

double clamp1(double v) {
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

}  // namespace

// The buffer holds seconds × rate frames, rounded, times channels floats, all zero. 0.5 s at 22050
// Hz stereo gives 11025 frames and 22050 samples.
Signal::Signal(int32_t sample_rate, int32_t channel_count, double seconds)
    : rate(sample_rate),
      channels(channel_count),
      samples(static_cast<size_t>(std::llround(seconds * sample_rate)) *
                  static_cast<size_t>(channel_count),
              0.0f) {}

double midi_hz(double note) {
    // Equal temperament with note 69 at 440 Hz; note 60 gives about 261.63 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Parses a letter A-G, an optional # or b, an optional minus and decimal octave digits. C4 is 4·12
// + 12 + 0 = 60, and A4 is 69. Lowercase letters, a missing octave or any other character give -1.
int note_number(std::string_view name) {
    // Semitones above C for each letter.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int n = steps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        --n;
        ++i;
    }
    if (i >= name.size()) return -1;
    int octave = 0;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= name.size()) return -1;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        octave = octave * 10 + (name[i] - '0');
    }
    return (negative ? -octave : octave) * 12 + 12 + n;
}

void add_note(Signal& out, double start, double length, double hz, double velocity,
              const Instrument& in, double pan, bool wrap, uint64_t seed) {
    const double rate = out.rate;
    // Rendering runs past the note by the release time. Length 0.5 s and release 0.5 s at 22050 Hz
    // give 22050 frames.
    const double tail = length + std::max(in.release, 0.0);
    const int64_t first = static_cast<int64_t>(std::llround(start * rate));
    const int64_t count = static_cast<int64_t>(std::ceil(tail * rate));
    std::vector<double> string;
    // Only the pluck timbre uses the seed, and its whole tone is computed before the loop.
    if (in.timbre == Timbre::PLUCK) string = pluck(hz, rate, count, in, seed);

    Oscillator osc[2];
    Oscillator mod;
    double lp1 = 0, lp2 = 0;
    // The cutoff follows the pitch by cutoff_track: a base of 1000 Hz with track 2 at 220 Hz gives
    // 1440 Hz. A cutoff of 0 or less turns the filter off.
    const double cutoff = in.cutoff > 0 ? in.cutoff + hz * in.cutoff_track : 0;
    // The one-pole coefficient is derived from the cutoff, which is capped at 0.45 of the rate,
    // below the Nyquist frequency.
    const double k = cutoff > 0 ? 1.0 - std::exp(-TAU * std::min(cutoff, rate * 0.45) / rate) : 1;
    // Sets the frequency ratio of the second oscillator. 1200 cents make an octave, so 10 cents is
    // about 1.0058.
    const double detune = std::pow(2.0, in.detune_cents / 1200.0);
    const PanGains gains(pan);
    for (int64_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double env = envelope(in, t, length);
        double f = hz;
        // Vibrato swings the frequency by up to vibrato_cents and fades in over the first 0.3 s.
        // The pluck case never reads f, so vibrato does not affect plucked notes.
        if (in.vibrato_cents > 0)
            f *= std::pow(2.0, in.vibrato_cents / 1200.0 * std::sin(TAU * in.vibrato_hz * t) *
                                   std::min(1.0, t / 0.3));
        double v = 0;
        switch (in.timbre) {
            case Timbre::BELL: {
                // The FM index decays with time constant fm_decay, floored at 1 ms, so the tone is
                // brightest at the strike and grows purer.
                const double index = in.fm_index * std::exp(-t / std::max(in.fm_decay, 1e-3));
                // The modulator runs at fm_ratio times the frequency, and like the carrier, its
                // phase is read before it advances.
                const double m = std::sin(TAU * mod.phase);
                mod.phase += f * in.fm_ratio / rate;
                mod.phase -= std::floor(mod.phase);
                v = std::sin(TAU * osc[0].phase + index * m);
                osc[0].phase += f / rate;
                osc[0].phase -= std::floor(osc[0].phase);
                break;
            }
            case Timbre::PLUCK:
                v = string[static_cast<size_t>(n)];
                break;
            default:
                v = osc[0].step(in.timbre, f, rate);
                // With detune, the oscillators at f and f × detune are averaged, which makes them
                // beat; otherwise osc[1] stays unused.
                if (in.detune_cents != 0) v = 0.5 * (v + osc[1].step(in.timbre, f * detune, rate));
                break;
        }
        if (cutoff > 0) {
            // Two one-pole stages in series give a steeper slope than one stage.
            lp1 += k * (v - lp1);
            lp2 += k * (lp1 - lp2);
            v = lp2;
        }
        // put handles frames before 0 and past the end.
        put(out, first + n, v * env * velocity, gains, wrap);
    }
}

// Items are separated by spaces and written as names/beats. Names joined by + sound together, and
// "-" is a rest. "C4/1 E4+G4/0.5 -/1 A4/2" from beat 0 gives C4 at 0, E4 and G4 at 1, then A4 at
// 2.5. Items without a slash, or whose beats parse (by atof) to 0 or less, are skipped without
// moving the beat.
std::vector<Note> melody(std::string_view text, double start_beat, double velocity, int transpose) {
    std::vector<Note> notes;
    double beat = start_beat;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ' ')
            ++p;
        size_t q = text.find(' ', p);
        if (q == std::string_view::npos) q = text.size();
        std::string_view item = text.substr(p, q - p);
        p = q;
        if (item.empty()) continue;
        const size_t slash = item.find('/');
        if (slash == std::string_view::npos) continue;
        const double beats = std::atof(std::string(item.substr(slash + 1)).c_str());
        if (beats <= 0) continue;
        std::string_view names = item.substr(0, slash);
        if (names != "-") {
            size_t a = 0;
            // The `<=` lets the name after the last + be read; a = b + 1 then ends the loop. A bad
            // or empty name is skipped, but the item's beats still count.
            while (a <= names.size()) {
                size_t b = names.find('+', a);
                if (b == std::string_view::npos) b = names.size();
                const int n = note_number(names.substr(a, b - a));
                // transpose shifts the parsed note by whole semitones.
                if (n >= 0) notes.push_back({beat, beats, n + transpose, velocity});
                a = b + 1;
            }
        }
        beat += beats;
    }
    return notes;
}

void add_notes(Signal& out, const std::vector<Note>& notes, double bpm, const Instrument& in,
               double gain, double pan, bool wrap, double legato, uint64_t seed) {
    // Seconds per beat: 120 bpm gives 0.5. legato scales the sounding length, not the spacing
    // between notes.
    const double spb = 60.0 / bpm;
    uint64_t s = seed;
    for (const Note& n : notes) {
        // Each note gets its own seed from a counter, so plucks differ from note to note yet
        // repeat exactly for the same seed.
        add_note(out, n.beat * spb, n.length * spb * legato, midi_hz(n.pitch), n.velocity * gain,
                 in, pan, wrap, ++s * 0x9E3779B97F4A7C15ull);
    }
}

namespace {

// A second-order filter of the audio EQ cookbook: `numerator` gives b0, b1 and b2 from cos w
// and alpha; the denominator is the same for every kind.
template <class Numerator>
Biquad cookbook(double rate, double hz, double q, Numerator numerator) {
    // w is the angular frequency per sample. All coefficients are divided by a0 so that run needs
    // no division; run subtracts the a1 and a2 terms.
    const double w = TAU * hz / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const auto [b0, b1, b2] = numerator(c, alpha);
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

}  // namespace

Biquad Biquad::low_pass(double rate, double hz, double q) {
    return cookbook(rate, hz, q, [](double c, double) {
        return std::array{(1 - c) / 2, 1 - c, (1 - c) / 2};
    });
}

Biquad Biquad::high_pass(double rate, double hz, double q) {
    return cookbook(rate, hz, q, [](double c, double) {
        return std::array{(1 + c) / 2, -(1 + c), (1 + c) / 2};
    });
}

Biquad Biquad::band_pass(double rate, double hz, double q) {
    return cookbook(rate, hz, q, [](double, double alpha) {
        // This band-pass form has a peak gain of 1 at `hz`.
        return std::array{alpha, 0.0, -alpha};
    });
}

double Biquad::run(double x) {
    // Direct form I: the two past inputs and outputs live in the object, so one Biquad must see a
    // single stream in order.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void filter(Signal& signal, const Biquad& prototype) {
    for (int32_t c = 0; c < signal.channels; ++c) {
        // A fresh copy per channel keeps one channel's history out of the next, and the loop
        // strides over the interleaved samples.
        Biquad f = prototype;
        for (size_t i = static_cast<size_t>(c); i < signal.samples.size();
             i += static_cast<size_t>(signal.channels))
            signal.samples[i] = static_cast<float>(f.run(signal.samples[i]));
    }
}

void low_pass(Signal& signal, double hz, double q) {
    filter(signal, Biquad::low_pass(signal.rate, hz, q));
}

void high_pass(Signal& signal, double hz, double q) {
    filter(signal, Biquad::high_pass(signal.rate, hz, q));
}

Signal white_noise(int32_t rate, double seconds, uint64_t seed) {
    Signal s(rate, 1, seconds);
    Prng rng(seed);
    for (float& v : s.samples)
        v = static_cast<float>(rng.symmetric());
    return s;
}

void echo(Signal& signal, double delay, double feedback, double mix, bool wrap) {
    const size_t n = signal.samples.size();
    // The delay is counted in samples (frames times channels), so each echo lands on its own
    // channel; 0.25 s at 8000 Hz stereo is 4000. A delay that rounds to 0 or spans the whole
    // length leaves the signal unchanged.
    const size_t d = static_cast<size_t>(std::llround(delay * signal.rate)) *
                     static_cast<size_t>(signal.channels);
    if (d == 0 || d >= n) return;
    const std::vector<float> dry = signal.samples;
    std::vector<double> wet(n, 0.0);
    // Reads d samples back; before the start it reads from the end when wrapping, and silence
    // otherwise.
    auto back = [&](const auto& v, size_t i) -> double {
        if (i >= d) return v[i - d];
        return wrap ? v[n - d + i] : 0.0;
    };
    // Around a loop the echoes of the end reach the start: a few passes settle them.
    for (int pass = 0; pass < (wrap ? 4 : 1); ++pass)
        for (size_t i = 0; i < n; ++i)
            wet[i] = back(dry, i) + feedback * back(wet, i);
    for (size_t i = 0; i < n; ++i)
        signal.samples[i] = static_cast<float>(dry[i] + mix * wet[i]);
}

void reverb(Signal& signal, double size, double mix, bool wrap) {
    const size_t ch = static_cast<size_t>(signal.channels);
    const size_t frames = static_cast<size_t>(signal.frames());
    if (frames == 0) return;
    const std::vector<float> dry = signal.samples;
    for (size_t c = 0; c < ch; ++c) {
        // Each channel gets its own room, whose combs are 1.3 ms longer per channel index.
        RoomChannel room(signal.rate, size, 1.3 * static_cast<double>(c));
        if (wrap) {
            // Warm the room up with one pass, so that the tail of the end sounds at the start.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < frames; ++i)
                    room.run(dry[i * ch + c]);
        }
        for (size_t i = 0; i < frames; ++i) {
            // Reads the saved dry copy, so the wet output is built from the unprocessed input.
            const double wet = room.run(dry[i * ch + c]);
            signal.samples[i * ch + c] = static_cast<float>(dry[i * ch + c] + mix * wet);
        }
    }
}

void mix_into(Signal& into, const Signal& from, double at, double gain, bool wrap) {
    // Stereo into stereo copies channel by channel and stops at the end unless wrapping. Any other
    // pairing folds the source to mono and goes through put.
    const int64_t first = static_cast<int64_t>(std::llround(at * into.rate));
    const int64_t frames = from.frames();
    const PanGains centre(0);
    for (int64_t n = 0; n < frames; ++n) {
        if (from.channels == 2 && into.channels == 2) {
            int64_t f = first + n;
            if (f >= into.frames()) {
                if (!wrap) break;
                f %= into.frames();
            }
            into.samples[static_cast<size_t>(f) * 2] +=
                static_cast<float>(from.samples[static_cast<size_t>(n) * 2] * gain);
            into.samples[static_cast<size_t>(f) * 2 + 1] +=
                static_cast<float>(from.samples[static_cast<size_t>(n) * 2 + 1] * gain);
        } else {
            // Takes the frame's first sample; for a stereo source the two channels are averaged.
            double v = from.samples[static_cast<size_t>(n * from.channels)];
            if (from.channels == 2) v = 0.5 * (v + from.samples[static_cast<size_t>(n) * 2 + 1]);
            // A centred mono source keeps its loudness on both sides.
            if (into.channels == 2) {
                // The centre gains are about 0.7071, and multiplied by √2 that gives 1 on each
                // side.
                put(into, first + n, v * gain * std::numbers::sqrt2, centre, wrap);
            } else {
                put(into, first + n, v * gain, centre, wrap);
            }
        }
    }
}

void normalize(Signal& signal, double peak) {
    float largest = 0;
    for (float v : signal.samples)
        largest = std::max(largest, std::fabs(v));
    if (largest <= 0) return;
    // The gain puts the largest magnitude at `peak` and can boost as well as cut: largest 0.25 and
    // peak 0.9 give 3.6. A silent signal is left alone.
    const double g = peak / largest;
    for (float& v : signal.samples)
        v = static_cast<float>(v * g);
}

void fade_edges(Signal& signal, double in_seconds, double out_seconds) {
    const int64_t frames = signal.frames();
    const int64_t fin = static_cast<int64_t>(in_seconds * signal.rate);
    const int64_t fout = static_cast<int64_t>(out_seconds * signal.rate);
    for (int64_t n = 0; n < frames; ++n) {
        double g = 1;
        // The fade-in ramps up from 0 at frame 0; a zero length leaves no fade-in.
        if (n < fin) g = static_cast<double>(n) / static_cast<double>(fin);
        if (n >= frames - fout && fout > 0)
            g = std::min(g, static_cast<double>(frames - 1 - n) / static_cast<double>(fout));
        for (int32_t c = 0; c < signal.channels; ++c)
            signal.samples[static_cast<size_t>(n * signal.channels + c)] *= static_cast<float>(g);
    }
}

std::vector<int16_t> to_pcm16(const Signal& signal) {
    std::vector<int16_t> out;
    out.reserve(signal.samples.size());
    for (float v : signal.samples)
        out.push_back(static_cast<int16_t>(std::lround(clamp1(v) * 32767.0)));
    return out;
}

Bytes to_pcm16_bytes(const Signal& signal) {
    Bytes out;
    out.reserve(signal.samples.size() * 2);
    for (int16_t s : to_pcm16(signal)) {
        // Writes the low byte first.
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

Bytes to_u8(const Signal& signal) {
    Bytes out;
    out.reserve(signal.samples.size());
    for (float v : signal.samples)
        out.push_back(
            static_cast<uint8_t>(std::clamp(std::lround(clamp1(v) * 127.0) + 128, 0L, 255L)));
    return out;
}

Bytes to_s8(const Signal& signal) {
    Bytes out;
    out.reserve(signal.samples.size());
    // Stores a two's-complement byte: -1 becomes -127, byte 0x81.
    for (float v : signal.samples)
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(clamp1(v) * 127.0))));
    return out;
}

Signal resample(const Signal& signal, int32_t rate) {
    // The output keeps the channel count and the duration given by signal.seconds().
    Signal out(rate, signal.channels, signal.seconds());
    const int64_t in_frames = signal.frames();
    const int64_t out_frames = out.frames();
    for (int64_t n = 0; n < out_frames; ++n) {
        // Position in input frames: going from 22050 to 44100 Hz maps output frame 3 to 1.5,
        // halfway between input frames 1 and 2, which are blended linearly.
        const double pos = static_cast<double>(n) * signal.rate / rate;
        const int64_t i = static_cast<int64_t>(pos);
        const double f = pos - static_cast<double>(i);
        for (int32_t c = 0; c < signal.channels; ++c) {
            const float a =
                i < in_frames ? signal.samples[static_cast<size_t>(i * signal.channels + c)] : 0.f;
            // The last input frame has no right neighbour, so it is held, and past it the output
            // is 0.
            const float b = i + 1 < in_frames
                                ? signal.samples[static_cast<size_t>((i + 1) * signal.channels + c)]
                                : a;
            out.samples[static_cast<size_t>(n * signal.channels + c)] =
                static_cast<float>(a + (b - a) * f);
        }
    }
    return out;
}
