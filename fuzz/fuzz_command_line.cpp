// Argument vectors built from the input (NUL-separated), up to where start-up would begin.
#include <string>
#include <vector>

#include "app/options.h"
#include "targets.h"

int fuzz_command_line(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"vornex"};
    std::string current;
    // Each NUL ends an argument, so two NULs in a row give an empty argument; the vector stops at
    // 64 entries, the program name included, and later bytes are ignored.
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    // A trailing piece with no NUL after it still becomes the last argument; an empty one is not
    // added.
    if (!current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    Options options;
    parse_command_line(static_cast<int>(argv.size()), argv.data(), &options);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_command_line)
