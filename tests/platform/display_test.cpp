#include "platform/display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window.h"

namespace {

using platform::ViewRect;

TEST(Letterbox, RectsForOutputs) {
    struct Case {
        int outW, outH, frameW, frameH;
        ViewRect expected;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},        // windowed: the frame as it is
        {1920, 1080, 800, 600, {240, 0, 1440, 1080}},  // wide screen: bars left and right
        {1280, 1024, 800, 600, {0, 32, 1280, 960}},    // 5:4: bars above and below
        {1600, 1200, 800, 600, {0, 0, 1600, 1200}},    // exact double
        {1366, 768, 640, 480, {171, 0, 1024, 768}},
        {799, 600, 800, 600, {0, 0, 799, 599}},
        {0, 600, 800, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ViewRect view = platform::LetterboxRect(c.outW, c.outH, c.frameW, c.frameH);
        EXPECT_EQ(view.x, c.expected.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(view.y, c.expected.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(view.width, c.expected.width) << c.outW << "x" << c.outH;
        EXPECT_EQ(view.height, c.expected.height) << c.outW << "x" << c.outH;
    }
}

TEST(Letterbox, OutputPointsBackToFramePixels) {
    ViewRect wide = platform::LetterboxRect(1920, 1080, 800, 600);
    struct Case {
        ViewRect view;
        int x, y, frameX, frameY;
    } cases[] = {
        {wide, 240, 0, 0, 0},          // the view's corner is the frame's corner
        {wide, 1679, 1079, 799, 599},  // the last output pixel of the view is the last frame pixel
        {wide, 1680, 540, 800, 300},   // the right bar lies past the frame
        {wide, 239, 540, -1, 300},     // the left bar lies before it, never on column 0
        {wide, 0, 0, -134, 0},
        {wide, 960, 540, 400, 300},
        {wide, 241, 1, 0, 0},  // 1.8 output pixels per frame pixel: still the first pixel
        {wide, 242, 2, 1, 1},
        {{0, 0, 800, 600}, -5, -7, -5, -7},  // windowed: unchanged, negative outside the client area
        {{0, 0, 800, 600}, 812, 600, 812, 600},
        {{0, 0, 0, 0}, 17, 19, 17, 19},  // no view: unchanged
    };
    for (const Case& c : cases) {
        int frameX = 12345, frameY = 12345;
        platform::MapToFrame(c.view, 800, 600, c.x, c.y, &frameX, &frameY);
        EXPECT_EQ(frameX, c.frameX) << c.x << "," << c.y;
        EXPECT_EQ(frameY, c.frameY) << c.x << "," << c.y;
    }
}

// The game's window, headless (dummy video driver, so the software renderer).
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.Create("test", 64, 48)); }
    void TearDown() override {
        output.Close();
        window.Destroy();
    }

    std::vector<uint32_t> Frame(int width, int height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = 0x00000000u | (x << 16) | (y << 8) | 0x5A;
        return pixels;
    }

    platform::Window window;
    platform::FrameOutput output;
};

TEST_F(DisplayFixture, PresentShowsTheFrameTopDownIgnoringAlpha) {
    ASSERT_TRUE(output.Open(&window, 64, 48));
    std::vector<uint32_t> frame = Frame(64, 48);
    frame[5 * 64 + 7] = 0x00FF0000u;  // alpha 0 must not make it transparent
    frame[0] = 0x80123456u;
    output.Present(frame.data(), 64, 64, 48, 0, 0, 64, 48, 0, 0);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(output.ReadOutput(shown, &width, &height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    EXPECT_EQ(shown[5 * 64 + 7] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown[0] & 0xFFFFFF, 0x123456u);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x + y == 0) continue;
            ASSERT_EQ(shown[y * 64 + x] & 0xFFFFFF, frame[y * 64 + x] & 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST_F(DisplayFixture, PartialPresentsKeepTheRest) {
    ASSERT_TRUE(output.Open(&window, 64, 48));
    std::vector<uint32_t> frame = Frame(64, 48);
    output.Present(frame.data(), 64, 64, 48, 0, 0, 64, 48, 0, 0);
    // A white 16 x 16 image: its block (4, 4)-(8, 8) goes to (10, 20); then the whole image at (56, 40),
    // clipped to the 8 x 8 that fit.
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    output.Present(white.data(), 16, 16, 16, 4, 4, 4, 4, 10, 20);
    output.Present(white.data(), 16, 16, 16, 0, 0, 16, 16, 56, 40);
    // A block reaching before the source's corner and past the image's edge is clipped, never read or
    // written out of bounds: its source pixel (0, 0) lands at (6, 8).
    output.Present(white.data(), 16, 16, 16, -8, -8, 12, 12, -2, 0);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(output.ReadOutput(shown, &width, &height));
    auto isWhite = [&](int x, int y) { return (shown[y * 64 + x] & 0xFFFFFF) == 0xFFFFFF; };
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool expected = (x >= 10 && x < 14 && y >= 20 && y < 24) || (x >= 56 && y >= 40) ||
                            (x >= 6 && x < 10 && y >= 8 && y < 12);
            ASSERT_EQ(isWhite(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(DisplayFixture, LargerWindowLetterboxesAndMapsTheMouse) {
    window.SetClientSize(128, 64);  // twice as wide as the frame's aspect allows
    ASSERT_TRUE(output.Open(&window, 32, 32));
    std::vector<uint32_t> frame(32 * 32, 0x00FFFFFFu);
    output.Present(frame.data(), 32, 32, 32, 0, 0, 32, 32, 0, 0);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(output.ReadOutput(shown, &width, &height));
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 64);
    // The frame is scaled to 64 x 64 in the middle, with black bars of 32 on either side.
    EXPECT_EQ(shown[10 * 128 + 31] & 0xFFFFFF, 0u);
    EXPECT_EQ(shown[10 * 128 + 33] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown[60 * 128 + 94] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown[60 * 128 + 96] & 0xFFFFFF, 0u);

    int frameX = 0, frameY = 0;
    platform::WindowToFrame(&window, 32, 0, &frameX, &frameY);
    EXPECT_EQ(frameX, 0);
    EXPECT_EQ(frameY, 0);
    platform::WindowToFrame(&window, 95, 63, &frameX, &frameY);
    EXPECT_EQ(frameX, 31);
    EXPECT_EQ(frameY, 31);
    platform::WindowToFrame(&window, 10, 10, &frameX, &frameY);
    EXPECT_LT(frameX, 0);
    output.Close();
    platform::WindowToFrame(&window, 10, 10, &frameX, &frameY);  // no output: window coordinates as they are
    EXPECT_EQ(frameX, 10);
}

// A present that changes nothing is not shown again, unless the window lost or changed its picture;
// whatever is skipped, the window always shows the last frame given.
TEST_F(DisplayFixture, UnchangedFramesAreShownOnlyWhenTheWindowNeedsThem) {
    ASSERT_TRUE(output.Open(&window, 64, 48));
    std::vector<uint32_t> frame = Frame(64, 48);
    auto present = [&] { output.Present(frame.data(), 64, 64, 48, 0, 0, 64, 48, 0, 0); };
    auto showsFrame = [&] {
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        if (!output.ReadOutput(shown, &width, &height) || width != 64 || height != 48) return false;
        for (size_t i = 0; i < shown.size(); ++i)
            if ((shown[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF)) return false;
        return true;
    };
    auto expose = [&](Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = window.Id();
        SDL_PushEvent(&event);
        platform::WindowEvent ignored;
        while (platform::PollEvent(ignored)) {
        }
    };

    present();
    EXPECT_EQ(output.ShownCount(), 1u);
    present();
    present();
    EXPECT_EQ(output.ShownCount(), 1u);  // nothing changed
    EXPECT_TRUE(showsFrame());

    struct Step {
        const char* what;
        std::function<void()> act;
    } const steps[] = {
        {"one pixel changed", [&] { frame[47 * 64 + 63] ^= 0x00010000u; }},
        {"only an alpha byte changed", [&] { frame[0] ^= 0xFF000000u; }},
        {"exposed", [&] { expose(SDL_WINDOWEVENT_EXPOSED); }},
        {"shown again", [&] { expose(SDL_WINDOWEVENT_SHOWN); }},
        {"restored", [&] { expose(SDL_WINDOWEVENT_RESTORED); }},
        {"render targets reset",
         [&] {
             SDL_Event event{};
             event.type = SDL_RENDER_TARGETS_RESET;
             SDL_PushEvent(&event);
         }},
        {"resized", [&] { window.SetClientSize(128, 96); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const unsigned long before = output.ShownCount();
        step.act();
        present();
        EXPECT_EQ(output.ShownCount(), before + 1);
        present();  // and then no more
        EXPECT_EQ(output.ShownCount(), before + 1);
        int width = 0, height = 0;
        if (window.GetClientSize(width, height) && width == 64) {
            EXPECT_TRUE(showsFrame());
        }
    }
    // Another window's events leave this one alone.
    platform::Window other;
    ASSERT_TRUE(other.Create("other", 16, 16));
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.windowID = other.Id();
    SDL_PushEvent(&event);
    const unsigned long before = output.ShownCount();
    present();
    EXPECT_EQ(output.ShownCount(), before);

    // A partial present of the same pixels is no change either; of others it is.
    output.Present(frame.data(), 64, 64, 48, 8, 8, 16, 16, 8, 8);
    EXPECT_EQ(output.ShownCount(), before);
    std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    output.Present(white.data(), 4, 4, 4, 0, 0, 4, 4, 60, 44);
    EXPECT_EQ(output.ShownCount(), before + 1);

    // Unskipped, every present is shown.
    output.SetSkipUnchanged(false);
    present();
    present();
    EXPECT_EQ(output.ShownCount(), before + 3);
}

TEST_F(DisplayFixture, RendererChoice) {
    // Headless there is only the software renderer, whatever is asked.
    ASSERT_TRUE(output.Open(&window, 64, 48, platform::RENDERER_SOFTWARE));
    EXPECT_STREQ(output.RendererName(), "software");
    output.Close();
    EXPECT_STREQ(output.RendererName(), "");
    ASSERT_TRUE(output.Open(&window, 64, 48));
    EXPECT_STRNE(output.RendererName(), "");
}

TEST_F(DisplayFixture, ModesAndFullScreen) {
    platform::DisplayMode mode;
    ASSERT_TRUE(platform::GetDisplayMode(&window, 0, &mode));
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
    EXPECT_GT(mode.bitsPerPixel, 0);
    EXPECT_FALSE(platform::GetDisplayMode(&window, -1, &mode));
    EXPECT_FALSE(platform::GetDisplayMode(&window, 100000, &mode));
    EXPECT_GT(platform::GetDesktopBitsPerPixel(&window), 0);

    // A mode the display does not list cannot be switched to: desktop full screen instead.
    platform::DisplayMode odd = {123, 45, 32, 0};
    EXPECT_TRUE(platform::EnterFullScreen(&window, &odd));
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_DESKTOP);
    platform::LeaveFullScreen(&window);
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_NONE);
    EXPECT_TRUE(platform::EnterFullScreen(&window, nullptr));
    EXPECT_EQ(platform::GetFullScreenKind(&window), platform::FULLSCREEN_DESKTOP);
    platform::LeaveFullScreen(&window);
}

TEST(DisplayWithoutWindow, NothingToShowInto) {
    platform::Window closed;
    platform::FrameOutput output;
    EXPECT_FALSE(output.Open(&closed, 64, 48));
    EXPECT_FALSE(output.Open(nullptr, 64, 48));
    EXPECT_FALSE(platform::EnterFullScreen(&closed, nullptr));
    EXPECT_EQ(platform::GetFullScreenKind(nullptr), platform::FULLSCREEN_NONE);
    uint32_t pixel = 0;
    output.Present(&pixel, 1, 1, 1, 0, 0, 1, 1, 0, 0);  // does nothing
}

}  // namespace
