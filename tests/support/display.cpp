#include "support/display.h"

#include <chrono>

VirtualDisplay::VirtualDisplay() {
    // Xvfb picks a free display and prints its number once it accepts clients.
    ProcessSpec spec;
    spec.args = {"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"};
    spec.timeout_seconds = 3600;
    server_ = std::make_unique<BackgroundProcess>(spec);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_->running() && std::chrono::steady_clock::now() < deadline) {
        server_->drain(50);
        const std::string& out = server_->output();
        const size_t end = out.find('\n');
        if (end != std::string::npos) {
            name_ = ":" + out.substr(0, end);
            ready_ = true;
            return;
        }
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
