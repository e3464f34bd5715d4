// Game file names: the three name tables and the resolution of a game name to a full path.
#pragma once

#include <string_view>

#include "base/name_map.h"

struct NameTables {
    NameMap file_map;   // kesp/files.map: game name -> location
    NameMap file_trn;   // kesp/files.trn: game name -> replacement game name
    NameMap music_sub;  // kesp/music.sub: music name -> substitute
    char language[64] = "english";
    char result[1200] = {};  // the last answer of resolve_game_file
};

extern NameTables name_tables;

// Sets the language directory name (lower-cased, at most 63 characters); empty keeps it.
void set_game_language(std::string_view language);

// Loads a table file found in the FileIndex into `map`: one entry per line, split at the
// first `separator`; the first definition of a key wins.
void load_name_table(NameMap& map, const char* table_name, char separator);

// Loads the game's three tables: kesp/files.map, kesp/files.trn and kesp/music.sub.
void load_name_tables();

// Adds the entries of a table's text (up to its end or a NUL byte) to `map`.
void parse_name_table(NameMap& map, std::string_view text, char separator);

// Backslashes become "/", leading and repeated slashes vanish; at most 511 characters.
void normalize_rel_path(std::string_view path, char (&out)[512]);

// The candidate path of a game name: volume prefixes dropped, "LANGUAGE_DIR:" replaced by the
// language, "kesp/" put in front when `prefix` is set; at most 599 characters.
void language_path(std::string_view name, bool prefix, char (&out)[600]);

// The full path of a game file, or nullptr. The answer lives in name_tables.result until the
// next call.
const char* resolve_game_file(const char* name);

// Empties the tables and restores "english" (the program loads them once; tests many times).
void name_tables_clear();
