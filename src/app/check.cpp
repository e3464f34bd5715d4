/*
 * Checks a game directory and draws its shot graph. It indexes the files, reads every shot file
 * once into a shared Disc, then walks the shot graph from the start shot once per language. The
 * Walker visits shots breadth first and builds a ShotGraph, while ShotChecker examines the
 * pictures, sounds, music and CD tracks each reachable shot names. The Disc caches shot reads and
 * file verdicts across walks, so a file is read and judged only once. merge folds the walks'
 * problems into one Report, printed as text or JSON, and run_disc_tools runs these steps in order
 * and can write one walk's graph as a DOT file.
 */
#include "app/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/data_dir.h"
#include "app/graph.h"
#include "base/file_index.h"
#include "base/name_map.h"
#include "base/platform.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "picture/picture.h"
#include "shot/shot.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/decode.h"

namespace {

// event_labels counts every timer event of a shot against this limit, so the 65th timer event gets
// an empty label and visit skips its avenues.
constexpr int MAX_TIMERS = 64;  // the engine schedules the first 64 timer events of a shot
// Up to this many shots that remember themselves, each return avenue gets an edge to each of
// them; with more, the return avenues lead to one node that stands for them all.
constexpr size_t MAX_RETURN_EDGES = 8;

// merge keys lines on the pair (group, message), so the same problem found in several languages
// becomes one line listing those languages.
struct Problem {
    std::string group;  // a shot file's path below the game directory, or what it is about
    std::string message;
};

// A shot file as read once for all walks.
struct ShotFile {
    ShotPtr shot;        // none when it cannot be read
    std::string reason;  // why it cannot be read
    std::string damage;  // what the reader read around
};

// What the disc holds, and what has been checked, across the walks of every language.
struct Disc {
    // The game directory as given; relative_path strips it and one separator from full paths.
    std::string dir;
    // Filled by shot_file; a failed read still leaves an entry, so a file is never read twice.
    std::map<std::string, ShotFile> shots;    // by full path
    std::vector<std::string> shot_files;      // full paths of the disc's shot files, by path
    std::set<std::string> language_refs;      // "LANGUAGE_DIR:" paths, normalised, lower case
    // Keyed by the path examine receives; an empty verdict means nothing was found wrong.
    std::map<std::string, std::string> seen;  // full path -> "" or what is wrong with it
    std::set<std::string> files;              // every file checked
    // Counted only while Walk::first is set, so each cue counts once however many languages are
    // walked.
    int cd_cues = 0;                          // CD cues that play a track (first walk)
};

// One walk through the shot graph in one language.
struct Walk {
    std::string language;
    bool first = false;        // the first walk counts the CD cues
    bool check_files = false;  // examine the files the shots name (not for the graph alone)
    ShotGraph graph;
    // Ids are relative paths for shots, "missing: NAME" for unresolved targets, and fixed ids such
    // as "end of play" and "return" for shared nodes.
    std::map<std::string, size_t> node_of;  // node id -> index
    std::vector<Problem> problems;
    std::set<std::string> reached;    // full paths of reachable shots
    // merge uses this so that an unreadable file a walk already tried is not reported a second
    // time.
    std::set<std::string> attempted;  // full paths of shot files read on the way
    std::set<std::string> dead_ends;  // full paths
};

// The path of a file below the game directory, with "/" between components.
std::string relative_path(const Disc& disc, const std::string& full) {
    // Only a path longer than the directory and starting with it is shortened, so a path outside
    // the directory keeps its full form, with only its separators changed.
    std::string rel = full;
    if (rel.size() > disc.dir.size() && rel.compare(0, disc.dir.size(), disc.dir) == 0)
        rel = rel.substr(disc.dir.size() + 1);
    std::replace(rel.begin(), rel.end(), PLATFORM_SEPARATOR, '/');
    return rel;
}

// A position in CD frames as mm:ss:ff.
std::string msf(int64_t frames) {
    // Pads to two digits only below 10, so minutes over 99 print in full.
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // At 75 frames a second and 4500 a minute, 4576 frames gives 4576/4500 = 1, 4576/75 = 61 % 60
    // = 1 and 4576 % 75 = 1, which is "01:01:01".
    return two(frames / 4500) + ":" + two(frames / 75 % 60) + ":" + two(frames % 75);
}

// ---- Reading shot files.

ShotFile& shot_file(Disc& disc, const std::string& path) {
    // A repeated call returns the cached entry, whether or not the first read succeeded.
    auto [it, fresh] = disc.shots.try_emplace(path);
    if (!fresh) return it->second;
    uint64_t size = 0;
    FileBuffer data = load_whole_file(path.c_str(), &size);
    if (!data) {
        it->second.reason = "cannot be read";
        return it->second;
    }
    // On failure shot stays empty and shot_parse fills reason; damage gets what was read around
    // even when parsing succeeds.
    it->second.shot =
        shot_parse(data.get(), static_cast<size_t>(size), &it->second.reason, &it->second.damage);
    return it->second;
}

// Reads only the first 12 bytes and accepts either of two headers; a file shorter than 12 bytes
// never counts as a shot file.
bool has_shot_magic(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char head[12] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 12 &&
           ((std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "DTV3", 4) == 0) ||
            std::memcmp(head, "VER2SHOTSCNF", 12) == 0);
}

void note_language_ref(Disc& disc, std::string_view name) {
    // Names without a volume, and names whose volume is anything other than language_dir in any
    // case, add nothing.
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return;
    std::string volume(name.substr(0, colon));
    for (char& c : volume)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (volume != "language_dir") return;
    char normalized[512];
    // The rest is normalised and lower-cased so it can be compared with the index keys that
    // disc_languages splits.
    normalize_rel_path(name.substr(colon + 1), normalized);
    std::string ref = normalized;
    for (char& c : ref)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!ref.empty()) disc.language_refs.insert(ref);
}

// Reads every shot file of the disc (every file that starts like one) and notes the names
// that go through a language directory.
void scan_disc(Disc& disc) {
    // Walks the hash slots of the file index, whose order is arbitrary; the sort below gives
    // shot_files a stable order.
    for (const NameMapSlot& slot : file_index.by_path.slots) {
        if (!slot.used || !has_shot_magic(slot.value.c_str())) continue;
        disc.shot_files.push_back(slot.value);
        disc.files.insert(slot.value);
        const ShotFile& file = shot_file(disc, slot.value);
        // An unreadable shot file stays in shot_files, so merge can still report it.
        if (!file.shot) continue;
        const Shot& shot = *file.shot;
        note_language_ref(disc, shot.picture);
        for (const char* overlay : shot.overlays)
            note_language_ref(disc, overlay);
        if (shot.audio_cue) note_language_ref(disc, shot.audio_cue->name);
        for (const ShotEvent& event : shot.events) {
            for (const Avenue& avenue : event.avenues) {
                note_language_ref(disc, avenue.target);
                if (avenue.audio_cue) note_language_ref(disc, avenue.audio_cue->name);
            }
        }
    }
    // Ordering by relative path makes the walk's unreachable seeds and merge's lines come out the
    // same from run to run.
    std::sort(disc.shot_files.begin(), disc.shot_files.end(),
              [&disc](const std::string& a, const std::string& b) {
                  return relative_path(disc, a) < relative_path(disc, b);
              });
    // Names in the two file name tables can also lead into a language directory, so they count as
    // references too.
    for (const NameMap* table : {&name_tables.file_map, &name_tables.file_trn})
        for (const NameMapSlot& slot : table->slots)
            if (slot.used) note_language_ref(disc, slot.value);
}

// The languages the disc has: every directory, in the game directory or in KESP, that holds a
// file some "LANGUAGE_DIR:" name leads to. English comes first, the others by name.
std::vector<std::string> disc_languages(const Disc& disc) {
    std::set<std::string> found;
    for (const NameMapSlot& slot : file_index.by_path.slots) {
        if (!slot.used) continue;
        std::string_view key = slot.key;
        // For a key "kesp/german/a/b" this branch tests "a/b" and records "german"; the branch
        // below skips keys under "kesp".
        if (key.starts_with("kesp/")) {
            const std::string_view rest = key.substr(5);
            const size_t slash = rest.find('/');
            if (slash != std::string_view::npos && slash > 0 &&
                disc.language_refs.count(std::string(rest.substr(slash + 1))))
                found.insert(std::string(rest.substr(0, slash)));
        }
        // For a key "french/a/b" this tests "a/b" and records "french". Only the first directory
        // level counts, and keys with no slash or a leading slash are skipped.
        const size_t slash = key.find('/');
        if (slash != std::string_view::npos && slash > 0 && key.substr(0, slash) != "kesp" &&
            disc.language_refs.count(std::string(key.substr(slash + 1))))
            found.insert(std::string(key.substr(0, slash)));
    }
    std::vector<std::string> languages;
    // erase returns how many it removed, so English leads only when it was found; the rest follow
    // in the set's sorted order.
    if (found.erase("english")) languages.push_back("english");
    languages.insert(languages.end(), found.begin(), found.end());
    return languages;
}

// ---- Checking the files a shot names.

class ShotChecker {
  public:
    // Collects the problems of one shot, under its node id, into the walk; file verdicts go
    // through the Disc so every walk shares them.
    ShotChecker(Disc& disc, Walk& walk, std::string group)
        : disc_(disc), walk_(walk), group_(std::move(group)) {}

    void problem(const std::string& context, const std::string& message) {
        // An empty context gives the bare message; otherwise it reads, for example, "timer 3:
        // sound 'x' is missing".
        walk_.problems.push_back({group_, context.empty() ? message : context + ": " + message});
    }

    void picture(const std::string& context, const char* what, const char* name, bool main) {
        // An empty name is a problem only for the main picture; an empty overlay name is ignored.
        if (!*name) {
            if (main) problem(context, "names no main picture");
            return;
        }
        const std::string label = std::string(what) + " '" + name + "'";
        // A missing file is not cached, so every shot that names it reports it.
        const char* found = resolve_game_file(name);
        if (!found) {
            problem(context, label + " is missing");
            return;
        }
        // The verdict is cached by the resolved path, so a picture shared by many shots or
        // languages is decoded once.
        const std::string& result = examine(found, [](const std::string& path) {
            std::string why, damage;
            PicturePtr picture = picture_load(path.c_str(), &why, &damage);
            if (!picture) return "cannot be read: " + why;
            // Every frame as play shows them: each delta goes into the set at the back.
            picture_rewind(picture.get());
            // Applying every frame in turn lets damage from any frame collect into one message.
            for (int32_t n = 0; n < picture->frame_count; ++n) {
                picture_apply_frame(picture.get(), n, &damage);
                picture_flip(picture.get());
            }
            // The verdict is appended to the label, giving for example "picture 'x' is <damage>";
            // an empty verdict reports nothing.
            return damage.empty() ? std::string() : "is " + damage;
        });
        if (!result.empty()) problem(context, label + " " + result);
    }

    void audio(const std::string& context, const AudioCue* cue) {
        if (!cue) return;
        // Only the two sound kinds and music are checked; cues of any other kind add no problems.
        if (cue->kind == AUDIO_SOUND_A || cue->kind == AUDIO_SOUND_B) {
            const std::string label = std::string("sound '") + cue->name + "'";
            const char* found = resolve_game_file(cue->name);
            if (!found) {
                problem(context, label + " is missing");
                return;
            }
            const std::string& result = examine(found, [](const std::string& path) {
                std::string why, damage;
                if (!sample_file_load(path.c_str(), 1, &why, &damage))
                    return "cannot be read: " + why;
                return damage.empty() ? std::string() : "is " + damage;
            });
            if (!result.empty()) problem(context, label + " " + result);
        } else if (cue->kind == AUDIO_MUSIC) {
            const std::string label = std::string("music '") + cue->name + "'";
            // Music names go through the MUSIC.SUB table; a substitute naming a file starts with
            // '!', and the text after it is what music_file_find looks up.
            const char* sub = name_map_find(name_tables.music_sub, cue->name);
            if (!sub) {
                problem(context, label + " has no entry in MUSIC.SUB");
                return;
            }
            if (sub[0] != '!') {
                problem(context, label + " has a substitute that is not a file: '" + sub + "'");
                return;
            }
            const std::string file = label + ": its file '" + (sub + 1) + "' (MUSIC.SUB)";
            const char* found = music_file_find(sub + 1);
            if (!found) {
                problem(context, file + " is missing");
                return;
            }
            const std::string& result = examine(found, [](const std::string& path) {
                std::string why, damage;
                if (voc_load(path.c_str(), &why, &damage).empty()) return "cannot be read: " + why;
                return damage.empty() ? std::string() : "is " + damage;
            });
            if (!result.empty()) problem(context, file + " " + result);
        }
    }

    void cd(const std::string& context, const CdCue* cue) {
        // Cues whose mode lies outside the range from CD_MODE_TRACK_A to CD_MODE_RANGE neither
        // count nor get checked.
        if (!cue || cue->mode < CD_MODE_TRACK_A || cue->mode > CD_MODE_RANGE) return;
        // Counted before the availability test, so cd_problems can still say how many cues play
        // nothing when there is no usable CUE sheet.
        if (walk_.first) ++disc_.cd_cues;
        if (!cd_audio.cd_available) return;  // one line for the whole disc
        const int32_t n = cue->track;
        const std::string label = "CD track " + std::to_string(n);
        // A track needs a number from 1 to CD_TRACK_COUNT - 1 and a path on the loaded sheet.
        if (n < 1 || n >= CD_TRACK_COUNT || !cd_audio.tracks[n].path[0]) {
            problem(context, label + " is not on the CUE sheet");
            return;
        }
        const CdTrack& track = cd_audio.tracks[n];
        // The track file counts as checked even though it does not go through examine.
        disc_.files.insert(track.path);
        if (!track.is_audio) {
            problem(context, label + " is not an audio track");
            return;
        }
        // A negative length stands for a track file that cannot be read.
        const int64_t length = cd_track_length(n);
        if (length < 0) {
            problem(context, label + ": its file " + track.path + " cannot be read");
            return;
        }
        if (cue->mode == CD_MODE_RANGE) {
            // Times become frames as (minutes * 60 + seconds) * 75 + frames. For example, 0:10:00
            // to 2:00:00 is 750 to 9000 frames, and on a 6000-frame track this reports a run past
            // the end at "01:20:00".
            const int64_t start =
                (int64_t{cue->start_minute} * 60 + cue->start_second) * 75 + cue->start_frame;
            const int64_t end =
                (int64_t{cue->end_minute} * 60 + cue->end_second) * 75 + cue->end_frame;
            // A range whose end is not after its start is not checked.
            if (end > start && end > length)
                problem(context, label + ": the range " + msf(start) + " to " + msf(end) +
                                     " runs past the end of the track (" + msf(length) + ")");
        } else if (length == 0) {
            problem(context, label + " holds no audio");
        }
    }

  private:
    // What is wrong with a file, examined once for every shot that names it.
    template <class Examine>
    const std::string& examine(const char* path, Examine how) {
        // The callback gets the map's own key, and the returned reference stays valid because
        // std::map never moves its entries.
        auto [it, fresh] = disc_.seen.try_emplace(path);
        if (fresh) {
            disc_.files.insert(path);
            it->second = how(it->first);
        }
        return it->second;
    }

    Disc& disc_;
    Walk& walk_;
    std::string group_;
};

// ---- The walk.

// What takes an event's avenues: its trigger, or none when nothing ever fires it (a second
// event of a key the first one already takes, a timer after the 64th, an event that is
// neither a hotspot nor a key, button or timer).
std::vector<std::string> event_labels(const Shot& shot) {
    std::vector<std::string> labels;
    bool kind_taken[EVENT_TIMER] = {};
    int timers = 0;
    for (size_t i = 0; i < shot.events.size(); ++i) {
        const ShotEvent& e = shot.events[i];
        // The number is the event's 1-based position among all events, so the third event, if it
        // is a timer, becomes "timer 3".
        const std::string number = std::to_string(i + 1);
        std::string label;
        // Only the first event of each button or key kind takes a label, which is what kind_taken
        // tracks.
        if (e.kind >= EVENT_BUTTON_B && e.kind <= EVENT_KEY_ENTER && !kind_taken[e.kind]) {
            kind_taken[e.kind] = true;
            if (e.kind == EVENT_BUTTON_B)
                label = "button B";
            else if (e.kind == EVENT_KEY_ESCAPE)
                label = "Escape";
            else if (e.kind == EVENT_KEY_ENTER)
                label = "Enter";
            else
                label = "key " + std::to_string(e.kind - EVENT_KEY_0);
        } else if (e.kind == EVENT_TIMER && timers++ < MAX_TIMERS) {
            label = "timer " + number;
        } else if (e.point_count >= 2 && !e.points.empty()) {
            label = "hotspot " + number;
        }
        labels.push_back(label);
    }
    return labels;
}

// Walks the shot graph breadth first through queue_. paths_ and ways_out_ run parallel to
// graph.nodes and are resized as nodes are added. run drains the start shot's reachable part
// first, then seeds every remaining readable shot as unreachable, and finally settles the return
// avenues.
class Walker {
  public:
    Walker(Disc& disc, Walk& walk, const Options& options)
        : disc_(disc), walk_(walk), options_(options) {}

    void run() {
        // Resolution depends on the language set by walk_language, so the start shot can be found
        // in one language and missing in another.
        const char* start = resolve_game_file(options_.start_shot.c_str());
        if (!start) {
            walk_.problems.push_back(
                {options_.start_shot, "the start shot is missing (no such shot file)"});
        } else {
            const std::string path = start;
            const ShotFile& file = shot_file(disc_, path);
            // Recorded as attempted even when unreadable, so merge does not report the same file
            // again.
            walk_.attempted.insert(path);
            if (!file.shot) {
                walk_.problems.push_back(
                    {relative_path(disc_, path), "the start shot cannot be read: " + file.reason});
            } else {
                queue_.push_back(shot_node(path, options_.start_shot, true));
            }
        }
        drain();
        // The shots nothing leads to are read too (for the graph), as unreachable ones.
        for (const std::string& path : disc_.shot_files) {
            // Skips shots that already have a node and unreadable files, which merge reports
            // itself.
            if (walk_.node_of.count(relative_path(disc_, path)) || !disc_.shots[path].shot)
                continue;
            std::string name = relative_path(disc_, path);
            // The node name is the file name after the last '/'; with no slash, npos + 1 wraps to
            // 0 and the whole path is kept.
            name = name.substr(name.rfind('/') + 1);
            queue_.push_back(shot_node(path, name, false));
            // Draining after each seed gives its descendants unreachable nodes before the next
            // file is considered, so they are not seeded again.
            drain();
        }
        finish_returns();
    }

  private:
    // A return avenue is held until every rememberer is known, because its edges depend on all of
    // them.
    struct Return {
        size_t from;
        std::string label;
    };

    // A node is new when its id is new, and it takes the next index; for an existing id, its kind
    // and name stay as first set.
    size_t node(GraphNodeKind kind, const std::string& id, const std::string& name) {
        auto [it, fresh] = walk_.node_of.try_emplace(id, walk_.graph.nodes.size());
        if (fresh) {
            GraphNode n;
            n.kind = kind;
            n.id = id;
            n.name = name;
            walk_.graph.nodes.push_back(n);
        }
        return it->second;
    }

    size_t shot_node(const std::string& path, const std::string& name, bool reachable) {
        const size_t index = node(GraphNodeKind::shot, relative_path(disc_, path), name);
        GraphNode& n = walk_.graph.nodes[index];
        n.reachable = reachable;
        // Keeps paths_ as long as nodes, since node() may have just appended one.
        paths_.resize(walk_.graph.nodes.size());
        paths_[index] = path;
        if (reachable) walk_.reached.insert(path);
        return index;
    }

    // The dedup key appends "^" and "<" to the label, so two "key 1" avenues to the same shot give
    // one edge, while the same label with a different flag gives another.
    void edge(size_t from, size_t to, const std::string& label, bool remember, bool back) {
        if (!edges_.insert({from, to, label + (remember ? "^" : "") + (back ? "<" : "")}).second)
            return;
        walk_.graph.edges.push_back({from, to, label, remember, back});
    }

    // FIFO order makes the visit breadth first, and visit may push more nodes while this loop
    // runs.
    void drain() {
        while (!queue_.empty()) {
            const size_t index = queue_.front();
            queue_.pop_front();
            visit(index);
        }
    }

    // The target of a shot avenue: its node, queued when it is new. Problems go to `checker`.
    size_t target(const char* name, bool reachable, const std::string& context,
                  ShotChecker& checker) {
        const std::string label = std::string("avenue to shot '") + name + "'";
        const char* found = resolve_game_file(name);
        // An unresolved target becomes a "missing: NAME" node shared by every shot naming it; the
        // problem is reported only from reachable shots.
        if (!found) {
            if (reachable) checker.problem(context, label + ": no such shot");
            const size_t index =
                node(GraphNodeKind::missing, std::string("missing: ") + name, name);
            walk_.graph.nodes[index].reason = "no such shot";
            return index;
        }
        const std::string path = found;
        const std::string id = relative_path(disc_, path);
        const ShotFile& file = shot_file(disc_, path);
        walk_.attempted.insert(path);
        if (!file.shot) {
            if (reachable) checker.problem(context, label + " cannot be read: " + file.reason);
            // An unreadable target gets a missing node under its relative path, with the read
            // failure as its reason.
            const size_t index = node(GraphNodeKind::missing, id, name);
            walk_.graph.nodes[index].reason = "cannot be read: " + file.reason;
            return index;
        }
        // A known shot is returned without queueing it again, so each shot is visited once and
        // keeps the reachable flag from its first discovery.
        if (auto it = walk_.node_of.find(id); it != walk_.node_of.end()) return it->second;
        const size_t index = shot_node(path, name, reachable);
        queue_.push_back(index);
        return index;
    }

    void visit(size_t index) {
        // Copied, not referenced, because target can grow paths_ through shot_node and move its
        // strings.
        const std::string path = paths_[index];
        const bool reachable = walk_.graph.nodes[index].reachable;
        const Shot& shot = *disc_.shots[path].shot;
        walk_.graph.nodes[index].picture = shot.picture;
        ShotChecker checker(disc_, walk_, walk_.graph.nodes[index].id);
        // Named files are examined only for reachable shots, and only when checking rather than
        // only drawing the graph.
        const bool checking = reachable && walk_.check_files;
        if (checking) {
            if (!disc_.shots[path].damage.empty())
                checker.problem("", "shot file is " + disc_.shots[path].damage);
            checker.picture("", "picture", shot.picture, true);
            for (const char* overlay : shot.overlays)
                checker.picture("", "overlay", overlay, false);
            checker.audio("", shot.audio_cue.get());
            checker.cd("", shot.cd_cue.get());
        }
        // Any avenue to another node, quit and reset avenues set this; external avenues do not,
        // and return avenues are settled in finish_returns.
        bool way_out = false;
        const std::vector<std::string> labels = event_labels(shot);
        for (size_t e = 0; e < shot.events.size(); ++e) {
            const std::string& label = labels[e];
            if (label.empty()) continue;
            for (const Avenue& avenue : shot.events[e].avenues) {
                const bool remember = (avenue.flags & AVENUE_REMEMBER) != 0;
                if (checking) {
                    checker.audio(label, avenue.audio_cue.get());
                    checker.cd(label, avenue.cd_cue.get());
                }
                // A shot remembers itself when any labelled avenue carries the flag, whatever that
                // avenue's action is.
                if (remember) rememberers_.insert(index);
                switch (avenue.action) {
                    case ACTION_SHOT: {
                        const size_t to = target(avenue.target, reachable, label, checker);
                        edge(index, to, label, remember, false);
                        // An avenue back to the same shot is not a way out; one to any other node,
                        // a missing one included, is.
                        way_out = way_out || to != index;
                        break;
                    }
                    case ACTION_RETURN:
                        returns_.push_back({index, label});
                        break;
                    case ACTION_QUIT:
                    case ACTION_RESET:
                        edge(index, node(GraphNodeKind::end, "end of play", "end of play"), label,
                             remember, false);
                        way_out = true;
                        break;
                    case ACTION_EXTERNAL:
                        edge(index,
                             node(GraphNodeKind::external,
                                  std::string("external: ") + avenue.target, avenue.target),
                             label, remember, false);
                        break;
                    default:
                        break;
                }
            }
        }
        // The nodes list may have grown during this visit, so the vector is resized before the
        // store.
        ways_out_.resize(walk_.graph.nodes.size());
        ways_out_[index] = way_out;
    }

    // A return avenue goes back to a shot that remembered itself: any shot that can.
    void finish_returns() {
        ways_out_.resize(walk_.graph.nodes.size());
        // A return counts as a way out only when at least one reachable shot remembers itself.
        bool reachable_rememberer = false;
        for (size_t r : rememberers_)
            reachable_rememberer = reachable_rememberer || walk_.graph.nodes[r].reachable;
        const bool one_node = rememberers_.size() > MAX_RETURN_EDGES;
        for (const Return& ret : returns_) {
            if (one_node) {
                const std::string name = "back to the shot that remembered (" +
                                         std::to_string(rememberers_.size()) + " shots can)";
                edge(ret.from, node(GraphNodeKind::back, "return", name), ret.label, false, true);
            } else {
                // From a reachable shot, returns lead only to reachable rememberers; from an
                // unreachable one, they lead to every rememberer.
                for (size_t r : rememberers_)
                    if (walk_.graph.nodes[r].reachable || !walk_.graph.nodes[ret.from].reachable)
                        edge(ret.from, r, ret.label, false, true);
            }
            if (reachable_rememberer) ways_out_[ret.from] = true;
        }
        for (size_t i = 0; i < walk_.graph.nodes.size(); ++i) {
            GraphNode& n = walk_.graph.nodes[i];
            // A dead end is a reachable shot node with no way out; missing, end, external and back
            // nodes are never marked.
            if (n.kind != GraphNodeKind::shot || !n.reachable || ways_out_[i]) continue;
            n.dead_end = true;
            walk_.dead_ends.insert(paths_[i]);
            walk_.problems.push_back(
                {n.id, "dead end: no hotspot, key, button or timer leads out of this shot"});
        }
    }

    Disc& disc_;
    Walk& walk_;
    const Options& options_;
    std::deque<size_t> queue_;
    std::vector<std::string> paths_;  // full path of each shot node
    std::vector<bool> ways_out_;
    std::set<size_t> rememberers_;
    std::vector<Return> returns_;
    std::set<std::tuple<size_t, size_t, std::string>> edges_;
};

Walk walk_language(Disc& disc, const Options& options, const std::string& language, bool first) {
    // Sets the global language that file resolution uses. Disc caches are keyed by full path, so
    // files shared by several languages are read and examined only once.
    set_game_language(language);
    Walk walk;
    walk.language = language;
    walk.first = first;
    walk.check_files = options.check;
    Walker(disc, walk, options).run();
    return walk;
}

// ---- The report.

struct Line {
    Problem problem;
    std::vector<std::string> languages;  // where it was found
};

struct Report {
    std::vector<std::string> languages;
    std::vector<Line> lines;  // grouped by shot, in the order the first walk met them
    // Summary counts taken over every walk: a shot reached in any language counts as reachable.
    size_t shots_read = 0, reachable = 0, unreachable = 0, dead_ends = 0, files_checked = 0;
};

Report merge(const Disc& disc, const std::vector<Walk>& walks, std::vector<Problem> disc_lines) {
    Report report;
    std::vector<std::string> groups;
    std::map<std::string, std::vector<size_t>> by_group;  // group -> indexes into lines
    std::map<std::pair<std::string, std::string>, size_t> index;
    auto add = [&](const Problem& p, const std::string& language) {
        // The first time a (group, message) pair is seen it opens a line; every later time it only
        // adds the language to that line.
        auto [it, fresh] = index.try_emplace({p.group, p.message}, report.lines.size());
        if (fresh) {
            report.lines.push_back({p, {}});
            if (!by_group.count(p.group)) groups.push_back(p.group);
            by_group[p.group].push_back(it->second);
        }
        report.lines[it->second].languages.push_back(language);
    };
    // Disc-wide problems are added once per walk, so they list every language and print without an
    // "(in ...)" suffix.
    for (const Problem& p : disc_lines)
        for (const Walk& w : walks)
            add(p, w.language);
    std::set<std::string> reached, attempted, dead;
    for (const Walk& w : walks) {
        report.languages.push_back(w.language);
        for (const Problem& p : w.problems)
            add(p, w.language);
        reached.insert(w.reached.begin(), w.reached.end());
        attempted.insert(w.attempted.begin(), w.attempted.end());
        dead.insert(w.dead_ends.begin(), w.dead_ends.end());
    }
    // Shot files no walk reached.
    for (const std::string& path : disc.shot_files) {
        if (reached.count(path)) continue;
        const ShotFile& file = disc.shots.at(path);
        const std::string group = relative_path(disc, path);
        if (file.shot) {
            for (const Walk& w : walks)
                add({group, "unreachable from the start shot"}, w.language);
        } else if (!attempted.count(path)) {
            for (const Walk& w : walks)
                add({group, "shot file cannot be read: " + file.reason}, w.language);
        }
    }
    // Groups come in order of their first problem, and lines within a group in the order they were
    // added.
    std::vector<Line> ordered;
    for (const std::string& g : groups)
        for (size_t i : by_group[g])
            ordered.push_back(report.lines[i]);
    report.lines = std::move(ordered);
    for (const std::string& path : disc.shot_files)
        report.shots_read += disc.shots.at(path).shot != nullptr;
    report.reachable = reached.size();
    // The subtraction is clamped at zero; for example, 10 shots read and 7 reached give 3
    // unreachable.
    report.unreachable = report.shots_read - std::min(report.shots_read, report.reachable);
    report.dead_ends = dead.size();
    report.files_checked = disc.files.size();
    return report;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

void print_text(const Report& report) {
    for (const Line& line : report.lines) {
        std::string text = line.problem.group + ": " + line.problem.message;
        // A line names its languages only when fewer languages than were walked found it.
        if (line.languages.size() < report.languages.size())
            text += " (in " + join(line.languages) + ")";
        std::printf("%s\n", text.c_str());
    }
    auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    const std::string summary =
        "check: " + count(report.shots_read, "shot", "shots") + " read, " +
        std::to_string(report.reachable) + " reachable, " + std::to_string(report.unreachable) +
        " unreachable, " + count(report.dead_ends, "dead end", "dead ends") + ", " +
        count(report.files_checked, "file", "files") + " checked, " +
        count(report.lines.size(), "problem", "problems") + " (" + join(report.languages) + ")";
    std::printf("%s\n", summary.c_str());
}

// A JSON string; the game's 8-bit names are taken as Latin-1.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string json_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + json_string(items[i]);
    return out + "]";
}

void print_json(const Report& report) {
    std::string out = "{\n  \"languages\": " + json_list(report.languages) + ",\n";
    out += "  \"problems\": [";
    for (size_t i = 0; i < report.lines.size(); ++i) {
        const Line& line = report.lines[i];
        out += std::string(i ? "," : "") + "\n    {\"shot\": " + json_string(line.problem.group) +
               ", \"message\": " + json_string(line.problem.message) +
               ", \"languages\": " + json_list(line.languages) + "}";
    }
    // An empty list closes on the same line as its opening bracket.
    out += report.lines.empty() ? "],\n" : "\n  ],\n";
    out += "  \"summary\": {\"shots_read\": " + std::to_string(report.shots_read) +
           ", \"reachable\": " + std::to_string(report.reachable) +
           ", \"unreachable\": " + std::to_string(report.unreachable) +
           ", \"dead_ends\": " + std::to_string(report.dead_ends) +
           ", \"files_checked\": " + std::to_string(report.files_checked) +
           ", \"problems\": " + std::to_string(report.lines.size()) + "}\n}\n";
    std::fputs(out.c_str(), stdout);
}

// CD audio as a whole: without a usable CUE sheet every CD cue plays nothing.
std::vector<Problem> cd_problems(const Disc& disc) {
    // Reports only when some cue plays a track and no usable CUE sheet was loaded; listed tells a
    // sheet whose tracks cannot be read from no sheet at all.
    if (cd_audio.cd_available || disc.cd_cues == 0) return {};
    bool listed = false;
    for (int32_t t = 1; t < CD_TRACK_COUNT; ++t)
        listed = listed || cd_audio.tracks[t].path[0];
    // For example, 3 cues give "3 CD cues play nothing" and 1 cue gives "1 CD cue plays nothing".
    const std::string cues = std::to_string(disc.cd_cues) + " CD cue" +
                             (disc.cd_cues == 1 ? " plays" : "s play") + " nothing";
    return {{"CD audio", listed ? "the CUE sheet's audio tracks cannot be read (" + cues + ")"
                                : "no CUE sheet with audio tracks was found (" + cues +
                                      "; name one with --cd FILE.cue)"}};
}

}  // namespace

// Returns 1 when no game directory is found, when it yields no files, when the check finds any
// problem, or when the graph cannot be written.
int run_disc_tools(const Options& options) {
    const char* area = options.check ? "check" : "graph";
    std::optional<std::string> dir = options.data_dir ? options.data_dir : find_data_dir();
    if (!dir) {
        std::fprintf(stderr, "%s: cannot find the game files; use --data DIR\n", area);
        return 1;
    }
    Disc disc;
    disc.dir = *dir;
    // Fills the global file index that resolution, scan_disc and disc_languages all read, so it
    // must run before them.
    index_directory(disc.dir.c_str(), "", 0);
    if (file_index.by_path.count == 0) {
        std::fprintf(stderr, "%s: cannot read the game files in %s\n", area, disc.dir.c_str());
        return 1;
    }
    load_name_tables();
    // The CUE sheet is loaded only when checking; cd() reads it through cd_audio.
    if (options.check) cue_sheet_load(options.cd_sheet, disc.dir.c_str());
    scan_disc(disc);

    // The languages: the one asked for, else every one the disc has.
    std::string asked = options.language.empty() ? std::string("english") : options.language;
    for (char& c : asked)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> languages;
    // A language named on the command line means a single walk; otherwise every language the disc
    // has is walked.
    if (options.check && !options.language_given) languages = disc_languages(disc);
    if (languages.empty()) languages.push_back(asked);

    int status = 0;
    std::vector<Walk> walks;
    if (options.check) {
        for (const std::string& language : languages)
            walks.push_back(walk_language(disc, options, language, walks.empty()));
        const Report report = merge(disc, walks, cd_problems(disc));
        if (options.json)
            print_json(report);
        else
            print_text(report);
        std::fflush(stdout);
        status = report.lines.empty() ? 0 : 1;
    }
    if (options.graph_file) {
        // The graph reuses the checking walk of the asked language; when there is none, as in a
        // graph-only run, that language is walked once more.
        const Walk* walk = nullptr;
        for (const Walk& w : walks)
            if (w.language == asked) walk = &w;
        Walk own;
        if (!walk) {
            // This extra walk counts CD cues only when no walk has run yet, and it examines files
            // only when checking.
            own = walk_language(disc, options, asked, walks.empty());
            walk = &own;
        }
        std::string error;
        if (!graph_write_file(*options.graph_file, graph_dot(walk->graph), &error)) {
            std::fprintf(stderr, "graph: %s\n", error.c_str());
            status = 1;
        }
    }
    return status;
}
