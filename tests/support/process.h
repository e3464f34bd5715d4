// Running a program (the player binary, or an independent tool) from a test.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct ProcessSpec {
    std::vector<std::string> args;                         // args[0] is the program
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::string cwd;                                       // empty: the test's own
    double timeout_seconds = 60;
};

// Runs the program to its end (killing it after the timeout) and collects its output.
ProcessResult run_process(const ProcessSpec& spec);

// Runs the player binary with `args`.
ProcessResult run_vornex(const std::vector<std::string>& args, const std::string& cwd = "",
                         double timeout_seconds = 60);

// True when `program` is found on the PATH.
bool have_program(const std::string& program);
