/*
 * Keeps one saved position per game disc as a small text file and reads it back with every fault
 * reported as a status. save_prepare fills the shared `saves` with the disc identity and file path
 * and must run before save_position or save_continue. save_position takes the engine's position
 * and the current language and writes them through save_format and save_write. save_continue goes
 * through save_read and save_parse, then restores the language and the position, and puts the old
 * language back if the restore fails. `saves.ours` decides whether the next write first keeps the
 * file already there as a ".previous.save" copy.
 */
#include "app/save.h"

#include <cstdio>
#include <filesystem>

#include "app/host.h"
#include "base/atomic_file.h"
#include "base/decimal.h"
#include "base/file_index.h"
#include "base/name_map.h"
#include "base/resolve.h"
#include "base/runtime.h"

namespace {

// The trailing space matters: the first line is this text followed straight by the decimal format
// version, as in "vornex save 1".
constexpr std::string_view kMagic = "vornex save ";
constexpr size_t NAME_MAX_LENGTH = SHOT_NAME_SIZE - 1;  // 65
constexpr size_t LANGUAGE_MAX_LENGTH = 63;

// Space, control bytes, '%' and DEL are escaped. Bytes from 0x80 up pass through unchanged, so an
// escaped value never holds a raw space.
bool needs_escape(unsigned char c) {
    return c <= 0x20 || c == '%' || c == 0x7F;
}

// Each escaped byte becomes '%' and two upper-case hex digits, so "a b%" is written as "a%20b%25".
std::string escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (needs_escape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// This is the inverse of escape, and it also accepts lower-case hex. It returns false on a '%'
// without two hex digits after it, such as "%2" or "%2g", or on a raw byte that escape would have
// encoded.
bool unescape(std::string_view text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out->push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (needs_escape(c)) {
            return false;
        } else {
            out->push_back(text[i]);
        }
    }
    return true;
}

// This is one FNV-1a round per byte: xor the byte in, then multiply by the 64-bit FNV prime,
// wrapping on overflow.
void fnv_bytes(uint64_t* h, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        *h ^= data[i];
        *h *= 0x100000001B3ull;
    }
}

// Adds one file of the disc to the hash: its tag, its length (all ones when it is missing)
// and its bytes.
void hash_file(uint64_t* h, uint8_t tag, const char* path) {
    uint64_t size = UINT64_MAX;
    FileBuffer data = path ? load_whole_file(path, &size) : nullptr;
    // size is set to all ones again after a failed load, whatever the load left in it. A null path
    // also lands here, so a missing file never hashes like an empty one.
    if (!data) size = UINT64_MAX;
    // The tag goes first, then the length as 8 little-endian bytes. A length of 300 gives 2C 01 00
    // 00 00 00 00 00.
    uint8_t head[9] = {tag};
    for (int i = 0; i < 8; ++i)
        head[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    fnv_bytes(h, head, sizeof head);
    if (data) fnv_bytes(h, data.get(), size);
}

// Looks the normalized relative path up in the file index. A null result is hashed as a missing
// file.
const char* table_path(const char* rel) {
    char normalized[512];
    normalize_rel_path(rel, normalized);
    return name_map_find(file_index.by_path, normalized);
}

}  // namespace

SaveState saves;

// The disc is written unescaped. Return names are written one line each, in stack order, and
// save_parse pushes them back in the same order.
std::string save_format(const SavedGame& game) {
    std::string out = std::string(kMagic) + std::to_string(SAVE_VERSION) + "\n";
    out += "disc = " + game.disc + "\n";
    out += "language = " + escape(game.language) + "\n";
    out += "shot = " + escape(game.position.shot) + "\n";
    out += "choice_seed = " + std::to_string(game.position.choice_seed) + "\n";
    for (const std::string& name : game.position.return_stack)
        out += "return = " + escape(name) + "\n";
    return out;
}

// Reads line by line, dropping a trailing '\r'. It stops at the first fault and clears the game on
// that path. A too-new version returns at once without reading the other lines. The disc is
// compared only after the whole file has parsed.
SaveRead save_parse(std::string_view text, std::string_view disc) {
    SaveRead r;
    auto damaged = [&r](int32_t line, const std::string& what) {
        r.status = SaveStatus::damaged;
        r.reason = line ? "line " + std::to_string(line) + ": " + what : what;
        r.game = SavedGame{};
        return r;
    };
    int32_t number = 0;
    bool seen_disc = false, seen_language = false, seen_shot = false, seen_seed = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        if (number == 1) {
            if (line.substr(0, kMagic.size()) != kMagic) return damaged(0, "not a vornex save");
            if (!parse_decimal(line.substr(kMagic.size()), &r.version) || r.version < 1)
                return damaged(1, "no format version");
            if (r.version > SAVE_VERSION) {
                r.status = SaveStatus::too_new;
                return r;
            }
            continue;
        }
        if (line.empty()) continue;
        // Only the first " = " splits the line. Any later raw space is left in the value, and
        // unescape then rejects it.
        size_t eq = line.find(" = ");
        if (eq == std::string_view::npos) return damaged(number, "not a \"key = value\" line");
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 3);
        std::string word;
        if (!unescape(value, &word)) return damaged(number, "a value that cannot be read");
        // Returns true only on the first call for a given flag, which marks each single-valued key
        // as seen.
        auto once = [&](bool* seen) {
            bool first = !*seen;
            *seen = true;
            return first;
        };
        if (key == "disc") {
            if (!once(&seen_disc)) return damaged(number, "a second disc");
            r.game.disc = word;
        } else if (key == "language") {
            if (!once(&seen_language)) return damaged(number, "a second language");
            if (word.empty() || word.size() > LANGUAGE_MAX_LENGTH)
                return damaged(number, "a language that cannot be used");
            r.game.language = word;
        } else if (key == "shot") {
            if (!once(&seen_shot)) return damaged(number, "a second shot");
            if (word.empty() || word.size() > NAME_MAX_LENGTH)
                return damaged(number, "a shot name that cannot be used");
            r.game.position.shot = word;
        } else if (key == "choice_seed") {
            if (!once(&seen_seed)) return damaged(number, "a second choice_seed");
            int16_t seed = 0;
            if (!parse_decimal(word, &seed)) return damaged(number, "a choice_seed out of range");
            r.game.position.choice_seed = seed;
        } else if (key == "return") {
            // An empty return name is accepted here, unlike an empty shot name.
            if (word.size() > NAME_MAX_LENGTH)
                return damaged(number, "a return name that cannot be used");
            // The stack may hold at most ENGINE_RETURN_STACK_SIZE names, so one more "return" line
            // makes the file damaged.
            if (r.game.position.return_stack.size() >= ENGINE_RETURN_STACK_SIZE)
                return damaged(number, "more return names than the stack holds");
            r.game.position.return_stack.push_back(word);
        } else {
            return damaged(number, "unknown key '" + std::string(key) + "'");
        }
    }
    // Only empty text gets here with no lines read. Text holding just "\n" fails the magic check
    // instead.
    if (number == 0) return damaged(0, "an empty file");
    if (!seen_disc || !seen_language || !seen_shot || !seen_seed)
        return damaged(0, "disc, language, shot or choice_seed is missing");
    // A complete, well-formed save of another disc is foreign, not damaged, and its game is
    // cleared as well.
    if (r.game.disc != disc) {
        r.status = SaveStatus::foreign;
        r.game = SavedGame{};
        return r;
    }
    r.status = SaveStatus::ok;
    return r;
}

std::string disc_identity() {
    // Starts from the FNV-1a offset basis. The tags 1 to 4 keep the four files apart in the hash,
    // so swapping two tables changes the result.
    uint64_t h = 0xCBF29CE484222325ull;
    hash_file(&h, 1, resolve_game_file("startshot"));
    hash_file(&h, 2, table_path("kesp/files.map"));
    hash_file(&h, 3, table_path("kesp/files.trn"));
    hash_file(&h, 4, table_path("kesp/music.sub"));
    char hex[17];
    // The hash is printed as 16 zero-padded lower-case hex digits.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string save_path(const std::string& user_dir, const std::string& disc) {
    return user_dir + "disc-" + disc + ".save";
}

SaveRead save_read(const std::string& path, std::string_view disc) {
    SaveRead r;
    std::error_code ec;
    // A path that cannot be found, or whose status fails, leaves the default `missing` status. A
    // dangling link counts as existing and then becomes `unreadable`.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return r;
    uint64_t size = 0;
    FileBuffer data = load_whole_file(path.c_str(), &size);
    if (!data) {
        r.status = SaveStatus::unreadable;
        return r;
    }
    return save_parse(std::string_view(reinterpret_cast<const char*>(data.get()), size), disc);
}

bool save_write(const std::string& path, const SavedGame& game, bool keep_previous,
                std::string* why) {
    if (keep_previous) {
        uint64_t size = 0;
        if (FileBuffer old = load_whole_file(path.c_str(), &size)) {
            std::string previous = path;
            // "disc-x.save" becomes "disc-x.previous.save". A path without ".save" gets
            // ".previous.save" added to the whole path.
            if (previous.size() >= 5 && previous.ends_with(".save"))
                previous.resize(previous.size() - 5);
            previous += ".previous.save";
            std::string_view bytes(reinterpret_cast<const char*>(old.get()), size);
            // If the copy fails, the function returns before the new save is written, so the old
            // save stays as it was.
            if (!write_file_atomically(previous, bytes, why)) return false;
        }
    }
    if (!write_file_atomically(path, save_format(game), why)) return false;
    // The host is told only after a successful write.
    host_user_files_written();
    return true;
}

std::string save_problem(const SaveRead& read) {
    switch (read.status) {
        case SaveStatus::ok:
            return "can be used";
        case SaveStatus::missing:
            return "does not exist";
        case SaveStatus::unreadable:
            return "cannot be read";
        case SaveStatus::damaged:
            return "is damaged (" + read.reason + ")";
        case SaveStatus::foreign:
            return "belongs to another game disc";
        case SaveStatus::too_new:
            return "was written by a newer vornex (format " + std::to_string(read.version) + ")";
    }
    // Reached only for a status value outside the enum.
    return {};
}

void save_prepare(const std::string& user_dir) {
    // Resetting `saves` also clears `ours`. The path stays empty when there is no per-user
    // directory, and the save calls then refuse.
    saves = SaveState{};
    saves.disc = disc_identity();
    if (!user_dir.empty()) saves.path = save_path(user_dir, saves.disc);
}

bool save_position(std::string* why) {
    if (saves.path.empty()) {
        set_reason(why, "there is no per-user directory");
        return false;
    }
    SavedGame game{saves.disc, name_tables.language, engine_position()};
    // Only the first save of a run that did not continue from this file keeps the earlier file as
    // ".previous.save". Later saves overwrite it.
    if (!save_write(saves.path, game, !saves.ours, why)) return false;
    saves.ours = true;
    return true;
}

std::string save_continue(bool keep_language) {
    if (saves.path.empty()) return "cannot be found: there is no per-user directory";
    SaveRead read = save_read(saves.path, saves.disc);
    if (read.status != SaveStatus::ok) return save_problem(read);
    // The current language is copied before it is switched, so a failed restore can put it back.
    char language[sizeof name_tables.language];
    text_copy(language, name_tables.language);
    if (!keep_language) set_game_language(read.game.language);
    // Any nonzero result from engine_restore counts as failure.
    if (engine_restore(read.game.position) != 0) {
        set_game_language(language);
        return "holds the shot '" + read.game.position.shot + "', which cannot be loaded";
    }
    // The file is now this run's own, so the next save overwrites it without keeping a copy.
    saves.ours = true;
    return {};
}
