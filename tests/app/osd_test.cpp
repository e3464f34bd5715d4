/*
 * Checks the on-screen display's hand-typed font table, then its timed messages against a fixed
 * status line: a message leaves at its expiry, while the status and the help text stay.
 */
#include "app/osd.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Every printable character has its own glyph within the cell: a table typed by hand is where a
// copied or misplaced row would hide.
TEST(OnScreenDisplay, EveryPrintableCharacterHasItsOwnGlyph) {
    // Maps each glyph's rows to the first character that used them, so a repeat names the glyph it
    // copies.
    std::map<std::vector<uint8_t>, char> seen;
    // The glyph that '\x01' gets is taken as the fallback box.
    const uint8_t* box = osd_glyph('\x01');
    for (int c = 32; c < 127; ++c) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c)));
        const uint8_t* g = osd_glyph(static_cast<char>(c));
        std::vector<uint8_t> rows(g, g + OSD_GLYPH_HEIGHT);
        for (uint8_t row : rows)
            EXPECT_EQ(row & ~0x1F, 0);
        EXPECT_NE(rows, std::vector<uint8_t>(box, box + OSD_GLYPH_HEIGHT));
        auto [at, fresh] = seen.emplace(rows, static_cast<char>(c));
        EXPECT_TRUE(fresh) << "same glyph as '" << at->second << "'";
        bool blank = true;
        for (uint8_t row : rows)
            blank = blank && row == 0;
        EXPECT_EQ(blank, c == ' ');
    }
    // DEL and a byte above 127 get the box's very pointer.
    EXPECT_EQ(osd_glyph('\x7F'), box);
    EXPECT_EQ(osd_glyph('\xE9'), box);
}

TEST(OnScreenDisplay, MessagesGoWhenTheirTimeIsOverAndTheStatusStays) {
    osd = OsdState{};
    osd_status("Paused");
    osd_message("Volume 90%", 1000, 2500);
    EXPECT_EQ(osd_lines(), (std::vector<std::string>{"Paused", "Volume 90%"}));
    EXPECT_EQ(osd_next_change(1500), 2000u);
    // Shown at 1000 for 2500, the message goes at 3500 and not a millisecond earlier.
    EXPECT_FALSE(osd_expire(3499));
    EXPECT_TRUE(osd_expire(3500));
    EXPECT_EQ(osd_lines(), (std::vector<std::string>{"Paused"}));
    // With no message left, no change is pending.
    EXPECT_EQ(osd_next_change(3500), UINT64_MAX);
    osd_toggle_help();
    EXPECT_GT(osd_lines().size(), 2u);
    // Help lines come before the status, which stays last.
    EXPECT_EQ(osd_lines().back(), "Paused");
}

}  // namespace
