// The three name tables parsed from the input, then every input line resolved as a game name
// over a small game directory.
#include <string>
#include <string_view>

#include "author/files.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "targets.h"

namespace {

// The same name appears in two folders (a/twice.iff, b/twice.iff), beside a language folder and a
// nested path, so resolution meets duplicates and deep names.
const TempDir& game_directory() {
    static TempDir* dir = [] {
        auto* d = new TempDir("vornex-fuzz-names");
        for (const char* f :
             {"STARTSHOT", "kesp/files.map", "kesp/pics/title.iff", "kesp/english/talk.voc",
              "french/talk.voc", "a/twice.iff", "b/twice.iff", "deep/down/unique.iff"})
            write_file(*d / f, {});
        return d;
    }();
    return *dir;
}

}  // namespace

int fuzz_name_tables(const uint8_t* data, size_t size) {
    // The directory is indexed once per process; the name tables are cleared for every input.
    static bool indexed = false;
    if (!indexed) {
        index_directory(game_directory().str().c_str(), "", 0);
        indexed = true;
    }
    name_tables_clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line of the input sets the game language.
    if (!text.empty()) set_game_language(text.substr(0, text.find('\n')));
    // The whole text is parsed as each of the three tables: the first two split on '=', music_sub
    // on a space.
    parse_name_table(name_tables.file_map, text, '=');
    parse_name_table(name_tables.file_trn, text, '=');
    parse_name_table(name_tables.music_sub, text, ' ');
    size_t lines = 0;
    // At most 64 lines are resolved; a last line with no newline is still taken.
    while (!text.empty() && lines++ < 64) {
        size_t end = text.find('\n');
        std::string name(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        resolve_game_file(name.c_str());
        char out[600];
        language_path(name, true, out);
    }
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_name_tables)
