/*
 * Runs an Xvfb server and, optionally, openbox on it for window tests, and runs X tools and the
 * player with DISPLAY pointed at that server. The constructor learns the display number from what
 * Xvfb prints and marks the display ready only once it arrives. Key presses and window searches go
 * through xdotool. WindowRig builds the player's command line and environment, opens the display,
 * and starts the player, returning the id of its window.
 */
#include "support/display.h"

#include <chrono>
#include <iostream>
#include <thread>

VirtualDisplay::VirtualDisplay(int width, int height, bool window_manager) {
    // Xvfb picks a free display and prints its number once it accepts clients.
    ProcessSpec spec;
    // -displayfd 1 makes Xvfb print its chosen display number on stdout; -nolisten tcp keeps it
    // off the network.
    spec.args = {"Xvfb",      "-displayfd",
                 "1",         "-screen",
                 "0",         std::to_string(width) + "x" + std::to_string(height) + "x24",
                 "-nolisten", "tcp"};
    spec.timeout_seconds = 3600;
    server_ = std::make_unique<BackgroundProcess>(spec);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads output for up to 10 s; the text before the first newline is the number, so "99\n"
    // gives ":99". If the server exits or time runs out, ready_ stays false and no window manager
    // is started.
    while (server_->running() && std::chrono::steady_clock::now() < deadline) {
        server_->drain(50);
        const std::string& out = server_->output();
        const size_t end = out.find('\n');
        if (end != std::string::npos) {
            name_ = ":" + out.substr(0, end);
            ready_ = true;
            break;
        }
    }
    if (ready_ && window_manager) {
        ProcessSpec wm;
        wm.args = {"openbox"};
        wm.env = {{"DISPLAY", name_}};
        wm.timeout_seconds = 3600;
        window_manager_ = std::make_unique<BackgroundProcess>(wm);
        // openbox announces itself on the root window once it manages windows.
        for (int i = 0; i < 100; ++i) {
            if (run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

VirtualDisplay::~VirtualDisplay() {
    // The window manager is stopped before the server it runs on.
    if (window_manager_) window_manager_->stop();
    if (server_) server_->stop();
}

std::string VirtualDisplay::run(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.args = args;
    spec.env = {{"DISPLAY", name_}};
    spec.timeout_seconds = 20;
    return run_process(spec).out;
}

std::string VirtualDisplay::find_window(const std::vector<std::string>& what) {
    std::vector<std::string> args = {"search", "--sync"};
    args.insert(args.end(), what.begin(), what.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string id;
    // Repeats the search until it returns an id or 20 s pass; only the first line is kept when
    // several windows match.
    while (id.empty() && std::chrono::steady_clock::now() < deadline) {
        id = xdotool(args);
        id = id.substr(0, id.find('\n'));
    }
    return id;
}

void VirtualDisplay::launch_player(ProcessSpec spec, std::unique_ptr<BackgroundProcess>& player) {
    spec.env.insert(
        spec.env.begin(),
        {{"DISPLAY", name_}, {"SDL_VIDEODRIVER", "x11"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    // The player's timeout is capped at 60 s.
    if (spec.timeout_seconds > 60) spec.timeout_seconds = 60;
    player = std::make_unique<BackgroundProcess>(spec);
}

std::string VirtualDisplay::player_window() {
    const std::string id = find_window({"--onlyvisible", "--name", "^Velmorrow$"});
    // When no window is found, the root window tree and the window-manager property go to stderr
    // to help diagnose the failure.
    if (id.empty())
        std::cerr << "no visible window named Velmorrow on " << name_ << "; its windows:\n"
                  << run({"xwininfo", "-root", "-tree"})
                  << run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return id;
}

std::string VirtualDisplay::start_player(ProcessSpec spec,
                                         std::unique_ptr<BackgroundProcess>& player) {
    launch_player(std::move(spec), player);
    return player_window();
}

void VirtualDisplay::keys(const std::string& window, const std::vector<std::string>& names,
                          int pause_ms) {
    // The window is focused before keys are sent, with a pause after each key.
    xdotool({"windowfocus", "--sync", window});
    for (const std::string& k : names) {
        xdotool({"key", k});
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
}

std::string VirtualDisplay::xdotool(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.args = {"xdotool"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.env = {{"DISPLAY", name_}};
    spec.timeout_seconds = 20;
    return run_process(spec).out;
}

std::string WindowRig::missing(const std::vector<std::string>& programs) {
    std::string absent;
    for (const std::string& p : programs)
        if (!have_program(p)) absent += (absent.empty() ? "" : ", ") + p;
    // Missing programs are joined with commas; the result is empty when every program is present.
    return absent.empty() ? "" : absent + " missing (scripts/install-deps installs them)";
}

bool WindowRig::open(int width, int height, bool window_manager) {
    display = std::make_unique<VirtualDisplay>(width, height, window_manager);
    return display->ok();
}

ProcessSpec WindowRig::player_spec(const std::vector<std::string>& args) const {
    ProcessSpec spec;
    spec.args = {VORNEX_BINARY, "--data", game.str()};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.env = {{"VORNEX_CONFIG_DIR", config.str()}};
    spec.cwd = work.str();
    return spec;
}

std::string WindowRig::start_window(const ProcessSpec& spec) {
    const std::string id = display->start_player(spec, player);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // first frames
    return id;
}
