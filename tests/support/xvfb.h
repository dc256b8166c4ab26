#pragma once
// An X server of the caller's own (Xvfb) on a free display, for the tests and benchmarks that run a
// real window on a machine without one. Header only, so that the benchmarks, which are built without
// the tests, use it as well.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Starts the server with one screen of that geometry ("1024x768x24"). False when Xvfb cannot start
    // here or names no display within timeoutMs (a loaded machine may take a while).
    bool Start(const char* screen, int timeoutMs) {
        int fds[2];
        if (pid_ > 0 || pipe(fds) != 0) return false;
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int result = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (result != 0) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1) break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Ends the server with a signal and waits until it has ended: SIGTERM as a desktop's logout does,
    // SIGKILL as a crash does; either way its clients lose their connection.
    bool Stop(int signal) {
        if (pid_ <= 0 || kill(pid_, signal) != 0) return false;
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return true;
    }

    // ":N" once started; empty before and when it failed.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
