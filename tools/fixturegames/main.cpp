// Writes small game directories and sound files that exercise the player from start-up to
// screenshot: pictures of every kind with the pointer, an animation, timers that choose and
// quit, fades, language directories and translated names, VER2SHOT shots, CD audio (also from
// FLAC and Ogg files, which ffmpeg makes), a tracker module, and Creative Voice Files for the
// conversion tool.
//
//   fixturegames OUTDIR
//
// OUTDIR receives one directory per game (each holding STARTSHOT) and voc/ with the sound
// files. Everything is written from code (and ffmpeg, in bit-exact mode), so two runs give
// the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/ilbm.h"
#include "author/mod.h"
#include "author/shot.h"
#include "author/sound.h"
#include "author/synth.h"

namespace {

namespace fs = std::filesystem;

bool ok = true;

void put(const fs::path& path, const Bytes& data) {
    if (!write_file(path, data)) {
        std::fprintf(stderr, "fixturegames: cannot write %s\n", path.string().c_str());
        ok = false;
    }
}

void put_text(const fs::path& path, const std::string& text) {
    put(path, Bytes(text.begin(), text.end()));
}

// A palette of `n` distinct colours derived from `tint`, none of them 4-bit values.
std::vector<uint32_t> palette(uint32_t tint, int n) {
    std::vector<uint32_t> colours;
    for (int i = 0; i < n; ++i)
        colours.push_back((tint ^ (0x0B0503u * static_cast<uint32_t>(i + 1))) & 0xFFFFFF);
    return colours;
}

// A picture whose every region tells where it comes from: diagonal bands, a checker in one
// corner and a frame, drawn with `colours` indices and shifted by `phase`.
IndexedImage pattern(int width, int height, int colours, int phase) {
    IndexedImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v = (x + 2 * y + phase * 7) / 13;
            if (x < width / 4 && y < height / 4) v = ((x / 8 + y / 8) & 1) ? 1 : colours - 1;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) v = 2;
            image.set(x, y, static_cast<uint8_t>(v % colours));
        }
    return image;
}

IlbmContent picture(uint32_t tint, int phase, int width = 320, int height = 200, int depth = 5) {
    IlbmContent content;
    content.image = pattern(width, height, 1 << depth, phase);
    content.depth = depth;
    content.palette = palette(tint, 1 << depth);
    return content;
}

// An overlay: a filled disc of index 3 and a ring of index 1 around (cx, 70) on index 0,
// which shows through.
IlbmContent overlay(uint32_t tint, int cx = 140) {
    IlbmContent content;
    content.image = IndexedImage(200, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            int dx = x - cx, dy = y - 70, d = dx * dx + dy * dy;
            if (d < 900) content.image.set(x, y, 3);
            if (d >= 1600 && d < 2025) content.image.set(x, y, 1);
        }
    content.depth = 2;
    content.palette = palette(tint, 4);
    content.masking = 1;
    return content;
}

// An animation of `steps` delta frames: the pattern moves a little with every frame, and
// the palette changes on the third.
AnimContent animation(uint32_t tint, int steps) {
    AnimContent anim;
    anim.first = picture(tint, 0);
    for (int i = 1; i <= steps; ++i) {
        AnimStep step;
        step.image = pattern(320, 200, 32, i);
        step.reltime = static_cast<uint32_t>(1 + i % 3);
        if (i == 3) step.palette = palette(tint ^ 0x203040, 32);
        anim.steps.push_back(step);
    }
    return anim;
}

DraftShot still_shot(const std::string& picture_name) {
    DraftShot shot;
    shot.graphics.picture = picture_name;
    return shot;
}

// Pictures of every kind, each the main picture of its own shot; the start shot has two
// overlays and shows the pointer.
void pictures_game(const fs::path& dir) {
    put(dir / "KESP/PICS/TITLE.ILBM", ilbm_file(picture(0x102030, 0)));
    put(dir / "KESP/PICS/BADGE.ILBM", ilbm_file(overlay(0xC08040)));
    put(dir / "KESP/PICS/RING.ILBM", ilbm_file(overlay(0x40C0F0, 60)));
    put_text(dir / "KESP/FILES.MAP",
             "TITLE=pics/title.ilbm\nBADGE=PICS\\BADGE.ILBM\nRING=pics\\ring.ilbm\n"
             "HAMPIC=pics/ham.ilbm\nHIRESPIC=pics/hires.ilbm\nLACEPIC=pics/lace.ilbm\n"
             "NARROWPIC=pics/narrow.ilbm\n");
    DraftShot start = still_shot("TITLE");
    start.graphics.overlays = {"BADGE", "", "RING"};
    put(dir / "STARTSHOT", dtv3_shot(start));

    IlbmContent ham = picture(0x000000, 3, 320, 200, 6);
    ham.palette = palette(0x336699, 16);
    ham.camg = 0x800;
    put(dir / "KESP/PICS/HAM.ILBM", ilbm_file(ham));
    IlbmContent hires = picture(0x80FF10, 1, 640, 200, 4);
    hires.camg = 0x8000;
    put(dir / "KESP/PICS/HIRES.ILBM", ilbm_file(hires));
    put(dir / "KESP/PICS/LACE.ILBM", ilbm_file(picture(0x5A0000, 2, 320, 400, 3)));
    IlbmContent narrow = picture(0x00205A, 4, 100, 150, 8);
    narrow.compression = 0;
    put(dir / "KESP/PICS/NARROW.ILBM", ilbm_file(narrow));
    for (const char* name : {"HAM", "HIRES", "LACE", "NARROW"}) {
        DraftShot shot = still_shot(std::string(name) + "PIC");
        shot.input_mode = name[0] == 'L' ? 1 : 0;  // the interlaced one hides the pointer
        put(dir / "KESP" / name, dtv3_shot(shot));
    }
}

// An animation that loops at the shot's frame rate, and one timed by its own frames.
void anim_game(const fs::path& dir) {
    put(dir / "KESP/ANIMS/SPIN.ANIM", anim_file(animation(0x304050, 7)));
    put(dir / "KESP/ANIMS/SLOW.ANIM", anim_file(animation(0x705030, 5)));
    put_text(dir / "KESP/FILES.MAP", "SPINA=anims/spin.anim\nSLOWA=anims/slow.anim\n");
    DraftShot start = still_shot("SPINA");
    start.graphics.anim_fps = 12;
    put(dir / "STARTSHOT", dtv3_shot(start));
    DraftShot slow = still_shot("SLOWA");
    slow.graphics.anim_loops = 2;
    put(dir / "KESP/SLOW", dtv3_shot(slow));
}

// Timers: the start shot moves on after 0.4 s to a shot whose timer picks one of three shots
// by weight; each of those quits after a while, so the trace shows the whole road.
void timers_game(const fs::path& dir) {
    const char* names[] = {"ROOM", "LEFT", "RIGHT", "AHEAD"};
    uint32_t tints[] = {0x200000, 0x002000, 0x000020, 0x202000};
    std::string map;
    for (int i = 0; i < 4; ++i) {
        std::string lower = names[i];
        for (char& c : lower)
            c = static_cast<char>(c - 'A' + 'a');
        put(dir / ("KESP/PICS/" + lower + ".ilbm"), ilbm_file(picture(tints[i], i)));
        map += std::string(names[i]) + "P=pics/" + lower + ".ilbm\n";
    }
    put_text(dir / "KESP/FILES.MAP", map);

    DraftShot start = still_shot("ROOMP");
    start.events.push_back(timer_event(0, 4, {go_to("ROOM")}));
    put(dir / "STARTSHOT", dtv3_shot(start));
    DraftShot room = still_shot("ROOMP");
    room.input_mode = 1;
    room.events.push_back(
        timer_event(0, 7, {go_to("LEFT", 3), go_to("RIGHT", 2), go_to("AHEAD", 5)}));
    put(dir / "KESP/ROOM", dtv3_shot(room));
    for (int i = 1; i < 4; ++i) {
        DraftShot shot = still_shot(std::string(names[i]) + "P");
        shot.events.push_back(timer_event(i, 5, {avenue_doing(4)}));
        shot.events.push_back(timer_event(9, 0, {go_to("ROOM")}));
        put(dir / "KESP" / names[i], dtv3_shot(shot));
    }
}

// A fade from one picture to another after 0.3 s, then a fade into an animation.
void fade_game(const fs::path& dir) {
    put(dir / "KESP/PICS/DAY.ILBM", ilbm_file(picture(0xF0E0D0, 1)));
    put(dir / "KESP/PICS/NIGHT.ILBM", ilbm_file(picture(0x102040, 5)));
    put(dir / "KESP/PICS/DUSK.ANIM", anim_file(animation(0x804020, 4)));
    put_text(dir / "KESP/FILES.MAP",
             "DAYP=pics/day.ilbm\nNIGHTP=pics/night.ilbm\nDUSKA=pics/dusk.anim\n");
    DraftShot start = still_shot("DAYP");
    start.events.push_back(timer_event(0, 3, {go_to("NIGHT")}));
    put(dir / "STARTSHOT", dtv3_shot(start));
    DraftShot night = still_shot("NIGHTP");
    night.graphics.fade = 1;
    night.events.push_back(timer_event(2, 0, {go_to("DUSK")}));
    put(dir / "KESP/NIGHT", dtv3_shot(night));
    DraftShot dusk = still_shot("DUSKA");
    dusk.graphics.fade = 1;
    dusk.graphics.anim_fps = 8;
    put(dir / "KESP/DUSK", dtv3_shot(dusk));
}

// Names that go through FILES.TRN, LANGUAGE_DIR volumes, FILES.MAP entries with backslashes
// and, for one overlay, the search by bare file name.
void language_game(const fs::path& dir) {
    put_text(dir / "KESP/FILES.TRN", "OPENING=LANGUAGE_DIR:OPEN.ILBM\nLOGO=LOGOMAP\n");
    put_text(dir / "KESP/FILES.MAP", "LOGOMAP=ART\\LOGO.ILBM\n");
    const char* languages[] = {"ENGLISH", "FRENCH", "GERMAN"};
    for (int i = 0; i < 3; ++i)
        put(dir / "KESP" / languages[i] / "OPEN.ILBM",
            ilbm_file(picture(0x301000u * static_cast<uint32_t>(i + 1), i)));
    put(dir / "KESP/ART/LOGO.ILBM", ilbm_file(overlay(0xE0E0E0)));
    put(dir / "EXTRAS/DEEP/STAMP.ILBM", ilbm_file(overlay(0x20F020)));
    DraftShot start = still_shot("OPENING");
    start.graphics.overlays = {"LOGO", "MISSING/STAMP.ILBM", ""};
    put(dir / "STARTSHOT", dtv3_shot(start));
}

// VER2SHOT shots: a start shot with an overlay and a timer to a remembered shot, which
// animates and returns after a while.
void ver2_game(const fs::path& dir) {
    put(dir / "KESP/PICS/HALL.ILBM", ilbm_file(picture(0x405060, 2)));
    put(dir / "KESP/PICS/SIGN.ILBM", ilbm_file(overlay(0xFF8000)));
    put(dir / "KESP/PICS/DOOR.ANIM", anim_file(animation(0x506070, 6)));
    put_text(dir / "KESP/FILES.MAP",
             "HALL=pics/hall.ilbm\nSIGN=pics/sign.ilbm\nDOORA=pics/door.anim\n");
    Ver2Draft start;
    start.header.picture = "HALL";
    start.header.overlays = {"SIGN", "None", "None"};
    start.header.timer_seconds = 0;
    start.header.timer_tenths = 6;
    start.header.timer_avenue = "^DOOR";
    start.back = {"Quit"};
    put(dir / "STARTSHOT", ver2_shot(start));
    Ver2Draft door;
    door.header.picture = "DOORA";
    door.header.timer_seconds = 1;
    door.header.timer_tenths = 5;
    door.header.timer_avenue = "Return";
    door.header.fade = 1;
    door.animation = Ver2Animation{0, 1};
    put(dir / "KESP/DOOR", ver2_shot(door));
}

// CD audio through a CUE sheet found beside the game directory: a data track and two audio
// tracks in one BIN image; the start shot plays track 2, its timer plays a range of track 3.
void cd_game(const fs::path& dir) {
    BinImage image =
        cue_bin_image("VELMORROW.BIN", {{false, 0, 30}, {true, 0, 200}, {true, 150, 400}});
    put(dir / "VELMORROW.BIN", image.image);
    put_text(dir / "game.cue", image.sheet);
    put(dir / "KESP/PICS/DISC.ILBM", ilbm_file(picture(0x606060, 3)));
    put_text(dir / "KESP/FILES.MAP", "DISC=pics/disc.ilbm\n");
    DraftShot start = still_shot("DISC");
    start.cd = DraftCd{2, 1};
    DraftAvenue next = go_to("NEXT");
    next.cd = DraftCd{3, 3, 0, 1, 10, 0, 3, 0};
    start.events.push_back(timer_event(0, 5, {next}));
    put(dir / "STARTSHOT", dtv3_shot(start));
    put(dir / "KESP/NEXT", dtv3_shot(still_shot("DISC")));
}

// Runs ffmpeg to encode `wave` (deleted afterwards) as `out`; `codec` names ffmpeg's encoder.
// The bit-exact flags keep version strings and random stream numbers out of the file.
void encode(const fs::path& wave, const fs::path& out, const std::string& codec) {
    auto quoted = [](const fs::path& p) {
        std::string q = "'";
        for (char c : p.string())
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const std::string command = "ffmpeg -v error -y -i " + quoted(wave) +
                                " -fflags +bitexact -flags:a +bitexact -c:a " + codec + " " +
                                quoted(out);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "fixturegames: ffmpeg cannot write %s\n", out.string().c_str());
        ok = false;
    }
    fs::remove(wave);
}

// A rip of the CD: its sheet names a FLAC file as WAVE (two tracks) and an Ogg Vorbis file as
// MP3, both made by ffmpeg from WAVE files written here. The start shot starts a module
// (written by the authoring library) and plays track 1; its timer goes on with a range of
// track 3, and the next shot plays track 2.
void rip_game(const fs::path& dir) {
    Signal first(44100, 2, 6.0);
    Instrument pluck;
    pluck.timbre = Timbre::PLUCK;
    add_notes(first, melody("C4/1 E4/1 G4/1 C5/1 G4/1 E4/1 C4/2 D4/1 F4/1 A4/2"), 120, pluck, 0.6);
    Signal second(22050, 1, 4.0);
    Instrument organ;
    organ.timbre = Timbre::ORGAN;
    add_notes(second, melody("A3/2 E4/2 A4/4"), 120, organ, 0.5);
    put(dir / "first.wav", wave_file(2, 44100, 16, to_pcm16_bytes(first)));
    put(dir / "second.wav", wave_file(1, 22050, 16, to_pcm16_bytes(second)));
    encode(dir / "first.wav", dir / "TRACK01.FLAC", "flac");
    encode(dir / "second.wav", dir / "TRACK02.OGG", "libvorbis");
    put_text(dir / "game.cue",
             "FILE \"TRACK01.FLAC\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
             "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:30\r\n"
             "FILE \"TRACK02.OGG\" MP3\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n");

    ModSong song;
    song.title = "rip";
    Signal tone(44100, 1, 1.0);
    add_note(tone, 0, 0.8, midi_hz(60), 1, Instrument{Timbre::BELL});
    ModSample sample;
    sample.name = "bell";
    sample.data = mod_sample_data(tone);
    song.samples = {sample};
    mod_place_notes(song, melody("C4/1 E4/1 G4/1 E4/1"), 0, 1, 4);
    put(dir / "KESP/MUSIC/TUNE.MOD", mod_file(song));

    put(dir / "KESP/PICS/DISC.ILBM", ilbm_file(picture(0x406080, 4)));
    put_text(dir / "KESP/FILES.MAP", "DISC=pics/disc.ilbm\n");
    DraftShot start = still_shot("DISC");
    start.audio = DraftAudio{"music\\tune.mod", 5, 1};
    start.cd = DraftCd{1, 1};
    DraftAvenue next = go_to("NEXT");
    next.cd = DraftCd{3, 3, 0, 0, 20, 0, 2, 40};
    start.events.push_back(timer_event(0, 5, {next}));
    put(dir / "STARTSHOT", dtv3_shot(start));
    DraftShot second_shot = still_shot("DISC");
    second_shot.cd = DraftCd{2, 1};
    put(dir / "KESP/NEXT", dtv3_shot(second_shot));
}

// Files with game files but no start shot.
void no_start_game(const fs::path& dir) {
    put(dir / "KESP/OTHER", dtv3_shot(still_shot("NOTHING")));
    put_text(dir / "KESP/FILES.MAP", "X=y\n");
}

Bytes u8_wave(int n, int period, int phase) {
    Bytes pcm;
    for (int i = 0; i < n; ++i)
        pcm.push_back(static_cast<uint8_t>(128 + ((i * 7 + phase) % period) * 100 / period - 50));
    return pcm;
}

// Creative Voice Files with every encoding the decoder knows, and one that is not a VOC.
void voc_files(const fs::path& dir) {
    put(dir / "plain.voc",
        VocWriter().sound(voc_time_constant(11025), 0, u8_wave(3000, 40, 0)).terminator().bytes());
    for (int packing = 1; packing <= 3; ++packing) {
        Bytes pcm = u8_wave(2001, 60, packing);
        put(dir / ("adpcm" + std::to_string(packing) + ".voc"),
            VocWriter()
                .sound(voc_time_constant(22050), static_cast<uint8_t>(packing),
                       creative_adpcm_encode(pcm, packing))
                .terminator()
                .bytes());
    }
    put(dir / "segments.voc", VocWriter()
                                  .sound(voc_time_constant(8000), 0, u8_wave(500, 25, 3))
                                  .continuation(u8_wave(300, 17, 5))
                                  .silence(199, voc_time_constant(8000))
                                  .marker(7)
                                  .text("Velmorrow")
                                  .repeat_start(3)
                                  .sound(voc_time_constant(16000), 0, u8_wave(250, 9, 1))
                                  .repeat_end()
                                  .extended(voc_extended_time_constant(22050, 2), 0, 1)
                                  .sound(0, 0, u8_wave(800, 31, 2))
                                  .terminator()
                                  .bytes());
    std::vector<int16_t> s16;
    for (int i = 0; i < 1500; ++i)
        s16.push_back(static_cast<int16_t>((i * 977) % 65536 - 32768));
    put(dir / "pcm16.voc",
        VocWriter().new_format(44100, 16, 1, 4, pcm16_bytes(s16)).terminator().bytes());
    put_text(dir / "not-a-voc.voc", "RIFF, not a voice file\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fixturegames OUTDIR\n");
        return 1;
    }
    const fs::path out = argv[1];
    pictures_game(out / "pictures");
    anim_game(out / "anim");
    timers_game(out / "timers");
    fade_game(out / "fade");
    language_game(out / "language");
    ver2_game(out / "ver2");
    cd_game(out / "cd");
    rip_game(out / "rip");
    no_start_game(out / "nostart");
    voc_files(out / "voc");
    return ok ? 0 : 1;
}
