// A virtual X display (Xvfb) for tests of the windowed player, driven with xdotool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

class VirtualDisplay {
  public:
    // Starts Xvfb on a free display number with a screen of `width` × `height`, and the
    // openbox window manager when `window_manager` is set; check ok().
    explicit VirtualDisplay(int width = 1600, int height = 1200, bool window_manager = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return ready_; }
    const std::string& name() const { return name_; }  // ":N"
    // Runs xdotool with `args` on this display; returns its standard output.
    std::string xdotool(const std::vector<std::string>& args);
    // Runs any X client with `args` on this display; returns its standard output.
    std::string run(const std::vector<std::string>& args);
    // The first window xdotool finds with `what` (after "search --sync"), asked again for up
    // to 20 seconds: its search can fail while windows come and go. Empty when there is none.
    std::string find_window(const std::vector<std::string>& what);
    // Starts the player of `spec` in a window on this display: its display, the X11 video
    // driver and no leak checks are added to the environment (the libraries SDL's X11 driver
    // loads leave allocations LeakSanitizer cannot attribute; the headless tests check the
    // player for leaks).
    void launch_player(ProcessSpec spec, std::unique_ptr<BackgroundProcess>& player);
    // The player's window, once it is visible; empty when none came (the display's windows are
    // then written to standard error, for the failure's report).
    std::string player_window();
    // launch_player, then player_window.
    std::string start_player(ProcessSpec spec, std::unique_ptr<BackgroundProcess>& player);
    // Gives `window` the keyboard focus and types each key of `names` there, `pause_ms` apart,
    // as a user does (XTEST input, not events sent to the window: SDL checks its modifiers
    // against the keyboard's state whenever the focus or keymap changes, and a sent Ctrl that
    // the keyboard never held would be taken back).
    void keys(const std::string& window, const std::vector<std::string>& names, int pause_ms);

  private:
    std::string name_;
    std::unique_ptr<BackgroundProcess> server_;
    std::unique_ptr<BackgroundProcess> window_manager_;
    bool ready_ = false;
};

// What a test of the windowed player stands on: a virtual display, the player's process and
// its own game, working and settings folders.
struct WindowRig {
    // Empty when every one of `programs` is installed; otherwise the reason to skip the test.
    static std::string missing(const std::vector<std::string>& programs);
    // Starts the display (see VirtualDisplay); false when Xvfb did not start.
    bool open(int width = 1600, int height = 1200, bool window_manager = false);
    // The player on `game` with `args`, its settings in `config`, run in `work`.
    ProcessSpec player_spec(const std::vector<std::string>& args) const;
    // Starts the player of `spec` and waits for its window and first frames; returns the
    // window id, empty when none came.
    std::string start_window(const ProcessSpec& spec);

    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<BackgroundProcess> player;
    TempDir game{"vornex-game"};
    TempDir work{"vornex-work"};
    TempDir config{"vornex-config"};
};
