/*
 * Mixes three channels of decoded segments into the SDL audio device's 44100 Hz 16-bit stereo
 * output. The audio thread calls mixer_callback, which handles at most 1024 frames at a time. For
 * each chunk it sums the active channels into a float buffer through mix_channel, which resamples
 * each segment linearly and counts its plays in advance_play; the sum is then saturated to 16
 * bits. The other functions change channels from the program's own thread while holding
 * DeviceLock, so the callback never sees a half-updated channel. mixer_open must run first,
 * because it sets the base volumes that later levels multiply.
 */
#include "sound/mixer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/bytes.h"
#include "base/runtime.h"

Mixer mixer;

namespace {

// Base volumes of the sound effect, music and CD channels, in channel order; mixer_set_levels
// scales these.
constexpr float CHANNEL_VOLUMES[MIXER_CHANNEL_COUNT] = {0.9f, 0.8f, 1.0f};

bool valid_channel(int32_t id) {
    return id >= 0 && id < MIXER_CHANNEL_COUNT;
}

// Resets the play count and position for the following segment, and stops the channel after the
// last one.
void next_segment(MixerChannel& ch) {
    ch.index += 1;
    ch.plays_done = 0;
    ch.position = 0.0;
    if (ch.index >= ch.segment_count) ch.active = 0;
}

// Bookkeeping after an output frame: a finished play starts the next play or the next
// segment. A step longer than the segment counts every whole length it passed as a play and
// keeps the remainder, so the position never leaves the segment.
void advance_play(MixerChannel& ch, const SoundSegment& s) {
    // Nothing to do while the position is inside the segment. E.g. frames 100 and position 250
    // after a large step: the remainder 50 is kept and plays_done grows by 2. An empty segment
    // counts one play per call.
    if (s.frames > 0 && ch.position < s.frames) return;
    double rest = 0.0;
    int64_t passes = 1;
    if (s.frames > 0) {
        rest = std::fmod(ch.position, static_cast<double>(s.frames));
        passes = static_cast<int64_t>(std::llround((ch.position - rest) / s.frames));
        if (passes < 1) passes = 1;
    }
    int64_t done = ch.plays_done + passes;
    // Saturates, so a segment without end never overflows the count.
    ch.plays_done = done > INT32_MAX ? INT32_MAX : static_cast<int32_t>(done);
    // A repeat of 0 never ends. Reaching the count moves to the next segment at position 0,
    // dropping the remainder.
    if (s.repeat != 0 && ch.plays_done >= s.repeat) {
        next_segment(ch);
    } else {
        ch.position = rest;
    }
}

// Adds `count` output frames of channel `ch` to `out` (interleaved stereo floats). Frames of
// one play run through a tight loop; the bookkeeping happens when a play ends.
void mix_channel(MixerChannel& ch, float* out, int32_t count) {
    // The volume is read once per call; mixer_set_levels changes it only under the device lock.
    const float volume = ch.volume;
    int32_t f = 0;
    while (f < count && ch.active) {
        const SoundSegment& s = ch.segments[static_cast<size_t>(ch.index)];
        if (s.stream) {
            // What the renderer has not made yet stays silent; the stream goes on from there
            // in the next chunk.
            f += s.stream->mix(out + 2 * f, count - f, volume);
            // Fewer frames than asked from a stream that has not ended: give up on this chunk. An
            // ended stream hands over to the next segment, which fills the rest.
            if (f < count && !s.stream->ended()) return;
            if (f < count) next_segment(ch);
            continue;
        }
        if (s.frames > 0) {
            const int16_t* data = s.samples.data();
            // Source frames per output frame. At 22050 Hz the step is 0.5, so each source frame
            // spans two output frames and every other output is the midpoint of two samples.
            const double step = s.rate / 44100.0;
            const double end = static_cast<double>(s.frames);
            // j is held at the last frame, so interpolation never reads past the data.
            const int64_t last = s.frames - 1;
            double pos = ch.position;
            if (s.channels == 2) {
                // A do-while is sound here because advance_play always leaves the position inside
                // the segment, so the first frame exists.
                do {
                    const int64_t i = static_cast<int64_t>(pos);
                    const double frac = pos - static_cast<double>(i);
                    const int64_t j = i < last ? i + 1 : i;
                    const float left =
                        static_cast<float>(data[2 * i] * (1.0 - frac) + data[2 * j] * frac);
                    const float right =
                        static_cast<float>(data[2 * i + 1] * (1.0 - frac) + data[2 * j + 1] * frac);
                    out[2 * f] += volume * left;
                    out[2 * f + 1] += volume * right;
                    pos += step;
                    ++f;
                } while (f < count && pos < end);
            } else {
                do {
                    const int64_t i = static_cast<int64_t>(pos);
                    const double frac = pos - static_cast<double>(i);
                    const int64_t j = i < last ? i + 1 : i;
                    const float v = static_cast<float>(data[i] * (1.0 - frac) + data[j] * frac);
                    out[2 * f] += volume * v;
                    out[2 * f + 1] += volume * v;
                    pos += step;
                    ++f;
                } while (f < count && pos < end);
            }
            // The fractional position carries over to the next callback.
            ch.position = pos;
        } else {
            ++f;  // an empty segment takes one silent output frame per play
        }
        advance_play(ch, s);
    }
}

// Saturates the summed channels; values in range are truncated toward zero.
int16_t clamp_to_16(float x) {
    if (x >= 32767.0f) return 32767;
    if (x <= -32768.0f) return -32768;
    return static_cast<int16_t>(x);
}

// Keeps the audio device locked for its scope so the callback cannot run meanwhile. It does
// nothing when no device is open, since no callback runs then.
class DeviceLock {
  public:
    DeviceLock() : device_(mixer.device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

  private:
    SDL_AudioDeviceID device_;
};

}  // namespace

// frames stays 0, because mix_channel takes the stream path whenever stream is set.
SoundSegment stream_segment(std::unique_ptr<SoundStream> stream) {
    SoundSegment s;
    s.channels = 2;
    s.rate = MIXER_RATE;
    s.stream = std::make_shared<StreamBuffer>(std::move(stream));
    return s;
}

void mixer_open(bool sound) {
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer.channels[id].volume = CHANNEL_VOLUMES[id];
    // The volumes are set even without sound, so level and play calls still work, silently.
    if (!sound) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_line("audio: %s", SDL_GetError());
        return;
    }
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = MIXER_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = MIXER_CHUNK_FRAMES;
    want.callback = mixer_callback;
    want.userdata = nullptr;
    SDL_AudioSpec have;
    // With no allowed changes, SDL converts to the requested format, so the callback always writes
    // 16-bit little-endian stereo at 44100 Hz.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log_line("audio: %s", SDL_GetError());
        return;
    }
    mixer.device = device;
    // A device opens paused; this starts the callback.
    SDL_PauseAudioDevice(device, 0);
}

void mixer_callback(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    // Each stereo frame is 4 bytes; with fewer than 4, nothing is written.
    if (len < 4) return;
    int32_t left = len / 4;
    Uint8* out = stream;
    int16_t converted[MIXER_CHUNK_FRAMES * 2];
    while (left > 0) {
        // Works in chunks of at most 1024 frames, the size of both mix_buffer and converted.
        const int32_t count = left < MIXER_CHUNK_FRAMES ? left : MIXER_CHUNK_FRAMES;
        float* buf = mixer.mix_buffer;
        std::memset(buf, 0, sizeof(float) * 2 * static_cast<size_t>(count));
        // Channels are added in id order into the zeroed float buffer, and clamping happens only
        // on the sum.
        for (MixerChannel& ch : mixer.channels)
            if (ch.active) mix_channel(ch, buf, count);
        for (int32_t k = 0; k < 2 * count; ++k)
            converted[k] = clamp_to_16(buf[k]);
        swap_le16_samples(converted, 2 * static_cast<size_t>(count));
        std::memcpy(out, converted, sizeof(int16_t) * 2 * static_cast<size_t>(count));
        out += 4 * static_cast<size_t>(count);
        left -= count;
    }
}

void mixer_play(int32_t id, Playlist playlist) {
    if (!valid_channel(id)) return;
    MixerChannel& ch = mixer.channels[id];
    // Counted before the swap, since playlist then holds the old segments.
    const int32_t count = static_cast<int32_t>(playlist.size());
    {
        // Under the lock, so the callback never sees the new segments with the old index or
        // position.
        DeviceLock lock;
        std::swap(ch.segments, playlist);
        ch.segment_count = count;
        ch.index = 0;
        ch.plays_done = 0;
        ch.position = 0.0;
        ch.active = count > 0 ? 1 : 0;
    }
    // `playlist` now holds the detached one and is freed here, outside the lock.
}

void mixer_stop(int32_t id) {
    if (!valid_channel(id)) return;
    MixerChannel& ch = mixer.channels[id];
    // Declared before the lock, so the old segments are freed after the lock is released.
    Playlist detached;
    {
        DeviceLock lock;
        std::swap(ch.segments, detached);
        ch.segment_count = 0;
        ch.index = 0;
        ch.plays_done = 0;
        ch.position = 0.0;
        ch.active = 0;
    }
}

void mixer_shutdown() {
    // The device closes first, so no callback runs while the channels are reset.
    if (mixer.device) {
        SDL_CloseAudioDevice(mixer.device);
        mixer.device = 0;
    }
    // The volumes go to 0 as well; mixer_open sets them again.
    for (MixerChannel& ch : mixer.channels)
        ch = MixerChannel{};
}

void mixer_set_levels(int32_t master, const int32_t (&levels)[MIXER_CHANNEL_COUNT], bool mute) {
    auto fraction = [](int32_t percent) {
        // Percent is clamped to 0..100 and turned into a fraction, so 150 gives 1.0 and -5 gives
        // 0. E.g. music at level 50 with master 80: 0.8 × 0.5 × 0.8 = 0.32.
        return static_cast<float>(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
    };
    DeviceLock lock;
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer.channels[id].volume =
            mute ? 0.0f : CHANNEL_VOLUMES[id] * fraction(levels[id]) * fraction(master);
}

void mixer_pause(bool paused) {
    // Without a device there is nothing to pause.
    if (mixer.device) SDL_PauseAudioDevice(mixer.device, paused ? 1 : 0);
}
