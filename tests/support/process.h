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

// A program started in the background; finish() waits for it and collects its output.
class BackgroundProcess {
  public:
    explicit BackgroundProcess(const ProcessSpec& spec);
    ~BackgroundProcess();  // kills the program if it still runs
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    // Waits up to the spec's timeout (then kills it) and returns what it wrote and its status.
    ProcessResult finish();
    // Asks the program to end (SIGTERM), killing it when it has not ended after 5 seconds.
    ProcessResult stop();

  private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    double timeout_seconds_;
    bool finished_ = false;
};

// Runs the player binary with `args`.
ProcessResult run_vornex(const std::vector<std::string>& args, const std::string& cwd = "",
                         double timeout_seconds = 60);

// True when `program` is found on the PATH.
bool have_program(const std::string& program);
