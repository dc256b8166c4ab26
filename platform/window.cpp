#include "platform/window.h"

#include <SDL.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/font_box.h"
#include "platform/x11_errors.h"
#include "platform/x11_window.h"

namespace platform {

namespace {

std::vector<Window*> g_windows;
std::deque<WindowEvent> g_posted;
std::mutex g_postedLock;  // PostEvent may come from another thread
BoxHook g_boxHook;

volatile std::sig_atomic_t g_signalled = 0;
bool g_signalDelivered = false;

// The display counter of the pointer: each show adds one, each hide takes one away, and the pointer is
// visible while the counter is not negative. Callers pair their calls, so a hide after a show puts the
// pointer back as it was rather than hiding it.
int g_cursorCounter = 0;

void OnTerminationSignal(int) {
    g_signalled = 1;
}

bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Signals are ours (they end the game through its shutdown), and closing the window only asks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // X11's error handlers are ours before SDL's video starts, so that SDL gives ours back when it ends,
    // and again once it runs, in place of the one SDL puts first.
    WatchX11Errors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    WatchX11Errors();
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(SDL_Quit);
    }
    return true;
}

SDL_Window* SdlOf(const Window* window) {
    return static_cast<SDL_Window*>(window->Native());
}

Window* FindWindow(uint32_t id) {
    for (Window* w : g_windows) {
        if (w->Id() == id) return w;
    }
    return nullptr;
}

// SDL's event in our terms; false for the events nobody here dispatches.
bool Translate(const SDL_Event& in, WindowEvent& out) {
    out = WindowEvent();
    switch (in.type) {
        case SDL_QUIT:
            // The desktop asks the application to end: the same question as closing its window.
            if (g_windows.empty()) return false;
            out.kind = WindowEvent::CLOSE;
            out.window = g_windows.front();
            return true;
        case SDL_WINDOWEVENT:
            out.window = FindWindow(in.window.windowID);
            switch (in.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.kind = WindowEvent::CLOSE;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.kind = WindowEvent::ACTIVATE, out.a = 1;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.kind = WindowEvent::ACTIVATE, out.a = 0;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.kind = WindowEvent::PAINT;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    out.kind = WindowEvent::MOVE, out.a = in.window.data1, out.b = in.window.data2;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = WindowEvent::SIZE, out.a = in.window.data1, out.b = in.window.data2;
                    break;
                default:
                    return false;
            }
            return out.window != nullptr;
        case SDL_MOUSEWHEEL: {
            int y = in.wheel.y;
            if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) return false;
            out.kind = WindowEvent::WHEEL;
            out.window = FindWindow(in.wheel.windowID);
            out.a = y * 120;
            return out.window != nullptr;
        }
        case SDL_MOUSEMOTION:
            out.kind = WindowEvent::MOUSE_MOVE;
            out.window = FindWindow(in.motion.windowID);
            out.a = in.motion.x, out.b = in.motion.y;
            return out.window != nullptr;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = in.button.button == SDL_BUTTON_LEFT     ? WindowEvent::BUTTON_LEFT
                         : in.button.button == SDL_BUTTON_RIGHT  ? WindowEvent::BUTTON_RIGHT
                         : in.button.button == SDL_BUTTON_MIDDLE ? WindowEvent::BUTTON_MIDDLE
                                                                 : 0;
            if (button == 0) return false;
            if (in.type == SDL_MOUSEBUTTONUP) {
                out.kind = WindowEvent::BUTTON_UP;
            } else {
                out.kind = in.button.clicks >= 2 && in.button.clicks % 2 == 0 ? WindowEvent::BUTTON_DOUBLE
                                                                              : WindowEvent::BUTTON_DOWN;
            }
            out.window = FindWindow(in.button.windowID);
            out.a = in.button.x, out.b = in.button.y, out.c = button;
            // Without a window manager a press is what gives the window the keyboard.
            if (out.window && out.kind != WindowEvent::BUTTON_UP) TakeFocusOnClick(SdlOf(out.window));
            return out.window != nullptr;
        }
        case SDL_KEYDOWN:
            out.kind = WindowEvent::KEY_DOWN;
            out.window = FindWindow(in.key.windowID);
            out.a = static_cast<int>(in.key.keysym.scancode);
            return out.window != nullptr;
        default:
            return false;
    }
}

bool DriverIsHeadless(const char* driver) {
    return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    Destroy();
}

bool Window::Create(const char* title, int clientWidth, int clientHeight) {
    Destroy();
    if (!EnsureVideo()) return false;
    std::string utf8 = ToUtf8(title ? title : "");
    SDL_Window* window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          clientWidth > 0 ? clientWidth : 1,
                                          clientHeight > 0 ? clientHeight : 1, SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    DropRootOwner(window);
    m_native = window;
    m_id = SDL_GetWindowID(window);
    g_windows.push_back(this);
    return true;
}

bool Window::MakeOpenGL() {
    if (!m_native) return false;
    SDL_Window* old = SdlOf(this);
    const Uint32 flags = SDL_GetWindowFlags(old);
    if (flags & SDL_WINDOW_OPENGL) return true;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(old, &x, &y);
    SDL_GetWindowSize(old, &w, &h);
    SDL_Window* window =
        SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, w, h,
                         SDL_WINDOW_OPENGL | (flags & SDL_WINDOW_SHOWN ? 0 : SDL_WINDOW_HIDDEN));
    if (!window) return false;
    DropRootOwner(window);
    // The frame output of the old window goes with it, as in Destroy.
    CloseFrameOutputOf(this);
    SDL_DestroyWindow(old);
    m_native = window;
    m_id = SDL_GetWindowID(window);
    return true;
}

void Window::Destroy() {
    if (!m_native) return;
    // SDL frees the window's renderer and textures with the window: the frame output must not touch
    // them afterwards.
    CloseFrameOutputOf(this);
    ForgetFullScreenOf(this);
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    SDL_DestroyWindow(SdlOf(this));
    m_native = nullptr;
    m_id = 0;
    // Events still queued for this window are dropped.
    std::lock_guard<std::mutex> guard(g_postedLock);
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                  [this](const WindowEvent& e) { return e.window == this; }),
                   g_posted.end());
}

void Window::Show(bool show) {
    if (!m_native) return;
    if (show) {
        SDL_ShowWindow(SdlOf(this));
    } else {
        SDL_HideWindow(SdlOf(this));
    }
}

void Window::Minimize() {
    if (m_native) SDL_MinimizeWindow(SdlOf(this));
}

void Window::SetClientSize(int width, int height) {
    if (!m_native || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(SdlOf(this), width, height);
    SDL_SetWindowPosition(SdlOf(this), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Positions are those of the outer frame, as the game stores them.
void Window::Move(int x, int y) {
    if (!m_native) return;
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(SdlOf(this), &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_SetWindowPosition(SdlOf(this), x + left, y + top);
}

bool Window::GetPosition(int& x, int& y) const {
    if (!m_native) return false;
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(SdlOf(this), &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_GetWindowPosition(SdlOf(this), &x, &y);
    x -= left;
    y -= top;
    return true;
}

bool Window::GetClientSize(int& width, int& height) const {
    if (!m_native) return false;
    SDL_GetWindowSize(SdlOf(this), &width, &height);
    return true;
}

bool GetDesktopSize(int& width, int& height) {
    if (!EnsureVideo()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool PollEvent(WindowEvent& event) {
    if (g_signalled && !g_signalDelivered) {
        g_signalDelivered = true;
        event = WindowEvent();
        event.kind = WindowEvent::QUIT;
        event.b = 1;
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(g_postedLock);
        if (!g_posted.empty()) {
            event = g_posted.front();
            g_posted.pop_front();
            return true;
        }
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event in;
    while (SDL_PollEvent(&in)) {
        if (Translate(in, event)) return true;
    }
    return false;
}

void PostEvent(const WindowEvent& event) {
    std::lock_guard<std::mutex> guard(g_postedLock);
    g_posted.push_back(event);
}

void PostQuit(int code) {
    WindowEvent event;
    event.kind = WindowEvent::QUIT;
    event.a = code;
    PostEvent(event);
}

void CatchTerminationSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A file-size limit makes the write fail (and be reported) instead of killing the game before it
    // has written the rest of its files.
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
}

bool TerminationRequested() {
    return g_signalled != 0;
}

int ShowCursor(bool show) {
    g_cursorCounter += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCounter;
}

bool IsCursorShown() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return g_cursorCounter >= 0;
}

void SetBoxHook(BoxHook hook) {
    g_boxHook = std::move(hook);
}

bool IsHeadless() {
    if (DriverIsHeadless(std::getenv("SDL_VIDEODRIVER"))) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return DriverIsHeadless(SDL_GetCurrentVideoDriver());
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

namespace {

// Shows the box and waits for its answer (on the box's own thread).
int RunBox(Window* owner, const BoxRequest& request, const BoxHook& hook) {
    if (hook) return hook(request);
    int answer = request.escapeAnswer;
    bool shown = false;
    if (!IsHeadless()) {
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (const BoxRequest::Button& button : request.buttons) {
            SDL_MessageBoxButtonData data{};
            if (button.answer == request.defaultAnswer) data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (button.answer == request.escapeAnswer) data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.buttonid = button.answer;
            data.text = button.text.c_str();
            buttons.push_back(data);
        }
        SDL_MessageBoxData box{};
        int icon = request.type & BOX_ICONS;
        box.flags = icon == BOX_ICON_ERROR     ? SDL_MESSAGEBOX_ERROR
                    : icon == BOX_ICON_WARNING ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
        box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = request.owned ? static_cast<SDL_Window*>(owner->Native()) : nullptr;
        box.title = request.caption.c_str();
        box.message = request.text.c_str();
        box.numbuttons = static_cast<int>(buttons.size());
        box.buttons = buttons.data();
        int chosen = -1;
        // Our own box draws the text with the glyph fonts; SDL's is the fallback.
        if (RunFontBox(request, box.window, &chosen)) {
            shown = true;
            answer = chosen;
        } else if (SDL_ShowMessageBox(&box, &chosen) == 0) {
            shown = true;
            answer = chosen >= 0 ? chosen : request.escapeAnswer;
        }
    }
    if (!shown) {
        // Nobody can see the box: its text goes to the log, and the question ends without going on.
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    }
    return answer;
}

// The processes a thread has started (the system's box may be one: a dialog program or a forked copy
// of the player that draws the box).
std::vector<pid_t> ChildrenOf(long tid) {
    std::vector<pid_t> children;
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/children");
    long pid = 0;
    while (in >> pid) {
        if (pid > 0) children.push_back(static_cast<pid_t>(pid));
    }
    return children;
}

struct OpenBox {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    int answer = ANSWER_NONE;
    std::atomic<long> tid{0};
};

}  // namespace

int ShowBox(Window* owner, BoxRequest request) {
    request.text = ToUtf8(request.rawText);
    request.caption = ToUtf8(request.rawCaption);
    for (BoxRequest::Button& button : request.buttons)
        button.text = ToUtf8(button.text);
    request.owned = owner && owner->IsOpen();
    // Once a termination signal has come no new question is asked: the program is ending.
    if (g_signalled) return request.escapeAnswer;
    if (!g_boxHook && IsHeadless()) return RunBox(owner, request, g_boxHook);

    // The box waits for its answer on a thread of its own, so that a termination signal can answer it
    // here with its escape answer: the player then ends through its shutdown instead of waiting for
    // someone to answer a box.
    auto box = std::make_shared<OpenBox>();
    BoxHook hook = g_boxHook;
    std::thread worker([box, owner, request, hook]() {
        box->tid = static_cast<long>(syscall(SYS_gettid));
        int answer = RunBox(owner, request, hook);
        // SDL frees a thread's own storage (its error text) at the end of its own threads only.
        SDL_TLSCleanup();
        std::lock_guard<std::mutex> guard(box->lock);
        box->answer = answer;
        box->answered = true;
        box->done.notify_all();
    });
    std::unique_lock<std::mutex> guard(box->lock);
    while (!box->answered && !g_signalled)
        box->done.wait_for(guard, std::chrono::milliseconds(20));
    if (box->answered) {
        guard.unlock();
        worker.join();
        return box->answer;
    }
    // Signalled: the box is taken down (the processes it runs in are ended) and answered with Esc.
    for (pid_t child : ChildrenOf(box->tid))
        kill(child, SIGTERM);
    box->done.wait_for(guard, std::chrono::seconds(2), [&box] { return box->answered; });
    guard.unlock();
    if (box->answered) {
        worker.join();
    } else {
        // A box that cannot be taken down (a test's hook that never returns) is left to the exit.
        worker.detach();
    }
    return request.escapeAnswer;
}

int ShowMessageBox(Window* owner, const char* text, const char* caption, int type, const BoxWords& words) {
    BoxRequest request;
    request.rawText = text ? text : "";
    request.rawCaption = caption ? caption : "Error";
    request.type = type;
    switch (type & BOX_BUTTONS) {
        case BOX_OKCANCEL:
            request.buttons = {{"OK", ANSWER_OK}, {"Cancel", ANSWER_CANCEL}};
            request.defaultAnswer = ANSWER_OK;
            request.escapeAnswer = ANSWER_CANCEL;
            break;
        case BOX_YESNO:
            request.buttons = {{words.yes && *words.yes ? words.yes : "Yes", ANSWER_YES},
                               {words.no && *words.no ? words.no : "No", ANSWER_NO}};
            request.defaultAnswer = ANSWER_YES;
            request.escapeAnswer = ANSWER_NO;
            break;
        default:
            request.buttons = {{"OK", ANSWER_OK}};
            request.defaultAnswer = ANSWER_OK;
            request.escapeAnswer = ANSWER_OK;
            break;
    }
    return ShowBox(owner, std::move(request));
}

}  // namespace platform
