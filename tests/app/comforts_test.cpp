// The comforts' keys as the window hands them over: what they change, and what still reaches
// the game while paused.
#include "app/comforts.h"

#include <gtest/gtest.h>

#include "app/osd.h"
#include "app/settings.h"
#include "sound/mixer.h"

namespace {

// A key press with the given modifiers; repeat 1 marks a held key's auto-repeat, and every other
// field stays zero.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// An event with only its type set, used for mouse events and SDL_QUIT alike.
SDL_Event mouse(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

class ComfortKeys : public testing::Test {
  protected:
    void SetUp() override {
        settings = SettingsState{};
        mixer_shutdown();
        mixer_open(false);
    }
    void TearDown() override {
        // Pause state outlives a test, so a test that ends paused is resumed here before the next
        // one runs.
        if (comforts_paused()) comforts_event(key(SDLK_p));
        settings = SettingsState{};
        mixer_shutdown();
    }
};

TEST_F(ComfortKeys, PAndPauseToggleAndOnlyQuitFullscreenAndScreenshotsGetThrough) {
    for (SDL_Keycode toggle : {SDLK_p, SDLK_PAUSE}) {
        SCOPED_TRACE(SDL_GetKeyName(toggle));
        // comforts_event returns true when it keeps the event and false when it passes it on to
        // the game.
        EXPECT_FALSE(comforts_event(key(SDLK_1)));  // the game's own key, not paused
        EXPECT_TRUE(comforts_event(key(toggle)));
        EXPECT_TRUE(comforts_paused());
        EXPECT_EQ(osd.status, "Paused (P resumes)");
        EXPECT_TRUE(comforts_event(key(toggle, KMOD_NONE, 1)));  // a repeat changes nothing
        EXPECT_TRUE(comforts_paused());
        for (SDL_Keycode game_key : {SDLK_1, SDLK_a, SDLK_b, SDLK_RETURN, SDLK_ESCAPE, SDLK_LEFT})
            EXPECT_TRUE(comforts_event(key(game_key))) << SDL_GetKeyName(game_key);
        EXPECT_TRUE(comforts_event(mouse(SDL_MOUSEBUTTONDOWN)));
        EXPECT_TRUE(comforts_event(mouse(SDL_MOUSEMOTION)));
        // Ctrl+Esc, Alt+Enter, F11, F12 and SDL_QUIT still pass through while paused.
        EXPECT_FALSE(comforts_event(key(SDLK_ESCAPE, KMOD_LCTRL)));
        EXPECT_FALSE(comforts_event(key(SDLK_RETURN, KMOD_RALT)));
        EXPECT_FALSE(comforts_event(key(SDLK_F11)));
        EXPECT_FALSE(comforts_event(key(SDLK_F12)));
        EXPECT_FALSE(comforts_event(mouse(SDL_QUIT)));
        EXPECT_TRUE(comforts_event(key(toggle)));
        EXPECT_FALSE(comforts_paused());
        EXPECT_EQ(osd.status, "");
        // Once resumed, mouse events reach the game again.
        EXPECT_FALSE(comforts_event(mouse(SDL_MOUSEBUTTONDOWN)));
    }
}

TEST_F(ComfortKeys, VolumeKeysStepTheMasterLevelAndMuteSilences) {
    // Held keys step too: this press and its repeat together bring the level to 80, which the CD
    // channel follows as 0.8.
    comforts_event(key(SDLK_PAGEDOWN));
    comforts_event(key(SDLK_PAGEDOWN, KMOD_NONE, 1));  // held down: repeats count
    EXPECT_EQ(settings.values.master_volume, 80);
    EXPECT_FLOAT_EQ(mixer.channels[MIXER_CD].volume, 0.8f);
    EXPECT_EQ(osd.message, "Volume 80%");
    // M mutes: the sound channel drops to 0, and the message says how to undo it.
    comforts_event(key(SDLK_m));
    EXPECT_TRUE(settings.values.mute);
    EXPECT_EQ(mixer.channels[MIXER_SOUND].volume, 0.0f);
    EXPECT_EQ(osd.message, "Sound off (M turns it on)");
    // Five steps up from 80 stop at 100, and stepping the volume also clears mute.
    for (int i = 0; i < 5; ++i)
        comforts_event(key(SDLK_PAGEUP));
    EXPECT_EQ(settings.values.master_volume, 100);
    EXPECT_FALSE(settings.values.mute);
    // At full master volume the sound channel reads 0.9, not 1.0, so its level is not the master
    // fraction alone.
    EXPECT_EQ(mixer.channels[MIXER_SOUND].volume, 0.9f);
    // Twelve steps down end at 0: the level stops there rather than going below.
    for (int i = 0; i < 12; ++i)
        comforts_event(key(SDLK_PAGEDOWN));
    EXPECT_EQ(settings.values.master_volume, 0);
}

}  // namespace
