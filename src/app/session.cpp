#include "app/session.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/replay.h"
#include "base/platform.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "engine/engine.h"

namespace {

constexpr int32_t POINTER_START_X = 160;
constexpr int32_t POINTER_START_Y = 100;

// Closes a C stream when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// The recording: items are written as they come, except that clock readings in equal steps
// are held back and written as one "ticks" line, and pointer moves only as the position the
// pointer has when the next item comes.
struct Recorder {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string path;       // the file asked for
    std::string temp_path;  // written first, renamed at the end
    bool failed = false;

    uint64_t run_first = 0, run_last = 0, run_step = 0, run_count = 0;  // held-back readings

    int32_t live_x = POINTER_START_X, live_y = POINTER_START_Y;        // the host's pointer
    int32_t written_x = POINTER_START_X, written_y = POINTER_START_Y;  // as a replay has it
};

struct Replayer {
    bool active = false;
    bool done = false;
    std::string text;
    std::optional<ReplayReader> reader;
    bool have_item = false;
    ReplayItem item;
    uint64_t next_reading = 0;  // of a ticks item
    int32_t pointer_x = POINTER_START_X, pointer_y = POINTER_START_Y;
};

Recorder recorder;
Replayer replayer;

void write(const std::string& text) {
    if (!recorder.file || recorder.failed) return;
    if (std::fputs(text.c_str(), recorder.file.get()) < 0) recorder.failed = true;
}

void flush_readings() {
    if (recorder.run_count == 0) return;
    ReplayItem item;
    item.kind = ReplayKind::ticks;
    if (recorder.run_count == 2) {
        item.first = item.last = recorder.run_first;
        write(replay_item_text(item));
        item.first = item.last = recorder.run_last;
    } else {
        item.first = recorder.run_first;
        item.last = recorder.run_last;
        item.step = recorder.run_count > 2 ? recorder.run_step : 1;
    }
    write(replay_item_text(item));
    recorder.run_count = 0;
}

// Writes the pointer's position when it moved since the last item a replay sees.
void flush_pointer() {
    if (recorder.live_x == recorder.written_x && recorder.live_y == recorder.written_y) return;
    flush_readings();
    ReplayItem move;
    move.kind = ReplayKind::move;
    move.x = recorder.written_x = recorder.live_x;
    move.y = recorder.written_y = recorder.live_y;
    write(replay_item_text(move));
}

void record_reading(uint64_t reading) {
    if (!recorder.file) return;
    flush_pointer();
    Recorder& r = recorder;
    if (r.run_count >= 2 && reading >= r.run_last && reading - r.run_last == r.run_step) {
        r.run_last = reading;
        ++r.run_count;
    } else if (r.run_count == 1 && reading > r.run_first) {
        r.run_step = reading - r.run_first;
        r.run_last = reading;
        r.run_count = 2;
    } else {
        flush_readings();
        r.run_first = r.run_last = reading;
        r.run_count = 1;
    }
}

void record_input(const ReplayItem& item) {
    if (!recorder.file) return;
    flush_pointer();
    flush_readings();
    write(replay_item_text(item));
}

// ---- What reaches the engine: the same calls in live play and in a replay.

void deliver_reading(uint64_t reading) {
    record_reading(reading);
    engine_tick(reading);
}

void deliver_button_a(int32_t x, int32_t y) {
    // The host's pointer is where it clicks.
    recorder.live_x = recorder.written_x = x;
    recorder.live_y = recorder.written_y = y;
    ReplayItem item;
    item.kind = ReplayKind::button_a;
    item.x = x;
    item.y = y;
    if (recorder.file) {
        flush_readings();
        write(replay_item_text(item));
    }
    engine_button_a(x, y);
}

void deliver_button_b() {
    ReplayItem item;
    item.kind = ReplayKind::button_b;
    record_input(item);
    engine_button_b();
}

void deliver_key(int32_t code) {
    ReplayItem item;
    item.kind = ReplayKind::key;
    item.code = code;
    record_input(item);
    engine_key(code);
}

void deliver_pointer(int32_t x, int32_t y) {
    recorder.live_x = x;
    recorder.live_y = y;
}

// ---- The replay's items, one at a time.

// Makes the next item current; false at the end.
bool replay_fetch() {
    if (replayer.have_item) return true;
    if (replayer.done || !replayer.reader) return false;
    std::string error;  // the file was checked whole before play: no error can come now
    if (replay_next(*replayer.reader, &replayer.item, &error) != ReplayStep::item) {
        replayer.done = true;
        return false;
    }
    replayer.have_item = true;
    replayer.next_reading = replayer.item.first;
    return true;
}

// The clock reading of the first ticks item from the current one on, if there is one.
std::optional<uint64_t> replay_upcoming_reading() {
    if (replayer.item.kind == ReplayKind::ticks) return replayer.next_reading;
    ReplayReader ahead = *replayer.reader;
    ReplayItem item;
    std::string error;
    while (replay_next(ahead, &item, &error) == ReplayStep::item)
        if (item.kind == ReplayKind::ticks) return item.first;
    return std::nullopt;
}

// Runs the current item (one clock reading of a ticks item).
void replay_run_current() {
    ReplayItem& item = replayer.item;
    switch (item.kind) {
        case ReplayKind::ticks: {
            const uint64_t reading = replayer.next_reading;
            if (reading >= item.last) {
                replayer.have_item = false;
            } else {
                replayer.next_reading = reading + item.step;
            }
            deliver_reading(reading);
            return;
        }
        case ReplayKind::button_a:
            replayer.pointer_x = item.x;
            replayer.pointer_y = item.y;
            deliver_button_a(item.x, item.y);
            break;
        case ReplayKind::button_b:
            deliver_button_b();
            break;
        case ReplayKind::key:
            deliver_key(item.code);
            break;
        case ReplayKind::move:
            replayer.pointer_x = item.x;
            replayer.pointer_y = item.y;
            deliver_pointer(item.x, item.y);
            break;
    }
    replayer.have_item = false;
}

// Runs items while `due` says the next one is due. A clock reading is never run once play
// has ended, as the hosts stop ticking then.
template <class Due>
void replay_run(Due due) {
    while (replay_fetch()) {
        if (replayer.item.kind == ReplayKind::ticks && engine.quit_requested) return;
        if (!due()) return;
        replay_run_current();
    }
}

bool printable_name(const std::string& name) {
    ReplaySettings s;
    s.start = name;
    ReplaySettings back;
    std::string error;
    return replay_validate(replay_header_text(s), &back, &error) && back == s;
}

}  // namespace

bool session_load_replay(Options* options) {
    if (!options->replay_file) return true;
    const char* path = options->replay_file->c_str();
    uint64_t size = 0;
    FileBuffer data = load_whole_file(path, &size);
    if (!data) {
        std::fprintf(stderr, "replay: cannot read %s\n", path);
        return false;
    }
    replayer = Replayer{};
    replayer.text.assign(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(size));
    ReplaySettings settings;
    std::string error;
    if (!replay_validate(replayer.text, &settings, &error)) {
        std::fprintf(stderr, "replay: %s: %s\n", path, error.c_str());
        replayer = Replayer{};
        return false;
    }
    if (settings.seed) {
        options->seed = *settings.seed;
        options->seed_given = true;
    }
    if (settings.start) options->start_shot = *settings.start;
    if (settings.lang) {
        options->language = *settings.lang;
        options->language_given = true;  // over the settings file's language too
    }
    if (settings.nofade) options->nofade = true;
    options->autoplay = false;  // the recorded clicks are in the file
    replayer.reader.emplace(replayer.text);
    replayer.active = true;
    return true;
}

bool session_begin(const Options& options, std::string* error) {
    if (!options.record_file) return true;
    recorder = Recorder{};
    ReplaySettings settings;
    if (options.seed_given) settings.seed = options.seed;
    settings.start = options.start_shot;
    settings.lang = name_tables.language;
    settings.nofade = options.nofade;
    if (!printable_name(*settings.start) || !printable_name(*settings.lang)) {
        *error =
            "record: the start shot's or the language's name cannot be written to a "
            "replay file";
        return false;
    }
    recorder.path = *options.record_file;
    recorder.temp_path = recorder.path + ".tmp";
    recorder.file.reset(std::fopen(recorder.temp_path.c_str(), "wb"));
    if (!recorder.file) {
        *error = "record: cannot write " + recorder.path;
        recorder = Recorder{};
        return false;
    }
    write(replay_header_text(settings));
    return true;
}

bool session_finish(bool keep) {
    if (!recorder.file) return true;
    flush_pointer();
    flush_readings();
    bool ok = !recorder.failed;
    ok = std::fclose(recorder.file.release()) == 0 && ok;
    if (ok && keep) ok = platform_replace_file(recorder.temp_path.c_str(), recorder.path.c_str());
    if (!ok || !keep) std::remove(recorder.temp_path.c_str());
    if (!ok) log_line("record: cannot write %s", recorder.path.c_str());
    recorder = Recorder{};
    return ok;
}

void session_clock(uint64_t elapsed_ms) {
    if (!replayer.active) {
        deliver_reading(elapsed_ms);
        return;
    }
    // Inputs run together with the clock reading that follows them, as a window delivers
    // its events just before the frame's tick.
    replay_run([elapsed_ms] {
        const std::optional<uint64_t> reading = replay_upcoming_reading();
        return !reading || *reading <= elapsed_ms;
    });
}

void session_button_a(int32_t x, int32_t y) {
    if (!replayer.active) deliver_button_a(x, y);
}

void session_button_b() {
    if (!replayer.active) deliver_button_b();
}

void session_key(int32_t code) {
    if (!replayer.active) deliver_key(code);
}

void session_pointer(int32_t x, int32_t y) {
    if (!replayer.active) deliver_pointer(x, y);
}

bool session_replaying() {
    return replayer.active;
}

bool session_recording() {
    return recorder.file != nullptr;
}

uint64_t session_next_reading_ms() {
    if (!replayer.active || !replay_fetch()) return UINT64_MAX;
    const std::optional<uint64_t> reading = replay_upcoming_reading();
    return reading ? *reading : 0;
}

bool session_replay_done() {
    return replayer.active && !replay_fetch();
}

void session_replay_rest() {
    if (replayer.active) replay_run([] { return true; });
}

void session_replay_pointer(int32_t* x, int32_t* y) {
    if (!replayer.active) return;
    *x = replayer.pointer_x;
    *y = replayer.pointer_y;
}
