/*
 * Runs child programs for tests. The constructor forks and execs the program with its standard
 * output and error on two pipes. pump() polls both pipes into collected_, and finish() keeps
 * pumping until both close or the timeout passes, then reaps the child. stop() and the destructor
 * end a still-running program through finish(). finished_ makes any later finish() or stop()
 * return an empty result.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

BackgroundProcess::BackgroundProcess(const ProcessSpec& spec)
    : timeout_seconds_(spec.timeout_seconds) {
    int out_pipe[2], err_pipe[2];
    // A pipe or fork failure leaves pid_ at -1, so started() is false and finish(), stop() and
    // drain() do nothing.
    if (pipe(out_pipe) != 0) return;
    if (pipe(err_pipe) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        return;
    }
    // In the child, standard output and error go to the pipes' write ends and standard input to
    // /dev/null. A failed chdir or exec ends the child with status 127.
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[1]);
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) dup2(null_in, 0);
        for (const auto& [name, value] : spec.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : spec.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write ends; otherwise the pipes would never report end of file after
    // the child exits.
    close(out_pipe[1]);
    close(err_pipe[1]);
    pid_ = pid;
    fds_[0] = out_pipe[0];
    fds_[1] = err_pipe[0];
}

BackgroundProcess::~BackgroundProcess() {
    if (started() && !finished_) {
        kill(pid_, SIGKILL);
        finish();
    }
}

bool BackgroundProcess::running() {
    if (!started() || finished_) return false;
    // info is zeroed because WNOHANG leaves it unset when no child has exited. WNOWAIT keeps an
    // exited child waitable, so finish() can still collect its status.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

bool BackgroundProcess::pump(int wait_ms) {
    pollfd fds[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
    if (fds_[0] < 0 && fds_[1] < 0) return false;
    // A failed poll, such as one interrupted by a signal, counts as still open, so the caller
    // polls again.
    if (poll(fds, 2, wait_ms) < 0) return true;
    std::string* sinks[2] = {&collected_.out, &collected_.err};
    for (int i = 0; i < 2; ++i) {
        if (fds_[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        ssize_t n = read(fds_[i], buf, sizeof buf);
        // A read of zero (end of file) or an error closes that pipe and marks it -1.
        if (n > 0) {
            sinks[i]->append(buf, static_cast<size_t>(n));
        } else {
            close(fds_[i]);
            fds_[i] = -1;
        }
    }
    return fds_[0] >= 0 || fds_[1] >= 0;
}

void BackgroundProcess::drain(int wait_ms) {
    if (started() && !finished_) pump(wait_ms);
}

ProcessResult BackgroundProcess::finish() {
    if (!started() || finished_) return {};
    // Set first, so any later finish(), stop() or destructor call leaves the child alone.
    finished_ = true;
    // Example: a timeout of 0.5 seconds gives a deadline 500 ms from now, and each pump waits at
    // most what is left.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeout_seconds_ * 1000));
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            collected_.timed_out = true;
            kill(pid_, SIGKILL);
            break;
        }
        if (!pump(static_cast<int>(left))) break;
    }
    for (int& fd : fds_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    collected_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return collected_;
}

ProcessResult BackgroundProcess::stop() {
    if (!started() || finished_) return {};
    kill(pid_, SIGTERM);
    // The 5 seconds are counted from this call, when finish() sets its deadline.
    timeout_seconds_ = 5;
    return finish();
}

ProcessResult run_process(const ProcessSpec& spec) {
    BackgroundProcess process(spec);
    return process.finish();
}

ProcessResult run_vornex(const std::vector<std::string>& args, const std::string& cwd,
                         double timeout_seconds) {
    ProcessSpec spec;
    spec.args.push_back(VORNEX_BINARY);
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.cwd = cwd;
    spec.timeout_seconds = timeout_seconds;
    return run_process(spec);
}

bool have_program(const std::string& program) {
    // Relies on the shell's command -v, whose exit status is 0 only when the name resolves.
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    // getline splits at '\n', so "a\nb\n" gives {"a", "b"}; a '\r' stays at the end of its line.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
