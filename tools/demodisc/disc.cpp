/*
 * Builds every file of the demo disc in memory and writes them into one directory. demo_disc_files
 * collects the readme (which doubles as the marker file), the shots, three text tables, the
 * pictures and sounds listed in PICTURES, LANGUAGE_FILES and SOUNDS, and the CD audio as a cue
 * sheet, a BIN image and a WAVE file. The same tables drive files_map_text, so each mapped line in
 * FILES.MAP names a file that demo_disc_files also writes under KESP. demo_disc_write builds the
 * whole tree in a sibling ".new" directory and only then swaps it in for the target.
 */
#include "demodisc/disc.h"

#include <system_error>

#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
#include "demodisc/art.h"
#include "demodisc/shots.h"
#include "demodisc/sounds.h"

namespace {

// Copies the characters byte for byte with no terminator, so the file is exactly text.size() bytes
// long.
Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The data track: a few sectors that name the disc.
Bytes data_track() {
    // Sixteen zero-filled sectors of CD_FRAME_BYTES each; the banner is copied at offset 16 of
    // every sector, so sector 2's copy starts at 2 * CD_FRAME_BYTES + 16.
    constexpr int SECTORS = 16;
    Bytes data(static_cast<size_t>(SECTORS) * CD_FRAME_BYTES, 0);
    const std::string banner = "VELMORROW DEMO DISC - DATA TRACK - NOT AUDIO";
    for (int s = 0; s < SECTORS; ++s)
        std::copy(banner.begin(), banner.end(),
                  data.begin() + static_cast<long>(s) * CD_FRAME_BYTES + 16);
    return data;
}

// Where the game finds a file: FILES.MAP maps the name to the file's place under KESP. The
// shore picture and the plain samples are named by their own paths.
enum class Mapped { NO, YES };

// One generated file: its directory under KESP, its name, the function that builds its bytes, and
// whether FILES.MAP lists it.
struct GameFile {
    const char* dir;  // under KESP
    const char* name;
    // Called once per build in demo_disc_files; the result does not depend on the language.
    Bytes (*make)();
    Mapped mapped;
};

// The order here is both the order of the lines in FILES.MAP and the order in which the files are
// written; SHORE.PIC is the only unmapped picture.
const GameFile PICTURES[] = {
    {"PICS", "TITLE.PIC", title_picture, Mapped::YES},
    {"PICS", "SHORE.PIC", shore_picture, Mapped::NO},
    {"PICS", "GULLS.PIC", gulls_picture, Mapped::YES},
    {"PICS", "SPLASH.PIC", splash_picture, Mapped::YES},
    {"PICS", "MAP.PIC", map_picture, Mapped::YES},
    {"PICS", "PIER.PIC", pier_picture, Mapped::YES},
    {"PICS", "STAIRS.PIC", stairs_picture, Mapped::YES},
    {"PICS", "LAMP.ANIM", lamp_animation, Mapped::YES},
    {"PICS", "RESCUE.PIC", rescue_picture, Mapped::YES},
    {"PICS", "ENDING.PIC", ending_picture, Mapped::YES},
    {"PICS", "BOATRIDE.ANIM", boat_animation, Mapped::YES},
    {"PICS", "CAVE.PIC", cave_picture, Mapped::YES},
    {"PICS", "STORM.ANIM", storm_animation, Mapped::YES},
    {"PICS", "FAREWELL.PIC", farewell_picture, Mapped::YES},
};

// The pictures that hold text, one per language directory; all mapped through LANGUAGE_DIR:.
struct LanguageFile {
    const char* name;
    Bytes (*make)(Lang);
};

// Each entry is built and written once per language, under KESP/<language directory>/, so both
// language directories hold the same names.
const LanguageFile LANGUAGE_FILES[] = {
    {"LANGUAGE.PIC", language_picture}, {"LETTER.PIC", letter_picture},
    {"LOGBOOK.PIC", logbook_picture},   {"TITLE.LBL", title_labels},
    {"SHORE.LBL", shore_labels},        {"MAP.LBL", map_labels},
    {"PIER.LBL", pier_labels},          {"STAIRS.LBL", stairs_labels},
    {"LAMP.LBL", lamp_labels},          {"RESCUE.LBL", rescue_labels},
    {"CAVE.LBL", cave_labels},          {"ENDING.LBL", ending_labels},
    {"FAREWELL.LBL", farewell_labels},
};

// The .SMP samples and everything under MUSIC are unmapped and are reached by their own paths.
const GameFile SOUNDS[] = {
    {"SOUNDS", "SURF.8SV", surf_sound, Mapped::YES},
    {"SOUNDS", "OARS.8SV", oars_sound, Mapped::YES},
    {"SOUNDS", "CHIME.8SV", chime_sound, Mapped::YES},
    {"SOUNDS", "THUNDER.8SV", thunder_sound, Mapped::YES},
    {"SOUNDS", "HORN.8SV", horn_sound, Mapped::YES},
    {"SOUNDS", "GULL.SMP", gull_sound, Mapped::NO},
    {"SOUNDS", "SPLASH.SMP", splash_sound, Mapped::NO},
    {"SOUNDS", "CHIME2.SMP", chime2_sound, Mapped::NO},
    {"SOUNDS", "STATIC.SMP", static_sound, Mapped::NO},
    {"SOUNDS", "RUSTLE.SMP", rustle_sound, Mapped::NO},
    {"MUSIC", "THEME.VOC", theme_music, Mapped::NO},
    {"MUSIC", "KEEPER.VOC", keeper_music, Mapped::NO},
    {"MUSIC", "CAVE.VOC", cave_music, Mapped::NO},
    {"MUSIC", "MUSICBOX.MOD", music_box_module, Mapped::NO},
};

// Lines end in CRLF and the map uses backslashes, whereas disc paths use "/". For example,
// TITLE.PIC gives "TITLE.PIC = PICS\TITLE.PIC" and LETTER.PIC gives "LETTER.PIC =
// LANGUAGE_DIR:LETTER.PIC".
std::string files_map_text() {
    std::string t =
        "; Velmorrow demo disc: where the game files lie.\r\n"
        "; Pictures and sounds are looked for under KESP first; LANGUAGE_DIR: stands for\r\n"
        "; the directory of the language the player was started with.\r\n";
    // Skips unmapped entries; language files, by contrast, are always listed.
    auto map = [&t](const GameFile& f) {
        if (f.mapped == Mapped::YES)
            t += std::string(f.name) + " = " + f.dir + "\\" + f.name + "\r\n";
    };
    for (const GameFile& f : PICTURES)
        map(f);
    for (const LanguageFile& f : LANGUAGE_FILES)
        t += std::string(f.name) + " = LANGUAGE_DIR:" + f.name + "\r\n";
    for (const GameFile& f : SOUNDS)
        map(f);
    return t;
}

// Written under DEMO_DISC_MARKER, so its presence is what lets demo_disc_write recognise a
// directory it may replace.
const char* const README =
    "VELMORROW DEMO DISC\r\n"
    "\r\n"
    "A small game for the vornex player, written entirely by the demodisc tool:\r\n"
    "pictures, sounds, music and shots are made in code.\r\n"
    "\r\n"
    "STARTSHOT          the title shot\r\n"
    "KESP\\              shots, name tables, pictures, sounds and music (MUSIC\\MUSICBOX.MOD\r\n"
    "                   is a ProTracker module)\r\n"
    "KESP\\ENGLISH, KESP\\FRENCH   the pictures that hold text, per language\r\n"
    "kesp.cue           the CD audio: VELMORROW.BIN (a data track and two audio tracks)\r\n"
    "                   and TRACK04.WAV\r\n"
    "\r\n"
    "Play it with:  vornex --data <this directory>   (add --lang french for French)\r\n";

}  // namespace

// The output order is: marker, shots, FILES.MAP/FILES.TRN/MUSIC.SUB, pictures, English then French
// language files, sounds, and finally the three CD files. Each shot's data is moved into the list.
std::vector<DiscFile> demo_disc_files() {
    std::vector<DiscFile> files;
    files.push_back({DEMO_DISC_MARKER, text_bytes(README)});
    for (ShotFile& shot : demo_shots())
        files.push_back({shot.path, std::move(shot.data)});
    files.push_back({"KESP/FILES.MAP", text_bytes(files_map_text())});
    files.push_back({"KESP/FILES.TRN", text_bytes(files_trn_text())});
    files.push_back({"KESP/MUSIC.SUB", text_bytes(music_sub_text())});

    auto add = [&files](const GameFile& f) {
        files.push_back({std::string("KESP/") + f.dir + "/" + f.name, f.make()});
    };
    for (const GameFile& f : PICTURES)
        add(f);
    for (Lang lang : {Lang::ENGLISH, Lang::FRENCH}) {
        const std::string dir = std::string("KESP/") + lang_dir(lang) + "/";
        for (const LanguageFile& f : LANGUAGE_FILES)
            files.push_back({dir + f.name, f.make(lang)});
    }
    for (const GameFile& f : SOUNDS)
        add(f);

    // The CD: a BIN image with a data track and two audio tracks (the second after a short
    // pregap), and a fourth track in a WAVE file.
    BinImage bin = cue_bin_image_from(
        "VELMORROW.BIN",
        {{false, 0, data_track()}, {true, 0, lamp_track()}, {true, 32, voice_track()}});
    // The sheet from cue_bin_image_from covers the BIN's three tracks, and cue_wave_track appends
    // track 4, which refers to TRACK04.WAV; both file names must match the files pushed below.
    const std::string sheet =
        "REM Velmorrow demo disc\r\n" + bin.sheet + cue_wave_track("TRACK04.WAV", 4);
    files.push_back({"kesp.cue", text_bytes(sheet)});
    files.push_back({"VELMORROW.BIN", std::move(bin.image)});
    files.push_back({"TRACK04.WAV", wave_file(2, 44100, 16, fanfare_track())});
    return files;
}

// Passing the error_code to each filesystem call means they report failure instead of throwing;
// only the final remove and rename turn a failure into a message.
std::string demo_disc_write(const std::filesystem::path& target,
                            const std::vector<DiscFile>& files) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // "out/" and "." name the directory itself; the fresh copy must sit beside it.
    fs::path dir = fs::absolute(target, ec).lexically_normal();
    // Example: "out/" normalises to ".../out/", whose filename is empty, so parent_path gives
    // ".../out" and ".new" is appended to the right name.
    if (!dir.has_filename()) dir = dir.parent_path();
    // Refuses only when the directory exists, is non-empty and lacks the marker; a missing
    // directory, an empty one or an earlier disc goes ahead.
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec) && !fs::exists(dir / DEMO_DISC_MARKER, ec))
        return "demodisc: " + dir.string() + " holds other files; not replacing it";
    // Write next to the old disc, then swap, so that a failed run leaves the old one whole.
    fs::path fresh = dir;
    // "out" becomes "out.new", which sits beside the target rather than inside it.
    fresh += ".new";
    // Clears anything left behind by an earlier run that stopped partway.
    fs::remove_all(fresh, ec);
    for (const DiscFile& f : files) {
        // On the first failed write, the partial copy is removed and the old disc is left as it
        // was.
        if (!write_file(fresh / f.path, f.data)) {
            fs::remove_all(fresh, ec);
            return "demodisc: cannot write " + (fresh / f.path).string();
        }
    }
    // The old directory is removed only after every file has been written; if the rename then
    // fails, the complete new copy stays at the ".new" path.
    fs::remove_all(dir, ec);
    if (ec) return "demodisc: cannot remove " + dir.string() + ": " + ec.message();
    fs::rename(fresh, dir, ec);
    if (ec) return "demodisc: cannot rename " + fresh.string() + ": " + ec.message();
    // An empty string means success, which is what main tests for.
    return "";
}
