// Streaming segments: samples made as they play (a tracker module may last many minutes), on a
// thread of their own, ahead of the mixer's callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// A source of 44100 Hz stereo samples, rendered in order.
class SoundStream {
  public:
    virtual ~SoundStream() = default;
    // Writes up to `frames` interleaved stereo frames of floats at the 16-bit scale (full
    // scale is +-32768); fewer, down to 0, once the source has ended. Called on one thread
    // at a time.
    virtual int32_t render(float* out, int32_t frames) = 0;
};

constexpr int32_t STREAM_RING_FRAMES = 16384;    // about 0.37 s
constexpr int32_t STREAM_BLOCK_FRAMES = 1024;    // rendered at a time
constexpr int32_t STREAM_PREFILL_FRAMES = 4096;  // rendered before the segment is handed over

// A ring of rendered frames between one renderer thread and the mixer's callback. The
// renderer keeps the ring full; the callback takes what is ready and never waits. The ring's
// two counters are the only shared state: the renderer publishes frames by raising
// `written`, the callback frees them by raising `read`.
class StreamBuffer {
  public:
    // Renders the first STREAM_PREFILL_FRAMES on the calling thread, then starts the renderer.
    explicit StreamBuffer(std::unique_ptr<SoundStream> stream);
    // Stops and joins the renderer, then releases the stream.
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Audio thread: adds up to `frames` ready frames, scaled by `volume`, to `out`
    // (interleaved stereo); returns how many it took.
    int32_t mix(float* out, int32_t frames, float volume);
    // The stream has ended and every frame it rendered has been taken.
    bool ended() const;
    // Frames rendered and not yet taken.
    int32_t ready() const;

  private:
    void render_block();
    void run();

    std::unique_ptr<SoundStream> stream_;
    std::unique_ptr<float[]> ring_;
    std::atomic<int64_t> written_{0};
    std::atomic<int64_t> read_{0};
    std::atomic<bool> finished_{false};
    std::mutex wake_mutex_;  // only for the renderer's sleep and its stop
    std::condition_variable wake_;
    bool stop_ = false;  // under wake_mutex_
    std::thread renderer_;
};
