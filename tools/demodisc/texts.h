// Every text the demo disc shows, in its two languages.
#pragma once

#include <string>
#include <vector>

enum class Lang { ENGLISH, FRENCH };

// Language directory names on the disc, as the player's --lang option gives them.
const char* lang_dir(Lang lang);

struct Texts {
    std::string subtitle;
    std::string start;
    std::string language;
    std::string quit;
    std::string title_hint;

    std::string language_heading;
    std::string language_body;
    std::string language_command;
    std::string language_hint;

    std::string shore;
    std::string shore_hint;
    std::string map_lighthouse;
    std::string map_shore;
    std::string map_pier;
    std::string map_cave;
    std::string map_hint;
    std::string pier;
    std::string pier_hint;
    std::string stairs;
    std::string stairs_hint;
    std::string lamp;
    std::string rescue;
    std::string cave;
    std::string cave_hint;
    std::string the_end;
    std::vector<std::string> credits;
    std::string farewell;
    std::string farewell_hint;

    std::string letter_heading;
    std::string letter_body;
    std::string letter_signature;
    std::string logbook_heading;
    std::vector<std::string> logbook_entries;
    std::string back_hint;  // on the letter, the logbook and the language page
};

const Texts& texts(Lang lang);

// Every text of one language, for checking that the font can draw them.
std::vector<std::string> all_texts(Lang lang);
