#pragma once
// Inside the platform layer only: the program's one SDL window. The window layer registers it when it
// creates the window and clears it when it destroys it; presenting, display modes and the mouse work on
// the registered window.

#include <SDL.h>

namespace platform {

void SetSdlWindow(SDL_Window* window);
SDL_Window* GetSdlWindow();

}  // namespace platform
