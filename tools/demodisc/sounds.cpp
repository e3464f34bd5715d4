/*
 * Synthesises every sound of the demo disc from code: effects, music substitutes, a music-box
 * module and three CD tracks. Helpers at the top supply the building blocks on Signals (noise
 * bands, seamless loops, per-sample gain curves, gliding tones, a formant singer and timpani
 * strokes), along with preset Instruments for add_note and add_notes. Each public function renders
 * into one or more Signals, mixes and filters them, normalizes the peak and only then encodes: svx
 * or plain for effects, VocWriter blocks for the music, mod_file for the module and to_pcm16_bytes
 * for the CD tracks. Every random source takes a fixed seed, so the same calls give the same
 * sound.
 */
#include "demodisc/sounds.h"

#include <cmath>
#include <numbers>
#include <string>

#include "author/mod.h"
#include "author/prng.h"
#include "author/sound.h"
#include "author/synth.h"

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// A seamless loop of `seconds` cut from `source` (which must be longer by `cross`): its end
// is crossfaded into its start.
Signal make_loop(const Signal& source, double seconds, double cross) {
    // The loop holds n = seconds × rate × channels interleaved samples, and the source must hold
    // at least n + x of them.
    Signal loop(source.rate, source.channels, seconds);
    const size_t n = loop.samples.size();
    // x counts interleaved samples, so the crossfade seconds are multiplied by the channels too:
    // surf's 0.5 s at 16000 Hz mono gives 8000.
    const size_t x =
        static_cast<size_t>(cross * source.rate) * static_cast<size_t>(source.channels);
    for (size_t i = 0; i < n; ++i) {
        double v = source.samples[i];
        // Over the first x samples the start fades in while source[n + i] fades out. At i = 0 the
        // loop holds source[n], the sample right after its own end, so wrapping from loop[n - 1]
        // to loop[0] continues the source without a jump; by i = x it is plain source[i]. A
        // crossfade of 0 makes x 0, and the branch never runs.
        if (i < x) {
            const double t = static_cast<double>(i) / static_cast<double>(x);
            v = v * t + source.samples[n + i] * (1 - t);
        }
        loop.samples[i] = static_cast<float>(v);
    }
    return loop;
}

// Multiplies each sample by `gain(t)`.
template <typename F>
void shape(Signal& s, F gain) {
    const int64_t frames = s.frames();
    for (int64_t i = 0; i < frames; ++i) {
        // The gain is taken once per frame at that frame's time in seconds and applied to every
        // channel of it.
        const double g = gain(static_cast<double>(i) / s.rate);
        for (int32_t c = 0; c < s.channels; ++c)
            s.samples[static_cast<size_t>(i * s.channels + c)] *= static_cast<float>(g);
    }
}

// A short tone whose pitch glides from `f0` to `f1`, with a few harmonics.
void add_glide(Signal& out, double start, double length, double f0, double f1, double gain,
               const std::vector<double>& harmonics, double vibrato = 0) {
    double phase = 0;
    const int64_t first = static_cast<int64_t>(start * out.rate);
    const int64_t count = static_cast<int64_t>(length * out.rate);
    // Stops at the end of out even when the tone would run past it.
    for (int64_t i = 0; i < count && first + i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / out.rate;
        const double u = t / length;
        // A linear glide times a 13 Hz vibrato of relative depth vibrato: the gull's 1900 to 1150
        // Hz is at 1525 Hz halfway.
        const double f = (f0 + (f1 - f0) * u) * (1 + vibrato * std::sin(TAU * 13 * t));
        // The phase is summed step by step rather than computed as f × t, so the changing pitch
        // never jumps in phase.
        phase += f / out.rate;
        double v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(TAU * phase * static_cast<double>(h + 1));
        // A 20 ms linear attack, then (1 - u)^1.5 takes the tone to 0 at the end of length.
        const double env = std::min(1.0, t / 0.02) * std::pow(1 - u, 1.5);
        // Only channel 0 of each frame is written, so in a stereo signal the tone sits on the
        // first channel alone.
        out.samples[static_cast<size_t>((first + i) * out.channels)] +=
            static_cast<float>(v * env * gain);
    }
}

Signal filtered_noise(int32_t rate, double seconds, uint64_t seed, double low, double high) {
    Signal n = white_noise(rate, seconds, seed);
    // A limit of 0 or below skips that filter; both together leave a band, such as 60 to 700 Hz
    // for the surf's rumble.
    if (high > 0) low_pass(n, high);
    if (low > 0) high_pass(n, low);
    return n;
}

Bytes svx(const Signal& s, uint32_t volume) {
    // The rate is cast to 16 bits, which holds every rate passed here (at most 22050).
    return svx_file(static_cast<uint16_t>(s.rate), volume, to_s8(s));
}

Bytes plain(const Signal& s, uint16_t rate_field) {
    const Bytes data = to_s8(s);
    // rate_field is written as given: callers pass 22, 16 and 8 where their comments say kHz, and
    // 11025 elsewhere.
    return plain_sample_file(static_cast<uint32_t>(data.size()), rate_field, data);
}

// A slow, detuned saw pad: 0.35 s attack and a long release.
Instrument pad_saw(double cutoff) {
    Instrument in;
    in.timbre = Timbre::SAW;
    in.detune_cents = 9;
    in.cutoff = cutoff;
    in.attack = 0.35;
    in.decay = 1.2;
    in.sustain = 0.8;
    in.release = 0.9;
    return in;
}

// A square bass with a fast attack and a short release.
Instrument bass(double cutoff) {
    Instrument in;
    in.timbre = Timbre::SQUARE;
    in.cutoff = cutoff;
    in.attack = 0.01;
    in.decay = 0.4;
    in.sustain = 0.55;
    in.release = 0.15;
    return in;
}

Instrument bell(double decay, double index = 2.2) {
    Instrument in;
    in.timbre = Timbre::BELL;
    in.attack = 0.004;
    in.decay = decay;
    in.sustain = 0;
    in.release = decay * 0.5;
    in.fm_ratio = 3.5;
    in.fm_index = index;
    in.fm_decay = decay * 0.4;
    return in;
}

// A plucked string whose decay of 10 and sustain of 1 leave the fading to pluck_damping.
Instrument pluck(double damping) {
    Instrument in;
    in.timbre = Timbre::PLUCK;
    in.attack = 0.002;
    in.decay = 10;
    in.sustain = 1;
    in.release = 0.25;
    in.pluck_damping = damping;
    return in;
}

// Sung vowels: three formants (frequency) per vowel.
struct Vowel {
    // Formant frequencies in Hz, lowest first.
    double f1, f2, f3;
};
constexpr Vowel VOWEL_A{730, 1090, 2440};
constexpr Vowel VOWEL_O{570, 840, 2410};
constexpr Vowel VOWEL_E{530, 1840, 2480};
constexpr Vowel VOWEL_U{300, 870, 2240};

struct Syllable {
    double start, length;  // seconds
    double pitch;          // MIDI note
    Vowel vowel;
};

// A voice singing the syllables: a glottal buzz with vibrato through moving formant filters.
Signal sing(int32_t rate, double seconds, const std::vector<Syllable>& syllables) {
    Signal out(rate, 1, seconds);
    double phase = 0;
    double f1 = VOWEL_A.f1, f2 = VOWEL_A.f2, f3 = VOWEL_A.f3;
    // syllables must not be empty: the pitch starts at the first syllable's.
    double pitch = syllables.front().pitch;
    Prng breath(301);
    const int64_t frames = out.frames();
    Biquad b1, b2, b3;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const Syllable* now = nullptr;
        // A syllable stays current for 0.25 s past its length to give its release. Where two
        // overlap, the later one in the list wins, because the loop keeps the last match.
        for (const Syllable& s : syllables)
            if (t >= s.start && t < s.start + s.length + 0.25) now = &s;
        double amp = 0;
        if (now) {
            const double u = t - now->start;
            // An 80 ms linear attack, then a 60 ms exponential release once the syllable's length
            // has passed.
            amp = std::min(1.0, u / 0.08) *
                  (u > now->length ? std::exp(-(u - now->length) / 0.06) : 1.0);
            // Glide towards the syllable's pitch and vowel.
            pitch += (now->pitch - pitch) * 0.0015;
            // Pitch and formants follow one-pole glides per sample: the pitch's 0.0015 gives a
            // time constant of about 667 samples, 15 ms at 44100 Hz, and the formants' 0.002 about
            // 11 ms. Between syllables they hold where they were.
            f1 += (now->vowel.f1 - f1) * 0.002;
            f2 += (now->vowel.f2 - f2) * 0.002;
            f3 += (now->vowel.f3 - f3) * 0.002;
        }
        // Rebuilding the band-pass filters every 32 samples follows the moving formants without
        // redesigning them each sample; copying x1, x2, y1 and y2 keeps each filter's memory, so
        // retuning doesn't click.
        if (i % 32 == 0) {
            auto retune = [&](Biquad& b, double f, double q) {
                Biquad n = Biquad::band_pass(rate, f, q);
                n.x1 = b.x1;
                n.x2 = b.x2;
                n.y1 = b.y1;
                n.y2 = b.y2;
                b = n;
            };
            retune(b1, f1, 8);
            retune(b2, f2, 12);
            retune(b3, f3, 16);
        }
        // A vibrato of 1.2 % at 5.2 Hz, faded in over the first 0.6 s.
        const double f =
            midi_hz(pitch) * (1 + 0.012 * std::sin(TAU * 5.2 * t) * std::min(1.0, t / 0.6));
        phase += f / rate;
        // The phase wraps into [0, 1). The buzz is a saw falling from 1 to -1 whose first tenth
        // ramps up from 0: at phase 0.05 it is 0.9 × 0.5 = 0.45.
        phase -= std::floor(phase);
        // A glottal pulse: a sawtooth softened at its edge, with a little breath.
        const double buzz =
            (1 - 2 * phase) * (phase < 0.1 ? phase / 0.1 : 1) + 0.04 * breath.symmetric();
        // The three formant bands are weighted 1, 0.55 and 0.3.
        const double v = b1.run(buzz) * 1.0 + b2.run(buzz) * 0.55 + b3.run(buzz) * 0.3;
        out.samples[static_cast<size_t>(i)] = static_cast<float>(v * amp);
    }
    return out;
}

// A timpani stroke: a falling low tone and a thud of noise.
void add_timpani(Signal& out, double at, double hz, double gain) {
    Signal hit(out.rate, 1, 1.6);
    double phase = 0;
    // The seed depends on the stroke's time in milliseconds, so strokes at different times get
    // different thuds.
    Prng rng(401 + static_cast<uint64_t>(at * 1000));
    for (int64_t i = 0; i < hit.frames(); ++i) {
        const double t = static_cast<double>(i) / hit.rate;
        // The pitch starts 25 % high and settles within about 50 ms.
        phase += hz * (1 + 0.25 * std::exp(-t / 0.05)) / hit.rate;
        const double tone = std::sin(TAU * phase) * std::exp(-t / 0.45);
        const double thud = rng.symmetric() * std::exp(-t / 0.03) * 0.5;
        hit.samples[static_cast<size_t>(i)] = static_cast<float>(tone + thud);
    }
    // Each stroke is rendered alone, low-passed at 900 Hz and then mixed in at its time.
    low_pass(hit, 900);
    mix_into(out, hit, at, gain);
}

}  // namespace

// ---------------------------------------------------------------- sound effects

Bytes surf_sound() {
    const int32_t rate = 16000;
    const double len = 4.0, cross = 0.5;
    // Both noises run for len + cross seconds; the extra half second feeds make_loop's crossfade.
    Signal rumble = filtered_noise(rate, len + cross, 201, 60, 700);
    Signal hiss = filtered_noise(rate, len + cross, 202, 2500, 6500);
    // Two waves break in every loop; the shape repeats with the loop.
    auto swell = [&](double t) {
        // The period is len / 2 = 2 s, giving two waves a loop. Because 2 s divides 4 s, the swell
        // at source time 4 + t equals the swell at t, so the tail make_loop blends in matches the
        // start.
        const double u = std::fmod(t, len / 2) / (len / 2);
        // A quadratic rise to full at u = 0.35, then a decay with a time constant of 0.3 of a
        // period; the returned gain spans 0.25 to 1.
        const double rise = u < 0.35 ? std::pow(u / 0.35, 2) : std::exp(-(u - 0.35) / 0.3);
        return 0.25 + 0.75 * rise;
    };
    shape(rumble, [&](double t) { return 1.6 * swell(t); });
    // Cubing the swell keeps the hiss to the crests: at the trough's 0.25 it falls to about 0.016.
    shape(hiss, [&](double t) { return 0.8 * std::pow(swell(t), 3); });
    // Rumble and hiss share rate and length, so adding them sample by sample keeps them aligned.
    Signal mix = rumble;
    for (size_t i = 0; i < mix.samples.size(); ++i)
        mix.samples[i] += hiss.samples[i];
    Signal loop = make_loop(mix, len, cross);
    normalize(loop, 0.95);
    return svx(loop, 0xC000);
}

Bytes oars_sound() {
    const int32_t rate = 11025;
    Signal s(rate, 1, 1.4);
    add_glide(s, 0.05, 0.22, 190, 240, 0.5, {1, 0.7, 0.5, 0.3}, 0.03);  // the creak of the rowlock
    // The swish of the blade: a half sine over 0.7 s, mixed in from 0.35 s.
    Signal swish = filtered_noise(rate, 0.7, 203, 400, 2200);
    shape(swish,
          [](double t) { return std::sin(std::numbers::pi * std::min(1.0, t / 0.7)) * 0.9; });
    mix_into(s, swish, 0.35, 1.0);
    Prng rng(204);
    // Five drips between 0.9 and 1.3 s, each falling from 1.4 f to f, with f from 700 to 1300 Hz.
    for (int i = 0; i < 5; ++i) {
        const double at = 0.9 + rng.unit() * 0.4;
        const double f = 700 + rng.unit() * 600;
        add_glide(s, at, 0.06, f * 1.4, f, 0.25, {1});
    }
    normalize(s, 0.9);
    return svx(s, 0xE000);
}

Bytes chime_sound() {
    const int32_t rate = 22050;
    Signal s(rate, 1, 2.6);
    // Three bell strikes about 0.11 s apart, each softer and shorter than the one before.
    add_note(s, 0.0, 0.1, midi_hz(93), 0.8, bell(2.2, 1.6));     // A6
    add_note(s, 0.11, 0.1, midi_hz(100), 0.6, bell(1.8, 1.4));   // E7
    add_note(s, 0.23, 0.1, midi_hz(105), 0.45, bell(1.5, 1.2));  // A7
    reverb(s, 0.4, 0.35);
    fade_edges(s, 0, 0.3);
    normalize(s, 0.9);
    return svx(s, 0x9000);
}

Bytes thunder_sound() {
    const int32_t rate = 11025;
    Signal crack = filtered_noise(rate, 0.4, 205, 400, 4000);
    // A crack that decays exponentially with a 60 ms time constant.
    shape(crack, [](double t) { return std::exp(-t / 0.06); });
    Signal rumble = filtered_noise(rate, 3.4, 206, 25, 220);
    Prng rng(207);
    std::vector<double> bumps;
    // Nine rumble bumps at random times from 0.1 to 2.5 s.
    for (int i = 0; i < 9; ++i)
        bumps.push_back(0.1 + rng.unit() * 2.4);
    shape(rumble, [&](double t) {
        double a = 0;
        for (double b : bumps)
            a += std::exp(-std::fabs(t - b) / 0.25);
        // Each bump adds a peak about 0.25 s wide; the sum is capped at 1.5, decays over 1.6 s and
        // is scaled by 3 before normalizing.
        return std::min(1.5, a) * std::exp(-t / 1.6) * 3.0;
    });
    Signal s(rate, 1, 3.4);
    mix_into(s, crack, 0, 0.7);
    // The rumble starts 50 ms after the crack.
    mix_into(s, rumble, 0.05, 1.0);
    normalize(s, 0.95);
    return svx(s, 0x10000);
}

Bytes horn_sound() {
    const int32_t rate = 11025;
    Signal s(rate, 1, 2.6);
    Instrument horn;
    horn.timbre = Timbre::SAW;
    horn.cutoff = 500;
    horn.detune_cents = 6;
    horn.attack = 0.15;
    horn.decay = 0.5;
    horn.sustain = 0.85;
    horn.release = 0.4;
    // Two held notes of 1.5 s sound together, the lower one louder, and the echo repeats them.
    add_note(s, 0.05, 1.5, 98.0, 0.7, horn);
    add_note(s, 0.05, 1.5, 146.8, 0.5, horn);
    echo(s, 0.35, 0.3, 0.4);
    fade_edges(s, 0, 0.2);
    normalize(s, 0.9);
    return svx(s, 0xC000);
}

Bytes gull_sound() {
    const int32_t rate = 22000;
    Signal s(rate, 1, 1.3);
    // Three calls at 0, 0.42 and 0.8 s, each 0.34 s long, gliding down from 1900 to 1150 Hz; the
    // band-pass around 2100 Hz then thins them.
    for (double at : {0.0, 0.42, 0.8})
        add_glide(s, at, 0.34, 1900, 1150, 0.5, {1, 0.55, 0.35, 0.2}, 0.02);
    filter(s, Biquad::band_pass(rate, 2100, 0.9));
    normalize(s, 0.9);
    return plain(s, 22);  // 22 kHz
}

Bytes splash_sound() {
    const int32_t rate = 11025;
    Signal s = filtered_noise(rate, 0.9, 208, 200, 3500);
    // A 10 ms attack, then a decay with a 140 ms time constant.
    shape(s, [](double t) { return std::min(1.0, t / 0.01) * std::exp(-t / 0.14); });
    Prng rng(209);
    // Seven bubbles, each rising from 0.8 f to 1.5 f over 50 ms.
    for (int i = 0; i < 7; ++i) {
        const double at = 0.08 + rng.unit() * 0.6;
        const double f = 500 + rng.unit() * 900;
        add_glide(s, at, 0.05, f * 0.8, f * 1.5, 0.2, {1});
    }
    normalize(s, 0.9);
    return plain(s, 11025);
}

Bytes chime2_sound() {
    const int32_t rate = 16000;
    Signal s(rate, 1, 2.0);
    add_note(s, 0.0, 0.1, midi_hz(96), 0.8, bell(1.6, 2.8));   // C7
    add_note(s, 0.09, 0.1, midi_hz(91), 0.6, bell(1.4, 2.4));  // G6
    reverb(s, 0.5, 0.3);
    fade_edges(s, 0, 0.3);
    normalize(s, 0.9);
    return plain(s, 16);  // 16 kHz
}

Bytes static_sound() {
    const int32_t rate = 8000;
    Signal s = filtered_noise(rate, 1.6, 210, 300, 3200);
    Prng rng(211);
    std::vector<double> gaps;
    for (int i = 0; i < 6; ++i)
        gaps.push_back(rng.unit() * 1.5);
    shape(s, [&](double t) {
        // A 7 Hz flutter between 0.2 and 1.0.
        double g = 0.6 + 0.4 * std::sin(TAU * 7 * t);
        // Each of the six gaps drops the level to a tenth for 80 ms around it.
        for (double gap : gaps)
            if (std::fabs(t - gap) < 0.04) g *= 0.1;
        // The last 0.2 s fade out: at t = 1.5 the factor is 0.5.
        return g * std::min(1.0, (1.6 - t) / 0.2);
    });
    // A falling whistle from 1300 to 700 Hz over 1.2 s.
    add_glide(s, 0.2, 1.2, 1300, 700, 0.25, {1});
    normalize(s, 0.8);
    return plain(s, 8);  // 8 kHz
}

Bytes rustle_sound() {
    const int32_t rate = 11025;
    Signal s(rate, 1, 0.6);
    Prng rng(212);
    // 260 tiny clicks of 12 samples, each decaying by e^(-k/3) and placed in the first 0.55 s. The
    // product of two uniform draws makes most of them quiet.
    for (int i = 0; i < 260; ++i) {
        const int64_t at = static_cast<int64_t>(rng.unit() * 0.55 * rate);
        const double amp = rng.unit() * rng.unit();
        for (int k = 0; k < 12 && at + k < s.frames(); ++k)
            s.samples[static_cast<size_t>(at + k)] +=
                static_cast<float>(amp * rng.symmetric() * std::exp(-k / 3.0));
    }
    filter(s, Biquad::band_pass(rate, 3000, 0.7));
    // A half sine over the 0.6 s swells the rustle in and out.
    shape(s, [](double t) { return std::sin(std::numbers::pi * t / 0.6); });
    normalize(s, 0.85);
    return plain(s, 11025);
}

// ---------------------------------------------------------------- music substitutes

Bytes theme_music() {
    const int32_t rate = 22222;  // time constant 211
    const double bpm = 96;
    // A beat is 0.625 s, so the loop's 32 beats last 20 s.
    const double beat = 60.0 / bpm;
    // The loop: eight bars, Am F C G Am F Dm-E Am.
    Signal loop(rate, 1, 32 * beat);
    add_notes(loop,
              melody("A3+C4+E4/4 F3+A3+C4/4 G3+C4+E4/4 G3+B3+D4/4 A3+C4+E4/4 F3+A3+C4/4 "
                     "F3+A3+D4/2 G#3+B3+E4/2 A3+C4+E4/4"),
              bpm, pad_saw(1300), 0.16, 0, true, 1.0);
    add_notes(
        loop,
        melody("A2/2 A2/2 F2/2 F2/2 C2/2 C3/2 G2/2 G2/2 A2/2 A2/2 F2/2 F2/2 D2/2 E2/2 A2/2 A1/2"),
        bpm, bass(420), 0.35, 0, true, 0.8);
    add_notes(loop,
              melody("E5/1 A5/1 C6/1.5 B5/0.5 A5/2 G5/1 F5/1 E5/1 G5/1 C6/1 E6/1 D6/2 B5/2 "
                     "C6/1 B5/0.5 A5/0.5 E5/2 F5/1 A5/1 C6/1 A5/1 D6/1 C6/1 B5/1 G#5/1 A5/4"),
              bpm, bell(1.6), 0.32, 0, true, 0.6);
    // The two arpeggio lines split the loop, both an octave down: the first fills beats 0 to 16,
    // and the second starts at beat 16 and fills the other 16.
    add_notes(loop,
              melody("A4/0.5 C5/0.5 E5/0.5 C5/0.5 A4/0.5 C5/0.5 E5/0.5 C5/0.5 "
                     "F4/0.5 A4/0.5 C5/0.5 A4/0.5 F4/0.5 A4/0.5 C5/0.5 A4/0.5 "
                     "C5/0.5 E5/0.5 G5/0.5 E5/0.5 C5/0.5 E5/0.5 G5/0.5 E5/0.5 "
                     "B4/0.5 D5/0.5 G5/0.5 D5/0.5 B4/0.5 D5/0.5 G5/0.5 D5/0.5",
                     0, 1, -12),
              bpm, pluck(0.994), 0.22, 0, true);
    add_notes(loop,
              melody("A4/0.5 C5/0.5 E5/0.5 C5/0.5 A4/0.5 C5/0.5 E5/0.5 C5/0.5 "
                     "F4/0.5 A4/0.5 C5/0.5 A4/0.5 F4/0.5 A4/0.5 C5/0.5 A4/0.5 "
                     "D4/0.5 F4/0.5 A4/0.5 F4/0.5 E4/0.5 G#4/0.5 B4/0.5 G#4/0.5 "
                     "A4/0.5 C5/0.5 E5/0.5 A5/0.5 E5/1 -/1",
                     16, 1, -12),
              bpm, pluck(0.994), 0.22, 0, true);
    reverb(loop, 0.6, 0.3, true);
    // The intro: the first chord swelling, once.
    Signal intro(rate, 1, 4 * beat);
    // The intro lasts 4 beats, 2.5 s: the first chord is held three beats, with bell notes on
    // beats 0 and 1.
    add_notes(intro, melody("A3+C4+E4/3"), bpm, pad_saw(900), 0.16, 0, false, 1.0);
    add_note(intro, 0, 0.1, midi_hz(81), 0.25, bell(2.0));
    add_note(intro, beat, 0.1, midi_hz(76), 0.2, bell(2.0));
    reverb(intro, 0.6, 0.3);
    fade_edges(intro, 1.0, 0);
    // Loop and intro share one gain taken from the loop's peak, so the intro keeps its level
    // against the loop instead of being normalized on its own: a peak of 0.45 gives a gain of 2.
    double peak = 0;
    for (float v : loop.samples)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    const double gain = 0.9 / peak;
    for (float& v : loop.samples)
        v = static_cast<float>(v * gain);
    for (float& v : intro.samples)
        v = static_cast<float>(v * gain);

    // VOC's time constant is 256 - 1000000 / rate, so 22222 Hz gives 211.
    const uint8_t tc = voc_time_constant(rate);
    VocWriter voc;
    voc.text("Velmorrow - title theme");
    // The intro block comes before the repeat, so it plays once.
    voc.sound(tc, 1, creative_adpcm_encode(to_u8(intro), 1));
    // A count of 0xFFFF repeats the loop block without end, as the VOC format defines.
    voc.repeat_start(0xFFFF);
    voc.sound(tc, 1, creative_adpcm_encode(to_u8(loop), 1));
    voc.repeat_end();
    voc.terminator();
    return voc.bytes();
}

Bytes keeper_music() {
    const int32_t rate = 11111;  // time constant 166
    // 24 beats at 132 bpm last about 10.9 s.
    const double bpm = 132;
    // Eight bars of three beats in C major.
    Signal s(rate, 1, 24 * 60.0 / bpm);
    add_notes(s,
              melody("E5/1 G5/1 C6/1 B5/2 G5/1 A5/1 G5/1 F5/1 E5/3 "
                     "D5/1 F5/1 A5/1 G5/2 E5/1 F5/1 E5/1 D5/1 C5/3"),
              bpm, pluck(0.997), 0.5, 0, true);
    // In each bar the bass note takes beat one and the chord beats two and three.
    add_notes(s,
              melody("C3/1 G3+C4+E4/2 G2/1 G3+B3+D4/2 F2/1 A3+C4+F4/2 C3/1 G3+C4+E4/2 "
                     "D3/1 A3+D4+F4/2 G2/1 G3+B3+D4/2 G2/1 F3+B3+D4/2 C3/1 G3+C4+E4/2"),
              bpm, pluck(0.995), 0.3, 0, true);
    Instrument organ;
    organ.timbre = Timbre::ORGAN;
    organ.attack = 0.2;
    organ.release = 0.4;
    organ.sustain = 0.6;
    // The organ holds one note across one or two bars: 6 + 6 × 3 = 24 beats.
    add_notes(s, melody("C4/6 F3/3 C4/3 D4/3 G3/3 G3/3 C4/3"), bpm, organ, 0.07, 0, true, 1.0);
    reverb(s, 0.45, 0.25, true);
    normalize(s, 0.9);

    VocWriter voc;
    voc.text("Velmorrow - the keeper's tune");
    // Markers 1 and 2 bracket the repeated block.
    voc.marker(1);
    voc.repeat_start(3);  // four plays
    // Packing 0 stores plain 8-bit samples, unlike the title's ADPCM blocks.
    voc.sound(voc_time_constant(rate), 0, to_u8(s));
    voc.repeat_end();
    voc.marker(2);
    voc.terminator();
    return voc.bytes();
}

Bytes cave_music() {
    const int32_t rate = 11025;
    const double len = 8.0;
    Signal s(rate, 1, len);
    // A low drone that beats slowly, wind, and drips.
    Instrument drone;
    drone.timbre = Timbre::ORGAN;
    drone.detune_cents = 4;
    drone.attack = 0.01;
    drone.sustain = 1;
    drone.decay = 1;
    drone.release = 0.01;
    // Two drone notes detuned by 4 cents, so they beat slowly.
    add_note(s, 0, len, midi_hz(33), 0.35, drone);  // A1
    add_note(s, 0, len, midi_hz(40), 0.22, drone);  // E2
    // The wind is made from 9 s of noise into a seamless 8 s loop with a 1 s crossfade.
    Signal wind = make_loop(filtered_noise(rate, len + 1, 213, 150, 900), len, 1.0);
    // Periods of len / 2 and len / 3 fit whole cycles into 8 s, so the wind's shape loops too.
    shape(wind, [&](double t) {
        return 0.3 + 0.25 * std::sin(TAU * t / len * 2) + 0.1 * std::sin(TAU * t / len * 3);
    });
    mix_into(s, wind, 0, 0.5);
    Prng rng(214);
    for (int i = 0; i < 9; ++i) {
        // Drips start no later than 7.7 s, so each 0.12 s drip ends before the loop does.
        const double at = rng.unit() * (len - 0.3);
        const double f = 900 + rng.unit() * 900;
        add_glide(s, at, 0.12, f * 1.6, f, 0.35, {1, 0.2});
    }
    echo(s, 0.41, 0.45, 0.5, true);
    normalize(s, 0.85);

    VocWriter voc;
    // The extended block and the ADPCM sound both sit inside the endless repeat.
    voc.repeat_start(0xFFFF);
    voc.extended(voc_extended_time_constant(rate, 1), 2, 0);  // mono, 2.6-bit
    voc.sound(0, 0,
              creative_adpcm_encode(to_u8(s), 2));  // takes the extended block's rate and packing
    voc.repeat_end();
    voc.terminator();
    return voc.bytes();
}

Bytes music_box_module() {
    // One tooth of a music box's comb: a bright metallic strike that rings for two seconds,
    // recorded at C5, an octave above the note the module gives it.
    Signal tooth(44100, 1, 2.6);
    // The tooth sounds at MIDI 72, with a sine an octave up at 84 that rings for 0.5 s.
    Instrument comb;
    comb.timbre = Timbre::BELL;
    comb.attack = 0.002;
    comb.decay = 2.2;
    comb.sustain = 0;
    comb.release = 0.3;
    comb.fm_ratio = 5.4;
    comb.fm_index = 0.9;
    comb.fm_decay = 0.06;
    add_note(tooth, 0, 2.2, midi_hz(72), 1.0, comb);
    Instrument overtone = comb;
    overtone.timbre = Timbre::SINE;
    overtone.decay = 0.5;
    add_note(tooth, 0, 0.5, midi_hz(84), 0.25, overtone);
    normalize(tooth, 0.95);

    ModSong song;
    song.title = "Velmorrow music box";
    ModSample sample;
    sample.name = "comb";
    // The song's only sample.
    sample.data = mod_sample_data(tooth);
    song.samples = {sample};
    // A waltz of sixteen bars in C; every part an octave below where it sounds. The melody
    // on the left, its echo half a beat later on the right, a bass note on each first beat
    // and the chord's two notes on the second and third.
    constexpr int ROWS_PER_BEAT = 4;
    constexpr int DOWN = -12;
    const char* const tune =
        "E5/1 G5/1 C6/1 B5/2 G5/1 A5/1 F5/1 A5/1 G5/3 "
        "E5/1 G5/1 C6/1 D6/2 B5/1 C6/1 A5/1 F5/1 E5/3 "
        "F5/1 A5/1 C6/1 E5/1 G5/1 C6/1 D5/1 F5/1 B5/1 C6/3 "
        "A5/1 G5/1 F5/1 E5/1 D5/1 C5/1 D5/1.5 E5/0.5 D5/1 C5/3";
    // One chord letter per bar across 16 bars; any letter other than C and G, here only F, takes
    // the default branch.
    const char* const chords = "CGFCCGFCFCGCFCGC";
    std::string bass, inner;
    for (const char* chord = chords; *chord; ++chord) {
        switch (*chord) {
            case 'C':
                // The bass note fills the bar's three beats. The inner part sounds two notes and
                // rests for a beat, and placing it one beat late moves those notes to beats two
                // and three.
                bass += "C4/3 ";
                inner += "E4/1 G4/1 -/1 ";
                break;
            case 'G':
                bass += "G4/3 ";
                inner += "D4/1 B4/1 -/1 ";
                break;
            default:
                bass += "F4/3 ";
                inner += "A4/1 C5/1 -/1 ";
                break;
        }
    }
    // Channel 0 carries the melody and channel 1 the same tune half a beat later; channel 2 takes
    // the bass and channel 3 the inner notes, all moved down 12 by DOWN. The tune lasts 48 beats,
    // 16 bars of three.
    mod_place_notes(song, melody(tune, 0, 0.9, DOWN), 0, 1, ROWS_PER_BEAT);
    mod_place_notes(song, melody(tune, 0.5, 0.3, DOWN), 1, 1, ROWS_PER_BEAT);
    mod_place_notes(song, melody(bass, 0, 0.7, DOWN), 2, 1, ROWS_PER_BEAT);
    // The inner notes on channel 3 start a beat late. The tempo cell written next, on row 0 of
    // channel 3, holds effect 0xF with 84, which is at least 32 and so sets the tempo rather than
    // the speed.
    mod_place_notes(song, melody(inner, 1, 0.45, DOWN), 3, 1, ROWS_PER_BEAT);
    // Speed 6 at four rows a beat makes the tempo the beats per minute.
    song.patterns[0][0][3] = ModCell{0, 0, 0xF, 84};
    return mod_file(song);
}

// ---------------------------------------------------------------- CD audio

Bytes lamp_track() {
    const int32_t rate = 44100;
    const double bpm = 120;
    // 16 beats at 120 bpm take 8 s, plus 1.5 s for the reverb and fade to ring out.
    Signal s(rate, 2, 16 * 60.0 / bpm + 1.5);
    // Dm Bb F C, with a pulsing bass, a wide pad and a lead.
    const char* chords = "D3+F3+A3/4 Bb2+D3+F3/4 F3+A3+C4/4 C3+E3+G3/4";
    add_notes(s, melody(chords), bpm, pad_saw(1600), 0.12, -0.6, false, 1.0, 11);
    // The second pad doubles the chords an octave up, panned to the other side.
    add_notes(s, melody(chords, 0, 1, 12), bpm, pad_saw(2200), 0.08, 0.6, false, 1.0, 12);
    std::string pulses;
    // Eight half-beat pulses per root make four beats each, following the chords.
    for (const char* root : {"D2", "Bb1", "F2", "C2"})
        for (int i = 0; i < 8; ++i)
            pulses += std::string(root) + "/0.5 ";
    add_notes(s, melody(pulses), bpm, bass(380), 0.28, 0, false, 0.6);
    Instrument lead;
    lead.timbre = Timbre::SQUARE;
    lead.cutoff = 1800;
    lead.attack = 0.03;
    lead.decay = 0.3;
    lead.sustain = 0.7;
    lead.release = 0.3;
    lead.vibrato_hz = 5.5;
    lead.vibrato_cents = 12;
    add_notes(s,
              melody("A4/1 D5/1 F5/1.5 E5/0.5 D5/2 F5/1 Bb5/1 A5/2 G5/1 F5/1 E5/1 C5/1 G5/2 E5/2"),
              bpm, lead, 0.16, 0.25, false, 0.85);
    add_notes(s, melody("D6/2 F6/2 -/4 C6/2 A5/2 -/4", 0, 1, 0), bpm, bell(1.8), 0.12, -0.4, false);
    add_timpani(s, 0, 73.4, 0.5);
    // The second stroke falls at 8 × 0.5 = 4 s, beat 8 at 120 bpm.
    add_timpani(s, 8 * 0.5, 58.3, 0.4);
    reverb(s, 0.7, 0.35);
    fade_edges(s, 0.01, 1.2);
    normalize(s, 0.92);
    // 44100 Hz stereo 16-bit samples, the format of CD audio.
    return to_pcm16_bytes(s);
}

Bytes voice_track() {
    const int32_t rate = 44100;
    const double seconds = 4.6;
    Signal s(rate, 2, seconds);
    // One beat at 84 bpm, about 0.714 s.
    const double b = 60.0 / 84;
    // Each syllable starts 0.1 beat after the previous one's length ends, inside that syllable's
    // 0.25 s release window, where the later syllable takes over. The last one ends at 0.15 + 5.4
    // b ≈ 4.01 s and its tail by 4.26 s, inside the 4.6 s.
    Signal voice = sing(rate, seconds,
                        {{0.15, b * 1.5, 57, VOWEL_A},
                         {0.15 + b * 1.6, b * 0.9, 60, VOWEL_O},
                         {0.15 + b * 2.6, b * 0.9, 64, VOWEL_E},
                         {0.15 + b * 3.6, b * 1.8, 62, VOWEL_U}});
    // Scaling the voice to 0.6 before mixing fixes its level against the pad and the sea ahead of
    // the final normalize.
    normalize(voice, 0.6);
    mix_into(s, voice, 0, 1.0);
    add_notes(s, melody("A2+E3+A3/2 F2+C3+A3/2 D3+F3+A3/2"), 84, pad_saw(800), 0.07, 0, false, 1.0);
    Signal sea = filtered_noise(rate, seconds, 215, 80, 900);
    // The sea's gain swings from 0.05 to 0.25 every 2.3 s.
    shape(sea, [&](double t) { return 0.15 + 0.1 * std::sin(TAU * t / 2.3); });
    mix_into(s, sea, 0, 0.5);
    reverb(s, 0.65, 0.4);
    fade_edges(s, 0.3, 0.8);
    normalize(s, 0.9);
    return to_pcm16_bytes(s);
}

Bytes fanfare_track() {
    const int32_t rate = 44100;
    const double bpm = 96;
    Signal s(rate, 2, 4.2);
    Instrument brass;
    brass.timbre = Timbre::SAW;
    brass.cutoff = 900;
    brass.cutoff_track = 2.5;
    brass.detune_cents = 7;
    brass.attack = 0.06;
    brass.decay = 0.4;
    brass.sustain = 0.75;
    brass.release = 0.35;
    const char* chords = "C4+E4+G4/1 C4+F4+A4/1 D4+G4+B4/1 E4+G4+C5/3";
    // Two copies of the brass chords, panned left and right. The chords last 6 beats, 3.75 s at 96
    // bpm, inside the 4.2 s.
    add_notes(s, melody(chords), bpm, brass, 0.14, -0.5, false, 0.92, 21);
    add_notes(s, melody(chords), bpm, brass, 0.14, 0.5, false, 0.92, 22);
    add_notes(s, melody("C3/1 F2/1 G2/1 C2/3"), bpm, bass(300), 0.35, 0, false, 0.95);
    Instrument trumpet = brass;
    trumpet.detune_cents = 0;
    trumpet.cutoff = 1500;
    trumpet.vibrato_hz = 5;
    trumpet.vibrato_cents = 10;
    add_notes(s, melody("G4/0.5 C5/0.5 A4/0.5 C5/0.5 D5/0.5 B4/0.5 G5/3"), bpm, trumpet, 0.2, 0.1,
              false, 0.9);
    add_timpani(s, 0, 65.4, 0.6);
    // Strokes fall on beat 0, beat 3 (1.875 s) and, lower, beat 3.25.
    add_timpani(s, 3 * 60.0 / bpm, 65.4, 0.7);
    add_timpani(s, 3.25 * 60.0 / bpm, 49.0, 0.5);
    reverb(s, 0.75, 0.35);
    fade_edges(s, 0.005, 0.9);
    normalize(s, 0.92);
    return to_pcm16_bytes(s);
}
