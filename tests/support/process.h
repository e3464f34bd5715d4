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
    int pid() const { return pid_; }
    bool running();
    // Collects what the program has written, waiting up to `wait_ms` for something to come.
    // A program whose output is not collected blocks once the pipe is full.
    void drain(int wait_ms);
    // What the program has written to its standard output so far.
    const std::string& output() const { return collected_.out; }
    // What it has written to its standard error so far.
    const std::string& errors() const { return collected_.err; }
    // Waits up to the ProcessSpec's timeout (then kills it) and returns what it wrote and its
    // status.
    ProcessResult finish();
    // Asks the program to end (SIGTERM), killing it when it has not ended after 5 seconds.
    ProcessResult stop();

  private:
    // One poll of both pipes; false once both are closed.
    bool pump(int wait_ms);

    int pid_ = -1;
    int fds_[2] = {-1, -1};  // standard output, standard error
    ProcessResult collected_;
    double timeout_seconds_;
    bool finished_ = false;
};

// Runs the player binary with `args`.
ProcessResult run_vornex(const std::vector<std::string>& args, const std::string& cwd = "",
                         double timeout_seconds = 60);

// True when `program` is found on the PATH.
bool have_program(const std::string& program);

// The lines of a program's output, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
