// Saved positions: one per game disc in the per-user directory, named after the disc's
// content, in a small versioned text format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"

constexpr int32_t SAVE_VERSION = 1;

// What a save holds: the disc it belongs to, the language and the engine's position.
struct SavedGame {
    std::string disc;  // disc_identity() of the game it was saved in
    std::string language;
    EnginePosition position;

    bool operator==(const SavedGame&) const = default;
};

enum class SaveStatus {
    ok,
    missing,     // no save for this disc
    unreadable,  // the file exists but cannot be read
    damaged,     // not a save, or a line that cannot be read
    foreign,     // a save of another disc
    too_new,     // written in a format newer than this player reads
};

struct SaveRead {
    SaveStatus status = SaveStatus::missing;
    std::string reason;  // for damaged: the line and what is wrong with it
    int32_t version = 0;
    SavedGame game;  // filled when status is ok
};

// The text of a save file. Names and the language are written with bytes below 0x21, '%'
// and 0x7F as %XX, so that every value is one printable word.
std::string save_format(const SavedGame& game);

// Reads a save's text; `disc` is the identity of the disc in play.
SaveRead save_parse(std::string_view text, std::string_view disc);

// The identity of the game disc in play, from its content: a 64-bit FNV-1a hash of STARTSHOT
// and the three name tables as 16 hexadecimal digits. A copy of the disc elsewhere has the
// same identity. Needs the file index and the name tables.
std::string disc_identity();

// The save file of a disc in the per-user directory `user_dir` (which ends in a separator).
std::string save_path(const std::string& user_dir, const std::string& disc);

// Reads the save file at `path`.
SaveRead save_read(const std::string& path, std::string_view disc);

// Writes the save at `path` whole or not at all. With `keep_previous`, a save already there is
// first copied to "<path without .save>.previous.save". False and *why when it fails.
bool save_write(const std::string& path, const SavedGame& game, bool keep_previous,
                std::string* why);

// Why a save cannot be used, in plain words ("is damaged (line 3: ...)", "belongs to another
// game disc", ...), to follow the file name.
std::string save_problem(const SaveRead& read);

// The save service of a run: the disc in play and its save file.
struct SaveState {
    std::string disc;
    std::string path;   // empty when there is no per-user directory
    bool ours = false;  // the file holds this run's own save (written or continued from)
};

extern SaveState saves;

// Works out the identity of the disc in play and its save file in `user_dir`.
void save_prepare(const std::string& user_dir);

// Saves the engine's position and the game language. A save of an earlier run that this run
// did not continue from is kept as the ".previous.save" beside it. False and *why on failure.
bool save_position(std::string* why);

// Goes to the saved position: its language (unless `keep_language`), then its shot from the
// beginning, the return stack and the generator. Empty on success, otherwise why not, to
// follow the file name ("does not exist", "is damaged (...)", ...); the game is then as it
// was (CD audio aside).
std::string save_continue(bool keep_language);
