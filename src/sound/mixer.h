// The mixer: one SDL audio device at 44100 Hz signed 16-bit stereo and three fixed channels
// (sound effects, music, CD audio) that play playlists of decoded segments.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/stream.h"

// One playable run of samples; for 2 channels the samples are interleaved left, right.
struct SoundSegment {
    std::vector<int16_t> samples;
    int32_t frames = 0;    // sample frames (samples per channel)
    int32_t channels = 1;  // 1 or 2
    int32_t rate = 0;      // frames per second
    int32_t repeat = 1;    // plays; 0 = without end
    // Set for a streaming segment (stream_segment): it plays what its stream renders, once,
    // until the stream ends; the fields above are not used.
    std::shared_ptr<StreamBuffer> stream;
};

// A segment that plays `stream` (44100 Hz stereo). Renders its first frames before it
// returns; the rest is rendered ahead of the callback on a thread of the segment's own,
// which stops when the segment is freed.
SoundSegment stream_segment(std::unique_ptr<SoundStream> stream);

using Playlist = std::vector<SoundSegment>;

struct MixerChannel {
    Playlist segments;  // owned; empty when none
    int32_t segment_count = 0;
    int32_t index = 0;       // the segment now playing
    int32_t plays_done = 0;  // completed plays of the current segment
    double position = 0.0;   // read position in source frames
    int32_t active = 0;
    float volume = 0.0f;
};

enum MixerChannelId : int32_t {
    MIXER_SOUND = 0,
    MIXER_MUSIC = 1,
    MIXER_CD = 2,
};

constexpr int32_t MIXER_CHANNEL_COUNT = 3;
constexpr int32_t MIXER_CHUNK_FRAMES = 1024;
constexpr int32_t MIXER_RATE = 44100;

struct Mixer {
    MixerChannel channels[MIXER_CHANNEL_COUNT];
    float mix_buffer[MIXER_CHUNK_FRAMES * 2];  // touched only by the callback
    SDL_AudioDeviceID device = 0;              // 0: no device open
};

extern Mixer mixer;

// Sets the channel volumes and, when `sound` is set, opens and starts the audio device
// (SDL must already be initialised). Failures are logged as "audio: %s"; play goes on silent.
void mixer_open(bool sound);

// The SDL audio callback: fills `len` bytes of interleaved 16-bit stereo.
void mixer_callback(void* userdata, Uint8* stream, int len);

// Gives `playlist` to channel `id` and starts it; the old playlist is freed.
void mixer_play(int32_t id, Playlist playlist);

// Empties channel `id`; the volume stays.
void mixer_stop(int32_t id);

// Closes the device and empties every channel (volumes included).
void mixer_shutdown();

// The player's own levels on top of the channels' volumes, in percent (0..100, clamped):
// `master` for all three, `levels` for sound effects, music and CD audio in channel order.
// Each channel's volume becomes its own volume × level × master, or 0 when `mute` is set; at
// 100 everywhere and without mute the volumes are exactly those mixer_open sets.
void mixer_set_levels(int32_t master, const int32_t (&levels)[MIXER_CHANNEL_COUNT], bool mute);

// Stops (true) or restarts (false) the audio device; the channels keep their places.
void mixer_pause(bool paused);
