// Writes the seed corpus of every fuzz target: one valid input per feature, made with the
// authoring library. Usage: make_corpus DIR
#include <cstdio>
#include <string>
#include <vector>

#include "author/files.h"
#include "targets.h"

namespace {

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes args(const std::vector<std::string>& list) {
    Bytes out;
    for (const std::string& a : list) {
        out.insert(out.end(), a.begin(), a.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"command_line/options", args({"--data", "cd", "--lang", "FRENCH", "--seed", "12",
                                       "--run-ms", "-5", "--screenshot", "x.png", "--trace"})},
        {"command_line/language_dir", args({"LANGUAGE_DIR=German//", "-cd", "--nofade"})},
        {"command_line/unknown", args({"--cd"})},
        {"command_line/decode", args({"--decode-voc", "in.voc", "out.wav"})},
        {"name_tables/map", text("french\nTITLE=pics/title.iff\nTALK=LANGUAGE_DIR:talk.voc\n"
                                 "title\ntalk\nunique.iff\ntwice.iff\nC:\\x\n")},
        {"name_tables/music", text("THEME !music\\theme.voc\r\n\r\nTHEME\n")},
    };
    for (const auto& [name, data] : seeds) {
        if (!write_file(dir + "/" + name, data)) {
            std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", dir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
