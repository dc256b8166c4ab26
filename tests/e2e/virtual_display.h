#pragma once
// An X server of the test's own (Xvfb) on a free display, and xdotool commands on it, for the tests
// that run the real player in a real window.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

namespace e2e {

class Player;

class VirtualDisplay {
public:
    // False when Xvfb cannot start here (or gives no display within timeoutMs). screen: one screen's
    // geometry, "WIDTHxHEIGHTxDEPTH".
    bool Start(int timeoutMs = 30000, const char* screen = "1024x768x24") {
        return server_.Start(screen, timeoutMs);
    }
    const std::string& display() const { return server_.display(); }
    // The server ends (see testsupport::Xvfb::Stop).
    bool Stop(int signal) { return server_.Stop(signal); }
    // "DISPLAY=:n xdotool" for command lines.
    std::string Xdotool() const;
    // The standard output of a command line run with this display; empty when it fails.
    std::string Output(const std::string& command) const;
    // The visible window of a process (waiting for it up to timeoutMs); empty when none appears.
    std::string WindowOf(pid_t pid, int timeoutMs) const;
    // Answers the notice that a start with accelerated drawing shows (the player's first starts): OK,
    // once it is up. True once the start-up has gone past it, with or without a notice (the software
    // back-end shows none); false after timeoutMs.
    bool AnswerNotice(const Player& player, int timeoutMs) const;
    // The window's position on the screen; false when it cannot be read.
    bool Position(const std::string& window, int& x, int& y) const;
    // Destroys a window, as any client of the display may, whoever made it; false when it cannot.
    bool DestroyWindow(const std::string& window) const;
    // What the screen shows, as 0x00RRGGBB pixels row by row; false when it cannot be read.
    bool Capture(std::vector<uint32_t>& pixels, int& width, int& height) const;

private:
    testsupport::Xvfb server_;
};

// openbox on a display, ended with this object.
class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // True once it has claimed the screen.
    bool Start(const VirtualDisplay& x);

private:
    pid_t pid_ = -1;
};

}  // namespace e2e
