#pragma once
// The screen as the drawing back-end sees it: the display modes, full screen for the game's window,
// and the frame output that shows a 32-bit frame (0xAARRGGBB, alpha ignored) in the window, scaled with
// its aspect kept and centred with black bars wherever the window is not the frame's size.

#include <atomic>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class Window;

struct DisplayMode {
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;  // Hz, 0 when the system does not say
};

// The modes of the window's display (the first display for a null window) in the system's order;
// false past the last one or before the video system runs.
bool GetDisplayMode(const Window* window, int index, DisplayMode* mode);
// Bits per pixel of that display's present mode; 0 when unknown.
int GetDesktopBitsPerPixel(const Window* window);

enum FullScreenKind { FULLSCREEN_NONE = 0, FULLSCREEN_MODE = 1, FULLSCREEN_DESKTOP = 2 };
// Full screen for the window: in the given mode, or over the desktop in its present mode (the frame
// letterboxed) when mode is NULL or the system refuses the switch. Where no window manager runs, nobody
// would make the window the display's size, so the window itself takes the display's place and size
// (the frame letterboxed), whatever the mode. False without an open window or when even the desktop
// full screen is refused.
bool EnterFullScreen(Window* window, const DisplayMode* mode);
// Back to an ordinary window (the display gets its own mode back).
void LeaveFullScreen(Window* window);
FullScreenKind GetFullScreenKind(const Window* window);

struct ViewRect {
    int x, y, width, height;
};
// Where a frame of frameWidth x frameHeight lies in an output of outputWidth x outputHeight: as large as
// fits with its aspect kept, centred.
ViewRect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight);
// A point of the output (x, y) as a frame pixel through view; points on the bars land outside the frame
// (negative, or at least the frame's size), so the caller can tell them apart.
void MapToFrame(const ViewRect& view, int frameWidth, int frameHeight, int x, int y, int* frameX,
                int* frameY);
// A point in the window's client coordinates as a frame pixel of the frame output open on it (unchanged
// while none is open).
void WindowToFrame(const Window* window, int x, int y, int* frameX, int* frameY);

// Which renderer shows the frame. The frame is composed in memory, so showing it is one copy into the
// window: the software renderer makes it with the window system's own image (0.2 ms for 800 x 600, and
// scaled to full screen a few ms), while OpenGL costs its start (hundreds of ms where it is a software
// rasteriser, as on a desktop without a graphics device) and, there, several ms a frame on threads of
// its own. RENDERER_CHOSEN is the software renderer unless SDL_RENDER_DRIVER names another.
enum RendererKind { RENDERER_CHOSEN = 0, RENDERER_SOFTWARE = 1, RENDERER_OPENGL = 2 };

// The window goes: it no longer covers its display (where no window manager runs, full screen is the
// window made the display's size; see EnterFullScreen).
void ForgetFullScreenOf(const Window* window);

// Closes the frame output open on the window, if any. The window's renderer and textures go with the
// window, so the window's own Destroy calls this first.
void CloseFrameOutputOf(const Window* window);

// The frame shown in the window. It keeps the last image it showed (of the frame's size), so a partial
// present changes only the part it copies, and a present that changes nothing is not shown again
// (the window keeps its picture) unless the window was exposed, resized or reset since. One output is
// open at a time.
class FrameOutput {
public:
    FrameOutput() = default;
    ~FrameOutput();
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    // A renderer and a streaming texture of width x height for the window.
    bool Open(Window* window, int width, int height, RendererKind kind = RENDERER_CHOSEN);
    void Close();
    bool IsOpen() const { return m_texture != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Window* GetWindow() const { return m_window; }
    // The renderer's name ("software", "opengl", ...), empty while closed.
    const char* RendererName() const;

    // Copies the width x height block at (srcX, srcY) of an image of srcWidth x srcHeight pixels (pitch
    // pixels from row to row) into the shown image at (dstX, dstY), clipped to both, and shows the
    // image in the window when it changed or the window needs it.
    void Present(const uint32_t* pixels, int pitch, int srcWidth, int srcHeight, int srcX, int srcY,
                 int width, int height, int dstX, int dstY);
    // Off: every Present shows the image again, changed or not (to measure both).
    void SetSkipUnchanged(bool skip) { m_skipUnchanged = skip; }
    // Presents shown in the window since Open.
    unsigned long ShownCount() const { return m_shown; }
    // The window lost its picture (exposed, resized, reset) or was never shown one: the next Present
    // shows the image whether it changed or not.
    bool NeedsShow() const { return m_stale || m_blank; }
    // What the window shows now, as 0xAARRGGBB pixels of the output's size (tests and diagnostics).
    bool ReadOutput(std::vector<uint32_t>& pixels, int* width, int* height);

private:
    void Show();
    static int OnEvent(void* self, SDL_Event* event);

    Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_ownsRenderer = false;
    bool m_blank = false;  // nothing has been copied into the texture yet
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_image;  // what the texture holds, width x height
    bool m_skipUnchanged = true;
    std::atomic<bool> m_stale{true};            // the window must be shown again (set by the event watch)
    int m_outputWidth = 0, m_outputHeight = 0;  // of the last show
    uint32_t m_windowId = 0;
    unsigned long m_shown = 0;
};

}  // namespace platform
