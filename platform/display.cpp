#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/window.h"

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
    if (SDL_Window* sdl = SdlOf(window)) SDL_SetWindowFullscreen(sdl, 0);
}

FullScreenKind GetFullScreenKind(const Window* window) {
    SDL_Window* sdl = SdlOf(window);
    if (!sdl) return FULLSCREEN_NONE;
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

bool FrameOutput::Open(Window* window, int width, int height) {
    Close();
    SDL_Window* sdl = SdlOf(window);
    if (!sdl || width <= 0 || height <= 0) return false;
    m_window = window;
    m_renderer = SDL_GetRenderer(sdl);
    if (!m_renderer) {
        m_renderer = SDL_CreateRenderer(sdl, -1, 0);
        if (!m_renderer) return false;
        m_ownsRenderer = true;
    }
    m_texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) {
        Close();
        return false;
    }
    // The frame's alpha bytes are whatever the composition left there: never blend with them.
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
    m_width = width;
    m_height = height;
    // The image starts black, not with whatever the texture memory held; it is cleared by the first
    // present that does not cover it whole (the first present usually does, so a frame's worth of
    // fresh memory is not written twice at start-up).
    m_blank = true;
    g_openOutput = this;
    return true;
}

void FrameOutput::Close() {
    if (g_openOutput == this) g_openOutput = nullptr;
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    if (m_renderer && m_ownsRenderer) SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    m_ownsRenderer = false;
    m_window = nullptr;
    m_width = m_height = 0;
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
    m_blank = false;
    if (width > 0 && height > 0) {
        SDL_Rect rect = {dstX, dstY, width, height};
        void* target = nullptr;
        int targetPitch = 0;
        if (SDL_LockTexture(m_texture, &rect, &target, &targetPitch) == 0) {
            const uint32_t* from = pixels + static_cast<size_t>(srcY) * pitch + srcX;
            uint8_t* to = static_cast<uint8_t*>(target);
            for (int row = 0; row < height; ++row) {
                std::memcpy(to, from, static_cast<size_t>(width) * 4);
                to += targetPitch;
                from += pitch;
            }
            SDL_UnlockTexture(m_texture);
        }
    }
    Show();
}

void FrameOutput::Show() {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return;
    ViewRect view = LetterboxRect(outputWidth, outputHeight, m_width, m_height);
    // The whole output, as it is now: the renderer's own viewport follows size changes only through
    // window events, which may not have been seen yet right after a switch to or from full screen.
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_Rect target = {view.x, view.y, view.width, view.height};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    SDL_RenderPresent(m_renderer);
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
