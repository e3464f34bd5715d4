#include "support/display.h"

#include <chrono>
#include <filesystem>
#include <thread>

VirtualDisplay::VirtualDisplay() {
    namespace fs = std::filesystem;
    for (int n = 90; n < 190; ++n) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (fs::exists(socket) || fs::exists(lock)) continue;
        name_ = ":" + std::to_string(n);
        ProcessSpec spec;
        spec.args = {"Xvfb", name_, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"};
        spec.timeout_seconds = 3600;
        server_ = std::make_unique<BackgroundProcess>(spec);
        for (int wait = 0; wait < 100 && server_->running(); ++wait) {
            if (fs::exists(socket)) {
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        server_->stop();  // that number was taken after all, or Xvfb failed: try the next
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (server_) server_->stop();
}

std::string VirtualDisplay::xdotool(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.args = {"xdotool"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.env = {{"DISPLAY", name_}};
    spec.timeout_seconds = 20;
    return run_process(spec).out;
}
