// Decimal numbers in the user's text files (settings, saves, replays).
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// Reads `text` as one decimal number of type T: digits only, with a leading '-' for signed
// types; no spaces, no '+', nothing after it, nothing beyond T's range. *out is left alone
// when `text` is anything else.
template <typename T>
bool parse_decimal(std::string_view text, T* out) {
    T v{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || stop != end) return false;
    *out = v;
    return true;
}
