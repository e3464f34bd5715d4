/*
 * Turns fixed-width byte fields into trimmed C strings and VER2SHOT avenue names into Avenue
 * values, matching the keywords exactly after an optional "^" is stripped.
 */
#include "shot/names.h"

#include "base/runtime.h"

int read_name_field(const ByteCursor& field, char (&out)[FILE_NAME_SIZE]) {
    size_t n = 0;
    while (n < NAME_FIELD_WIDTH - 1) {
        uint8_t c = field.u8_at(n);
        if (c == 0) break;
        out[n++] = static_cast<char>(c);
    }
    // Blanks are trimmed only after the copy ends, so "ab  " followed by a NUL gives "ab" with
    // length 2.
    while (n > 0 && out[n - 1] == ' ')
        --n;
    out[n] = '\0';
    return static_cast<int>(n);
}

Avenue avenue_from_name(std::string_view name) {
    Avenue avenue;
    avenue.weight = 1;
    // The "^" is removed before matching, so "^Quit" gives a quit that also remembers the shot.
    if (!name.empty() && name.front() == '^') {
        avenue.flags = AVENUE_REMEMBER;
        name.remove_prefix(1);
    }
    if (name == "None") {
        avenue.action = ACTION_NONE;
    } else if (name == "Return") {
        avenue.action = ACTION_RETURN;
    } else if (name == "Quit") {
        avenue.action = ACTION_QUIT;
    } else if (name == "Reset") {
        avenue.action = ACTION_RESET;
    } else if (!name.empty() && name.front() == '!') {
        avenue.action = ACTION_EXTERNAL;
        text_copy(avenue.target, name.substr(1));
    } else {
        avenue.action = ACTION_SHOT;
        text_copy(avenue.target, name);
    }
    return avenue;
}
