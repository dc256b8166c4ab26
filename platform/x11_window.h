#pragma once
// What the window system itself is asked about a window, beside SDL, where SDL runs on X11. Elsewhere
// each answer is the one that changes nothing.

struct SDL_Window;

namespace platform {

// Whether a window manager runs on the window's screen (one that names itself as the desktop's
// standard asks). True off X11 and when it cannot be told.
bool WindowManagerRuns(SDL_Window* window);
// A window made without a window manager is given the root window as its owner; a top-level window
// has none, and this takes that owner away again.
void DropRootOwner(SDL_Window* window);
// For a button press on the window. Without a window manager nobody gives the keyboard to a window
// that is clicked, and once the window that had it has gone it belongs to no window: the clicked
// window then takes it, and with it becomes the active one. Nothing when it has the keyboard already
// or a window manager runs.
void TakeFocusOnClick(SDL_Window* window);

}  // namespace platform
