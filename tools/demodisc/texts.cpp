/*
 * Builds the demo disc's on-screen texts in English and French and hands them out by language. Two
 * builders fill a Texts record field by field. texts() runs both builders once, on its first call,
 * into function-local statics and returns a reference to the record asked for, so every caller
 * shares one copy that lives until the program ends. lang_dir gives a language's directory name,
 * and all_texts flattens one record into a single list of strings. In lang_dir and texts, any Lang
 * other than ENGLISH gets the French result.
 */
#include "demodisc/texts.h"

namespace {

// Fills every field of Texts, both the single strings and the two lists. The language page shows
// the command for the other language, and language_hint shows the way back; french() mirrors this.
Texts english() {
    Texts t;
    t.subtitle = "a demo disc for vornex";
    t.start = "Start";
    t.language = "Language";
    t.quit = "Quit";
    t.title_hint = "Click a plate - or keys 1 2 3, Enter, Esc";

    t.language_heading = "Language";
    t.language_body =
        "This disc speaks English and French. The player chooses the language when it starts, "
        "so it cannot change in the middle of a game. To play in French, start vornex with:";
    t.language_command = "vornex --lang french";
    t.language_hint = "(and --lang english brings you back)";

    t.shore = "The shore at dusk. The lamp is dark, and a ship is out there.";
    t.shore_hint = "The door, the pier, the signpost, the sea... a bottle?";
    t.map_lighthouse = "Lighthouse";
    t.map_shore = "Shore";
    t.map_pier = "Pier";
    t.map_cave = "Sea cave";
    t.map_hint = "Click a place to go there. Right button: back.";
    t.pier = "The old pier. The rowing boat is still tied up.";
    t.pier_hint = "Take the boat, look at the water, or walk back.";
    t.stairs = "Inside the lighthouse. The stairs climb to the lamp.";
    t.stairs_hint = "The logbook, the radio, the stairs, the door.";
    t.lamp = "Click the ship when the beam lights it!";
    t.rescue = "The ship has seen the light and turns for the harbour.";
    t.cave = "A sea cave. Crystals hum in the dark.";
    t.cave_hint = "An old music box waits on a rock.";
    t.the_end = "THE END";
    // Each entry is one line of the credits. The empty entry stands between the thank-you lines
    // and the control hint, and all_texts passes it on, so the font check also gets an empty
    // string.
    t.credits = {"Thank you for playing the Velmorrow demo disc.",
                 "Pictures, music and sounds are made in code.", "",
                 "Right button: leave the game."};
    t.farewell = "Farewell, keeper!";
    t.farewell_hint = "Leaving in a moment - click to stay.";

    t.letter_heading = "To whoever finds this bottle,";
    t.letter_body =
        "the keeper of the Velmorrow light has gone to the village for oil. If a ship comes at "
        "dusk, climb the tower and set the lamp turning. The beam sweeps the sea; when it "
        "touches the ship, the sailors will know where the rocks are.";
    t.letter_signature = "- the old keeper";
    t.logbook_heading = "Keeper's log";
    // Adjacent string literals join into one, so the 16 March entry is a single string. The list
    // therefore holds four entries, not five.
    t.logbook_entries = {"12 March. Fog all day. Lamp oil low.",
                         "14 March. The radio is broken again.",
                         "15 March. Gulls on the pier, a storm to the west.",
                         "16 March. Went to the village for oil. If a ship comes, "
                         "the lamp must turn: it lights the ship once in every turn."};
    t.back_hint = "Click or right button: back";
    return t;
}

Texts french() {
    Texts t;
    // These strings hold accented letters such as é, à and É. The font check over
    // all_texts(Lang::FRENCH) covers characters that the English texts never use.
    t.subtitle = "un disque de démonstration pour vornex";
    t.start = "Commencer";
    t.language = "Langue";
    t.quit = "Quitter";
    t.title_hint = "Cliquez un bouton - ou touches 1 2 3, Entrée, Échap";

    t.language_heading = "Langue";
    t.language_body =
        "Ce disque parle français et anglais. Le lecteur choisit la langue au démarrage : "
        "elle ne change pas en cours de partie. Pour jouer en anglais, lancez vornex avec :";
    // This is the reverse of the English page: it names the command for English, and language_hint
    // names the way back to French.
    t.language_command = "vornex --lang english";
    t.language_hint = "(et --lang french vous ramène au français)";

    t.shore = "Le rivage au soir. Le phare est éteint ; un navire approche.";
    t.shore_hint = "La porte, la jetée, le panneau, la mer... une bouteille ?";
    t.map_lighthouse = "Phare";
    t.map_shore = "Rivage";
    t.map_pier = "Jetée";
    t.map_cave = "Grotte";
    t.map_hint = "Cliquez un lieu pour y aller. Bouton droit : retour.";
    t.pier = "La vieille jetée. La barque est encore amarrée.";
    t.pier_hint = "Prenez la barque, regardez l'eau, ou revenez.";
    t.stairs = "Dans le phare. L'escalier monte vers la lanterne.";
    t.stairs_hint = "Le journal, la radio, l'escalier, la porte.";
    t.lamp = "Cliquez le navire quand le faisceau l'éclaire !";
    t.rescue = "Le navire a vu la lumière et met le cap sur le port.";
    t.cave = "Une grotte marine. Les cristaux chantent dans le noir.";
    t.cave_hint = "Une vieille boîte à musique attend sur un rocher.";
    t.the_end = "FIN";
    t.credits = {"Merci d'avoir joué au disque de Velmorrow.",
                 "Images, musique et sons sont faits en code.", "",
                 "Bouton droit : quitter le jeu."};
    t.farewell = "Adieu, gardien !";
    t.farewell_hint = "Départ dans un instant - cliquez pour rester.";

    t.letter_heading = "À qui trouvera cette bouteille,";
    t.letter_body =
        "le gardien du phare de Velmorrow est parti au village chercher de l'huile. Si un navire "
        "vient au crépuscule, montez dans la tour et faites tourner la lanterne. Le faisceau "
        "balaie la mer ; quand il touche le navire, les marins savent où sont les rochers.";
    t.letter_signature = "- le vieux gardien";
    t.logbook_heading = "Journal du gardien";
    t.logbook_entries = {"12 mars. Brouillard toute la journée. Peu d'huile.",
                         "14 mars. La radio est encore en panne.",
                         "15 mars. Des mouettes sur la jetée, un orage à l'ouest.",
                         "16 mars. Parti au village chercher de l'huile. Si un navire "
                         "vient, la lanterne doit tourner : elle l'éclaire à chaque tour."};
    t.back_hint = "Clic ou bouton droit : retour";
    return t;
}

}  // namespace

// Gives the name in upper case. Only ENGLISH maps to "ENGLISH"; every other value maps to
// "FRENCH".
const char* lang_dir(Lang lang) {
    return lang == Lang::ENGLISH ? "ENGLISH" : "FRENCH";
}

const Texts& texts(Lang lang) {
    // Function-local statics are built on the first call, and C++11 makes that start-up safe
    // across threads. Both records are built then, whichever language was asked for, so later
    // calls only pick one and cost nothing more.
    static const Texts en = english();
    static const Texts fr = french();
    return lang == Lang::ENGLISH ? en : fr;
}

// The single strings come first, in the order they are declared in Texts: 32 of them. A new string
// field added to Texts is not picked up on its own. It must be added to this list by hand, or the
// font check will skip it.
std::vector<std::string> all_texts(Lang lang) {
    const Texts& t = texts(lang);
    std::vector<std::string> all = {t.subtitle,
                                    t.start,
                                    t.language,
                                    t.quit,
                                    t.title_hint,
                                    t.language_heading,
                                    t.language_body,
                                    t.language_command,
                                    t.language_hint,
                                    t.shore,
                                    t.shore_hint,
                                    t.map_lighthouse,
                                    t.map_shore,
                                    t.map_pier,
                                    t.map_cave,
                                    t.map_hint,
                                    t.pier,
                                    t.pier_hint,
                                    t.stairs,
                                    t.stairs_hint,
                                    t.lamp,
                                    t.rescue,
                                    t.cave,
                                    t.cave_hint,
                                    t.the_end,
                                    t.farewell,
                                    t.farewell_hint,
                                    t.letter_heading,
                                    t.letter_body,
                                    t.letter_signature,
                                    t.logbook_heading,
                                    t.back_hint};
    // The lists go after the single strings, credits first and then the logbook. For either
    // language that is 32 + 4 + 4 = 40 strings, counting the empty credits line.
    all.insert(all.end(), t.credits.begin(), t.credits.end());
    all.insert(all.end(), t.logbook_entries.begin(), t.logbook_entries.end());
    return all;
}
