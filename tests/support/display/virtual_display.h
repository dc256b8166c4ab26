#pragma once
// An X server of the caller's own (Xvfb) on a free display, and xdotool commands on it, for the tests
// and benchmarks that run the real player, or a window of their own, in a real window.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

namespace testsupport {

class VirtualDisplay {
public:
    // False when Xvfb cannot start here (or gives no display within timeoutMs). screen: one screen's
    // geometry, "WIDTHxHEIGHTxDEPTH".
    bool Start(int timeoutMs = 30000, const char* screen = "1024x768x24") {
        return server_.Start(screen, timeoutMs);
    }
    const std::string& display() const { return server_.display(); }
    // The server ends (see Xvfb::Stop).
    bool Stop(int signal) { return server_.Stop(signal); }
    // This process's SDL, and every process it starts, use this display from now on (DISPLAY and the
    // X11 video driver), with no sound device.
    void UseInThisProcess() const;
    // "DISPLAY=:n xdotool" for command lines.
    std::string Xdotool() const;
    // The standard output of a command line run with this display; empty when it fails.
    std::string Output(const std::string& command) const;
    // The visible window of a process (waiting for it up to timeoutMs); empty when none appears.
    std::string WindowOf(pid_t pid, int timeoutMs) const;
    // Answers the notice that a start with accelerated drawing shows (the player's first starts): OK,
    // once it is up. True once the start-up has gone past it, with or without a notice (the software
    // back-end shows none); false after timeoutMs. player: its pid() and its Log(), the standard error
    // in which it names its start-up steps.
    template <class Process>
    bool AnswerNotice(const Process& player, int timeoutMs) const {
        return AnswerNotice(
            player.pid(), [&player] { return player.Log(); }, timeoutMs);
    }
    bool AnswerNotice(pid_t pid, const std::function<std::string()>& log, int timeoutMs) const;
    // The window's position on the screen; false when it cannot be read.
    bool Position(const std::string& window, int& x, int& y) const;
    // Destroys a window, as any client of the display may, whoever made it; false when it cannot.
    bool DestroyWindow(const std::string& window) const;
    // What the screen shows, as 0x00RRGGBB pixels row by row; false when it cannot be read.
    bool Capture(std::vector<uint32_t>& pixels, int& width, int& height) const;
    // The window that has the keyboard, named as WindowOf names windows: "none" when no window has it,
    // "pointer root" when the keys go to the window under the pointer; empty when it cannot be read.
    std::string Focus() const;

private:
    Xvfb server_;
};

// A client of a display for the life of the object, as a desktop's other clients are: an X server
// that loses its last client resets, and the root window's properties go with it.
class DisplayClient {
public:
    explicit DisplayClient(const VirtualDisplay& x);
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;
    bool connected() const { return display_ != nullptr; }

private:
    void* display_;  // Xlib's Display, whose header stays out of the tests that include this one
};

// A small window of a client of its own in the screen's top left corner that takes the keyboard as it
// opens, as a program shown on a desktop without a window manager does: once it has gone the keyboard
// goes to no window. It goes at Close or with the object.
class FocusWindow {
public:
    FocusWindow() = default;
    ~FocusWindow() { Close(); }
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;
    // True once the window is on the screen and the server says it has the keyboard.
    bool Open(const VirtualDisplay& x, int timeoutMs);
    void Close();

private:
    void* display_ = nullptr;  // Xlib's Display
};

// What a window manager puts on the screen to say that it runs (the root names its check window, which
// names itself), and nothing else: no window is ever given the keyboard. Taken away with the object.
class WindowManagerSign {
public:
    explicit WindowManagerSign(const VirtualDisplay& x);
    ~WindowManagerSign();
    WindowManagerSign(const WindowManagerSign&) = delete;
    WindowManagerSign& operator=(const WindowManagerSign&) = delete;
    bool shown() const { return display_ != nullptr; }

private:
    void* display_;  // Xlib's Display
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
    // Ends it with a signal and waits until it has ended: SIGKILL, as a crash does, leaves what it
    // set on the root window behind it.
    bool Stop(int signal);

private:
    pid_t pid_ = -1;
};

}  // namespace testsupport
