#include "tests/support/display/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

bool Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void VirtualDisplay::UseInThisProcess() const {
    setenv("DISPLAY", display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::string VirtualDisplay::Xdotool() const {
    return "DISPLAY=" + display() + " xdotool";
}

std::string VirtualDisplay::Output(const std::string& command) const {
    std::FILE* pipe = popen(("DISPLAY=" + display() + " " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    return pclose(pipe) == 0 ? out : "";
}

std::string VirtualDisplay::WindowOf(pid_t pid, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string found = Output("xdotool search --onlyvisible --pid " + std::to_string(pid));
        if (!found.empty()) return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

bool VirtualDisplay::AnswerNotice(pid_t pid, const std::function<std::string()>& log, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto nextTry = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = log();
        if (text.find("step: managers\n") != std::string::npos) return true;
        // While the drawing is set up the game's window is hidden: a visible one is the notice. On a
        // loaded machine it may show before it takes keys, or a key may reach a window that is still
        // being mapped: the key goes again each second until the start-up has gone past the notice.
        if (text.find("step: drawing\n") != std::string::npos &&
            std::chrono::steady_clock::now() >= nextTry) {
            const std::string found = Output("xdotool search --onlyvisible --pid " + std::to_string(pid));
            // A slow search may end after the start-up went on to show the game's window (no notice,
            // or the notice already answered): the key is not for that window.
            if (log().find("step: managers\n") != std::string::npos) return true;
            if (!found.empty()) {
                // The box takes the keyboard, then the key goes through the keyboard itself. Sent with
                // "key --window", the press closes the box before xdotool sends the release to that
                // window, which is gone by then: xdotool stops, and the key stays down on the display,
                // so that the game reads its next press of that key as held and takes nothing from it.
                const std::string box = found.substr(0, found.find('\n'));
                if (Run(Xdotool() + " windowfocus --sync " + box + " 2>/dev/null"))
                    Run(Xdotool() + " key Return 2>/dev/null");
                nextTry = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool VirtualDisplay::Position(const std::string& window, int& x, int& y) const {
    // "Position: X,Y (screen: 0)"
    std::string geometry = Output("xdotool getwindowgeometry " + window);
    size_t at = geometry.find("Position: ");
    return at != std::string::npos && std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y) == 2;
}

bool VirtualDisplay::DestroyWindow(const std::string& window) const {
    const unsigned long id = std::strtoul(window.c_str(), nullptr, 10);
    Display* display = id ? XOpenDisplay(this->display().c_str()) : nullptr;
    if (!display) return false;
    XDestroyWindow(display, id);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool VirtualDisplay::Capture(std::vector<uint32_t>& pixels, int& width, int& height) const {
    Display* display = XOpenDisplay(this->display().c_str());
    if (!display) return false;
    XWindowAttributes root;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &root))
        image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(root.width),
                          static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
    if (image) {
        width = image->width;
        height = image->height;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

std::string VirtualDisplay::Focus() const {
    Display* display = XOpenDisplay(this->display().c_str());
    if (!display) return "";
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    if (focus == None) return "none";
    if (focus == PointerRoot) return "pointer root";
    return std::to_string(focus);
}

bool FocusWindow::Open(const VirtualDisplay& x, int timeoutMs) {
    Close();
    Display* display = XOpenDisplay(x.display().c_str());
    if (!display) return false;
    display_ = display;
    const ::Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, WhitePixel(display, 0));
    XSelectInput(display, window, StructureNotifyMask);
    XMapRaised(display, window);
    // Only a window on the screen can take the keyboard. Given it with RevertToNone, as a program does
    // that takes it without a window manager, the keyboard goes to no window when this one goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XEvent event;
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        while (XCheckTypedWindowEvent(display, window, MapNotify, &event))
            mapped = true;
        if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!mapped) return false;
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XSync(display, False);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

void FocusWindow::Close() {
    if (!display_) return;
    // The server destroys the client's window as the client goes.
    XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

WindowManagerSign::WindowManagerSign(const VirtualDisplay& x) : display_(XOpenDisplay(x.display().c_str())) {
    Display* display = static_cast<Display*>(display_);
    if (!display) return;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    for (::Window named : {window, DefaultRootWindow(display)})
        XChangeProperty(display, named, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&window), 1);
    XSync(display, False);
}

WindowManagerSign::~WindowManagerSign() {
    Display* display = static_cast<Display*>(display_);
    if (!display) return;
    XDeleteProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XCloseDisplay(display);
}

DisplayClient::DisplayClient(const VirtualDisplay& x) : display_(XOpenDisplay(x.display().c_str())) {}

DisplayClient::~DisplayClient() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool WindowManager::Start(const VirtualDisplay& x) {
    const std::string display = "DISPLAY=" + x.display();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    std::string own = display;
    env.push_back(own.data());
    env.push_back(nullptr);
    char name[] = "openbox";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        pid_ = -1;
        return false;
    }
    // Running once it has claimed the screen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (x.Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool WindowManager::Stop(int signal) {
    if (pid_ <= 0 || kill(pid_, signal) != 0) return false;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return true;
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace testsupport
