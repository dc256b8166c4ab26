#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/window.h"
#include "platform/x11_window.h"

namespace platform {
namespace {

FrameOutput* g_openOutput = nullptr;

SDL_Window* SdlOf(const Window* window) {
    return window ? static_cast<SDL_Window*>(window->Native()) : nullptr;
}

int WindowDisplay(const Window* window) {
    if (SDL_Window* sdl = SdlOf(window)) {
        int index = SDL_GetWindowDisplayIndex(sdl);
        if (index >= 0) return index;
    }
    return 0;
}

// Floor division, so that points left of or above the view map below 0 and not onto column 0.
int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    if (q < INT32_MIN) q = INT32_MIN;
    if (q > INT32_MAX) q = INT32_MAX;
    return static_cast<int>(q);
}

// Full screen without a window manager: the window covering its display, and its place as a window.
struct Cover {
    const Window* window = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};
Cover g_cover;

bool CoverDisplay(Window* window) {
    SDL_Window* sdl = SdlOf(window);
    if (g_cover.window == window) return true;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(WindowDisplay(window), &bounds) != 0) return false;
    Cover cover;
    cover.window = window;
    SDL_GetWindowPosition(sdl, &cover.x, &cover.y);
    SDL_GetWindowSize(sdl, &cover.width, &cover.height);
    SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(sdl, bounds.w, bounds.h);
    SDL_RaiseWindow(sdl);
    g_cover = cover;
    return true;
}

}  // namespace

bool GetDisplayMode(const Window* window, int index, DisplayMode* mode) {
    if (index < 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_DisplayMode sdlMode;
    if (SDL_GetDisplayMode(WindowDisplay(window), index, &sdlMode) != 0) return false;
    mode->width = sdlMode.w;
    mode->height = sdlMode.h;
    mode->bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(sdlMode.format));
    mode->refreshRate = sdlMode.refresh_rate;
    return true;
}

int GetDesktopBitsPerPixel(const Window* window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    SDL_DisplayMode sdlMode;
    if (SDL_GetDesktopDisplayMode(WindowDisplay(window), &sdlMode) != 0) return 0;
    return static_cast<int>(SDL_BITSPERPIXEL(sdlMode.format));
}

bool EnterFullScreen(Window* window, const DisplayMode* mode) {
    SDL_Window* sdl = SdlOf(window);
    if (!sdl) return false;
    // SDL's full screen asks the window manager to resize the window; without one the window keeps its
    // size while SDL draws for the display's, and shows a cropped corner of the frame.
    if (!WindowManagerRuns(sdl)) return CoverDisplay(window);
    if (mode) {
        // The listed mode itself, with its pixel format, so that SDL switches to exactly it.
        int display = WindowDisplay(window);
        int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode sdlMode;
            if (SDL_GetDisplayMode(display, i, &sdlMode) != 0) continue;
            if (sdlMode.w != mode->width || sdlMode.h != mode->height) continue;
            if (static_cast<int>(SDL_BITSPERPIXEL(sdlMode.format)) != mode->bitsPerPixel) continue;
            if (mode->refreshRate != 0 && sdlMode.refresh_rate != mode->refreshRate) continue;
            if (SDL_SetWindowDisplayMode(sdl, &sdlMode) == 0 &&
                SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0)
                return true;
            break;
        }
    }
    // The system refused the switch (or none was asked for): the desktop's own mode, letterboxed.
    return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void LeaveFullScreen(Window* window) {
    SDL_Window* sdl = SdlOf(window);
    if (!sdl) return;
    if (g_cover.window == window) {
        SDL_SetWindowSize(sdl, g_cover.width, g_cover.height);
        SDL_SetWindowPosition(sdl, g_cover.x, g_cover.y);
        g_cover = Cover();
        return;
    }
    SDL_SetWindowFullscreen(sdl, 0);
}

void ForgetFullScreenOf(const Window* window) {
    if (g_cover.window == window) g_cover = Cover();
}

FullScreenKind GetFullScreenKind(const Window* window) {
    SDL_Window* sdl = SdlOf(window);
    if (!sdl) return FULLSCREEN_NONE;
    if (g_cover.window == window) return FULLSCREEN_DESKTOP;
    Uint32 flags = SDL_GetWindowFlags(sdl);
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return FULLSCREEN_DESKTOP;
    if (flags & SDL_WINDOW_FULLSCREEN) return FULLSCREEN_MODE;
    return FULLSCREEN_NONE;
}

ViewRect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {0, 0, 0, 0};
    int64_t width = outputWidth;
    int64_t height = outputHeight;
    // Whichever side limits the scale takes the whole output; the other keeps the frame's aspect.
    if (int64_t{outputWidth} * frameHeight <= int64_t{outputHeight} * frameWidth)
        height = int64_t{frameHeight} * outputWidth / frameWidth;
    else
        width = int64_t{frameWidth} * outputHeight / frameHeight;
    ViewRect view;
    view.width = static_cast<int>(width);
    view.height = static_cast<int>(height);
    view.x = (outputWidth - view.width) / 2;
    view.y = (outputHeight - view.height) / 2;
    return view;
}

void MapToFrame(const ViewRect& view, int frameWidth, int frameHeight, int x, int y, int* frameX,
                int* frameY) {
    if (view.width <= 0 || view.height <= 0) {
        *frameX = x;
        *frameY = y;
        return;
    }
    *frameX = FloorDiv((int64_t{x} - view.x) * frameWidth, view.width);
    *frameY = FloorDiv((int64_t{y} - view.y) * frameHeight, view.height);
}

void WindowToFrame(const Window* window, int x, int y, int* frameX, int* frameY) {
    int windowWidth = 0, windowHeight = 0;
    SDL_Window* sdl = SdlOf(window);
    if (sdl && g_openOutput && g_openOutput->GetWindow() == window)
        SDL_GetWindowSize(sdl, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        *frameX = x;
        *frameY = y;
        return;
    }
    int width = g_openOutput->Width();
    int height = g_openOutput->Height();
    MapToFrame(LetterboxRect(windowWidth, windowHeight, width, height), width, height, x, y, frameX, frameY);
}

void CloseFrameOutputOf(const Window* window) {
    if (window && g_openOutput && g_openOutput->GetWindow() == window) g_openOutput->Close();
}

FrameOutput::~FrameOutput() {
    Close();
}

namespace {

int RendererIndex(const char* name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcasecmp(info.name, name) == 0) return i;
    }
    return -1;
}

// The software renderer draws into the window's own surface. Unless told otherwise, SDL backs that
// surface with an OpenGL texture where it can, which brings the software rasteriser back: the window
// system's plain image (shared memory on X11) is the cheap one.
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_CreateRenderer(window, RendererIndex("software"), 0);
}

SDL_Renderer* CreateRenderer(SDL_Window* window, RendererKind kind) {
    if (kind == RENDERER_OPENGL) return SDL_CreateRenderer(window, RendererIndex("opengl"), 0);
    // The user's choice stands.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (kind == RENDERER_CHOSEN && asked && *asked) return SDL_CreateRenderer(window, -1, 0);
    return CreateSoftwareRenderer(window);
}

}  // namespace

bool FrameOutput::Open(Window* window, int width, int height, RendererKind kind) {
    Close();
    SDL_Window* sdl = SdlOf(window);
    if (!sdl || width <= 0 || height <= 0) return false;
    m_window = window;
    m_renderer = SDL_GetRenderer(sdl);
    if (!m_renderer) {
        m_renderer = CreateRenderer(sdl, kind);
        if (!m_renderer) return false;
        m_ownsRenderer = true;
        // An OpenGL renderer makes the window anew, and the new one gets the owner a new window gets.
        DropRootOwner(sdl);
    }
    // The frame's alpha bytes are whatever the composition left there and are never shown: as
    // XRGB8888 the texture has the window's own format, so that showing it is a plain copy.
    m_texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) {
        Close();
        return false;
    }
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
    m_width = width;
    m_height = height;
    // The image starts black, not with whatever the texture memory held; the texture is cleared by the
    // first present that does not cover it whole (the first present usually does, so a frame's worth of
    // fresh memory is not written twice at start-up).
    m_blank = true;
    m_image.assign(static_cast<size_t>(width) * height, 0);
    m_stale = true;
    m_shown = 0;
    m_windowId = SDL_GetWindowID(sdl);
    SDL_AddEventWatch(OnEvent, this);
    g_openOutput = this;
    return true;
}

void FrameOutput::Close() {
    if (g_openOutput == this) g_openOutput = nullptr;
    if (m_texture) SDL_DelEventWatch(OnEvent, this);
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    if (m_renderer && m_ownsRenderer) SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    m_ownsRenderer = false;
    m_window = nullptr;
    m_windowId = 0;
    m_width = m_height = 0;
    m_image.clear();
    m_image.shrink_to_fit();
}

const char* FrameOutput::RendererName() const {
    SDL_RendererInfo info;
    if (!m_renderer || SDL_GetRendererInfo(m_renderer, &info) != 0) return "";
    return info.name;
}

// Whatever made the window lose or change its picture: the next present shows the image again.
int FrameOutput::OnEvent(void* self, SDL_Event* event) {
    FrameOutput* output = static_cast<FrameOutput*>(self);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        output->m_stale = true;
    } else if (event->type == SDL_WINDOWEVENT && event->window.windowID == output->m_windowId) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                output->m_stale = true;
                break;
            default:
                break;
        }
    }
    return 1;
}

void FrameOutput::Present(const uint32_t* pixels, int pitch, int srcWidth, int srcHeight, int srcX, int srcY,
                          int width, int height, int dstX, int dstY) {
    if (!m_texture || !pixels) return;
    // Clip the block to the source image and to the shown image, moving both corners together.
    if (srcX < 0) {
        width += srcX;
        dstX -= srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        height += srcY;
        dstY -= srcY;
        srcY = 0;
    }
    if (dstX < 0) {
        width += dstX;
        srcX -= dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        height += dstY;
        srcY -= dstY;
        dstY = 0;
    }
    width = std::min({width, srcWidth - srcX, m_width - dstX});
    height = std::min({height, srcHeight - srcY, m_height - dstY});
    if (m_blank && !(dstX == 0 && dstY == 0 && width == m_width && height == m_height)) {
        void* blank = nullptr;
        int blankPitch = 0;
        if (SDL_LockTexture(m_texture, nullptr, &blank, &blankPitch) == 0) {
            for (int row = 0; row < m_height; ++row)
                std::memset(static_cast<uint8_t*>(blank) + static_cast<size_t>(row) * blankPitch, 0,
                            static_cast<size_t>(m_width) * 4);
            SDL_UnlockTexture(m_texture);
        }
    }
    // A texture never written takes the whole block, whatever the image holds.
    const bool fresh = m_blank;
    m_blank = false;
    bool changed = false;
    if (width > 0 && height > 0) {
        // Only the rows that differ from the image go to the texture.
        const uint32_t* from = pixels + static_cast<size_t>(srcY) * pitch + srcX;
        uint32_t* image = m_image.data() + static_cast<size_t>(dstY) * m_width + dstX;
        const size_t bytes = static_cast<size_t>(width) * 4;
        int first = -1, last = -1;
        for (int row = 0; row < height; ++row) {
            const uint32_t* a = from + static_cast<size_t>(row) * pitch;
            uint32_t* b = image + static_cast<size_t>(row) * m_width;
            if (!fresh && std::memcmp(a, b, bytes) == 0) continue;
            std::memcpy(b, a, bytes);
            if (first < 0) first = row;
            last = row;
        }
        if (first >= 0) {
            changed = true;
            SDL_Rect rect = {dstX, dstY + first, width, last - first + 1};
            void* target = nullptr;
            int targetPitch = 0;
            if (SDL_LockTexture(m_texture, &rect, &target, &targetPitch) == 0) {
                const uint32_t* source = image + static_cast<size_t>(first) * m_width;
                uint8_t* to = static_cast<uint8_t*>(target);
                for (int row = first; row <= last; ++row) {
                    std::memcpy(to, source, bytes);
                    to += targetPitch;
                    source += m_width;
                }
                SDL_UnlockTexture(m_texture);
            }
        }
    }
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return;
    if (outputWidth != m_outputWidth || outputHeight != m_outputHeight) m_stale = true;
    if (!changed && !m_stale && m_skipUnchanged) return;
    Show();
}

void FrameOutput::Show() {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return;
    m_stale = false;
    m_outputWidth = outputWidth;
    m_outputHeight = outputHeight;
    ViewRect view = LetterboxRect(outputWidth, outputHeight, m_width, m_height);
    // The whole output, as it is now: the renderer's own viewport follows size changes only through
    // window events, which may not have been seen yet right after a switch to or from full screen.
    SDL_RenderSetViewport(m_renderer, nullptr);
    // Black bars where the frame does not cover the output.
    if (view.x != 0 || view.y != 0 || view.width != outputWidth || view.height != outputHeight) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    SDL_Rect target = {view.x, view.y, view.width, view.height};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    SDL_RenderPresent(m_renderer);
    ++m_shown;
}

bool FrameOutput::ReadOutput(std::vector<uint32_t>& pixels, int* width, int* height) {
    if (!m_renderer) return false;
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return false;
    pixels.assign(static_cast<size_t>(outputWidth) * outputHeight, 0);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), outputWidth * 4) !=
        0)
        return false;
    *width = outputWidth;
    *height = outputHeight;
    return true;
}

}  // namespace platform
