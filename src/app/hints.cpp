/*
 * Scans the global file index for text directories and for shots that play CD audio, and prints
 * start-up hints from what it finds. has_directory and has_language match indexed paths by prefix.
 * shot_file_uses_cd checks a file's header before it parses the whole shot. print_disc_hints joins
 * these checks with the command-line options.
 */
#include "app/hints.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/file_index.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "shot/shot.h"
#include "sound/cd.h"

namespace {

constexpr const char* kLanguages[] = {"english", "french",  "german",
                                      "spanish", "italian", "danish"};

// True when some indexed path lies in the directory `dir` ("kesp/french/", "french/").
bool has_directory(std::string_view dir) {
    for (const NameMapSlot& slot : file_index.by_path.slots)
        if (slot.used && slot.key.size() > dir.size() && slot.key.compare(0, dir.size(), dir) == 0)
            return true;
    return false;
}

bool has_language(const std::string& language) {
    // Both layouts count: texts under "kesp/LANGUAGE/" or at the top as "LANGUAGE/".
    return has_directory("kesp/" + language + "/") || has_directory(language + "/");
}

bool plays_cd(const CdCue* cue) {
    // A missing cue or a stop cue starts no audio.
    return cue && cue->mode != CD_MODE_STOP;
}

// Whether the file at `path` is a shot file that starts CD audio. Only the first bytes are
// read from files that are not shots.
bool shot_file_uses_cd(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char head[12] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    const bool dtv3 =
        got == 12 && std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "DTV3", 4) == 0;
    const bool ver2 = got == 12 && std::memcmp(head, "VER2SHOTSCNF", 12) == 0;
    // Only files starting with "FORM"…"DTV3" or "VER2SHOTSCNF" are loaded whole; files under 12
    // bytes never are.
    if (!dtv3 && !ver2) return false;
    uint64_t size = 0;
    FileBuffer bytes = load_whole_file(path, &size);
    if (!bytes) return false;
    ShotPtr shot = shot_parse(bytes.get(), static_cast<size_t>(size));
    if (!shot) return false;
    // The shot's own cue is checked first, then the cue of every avenue of every event.
    if (plays_cd(shot->cd_cue.get())) return true;
    for (const ShotEvent& e : shot->events)
        for (const Avenue& a : e.avenues)
            if (plays_cd(a.cd_cue.get())) return true;
    return false;
}

}  // namespace

std::vector<std::string> disc_languages() {
    std::vector<std::string> found;
    for (const char* language : kLanguages)
        if (has_language(language)) found.emplace_back(language);
    return found;
}

bool disc_uses_cd_audio() {
    // Each indexed value is opened as a path; the scan stops at the first shot that plays CD
    // audio.
    for (const NameMapSlot& slot : file_index.by_path.slots)
        if (slot.used && shot_file_uses_cd(slot.value.c_str())) return true;
    return false;
}

void print_disc_hints(const Options& options, const char* data_dir) {
    const std::string language = name_tables.language;
    const std::vector<std::string> languages = disc_languages();
    // No hint when --lang was not given or when the disc has no language directories at all.
    if (options.language_given && !languages.empty() && !has_language(language)) {
        std::string list;
        for (size_t i = 0; i < languages.size(); ++i)
            list += (i == 0 ? "" : i + 1 == languages.size() ? " and " : ", ") + languages[i];
        log_line("hint: this disc has no texts in %s; it has %s (--lang NAME)", language.c_str(),
                 list.c_str());
    }
    // disc_uses_cd_audio comes last, so the costly parse of every shot runs only when no sheet was
    // named or found.
    if (!options.cd_sheet && !cue_sheet_find(data_dir) && disc_uses_cd_audio()) {
        std::string names;
        for (int i = 0; i < CD_SHEET_NAME_COUNT; ++i)
            names += std::string(i == 0                         ? ""
                                 : i + 1 == CD_SHEET_NAME_COUNT ? " or "
                                                                : ", ") +
                     CD_SHEET_NAMES[i];
        log_line(
            "hint: the shots play CD audio, but no CUE sheet was found (%s in %s or its "
            "parent); name one with --cd FILE.cue",
            names.c_str(), data_dir);
    }
}
