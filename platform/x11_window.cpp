/*
 * Works past SDL on the X11 display itself: looks for a window manager, removes the root window as
 * owner, and gives a clicked window the keyboard. Each public function first gets the display and
 * window through NativeOf and stops with its neutral answer when that fails. The window manager
 * test swaps the process-wide X error handler for a moment, so its synchronising calls must stay
 * in order.
 */
#include "platform/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

namespace {

bool NativeOf(SDL_Window* window, Display** display, ::Window* xwindow) {
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL checks this version before filling the structure, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display != nullptr && *xwindow != 0;
}

int g_caught = 0;

int CatchError(Display*, XErrorEvent*) {
    ++g_caught;
    return 0;
}

// The window a property of type WINDOW names; 0 for none, and when the window asked is gone (a window
// manager that ended leaves its root property naming a window that no longer exists).
::Window WindowProperty(Display* display, ::Window window, Atom property) {
    // Errors of earlier requests are delivered to the previous handler first, so that g_caught
    // counts only those of this query.
    XSync(display, False);
    g_caught = 0;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(CatchError);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    // Xlib returns items of format 32 as longs, which is why the data can be read as a ::Window.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    // Errors of this query must arrive before the previous handler is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    return g_caught ? 0 : named;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!NativeOf(window, &display, &xwindow)) return true;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const ::Window named = WindowProperty(display, attributes.root, check);
    // The window manager's own window names itself the same way.
    return named != 0 && WindowProperty(display, named, check) == named;
}

void DropRootOwner(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!NativeOf(window, &display, &xwindow)) return;
    XWindowAttributes attributes;
    ::Window owner = 0;
    if (!XGetWindowAttributes(display, xwindow, &attributes) ||
        !XGetTransientForHint(display, xwindow, &owner))
        return;
    // Another window as owner is a real one and stays.
    if (owner != attributes.root) return;
    XDeleteProperty(display, xwindow, XA_WM_TRANSIENT_FOR);
    XFlush(display);
}

void TakeFocusOnClick(SDL_Window* window) {
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) return;
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!NativeOf(window, &display, &xwindow) || WindowManagerRuns(window)) return;
    // A window hidden since the click cannot take it.
    XWindowAttributes attributes;
    // The server answers a focus request for a window that is not viewable with an error.
    if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsViewable) return;
    XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace platform
