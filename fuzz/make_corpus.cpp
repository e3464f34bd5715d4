// Writes the seed corpus of every fuzz target: one valid input per feature, made with the
// authoring library. Usage: make_corpus DIR
#include <cstdio>
#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/ilbm.h"
#include "author/mod.h"
#include "author/shot.h"
#include "author/sound.h"
#include "compressed_seeds.h"
#include "targets.h"

namespace {

// The string's bytes with no trailing NUL.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Each argument is followed by a NUL, which is the split fuzz_command_line uses; e.g. {"--cd"}
// gives four bytes and a NUL.
Bytes args(const std::vector<std::string>& list) {
    Bytes out;
    for (const std::string& a : list) {
        out.insert(out.end(), a.begin(), a.end());
        out.push_back(0);
    }
    return out;
}

Bytes dtv3_seed() {
    DraftShot draft;
    draft.graphics.picture = "ROOM.ANM";
    draft.audio = DraftAudio{"RAIN.VOC"};
    draft.cd = DraftCd{2, 3, 0, 1, 0, 0, 2, 0};
    DraftAvenue avenue = go_to("HALL", 2);
    avenue.frame_mask = Bytes{0xF0};
    avenue.audio = DraftAudio{"CLICK.VOC"};
    avenue.cd = DraftCd{};
    // One hotspot with a go-to avenue and an action avenue, and one timer, so both event kinds and
    // both avenue kinds appear in the seed.
    draft.events = {hotspot(1, 2, 30, 40, {avenue, avenue_doing(3, 1)}),
                    timer_event(2, 5, {go_to("GARDEN")})};
    return dtv3_shot(draft);
}

Bytes ver2_seed() {
    Ver2Draft draft;
    draft.header.picture = "HALL.ANM";
    draft.header.sound = "DRIP.VOC";
    draft.header.repeat = 2;
    draft.header.timer_avenue = "^GARDEN";
    draft.header.timer_seconds = 3;
    // Designated initialisers leave the other Ver2Cd fields at their defaults; end_second is set
    // to the character '0', not the number.
    draft.cd = Ver2Cd{.track = 4, .start_minute = 1, .end_second = '0'};
    draft.back = {"^Return", "!EDITOR"};
    draft.animation = Ver2Animation{2, 3};
    return ver2_shot(draft);
}

// Shots for the engine target: its game directory holds the animation PIC and the shot HALL,
// which leads back to ROOM (the input).
Bytes engine_dtv3_seed() {
    DraftShot draft;
    draft.graphics.picture = "PIC";
    // The overlays name PIC, which the engine directory holds, an empty name and NOPE, which it
    // does not, so loading a missing overlay is exercised.
    draft.graphics.overlays = {"PIC", "", "NOPE"};
    draft.graphics.anim_fps = 12;
    draft.graphics.anim_loops = 2;
    DraftAvenue remember = go_to("HALL", 3);
    remember.flags = 1;
    remember.frame_mask = Bytes{0xA0};
    DraftAvenue early = go_to("ROOM");
    early.frame_mask = Bytes{0x40};
    DraftEvent diamond = hotspot(100, 50, 200, 150, {early, avenue_doing(4)});
    // Four points inside the hotspot's rectangle (100..200 by 50..150) give it an outline as well
    // as a box.
    diamond.points = {{150, 50}, {200, 100}, {150, 150}, {100, 100}};
    draft.events = {hotspot(0, 0, 120, 80, {remember, avenue_doing(3, 1)}),
                    diamond,
                    key_event(1, {go_to("HALL"), go_to("MISSING")}),
                    key_event(12, {avenue_doing(5)}),
                    timer_event(0, 3, {avenue_doing(0), go_to("HALL", 0)}),
                    timer_event(2, 0, {avenue_doing(3)})};
    return dtv3_shot(draft);
}

Bytes engine_ver2_seed() {
    Ver2Draft draft;
    draft.header.picture = "PIC";
    draft.header.timer_avenue = "^HALL";
    draft.header.timer_seconds = 1;
    draft.header.fade = 1;
    // The back list names ROOM, so this shot can lead back to the input.
    draft.back = {"Return", "ROOM", "!EDITOR"};
    draft.animation = Ver2Animation{0, 1};
    return ver2_shot(draft);
}

// One Creative Voice File per block type and packing.
std::vector<std::pair<std::string, Bytes>> voc_seeds() {
    // 64 unsigned 8-bit samples centred on 128, rising by 5 from 128 to 203 and repeating every
    // 16.
    Bytes pcm;
    for (int i = 0; i < 64; ++i)
        pcm.push_back(static_cast<uint8_t>(128 + (i % 16) * 5));
    std::vector<std::pair<std::string, Bytes>> seeds;
    // Packing 0 stores the PCM raw; packings 1 to 3 store it through creative_adpcm_encode with
    // that packing.
    for (int packing = 0; packing <= 3; ++packing) {
        VocWriter v;
        v.sound(voc_time_constant(11025), static_cast<uint8_t>(packing),
                packing ? creative_adpcm_encode(pcm, packing) : pcm)
            .terminator();
        seeds.push_back({"sound_files/voc_packing" + std::to_string(packing), v.bytes()});
    }
    VocWriter blocks;
    // A single file chains text, marker, repeat, sound, continuation, silence, extended and
    // new-format blocks, closed by a terminator.
    blocks.text("title")
        .marker(1)
        .repeat_start(2)
        .sound(voc_time_constant(8000), 0, pcm)
        .continuation(pcm)
        .repeat_end()
        .silence(99, voc_time_constant(8000))
        .extended(voc_extended_time_constant(22050, 2), 0, 1)
        .sound(0, 0, pcm)
        .new_format(22050, 16, 1, 4, pcm16_bytes({1, -1, 300, -300}))
        .new_format(22050, 8, 1, 2, pcm)
        .terminator();
    seeds.push_back({"sound_files/voc_blocks", blocks.bytes()});
    seeds.push_back({"sound_files/8svx", svx_file(8363, 32768, Bytes(pcm.begin(), pcm.end()))});
    seeds.push_back({"sound_files/plain", plain_sample_file(64, 22, pcm)});
    return seeds;
}

// Still pictures in each layout and an animation with a frame palette.
std::vector<std::pair<std::string, Bytes>> picture_seeds() {
    IlbmContent still;
    // The pixel index (x / 5 + y) * 7 % 64 stays below 64, which fits depth 6; e.g. x 12, y 3
    // gives (2 + 3) * 7 = 35.
    still.image = IndexedImage(40, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            still.image.set(x, y, static_cast<uint8_t>((x / 5 + y) * 7 % 64));
    still.depth = 6;
    // The palette has four entries although depth 6 allows 64 indexes.
    still.palette = std::vector<uint32_t>{0x123456, 0xABCDEF, 0x102031, 0xFFFFFF};
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.push_back({"picture_files/byterun1", ilbm_file(still)});
    // plain, ham and ehb are copies of still that differ only in the fields set after each copy.
    IlbmContent plain = still;
    plain.compression = 0;
    plain.masking = 1;
    plain.cmap_4bit = true;
    seeds.push_back({"picture_files/plain_masked", ilbm_file(plain)});
    IlbmContent ham = still;
    ham.camg = 0x800;
    seeds.push_back({"picture_files/ham", ilbm_file(ham)});
    IlbmContent ehb = still;
    ehb.camg = 0x8084;
    seeds.push_back({"picture_files/ehb_hires_lace", ilbm_file(ehb)});
    AnimContent anim;
    anim.first = still;
    IndexedImage next = still.image;
    // next is changed cumulatively, so each step differs from the one before it in every third
    // pixel of row step * 3.
    for (int step = 0; step < 3; ++step) {
        for (int x = 0; x < 40; x += 3)
            next.set(x, step * 3, static_cast<uint8_t>(step + x));
        anim.steps.push_back({next, static_cast<uint32_t>(step), std::nullopt});
    }
    // Only step 1 has its own palette; the other steps keep nullopt.
    anim.steps[1].palette = std::vector<uint32_t>{0x010203, 0x405060};
    seeds.push_back({"picture_files/anim", anim_file(anim)});
    return seeds;
}

// Sheets naming the fuzz disc's compressed files with every type keyword, and sheets naming
// data.bin followed by a compressed file for it (after a NUL).
std::vector<std::pair<std::string, Bytes>> compressed_cd_seeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    // Quoted and unquoted file names are paired with the WAVE, MP3 and BINARY keywords, none of
    // which matches the compressed file's real format.
    seeds.push_back({"cue_sheet/compressed",
                     text("FILE \"c.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 00:00:03\n"
                          "FILE \"d.ogg\" MP3\n  TRACK 03 AUDIO\n    INDEX 01 00:00:01\n"
                          "FILE e.mp3 BINARY\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n")});
    const std::string sheet =
        "FILE \"data.bin\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nINDEX 01 00:00:05\n";
    // Each seed is the sheet, a NUL, then a compressed file, which fuzz_cue_sheet writes as
    // data.bin for the sheet to name.
    for (const auto& [name, file] : {std::pair<const char*, Bytes>{"flac", flac_seed()},
                                     {"ogg", ogg_seed()},
                                     {"mp3", mp3_seed()}}) {
        Bytes input = text(sheet);
        input.push_back(0);
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back({std::string("cue_sheet/data_") + name, input});
    }
    return seeds;
}

// Modules written by the authoring library: a looped and a one-shot sample, notes on every
// channel, volume, speed, tempo, pattern-break and position-jump effects.
std::vector<std::pair<std::string, Bytes>> module_seeds() {
    ModSong song;
    song.title = "seed";
    ModSample looped;
    looped.name = "square";
    // A square wave of eight samples at 60 and eight at -60, stored as bytes, so -60 becomes 196.
    for (int i = 0; i < 64; ++i)
        looped.data.push_back(static_cast<uint8_t>(i % 16 < 8 ? 60 : -60));
    // The loop runs from 16 for 32 samples, inside the 64 samples.
    looped.loop_start = 16;
    looped.loop_length = 32;
    ModSample once;
    once.name = "ramp";
    // A ramp from -120 to 114 in steps of 6, stored as bytes.
    for (int i = 0; i < 40; ++i)
        once.data.push_back(static_cast<uint8_t>(i * 6 - 120));
    once.volume = 50;
    song.samples = {looped, once};
    for (int c = 0; c < MOD_CHANNELS; ++c)
        mod_place_notes(song, {{0, 1, 60 + c, 1}, {2, 1, 64 + c, 0.5}, {20, 1, 72, 1}}, c,
                        1 + c % 2, 4);
    // In the MOD format, effect F with a value below 32 sets the speed and a higher value sets the
    // tempo, so 4 and then 200 exercise both; D is a pattern break and B a position jump.
    song.patterns[0][0][3] = ModCell{0, 0, 0xF, 4};
    song.patterns[0][1][3] = ModCell{0, 0, 0xF, 200};
    song.patterns[0][40][2] = ModCell{0, 0, 0xD, 0};
    song.patterns[1][30][2] = ModCell{0, 0, 0xB, 0};
    // Adding pattern 1 to the order means it is played, so its position jump is reached.
    song.order.push_back(1);
    // A minimal module: one sample and a single note.
    ModSong tiny;
    tiny.samples = {once};
    mod_place_notes(tiny, {{0, 1, 48, 1}}, 0, 1, 4);
    return {{"module/song", mod_file(song)}, {"module/tiny", mod_file(tiny)}};
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output directory, is required.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    // Each name is a target folder and a file under DIR; the folder names the fuzz target that
    // reads the seed.
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"command_line/options", args({"--data", "cd", "--lang", "FRENCH", "--seed", "12",
                                       "--run-ms", "-5", "--screenshot", "x.png", "--trace"})},
        {"command_line/language_dir", args({"LANGUAGE_DIR=German//", "-cd", "--nofade"})},
        {"command_line/unknown", args({"--cd"})},
        {"command_line/decode", args({"--decode-voc", "in.voc", "out.wav"})},
        {"name_tables/map", text("french\nTITLE=pics/title.iff\nTALK=LANGUAGE_DIR:talk.voc\n"
                                 "title\ntalk\nunique.iff\ntwice.iff\nC:\\x\n")},
        {"name_tables/music", text("THEME !music\\theme.voc\r\n\r\nTHEME\n")},
        {"shot_files/dtv3", dtv3_seed()},
        {"cue_sheet/bin", text("REM bin image\nFILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                               "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:30\n"
                               "    INDEX 01 00:00:40\n  TRACK 03 AUDIO\n"
                               "    INDEX 01 00:01:05\n")},
        {"cue_sheet/wave",
         text("FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
              "FILE b.wav WAVE\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n")},
        {"shot_files/ver2", ver2_seed()},
        {"engine/dtv3", engine_dtv3_seed()},
        {"engine/ver2", engine_ver2_seed()},
        {"settings_file/every_key",
         text("# mine\nlanguage = french\nfullscreen = yes\nsquare_pixels = on\n"
              "scale = sharp\nmaster_volume = 70\neffects_volume = 0\nmusic_volume = 100\n"
              "cd_volume = 55\nmute = true\npause_on_focus_loss = no\n"
              "gamepad_hotspot_aid = 1\nlast_game_dir = /media/cd rom\n"
              "window_size = 800x600\nwindow_position = -10,20\n")},
        {"settings_file/damaged",
         text("; old\r\nvolume=9\r\nscale = blurry\r\nmute\r\n\r\nwindow_size = default\r\n"
              "window_position = default\r\nlanguage = german\r\nlanguage = danish")},
        {"save_file/stack",
         text("vornex save 1\ndisc = 0123456789abcdef\nlanguage = english\nshot = HALL\n"
              "choice_seed = -1951\nreturn = startshot\nreturn = two%20words%25\n")},
        {"save_file/newer", text("vornex save 2\ndisc = 0123456789abcdef\n")},
        {"save_file/foreign",
         text("vornex save 1\r\ndisc = fedcba9876543210\r\nlanguage = french\r\n"
              "shot = startshot\r\nchoice_seed = 7623\r\n")},
        {"replay_files/headless",
         text("vornex-replay 1\nseed 5\nstart startshot\nlang english\nticks 0 1500 5\n"
              "a 188 77\nticks 1505 3000 5\n")},
        {"replay_files/window",
         text("# a window session\r\nvornex-replay 1\r\nseed 4294967295\r\nstart shore\r\n"
              "lang french\r\nnofade\r\ntick 3\r\nmove -3 199  # letterbox\r\ntick 19\r\n"
              "tick 19\r\na 319 0\r\nb\r\nkey 2\r\nkey 13\r\ntick 40\r\n")},
    };
    for (auto& seed : voc_seeds())
        seeds.push_back(std::move(seed));
    for (auto& seed : picture_seeds())
        seeds.push_back(std::move(seed));
    for (auto& seed : compressed_cd_seeds())
        seeds.push_back(std::move(seed));
    for (auto& seed : module_seeds())
        seeds.push_back(std::move(seed));
    // The first failed write ends the run with status 1, and later seeds are not written.
    for (const auto& [name, data] : seeds) {
        if (!write_file(dir + "/" + name, data)) {
            std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", dir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
