/*
 * Builds every shot file of the demo disc and the two name tables that go with them. Small helpers
 * shape the drafts: area turns an outline into a hotspot event with its bounding box, while
 * remember, look, play, weighted and with_mask adjust avenues. Each scene function fills a
 * DraftShot with graphics, an audio cue, an optional CD cue and its events, and encodes it with
 * dtv3_shot; boatride, rescue and ending fill a Ver2Draft for ver2_shot instead. Avenues name
 * their targets by the shot names these functions return, and demo_shots puts the title's
 * "startshot" first.
 */
#include "demodisc/shots.h"

#include <algorithm>
#include <cmath>

#include "author/shot.h"
#include "demodisc/layout.h"

namespace {

// Event kinds, avenue actions, cue kinds and CD modes as the shot files store them.
enum : int { BUTTON_B = 1, KEY_1 = 3, KEY_2 = 4, KEY_3 = 5, KEY_ESCAPE = 12, KEY_ENTER = 13 };
// NONE leaves the player in the current shot, so an avenue with it only plays its sound.
enum : int { NONE = 0, SHOT = 1, EXTERNAL = 2, RETURN = 3, QUIT = 4, RESET = 5 };
enum : int { CUE_STOP = 1, CUE_SOUND_A = 2, CUE_SOUND_B = 3, CUE_MUSIC = 4, CUE_MUSIC_FILE = 5 };
enum : int { CD_STOP = 0, CD_TRACK_A = 1, CD_RANGE = 3 };
// The avenue flag remember() sets, used for the shots that leave again by a RETURN avenue: the
// language, logbook and letter pages and the close-ups.
constexpr int REMEMBER = 1;

// CD tracks of the disc.
constexpr int TRACK_LAMP = 2;
// Track numbers as DraftCd and Ver2Cd take them: the lamp track serves both the lamp shot and the
// boat ride.
constexpr int TRACK_VOICE = 3;
constexpr int TRACK_FANFARE = 4;

// A hotspot over an outline: its bounding box and its points in whole game pixels.
DraftEvent area(const Outline& outline, std::vector<DraftAvenue> avenues) {
    // The bounds start at ±2^20 so the first point sets all four; an empty outline leaves them
    // crossed, with left greater than right.
    DraftEvent event;
    event.left = event.top = 1 << 20;
    event.right = event.bottom = -(1 << 20);
    for (const Pt& p : outline) {
        // Each point rounds to the nearest whole pixel, halves away from zero: (10.5, 3.4) becomes
        // (11, 3).
        const DraftPoint q{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
        event.points.push_back(q);
        event.left = std::min(event.left, q.x);
        event.top = std::min(event.top, q.y);
        event.right = std::max(event.right, q.x);
        event.bottom = std::max(event.bottom, q.y);
    }
    event.avenues = std::move(avenues);
    return event;
}

DraftEvent whole_screen(std::vector<DraftAvenue> avenues) {
    // The corners 0..319 and 0..199 are inclusive, so the box covers the whole 320 × 200 picture.
    return area(rect_outline(0, 0, 319, 199), std::move(avenues));
}

DraftAvenue remember(std::string_view target) {
    DraftAvenue a = go_to(target);
    // The flags are assigned, not or-ed, so REMEMBER replaces any flag go_to set.
    a.flags = REMEMBER;
    return a;
}

// The defaults make a one-shot effect on cue kind B; music and surf cues pass their own kind and a
// repeat of 0.
DraftAudio sound(std::string name, int kind = CUE_SOUND_B, int repeat = 1) {
    return {std::move(name), kind, repeat};
}

// An avenue that only plays a sound.
DraftAvenue play(DraftAudio audio, int weight = 1) {
    // NONE keeps the player in the shot, so only the sound happens.
    DraftAvenue a = avenue_doing(NONE);
    a.weight = weight;
    a.audio = std::move(audio);
    return a;
}

DraftAvenue weighted(DraftAvenue a, int weight) {
    a.weight = weight;
    return a;
}

DraftAvenue with_mask(DraftAvenue a, Bytes mask) {
    a.frame_mask = std::move(mask);
    return a;
}

DraftGraphics graphics(std::string picture, std::string overlay, int fade) {
    DraftGraphics g;
    g.picture = std::move(picture);
    // Only the first overlay slot is filled; the others keep their defaults.
    g.overlays[0] = std::move(overlay);
    g.fade = fade;
    return g;
}

// The one bit of an AFRM mask for each frame-counter value in [first, last] (1-based).
Bytes frames_mask(int first, int last, int count) {
    // One bit per frame, highest bit first, in (count + 7) / 8 bytes. With first 3, last 4 and
    // count 10 there are two bytes; frame 3 sets 0x20 and frame 4 sets 0x10, giving {0x30, 0x00}.
    Bytes mask(static_cast<size_t>((count + 7) / 8), 0);
    for (int f = 1; f <= count; ++f) {
        // Frame values outside 1..count are never visited, so a range reaching past count is cut
        // short there.
        const bool on = f >= first && f <= last;
        if (on)
            mask[static_cast<size_t>((f - 1) / 8)] |= static_cast<uint8_t>(0x80 >> ((f - 1) % 8));
    }
    return mask;
}

Bytes inverted(Bytes mask) {
    // Every bit flips, the padding bits past the frame count included: for count 10 the inverse of
    // {0x30, 0x00} is {0xCF, 0xFF}.
    for (uint8_t& b : mask)
        b = static_cast<uint8_t>(~b);
    return mask;
}

// Shared cues for the shore and pier avenues that lead to close-ups.
const DraftAudio SPLASH = sound("SOUNDS/SPLASH.SMP");
const DraftAudio GULL = sound("SOUNDS/GULL.SMP");

ShotFile dtv3(std::string name, std::string path, const DraftShot& shot) {
    return {std::move(name), std::move(path), dtv3_shot(shot)};
}

ShotFile title() {
    using namespace title_layout;
    DraftShot s;
    s.graphics = graphics("TITLE.PIC", "TITLE.LBL", 1);
    s.audio = sound("THEME", CUE_MUSIC, 0);
    // plate(i) is the i-th button: shared left and right edges, its own top from PLATE_TOP and a
    // common height.
    auto plate = [](int i) {
        return rect_outline(PLATE_LEFT, PLATE_TOP[i], PLATE_RIGHT, PLATE_TOP[i] + PLATE_HEIGHT);
    };
    // Each plate has a matching number key; Enter does what the first plate does and Escape what
    // the third does. Only the language plate remembers where it came from.
    s.events = {
        area(plate(0), {go_to("shore")}),         area(plate(1), {remember("language")}),
        area(plate(2), {go_to("farewell")}),      key_event(KEY_1, {go_to("shore")}),
        key_event(KEY_2, {remember("language")}), key_event(KEY_3, {go_to("farewell")}),
        key_event(KEY_ENTER, {go_to("shore")}),   key_event(KEY_ESCAPE, {go_to("farewell")})};
    return dtv3("startshot", "STARTSHOT", s);
}

// A page to read: any click, button B or Escape goes back where the reader came from.
ShotFile page(std::string name, std::string path, std::string picture) {
    DraftShot s;
    s.graphics = graphics(std::move(picture), "", 0);
    // One RETURN avenue serves the click, button B and Escape alike.
    const DraftAvenue back = avenue_doing(RETURN);
    s.events = {whole_screen({back}), key_event(BUTTON_B, {back}), key_event(KEY_ESCAPE, {back})};
    return dtv3(std::move(name), std::move(path), s);
}

// A sound effect stops the surf, and only the shot's own cue starts it again: so a click on
// the shore or the pier that plays a sound leads to a close-up, which plays the sound and
// returns by itself, and the shot's surf starts again.
DraftAvenue look(std::string_view close_up, DraftAudio audio, int weight) {
    // remember() marks the avenue so the close-up's RETURN comes back here; the weight sets this
    // avenue against the others in the same event.
    DraftAvenue a = remember(close_up);
    a.weight = weight;
    a.audio = std::move(audio);
    return a;
}

// A close-up to look at while its sound plays: any click, button B, Escape or the timer goes
// back.
ShotFile close_up(std::string name, std::string path, std::string picture, int seconds) {
    DraftShot s;
    s.graphics = graphics(std::move(picture), "", 0);
    const DraftAvenue back = avenue_doing(RETURN);
    // The timer lets a close-up end without a click; demo_shots gives 3 seconds for the gulls and
    // 2 for the splash.
    s.events = {whole_screen({back}), timer_event(seconds, 0, {back}), key_event(BUTTON_B, {back}),
                key_event(KEY_ESCAPE, {back})};
    return dtv3(std::move(name), std::move(path), s);
}

ShotFile shore() {
    using namespace shore_layout;
    DraftShot s;
    // Named with a volume, as the game's own shots do: the player drops "VELMORROW:".
    s.graphics = graphics("VELMORROW:PICS/SHORE.PIC", "SHORE.LBL", 1);
    // The shore's own surf cue, the one that starts again when a close-up returns.
    s.audio = sound("SURF.8SV", CUE_SOUND_A, 0);
    // Each event maps an outline from shore_layout to its avenues; the tower and the sea each
    // carry two avenues weighted 3 to 1.
    s.events = {area(door(), {go_to("stairs")}),
                area(bottle(), {remember("letter")}),
                area(tower(), {look("gulls", GULL, 3), look("gulls", sound("HORN.8SV"), 1)}),
                area(pier(), {go_to("pier")}),
                area(signpost(), {go_to("map")}),
                area(sea(), {look("splash", SPLASH, 3), weighted(go_to("storm"), 1)}),
                key_event(BUTTON_B, {go_to("startshot")}),
                key_event(KEY_ESCAPE, {go_to("startshot")})};
    return dtv3("shore", "KESP/SHORE", s);
}

ShotFile map() {
    DraftShot s;
    s.graphics = graphics("MAP.PIC", "MAP.LBL", 0);
    const DraftAudio rustle = sound("SOUNDS/RUSTLE.SMP");
    // The shot's own cue is the same rustle the island area plays.
    s.audio = rustle;
    // The places lie on the island: whatever else of the island is clicked only rustles.
    s.events = {area(map_layout::lighthouse(), {go_to("stairs")}),
                area(map_layout::shore(), {go_to("shore")}),
                area(map_layout::pier(), {go_to("pier")}),
                area(map_layout::cave(), {go_to("cave")}),
                area(map_layout::island(), {play(rustle)}),
                area(map_layout::cartouche(), {go_to("startshot")}),
                key_event(BUTTON_B, {go_to("shore")}),
                key_event(KEY_ESCAPE, {go_to("shore")})};
    return dtv3("map", "KESP/MAP", s);
}

ShotFile pier() {
    using namespace pier_layout;
    DraftShot s;
    s.graphics = graphics("PIER.PIC", "PIER.LBL", 0);
    s.audio = sound("SURF.8SV", CUE_SOUND_A, 0);
    // The water carries three avenues weighted 3, 2 and 1: splash, gulls and storm. Button B goes
    // to the shore while Escape goes to the title.
    s.events = {area(boat(), {go_to("boatride")}), area(deck(), {go_to("shore")}),
                area(water(), {look("splash", SPLASH, 3), look("gulls", GULL, 2),
                               weighted(go_to("storm"), 1)}),
                key_event(BUTTON_B, {go_to("shore")}), key_event(KEY_ESCAPE, {go_to("startshot")})};
    return dtv3("pier", "KESP/PIER", s);
}

ShotFile stairs() {
    using namespace stairs_layout;
    DraftShot s;
    s.graphics = graphics("STAIRS.PIC", "STAIRS.LBL", 1);
    s.audio = sound("KEEPER", CUE_MUSIC, 0);
    // An EXTERNAL avenue: its target is a program name rather than a shot, and it plays static as
    // it goes.
    DraftAvenue radio_program;
    radio_program.target = "RADIO.EXE";
    radio_program.action = EXTERNAL;
    radio_program.audio = sound("SOUNDS/STATIC.SMP");
    s.events = {area(logbook(), {remember("logbook")}),
                area(radio(), {radio_program}),
                area(stairs_layout::stairs(), {go_to("lamp")}),
                area(door(), {go_to("shore")}),
                key_event(BUTTON_B, {go_to("shore")}),
                key_event(KEY_ESCAPE, {go_to("startshot")})};
    return dtv3("stairs", "KESP/STAIRS", s);
}

ShotFile lamp() {
    using namespace lamp_layout;
    DraftShot s;
    s.graphics = graphics("LAMP.ANIM", "LAMP.LBL", 1);
    // Seven frames a second; anim_loops 0 is passed into the draft as it stands.
    s.graphics.anim_fps = 7;
    s.graphics.anim_loops = 0;
    // A stop cue with no name, since this shot's sound comes from the CD track set below.
    s.audio = DraftAudio{"", CUE_STOP, 0};
    DraftCd music;
    music.track = TRACK_LAMP;
    music.mode = CD_TRACK_A;
    s.cd = music;
    // The beam lights the ship in two frames of every turn; only then does a click reach it.
    const Bytes lit = frames_mask(LIT_FIRST + 1, LIT_LAST + 1, FRAMES);
    DraftAvenue down = go_to("stairs");
    DraftCd silence;
    silence.track = 0;
    silence.mode = CD_STOP;
    // Only the hatch and button B carry this CD stop with the way down; Escape to the title does
    // not.
    down.cd = silence;
    // The two ship avenues take complementary masks, so each frame number from 1 to FRAMES lies in
    // exactly one of them: rescue while lit, the horn otherwise.
    s.events = {area(ship(), {with_mask(go_to("rescue"), lit),
                              with_mask(play(sound("HORN.8SV")), inverted(lit))}),
                area(hatch(), {down}), key_event(BUTTON_B, {down}),
                key_event(KEY_ESCAPE, {go_to("startshot")})};
    return dtv3("lamp", "KESP/LAMP", s);
}

ShotFile cave() {
    using namespace cave_layout;
    DraftShot s;
    s.graphics = graphics("CAVE.PIC", "CAVE.LBL", 1);
    s.audio = sound("CAVE", CUE_MUSIC, 0);
    const DraftAudio chime = sound("CHIME.8SV", CUE_SOUND_B);
    // Two chimes in different formats: an 8SVX name on cue kind B and a sample under SOUNDS on
    // kind A.
    const DraftAudio chime2 = sound("SOUNDS/CHIME2.SMP", CUE_SOUND_A);
    // The music box plays a module through a music-file cue, and the backslash is doubled only for
    // the C++ string. The left crystals play chime and chime2 in a 2 to 1 weighting.
    s.events = {area(music_box(), {play(sound("MUSIC\\MUSICBOX.MOD", CUE_MUSIC_FILE))}),
                area(crystals_left(), {play(chime, 2), play(chime2, 1)}),
                area(crystals_right(), {play(chime2)}),
                area(mouth(), {go_to("shore")}),
                area(tunnel(), {go_to("stairs")}),
                key_event(BUTTON_B, {go_to("shore")}),
                key_event(KEY_ESCAPE, {go_to("startshot")})};
    return dtv3("cave", "KESP/CAVE", s);
}

ShotFile storm() {
    DraftShot s;
    s.graphics = graphics("STORM.ANIM", "", 1);
    s.graphics.anim_fps = 10;
    s.input_mode = 1;  // a scene to watch: no pointer
    s.audio = sound("THUNDER.8SV", CUE_SOUND_A, 1);
    // After five seconds, or on any of three keys, the storm returns to the shore.
    s.events = {timer_event(5, 0, {go_to("shore")}), key_event(KEY_ESCAPE, {go_to("shore")}),
                key_event(KEY_ENTER, {go_to("shore")}), key_event(BUTTON_B, {go_to("shore")})};
    return dtv3("storm", "KESP/STORM", s);
}

ShotFile farewell() {
    DraftShot s;
    s.graphics = graphics("FAREWELL.PIC", "FAREWELL.LBL", 1);
    s.audio = sound("CHIME.8SV", CUE_SOUND_B, 1);
    // A click or button B goes back to the title; the timer, Enter and Escape quit.
    s.events = {whole_screen({go_to("startshot")}), timer_event(2, 5, {avenue_doing(QUIT)}),
                key_event(KEY_ENTER, {avenue_doing(QUIT)}),
                key_event(KEY_ESCAPE, {avenue_doing(QUIT)}),
                key_event(BUTTON_B, {go_to("startshot")})};
    return dtv3("farewell", "KESP/FAREWELL", s);
}

// ---- Shots in the older VER2SHOT format.

ShotFile boatride() {
    Ver2Draft d;
    d.header.picture = "BOAT.ANM";  // an old name, translated by FILES.TRN
    d.header.sound = "OARS.8SV";
    d.header.repeat = 3;
    // The timer is 6 seconds and 5 tenths, 6.5 s in all, so it leads to the cave after the 6.2 s
    // ride.
    d.header.timer_seconds = 6;
    d.header.timer_tenths = 5;
    d.header.timer_avenue = "cave";
    d.header.fade = 1;
    Ver2Cd range;  // seconds 1 to 5 of the lamp music
    range.track = TRACK_LAMP;
    range.start_second = 1;
    range.end_second = 5;
    d.cd = range;
    d.back = {"pier"};
    d.animation = Ver2Animation{4, 2};  // four passes at 10 / 2 frames per second, 6.2 s
    return {"boatride", "KESP/BOATRIDE", ver2_shot(d)};
}

ShotFile rescue() {
    Ver2Draft d;
    d.header.picture = "RESCUE.PIC";
    // "None" fills the two overlay slots left unused.
    d.header.overlays = {"RESCUE.LBL", "None", "None"};
    d.header.music = "Stop";
    d.header.timer_seconds = 8;
    // After 8 s the rescue leads to the ending, and its back avenue goes there too.
    d.header.timer_avenue = "ending";
    d.header.fade = 1;
    Ver2Cd voice;
    voice.track = TRACK_VOICE;
    voice.selector = 1;  // the whole track
    d.cd = voice;
    d.back = {"ending"};
    return {"rescue", "KESP/RESCUE", ver2_shot(d)};
}

ShotFile ending() {
    Ver2Draft d;
    d.header.picture = "ENDING.PIC";
    d.header.overlays = {"ENDING.LBL", "None", "None"};
    d.header.timer_seconds = 16;
    // The ending returns to the title after 16 s; its back entry names "Reset" rather than a shot.
    d.header.timer_avenue = "startshot";
    d.header.fade = 1;
    Ver2Cd fanfare;
    fanfare.track = TRACK_FANFARE;
    d.cd = fanfare;
    d.back = {"Reset"};
    return {"ending", "KESP/ENDING", ver2_shot(d)};
}

}  // namespace

// The title comes first because the list's first shot is the start shot; each builder runs once,
// so each shot name appears once.
std::vector<ShotFile> demo_shots() {
    return {title(),
            page("language", "KESP/LANGUAGE", "LANGUAGE.PIC"),
            shore(),
            map(),
            pier(),
            stairs(),
            page("logbook", "KESP/LOGBOOK", "LOGBOOK.PIC"),
            page("letter", "KESP/LETTER", "LETTER.PIC"),
            lamp(),
            rescue(),
            ending(),
            boatride(),
            cave(),
            close_up("gulls", "KESP/GULLS", "GULLS.PIC", 3),
            close_up("splash", "KESP/SPLASH", "SPLASH.PIC", 2),
            storm(),
            farewell()};
}

// Lines end in CR LF, and the semicolon line is a comment. The one entry maps BOAT.ANM, the name
// the boatride header uses, to BOATRIDE.ANIM.
std::string files_trn_text() {
    return "; Names the older shots use, and the files that replaced them.\r\n"
           "BOAT.ANM = BOATRIDE.ANIM\r\n";
}

// Maps the music cue names that the title, stairs and cave shots use (THEME, KEEPER, CAVE) to VOC
// files under MUSIC; the backslashes are doubled only for the C++ string.
std::string music_sub_text() {
    return "THEME !MUSIC\\THEME.VOC\r\n"
           "KEEPER !MUSIC\\KEEPER.VOC\r\n"
           "CAVE !MUSIC\\CAVE.VOC\r\n";
}
