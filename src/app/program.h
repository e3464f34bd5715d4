// The program: mode selection, then the conversion tool or the player.
#pragma once

// Returns the exit status.
int vornex_main(int argc, const char* const* argv);
