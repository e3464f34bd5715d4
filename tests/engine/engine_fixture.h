// A temporary game directory for engine tests: shots and pictures written with the authoring
// library, the FileIndex rebuilt after every write, and a clean engine, mixer and CD state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "engine/engine.h"
#include "picture/compose.h"
#include "sound/cd.h"
#include "sound/mixer.h"
#include "support/mixer.h"

// One avenue that only reports `name` when taken (an external program the player refuses).
inline DraftAvenue report(const std::string& name) {
    DraftAvenue avenue;
    avenue.action = ACTION_EXTERNAL;
    avenue.target = name;
    return avenue;
}

// The line that taking report(name) writes.
inline std::string reported(const std::string& name) {
    return "avenue: external program '" + name + "' not supported\n";
}

// A 16 × 1 picture of 4 planes whose every pixel has colour index `value`.
inline IndexedImage flat_image(uint8_t value) {
    return IndexedImage(16, 1, value);
}

// A still picture with every pixel `value`; index 1 white, 0 black.
inline Bytes flat_ilbm(uint8_t value, std::vector<uint32_t> palette = {0x000000, 0xFFFFFF}) {
    IlbmContent content;
    content.image = flat_image(value);
    content.depth = 4;
    palette.resize(16, 0x000000);
    content.palette = palette;
    return ilbm_file(content);
}

// An ANIM whose first frame has every pixel 0 and whose delta frame k gives the frame with
// every pixel `frames[k]`, held `reltimes[k]` jiffies (1 when not given).
inline Bytes anim_showing(const std::vector<uint8_t>& frames,
                          const std::vector<uint32_t>& reltimes = {}) {
    AnimContent content;
    content.first.image = flat_image(0);
    content.first.depth = 4;
    for (size_t k = 0; k < frames.size(); ++k)
        content.steps.push_back({flat_image(frames[k]), k < reltimes.size() ? reltimes[k] : 1, {}});
    return anim_file(content);
}

// An ANIM whose frame k (0 the first, then one per delta) has every pixel k, with the given
// reltimes, one per delta frame.
inline Bytes counting_anim(const std::vector<uint32_t>& reltimes) {
    std::vector<uint8_t> frames;
    for (size_t k = 0; k < reltimes.size(); ++k)
        frames.push_back(static_cast<uint8_t>(k + 1));
    return anim_showing(frames, reltimes);
}

class EngineTest : public ::testing::Test {
  protected:
    TempDir dir{"vornex-engine"};

    void SetUp() override {
        clear_all();
        engine.choice_seed = ENGINE_CHOICE_SEED_START;
        put("BLANK", flat_ilbm(0));
    }
    void TearDown() override {
        engine_teardown();
        clear_all();
        file_index_clear();
    }

    // A fresh engine, mixer and CD state, and the FileIndex of the game directory as it is.
    void clear_all() {
        engine.trace_shots = false;
        engine.no_fade = false;
        engine_reset();
        name_tables_clear();
        cd_audio = CdAudio{};
        for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
            mixer_stop(id);
        reindex();
    }

    void reindex() {
        file_index_clear();
        index_directory(dir.str().c_str(), "", 0);
    }

    // Writes a file into the game directory and indexes the directory again.
    void put(const std::string& name, const Bytes& data) {
        ASSERT_TRUE(write_file(dir / name, data));
        reindex();
    }
    void put_shot(const std::string& name, const DraftShot& shot) { put(name, dtv3_shot(shot)); }

    // A shot without events showing `picture` (by default a black still picture).
    static DraftShot plain_shot(const std::string& picture = "BLANK", int fade = 0) {
        DraftShot shot;
        shot.graphics.picture = picture;
        shot.graphics.fade = fade;
        return shot;
    }

    // Switches to `name` and checks that it became current.
    void go(const char* name) {
        ASSERT_EQ(engine_go_to_shot(name), 0);
        ASSERT_NE(engine.current_shot, nullptr);
    }

    // The name of the current shot, or "" without one.
    static std::string current_name() {
        return engine.current_shot ? engine.current_shot->name : "";
    }

    // Puts an endless segment on a mixer channel, to see whether something stops it.
    static void keep_busy(int32_t id) { mixer_play(id, busy_playlist()); }
    static bool playing(int32_t id) { return mixer.channels[id].active != 0; }
};

// The first elapsed millisecond at which the GameClock reads `tick`.
inline uint64_t ms_for_tick(uint64_t tick) {
    return (tick * 1000 + 71) / 72;
}

// The colour index that the main picture now shows (every pixel has the same one).
inline int shown_frame() {
    Picture* picture = engine.pictures[0].get();
    if (!picture) return -1;
    picture_update_pixels(picture);
    return picture->pixels[0];
}
