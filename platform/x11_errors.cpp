#include "platform/x11_errors.h"

#include <X11/Xlib.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/window.h"

namespace platform {

namespace {

std::atomic<void (*)()> g_lostHandler{nullptr};
std::atomic<bool> g_lost{false};
pthread_t g_lostThread;
pid_t g_process = 0;
std::atomic<int> g_protocolErrors{0};

// Xlib ends the program with exit() when this returns, and exit() runs SDL_Quit, whose calls on the
// dead connection wait or spin for ever; so does any later call on it. Nothing here calls X, and the
// program ends here.
int OnConnectionLost(Display*) {
    // A copy of the process that SDL forked for its message box has nothing of the game's to write.
    if (getpid() != g_process) _exit(1);
    if (g_lost.exchange(true)) {
        // The handler's own writes met the loss again, or another thread did: the first one ends it.
        if (pthread_equal(g_lostThread, pthread_self())) _exit(1);
        for (;;)
            pause();
    }
    g_lostThread = pthread_self();
    std::fputs("display: the connection to the display is lost; the game ends\n", stderr);
    if (void (*handler)() = g_lostHandler.load()) handler();
    _exit(1);
}

// Xlib's own handler ends the program with exit() from inside the library. An error about one request
// (a window already gone, a property refused) costs the game nothing: it is said and the game goes on.
int OnRequestError(Display* display, XErrorEvent* event) {
    // A program that meets errors every frame does not fill the log.
    if (g_protocolErrors.fetch_add(1) < 10) {
        char text[128] = "";
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "display: X error \"%s\" on request %d.%d\n", text, event->request_code,
                     event->minor_code);
    }
    return 0;
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) {
    g_lostHandler = handler;
}

void WatchX11Errors() {
    g_process = getpid();
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnRequestError);
}

}  // namespace platform
