// The input as a settings file: read, written back around its own lines, and read again. The
// written file must read without a problem, give the same settings and be written the same
// way again; loading the input from disk must keep a bad file aside, never lose it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "author/files.h"
#include "targets.h"

namespace {

const TempDir& directory() {
    static TempDir* dir = new TempDir("vornex-fuzz-settings");
    return *dir;
}

}  // namespace

int fuzz_settings_file(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<SettingsProblem> problems;
    Settings s = settings_parse(text, &problems);
    std::string written = settings_format(s, text);
    std::vector<SettingsProblem> again;
    if (!(settings_parse(written, &again) == s) || !again.empty()) std::abort();
    if (settings_format(s, written) != written) std::abort();

    const std::string path = directory() / "settings.ini";
    write_file(path, Bytes(data, data + size));
    settings_load(path);
    if (!(settings.values == s)) std::abort();
    // A file with problems has been moved aside whole; a good one stays where it is.
    const std::string kept = path + ".bad";
    if (problems.empty() != std::filesystem::exists(path)) std::abort();
    if (!problems.empty() && read_file(kept) != Bytes(data, data + size)) std::abort();
    std::filesystem::remove(kept);
    std::filesystem::remove(path);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_settings_file)
