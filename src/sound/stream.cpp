/*
 * Keeps a stream rendered ahead of the audio callback in a ring of 16384 stereo frames. The
 * constructor renders up to 4096 frames, then one renderer thread adds 1024-frame blocks while
 * there is room, and mix takes whatever is ready without blocking. Both counters only grow and are
 * taken modulo the ring size to find a slot; only the renderer raises written_, and only mix
 * raises read_.
 */
#include "sound/stream.h"

#include <chrono>
#include <utility>

StreamBuffer::StreamBuffer(std::unique_ptr<SoundStream> stream)
    : stream_(std::move(stream)),
      ring_(std::make_unique<float[]>(static_cast<size_t>(STREAM_RING_FRAMES) * 2)) {
    // Prefilling before the thread exists needs no locking; a short block ends it early.
    while (!finished_.load(std::memory_order_relaxed) &&
           written_.load(std::memory_order_relaxed) < STREAM_PREFILL_FRAMES)
        render_block();
    renderer_ = std::thread([this] { run(); });
}

StreamBuffer::~StreamBuffer() {
    {
        std::lock_guard<std::mutex> lock(wake_mutex_);
        // Set under the mutex so the renderer cannot test stop_ and then miss the notify that
        // follows.
        stop_ = true;
    }
    wake_.notify_one();
    // Joined before the members are destroyed, so the renderer never touches a released stream or
    // ring.
    renderer_.join();
}

// One block at the write position; the ring has room for it.
void StreamBuffer::render_block() {
    float block[STREAM_BLOCK_FRAMES * 2];
    int32_t n = stream_ ? stream_->render(block, STREAM_BLOCK_FRAMES) : 0;
    // Clamped to 0..1024 so the counters never move backwards or past the block.
    if (n < 0) n = 0;
    if (n > STREAM_BLOCK_FRAMES) n = STREAM_BLOCK_FRAMES;
    const int64_t w = written_.load(std::memory_order_relaxed);
    for (int32_t k = 0; k < n; ++k) {
        const size_t slot = static_cast<size_t>((w + k) % STREAM_RING_FRAMES) * 2;
        ring_[slot] = block[2 * k];
        ring_[slot + 1] = block[2 * k + 1];
    }
    // Release pairs with the acquire load in mix: the samples are in place before the frames count
    // as ready.
    written_.store(w + n, std::memory_order_release);
    // A short block, e.g. 300 frames, marks the end; those 300 frames still count as written.
    if (n < STREAM_BLOCK_FRAMES) finished_.store(true, std::memory_order_release);
}

void StreamBuffer::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(wake_mutex_);
            if (stop_) return;
        }
        // Acquire on read_ makes sure mix is done with slots before they are overwritten.
        const int64_t free = STREAM_RING_FRAMES - (written_.load(std::memory_order_relaxed) -
                                                   read_.load(std::memory_order_acquire));
        if (!finished_.load(std::memory_order_relaxed) && free >= STREAM_BLOCK_FRAMES) {
            render_block();
            continue;
        }
        // Ended: nothing more to render. Full: the ring holds about 370 ms and a block plays in
        // 23 ms, so looking again in 20 ms keeps it well filled (and an idle or paused device
        // costs next to nothing).
        std::unique_lock<std::mutex> lock(wake_mutex_);
        if (finished_.load(std::memory_order_relaxed))
            wake_.wait(lock, [this] { return stop_; });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
    }
}

int32_t StreamBuffer::mix(float* out, int32_t frames, float volume) {
    const int64_t r = read_.load(std::memory_order_relaxed);
    const int64_t available = written_.load(std::memory_order_acquire) - r;
    // E.g. written_ 5000, read_ 4500 and 1024 asked: 500 frames are added and 500 returned, and
    // the rest of out is left as it was.
    const int32_t n = available < frames ? static_cast<int32_t>(available) : frames;
    for (int32_t k = 0; k < n; ++k) {
        const size_t slot = static_cast<size_t>((r + k) % STREAM_RING_FRAMES) * 2;
        out[2 * k] += volume * ring_[slot];
        out[2 * k + 1] += volume * ring_[slot + 1];
    }
    read_.store(r + n, std::memory_order_release);
    return n;
}

bool StreamBuffer::ended() const {
    return finished_.load(std::memory_order_acquire) &&
           read_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
}

int32_t StreamBuffer::ready() const {
    return static_cast<int32_t>(written_.load(std::memory_order_acquire) -
                                read_.load(std::memory_order_acquire));
}
