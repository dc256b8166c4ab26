#include "engine/draw/draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/d3d_surface.h"
#include "engine/draw/memory_surface.h"
#include "platform/window.h"

namespace {

// A display that lists these modes, in this order.
std::vector<platform::DisplayMode> g_modes;
int g_modeQueries = 0;

bool FakeModes(const platform::Window*, int index, platform::DisplayMode* mode) {
    ++g_modeQueries;
    if (index < 0 || index >= static_cast<int>(g_modes.size())) return false;
    *mode = g_modes[index];
    return true;
}

TEST(Resolution, FindModeFirstOrLastBySize) {
    g_modes = {
        {1024, 768, 32, 60}, {800, 600, 32, 75}, {800, 600, 16, 60}, {800, 600, 32, 60},
        {800, 600, 32, 85},  {800, 600, 32, 60}, {640, 480, 32, 60},
    };
    CResolution resolution;
    resolution.SetModeSource(FakeModes);
    platform::DisplayMode mode = {};

    // Refresh 0: the first mode of the size and depth, whatever its rate, and the search stops there.
    g_modeQueries = 0;
    ASSERT_EQ(resolution.FindMode(800, 600, 32, &mode, 0), 1);
    EXPECT_EQ(mode.refreshRate, 75);
    EXPECT_EQ(g_modeQueries, 2);

    // Refresh 60: the last 60 Hz mode of the size and depth, so the whole list is read.
    g_modeQueries = 0;
    ASSERT_EQ(resolution.FindMode(800, 600, 32, &mode, 60), 1);
    EXPECT_EQ(mode.refreshRate, 60);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_EQ(g_modeQueries, 8);  // seven modes and the one past the end

    // The depth must match too; no match leaves the output alone.
    platform::DisplayMode untouched = {1, 2, 3, 4};
    EXPECT_EQ(resolution.FindMode(800, 600, 24, &untouched, 0), 0);
    EXPECT_EQ(untouched.width, 1);
    EXPECT_EQ(resolution.FindMode(800, 600, 32, &untouched, 144), 0);
    EXPECT_EQ(untouched.refreshRate, 4);
    EXPECT_EQ(resolution.FindMode(800, 600, 16, &mode, 0), 1);
}

// The game's window, headless; the dummy video driver lists one mode, its desktop.
class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.Create("draw", 64, 48));
        window.Show(true);  // full screen takes effect on a shown window
        ASSERT_TRUE(platform::GetDisplayMode(&window, 0, &desktop));
    }
    void TearDown() override {
        draw.Release();
        window.Destroy();
    }

    // The window's pixels (RGB only) after the last present.
    std::vector<uint32_t> Shown(int* width = nullptr, int* height = nullptr) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(draw.GetOutput()->ReadOutput(pixels, &w, &h));
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        if (width) *width = w;
        if (height) *height = h;
        return pixels;
    }

    platform::Window window;
    platform::DisplayMode desktop = {};
    CDIBDraw draw;
};

TEST_F(DrawFixture, PresentShowsTheBackSurfaceTopDown) {
    ASSERT_EQ(draw.Init(&window, 0, 64, 48), 1);
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_EQ(draw.GetWidth(), 64);
    EXPECT_EQ(draw.GetHeight(), 48);
    CSurface* back = draw.GetSurface();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 64);
    ASSERT_EQ(back->GetHeight(), 48);
    draw.BeginScene();
    back->SetPixel(3, 1, 0x00ABCDEFu);  // alpha 0 still shows: the frame is never blended
    back->SetPixel(63, 47, 0xFF102030u);
    back->FillRect(10, 20, 14, 22, 0xFFFFFFFFu, DM_COPY, 256);
    draw.Present();
    int width = 0, height = 0;
    std::vector<uint32_t> shown = Shown(&width, &height);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t expected = back->GetPixel(x, y) & 0xFFFFFF;
            ASSERT_EQ(shown[y * 64 + x], expected) << x << "," << y;
        }
    }
    EXPECT_EQ(shown[1 * 64 + 3], 0xABCDEFu);
    EXPECT_EQ(shown[47 * 64 + 63], 0x102030u);
}

TEST_F(DrawFixture, PresentRectAndPresentAtCopyTheirPartOnly) {
    ASSERT_EQ(draw.Init(&window, 0, 64, 48), 1);
    CSurface* back = draw.GetSurface();
    back->FillRect(0, 0, 64, 48, 0xFF0000FFu, DM_COPY, 256);
    draw.Present();
    back->FillRect(0, 0, 64, 48, 0xFFFF0000u, DM_COPY, 256);
    Rect source = MakeRect(2, 3, 6, 5);  // 4 x 2
    draw.PresentRect(20, 30, &source);
    std::vector<uint32_t> shown = Shown();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool red = x >= 20 && x < 24 && y >= 30 && y < 32;
            ASSERT_EQ(shown[y * 64 + x], red ? 0xFF0000u : 0x0000FFu) << x << "," << y;
        }
    }
    // The whole surface moved by (40, 40): only its top-left 24 x 8 stays inside the window.
    back->FillRect(0, 0, 64, 48, 0xFF00FF00u, DM_COPY, 256);
    draw.PresentAt(40, 40);
    shown = Shown();
    EXPECT_EQ(shown[40 * 64 + 40], 0x00FF00u);
    EXPECT_EQ(shown[47 * 64 + 63], 0x00FF00u);
    EXPECT_EQ(shown[39 * 64 + 40], 0x0000FFu);
    EXPECT_EQ(shown[30 * 64 + 20], 0xFF0000u);
}

TEST_F(DrawFixture, FullScreenWithoutModeCoversTheDesktopLetterboxed) {
    ASSERT_EQ(draw.Init(&window, 0, 64, 48), 1);
    // The display lists no 64 x 48 mode: no switch, but the window goes over the desktop.
    EXPECT_EQ(draw.SetDisplayMode(0), 0);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_DESKTOP);
    CSurface* back = draw.GetSurface();
    back->FillRect(0, 0, 64, 48, 0xFFFFFFFFu, DM_COPY, 256);
    draw.Present();
    int width = 0, height = 0;
    std::vector<uint32_t> shown = Shown(&width, &height);
    ASSERT_EQ(width, desktop.width);
    ASSERT_EQ(height, desktop.height);
    platform::ViewRect view = platform::LetterboxRect(width, height, 64, 48);
    EXPECT_EQ(shown[(view.y + view.height / 2) * width + view.x + view.width / 2], 0xFFFFFFu);
    if (view.x > 0) {
        EXPECT_EQ(shown[(height / 2) * width], 0u);  // a bar
    }
    if (view.y > 0) {
        EXPECT_EQ(shown[width / 2], 0u);
    }

    draw.RestoreDisplayMode();
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
}

TEST_F(DrawFixture, FullScreenInTheDisplaysModeAndBack) {
    ASSERT_EQ(draw.Init(&window, 0, desktop.width, desktop.height), 1);
    EXPECT_EQ(draw.SetDisplayMode(0), 1);
    EXPECT_NE(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    EXPECT_EQ(draw.SetDisplayMode(12345), 0);  // no mode at that rate: the desktop instead
    EXPECT_NE(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    draw.RestoreDisplayMode();
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);

    // Deleting the back-end while in full screen gives the window back.
    EXPECT_EQ(draw.SetDisplayMode(0), 1);
    draw.Release();
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    EXPECT_EQ(draw.GetSurface(), nullptr);
}

TEST_F(DrawFixture, InitFailures) {
    // Full screen asked at start with no mode of the size: the back-end does not start.
    EXPECT_EQ(draw.Init(&window, 1, 64, 48), 0);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    platform::Window closed;
    EXPECT_EQ(draw.Init(&closed, 0, 64, 48), 0);
    EXPECT_EQ(draw.Init(&window, 0, 0, 48), 0);
    draw.Present();  // after a failed start: nothing happens
    ASSERT_EQ(draw.Init(&window, 0, 64, 48), 1);
    ASSERT_EQ(draw.Init(&window, 0, 32, 16), 1);  // again: the first surface is freed first
    EXPECT_EQ(draw.GetSurface()->GetWidth(), 32);
}

TEST_F(DrawFixture, RestoreWithoutChangeLeavesTheWindowAlone) {
    CResolution resolution(&window);
    ASSERT_TRUE(platform::EnterFullScreen(&window, nullptr));
    resolution.Restore();
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_DESKTOP);
    platform::LeaveFullScreen(&window);

    // A listed mode that the system then refuses: changed all the same, the window over the desktop.
    g_modes = {{321, 123, platform::GetDesktopBitsPerPixel(&window), 60}};
    resolution.SetModeSource(FakeModes);
    EXPECT_EQ(resolution.Change(321, 123, 0, 0), 1);
    EXPECT_EQ(resolution.IsChanged(), 1);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_DESKTOP);
    resolution.Restore();
    EXPECT_EQ(resolution.IsChanged(), 0);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    EXPECT_EQ(resolution.Change(322, 123, 0, 0), 0);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
}

TEST(DeviceContext, BothBackEndsGiveNullForTheOneTheyLack) {
    CMemorySurface memory;
    ASSERT_EQ(memory.Create(4, 3, SK_TEXTURE), 1);
    CD3DSurface device;  // asking for a device context needs no device
    for (CSurface* surface : {static_cast<CSurface*>(&memory), static_cast<CSurface*>(&device)}) {
        int marker = 0;
        void* dc = &marker;  // what the caller held before is not given back
        surface->GetDC(&dc);
        EXPECT_EQ(dc, nullptr);
        surface->ReleaseDC(dc);
    }
}

TEST(Direct3D, WithoutOpenGLTheAcceleratedBackEndDoesNotStart) {
    // The dummy video driver has no OpenGL: Init fails, and start-up takes the software back-end.
    platform::Window window;
    ASSERT_TRUE(window.Create("no gl", 64, 48));
    CDraw* draw = CreateDirect3DDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->Init(&window, 0, 64, 48), 0);
    EXPECT_EQ(draw->GetSurface(), nullptr);
    delete draw;
    EXPECT_TRUE(window.IsOpen());  // the window is kept as it was
}

}  // namespace
