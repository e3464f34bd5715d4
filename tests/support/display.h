// A virtual X display (Xvfb) for tests of the windowed player, driven with xdotool.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

  private:
    std::string name_;
    std::unique_ptr<BackgroundProcess> server_;
    std::unique_ptr<BackgroundProcess> window_manager_;
    bool ready_ = false;
};
