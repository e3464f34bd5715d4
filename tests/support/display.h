// A virtual X display (Xvfb) for tests of the windowed player, driven with xdotool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

class VirtualDisplay {
  public:
    VirtualDisplay();  // starts Xvfb on a free display number; check ok()
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return ready_; }
    const std::string& name() const { return name_; }  // ":N"
    // Runs xdotool with `args` on this display; returns its standard output.
    std::string xdotool(const std::vector<std::string>& args);

  private:
    std::string name_;
    std::unique_ptr<BackgroundProcess> server_;
    bool ready_ = false;
};
