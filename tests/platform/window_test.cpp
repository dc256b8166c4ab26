/*
 * Checks the platform's message boxes and window events from the caller's side, without a visible
 * screen. Box requests go either to a hook, which sees the converted text and picks the answer,
 * or, with no hook set, to the headless path, which logs to stderr and answers by itself. Events
 * take one queue, whether posted by the program or pushed as raw SDL events, and come back through
 * PollEvent as WindowEvent records. That queue and the hook outlive a single test, so tests drain
 * the one and clear the other.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window.h"

namespace {

// Tests run with SDL's dummy video driver (set by CTest); a hook answers boxes.
class BoxHookTest : public ::testing::Test {
protected:
    // The hook captures a test's locals by reference, so one left in place would be called with
    // dead references by a later test. The headless test also depends on no hook being set.
    void TearDown() override { platform::SetBoxHook(nullptr); }
};

TEST_F(BoxHookTest, MessageBoxesReachTheHookInUtf8WithTheirButtons) {
    std::vector<platform::BoxRequest> seen;
    platform::SetBoxHook([&](const platform::BoxRequest& request) {
        seen.push_back(request);
        return platform::ANSWER_NO;
    });
    // "終了" in Shift-JIS.
    int answer = platform::ShowMessageBox(nullptr, "\x8F\x49\x97\xB9", "Cap", platform::BOX_YESNO);
    EXPECT_EQ(answer, platform::ANSWER_NO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "\xE7\xB5\x82\xE4\xBA\x86");
    // Both forms are kept: the two characters take four bytes as passed in and six in UTF-8.
    EXPECT_EQ(seen[0].rawText, "\x8F\x49\x97\xB9");
    EXPECT_EQ(seen[0].caption, "Cap");
    EXPECT_FALSE(seen[0].owned);
    ASSERT_EQ(seen[0].buttons.size(), 2u);
    EXPECT_EQ(seen[0].buttons[0].answer, platform::ANSWER_YES);
    EXPECT_EQ(seen[0].buttons[1].answer, platform::ANSWER_NO);

    // The type packs the button set and the icon into one integer, so the icon has to be masked
    // out with BOX_ICONS before it is compared.
    platform::ShowMessageBox(nullptr, "x", nullptr, platform::BOX_OKCANCEL | platform::BOX_ICON_WARNING);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, "Error");  // a box without caption
    EXPECT_EQ(seen[1].type & platform::BOX_ICONS, platform::BOX_ICON_WARNING);
    EXPECT_EQ(seen[1].escapeAnswer, platform::ANSWER_CANCEL);
}

TEST_F(BoxHookTest, HeadlessBoxesAnswerWithoutGoingOn) {
    ASSERT_TRUE(platform::IsHeadless());
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "a", nullptr, platform::BOX_OK), platform::ANSWER_OK);
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "b", nullptr, platform::BOX_OKCANCEL),
              platform::ANSWER_CANCEL);
    // A yes/no box gives No and an OK/Cancel box gives Cancel; only the box with a lone OK button
    // answers OK.
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "c", "Q", platform::BOX_YESNO), platform::ANSWER_NO);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Error: a\nError: b\nQ: c\n");
}

TEST(WindowEvents, PostedEventsComeBackInOrderAndQuitEndsThem) {
    platform::WindowEvent event;
    // Events left by earlier tests would otherwise be taken for the two posted below.
    while (platform::PollEvent(event)) {
    }
    platform::WindowEvent paint;
    paint.kind = platform::WindowEvent::PAINT;
    platform::PostEvent(paint);
    platform::PostQuit(3);
    ASSERT_TRUE(platform::PollEvent(event));
    EXPECT_EQ(event.kind, platform::WindowEvent::PAINT);
    ASSERT_TRUE(platform::PollEvent(event));
    EXPECT_EQ(event.kind, platform::WindowEvent::QUIT);
    // The exit code given to PostQuit travels in a.
    EXPECT_EQ(event.a, 3);
    EXPECT_EQ(event.b, 0);
}

TEST(WindowEvents, AHeadlessWindowOpensHiddenWithItsClientSize) {
    platform::Window window;
    ASSERT_TRUE(window.Create("\x83\x51\x81\x5B\x83\x80", 640, 480));  // "ゲーム"
    int w = 0, h = 0;
    ASSERT_TRUE(window.GetClientSize(w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    window.SetClientSize(800, 600);
    ASSERT_TRUE(window.GetClientSize(w, h));
    EXPECT_EQ(w, 800);
    window.Show(true);
    window.Move(10, 20);
    int x = 0, y = 0;
    EXPECT_TRUE(window.GetPosition(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    platform::WindowEvent closeEvent;
    closeEvent.kind = platform::WindowEvent::CLOSE;
    closeEvent.window = &window;
    platform::PostEvent(closeEvent);
    // An event still queued after this would carry a pointer to a closed window, so the CLOSE
    // posted above must never come out.
    window.Destroy();  // its queued events go with it
    EXPECT_FALSE(window.IsOpen());
    platform::WindowEvent event;
    while (platform::PollEvent(event))
        EXPECT_NE(event.window, &window);
}

}  // namespace

namespace {

// SDL ends each poll cycle once with "no event", even when an event was pushed after the cycle began.
bool NextEvent(platform::WindowEvent& event) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (platform::PollEvent(event)) return true;
    }
    return false;
}

// The SDL events a window receives, as the frame sees them.
TEST(WindowEvents, SdlEventsBecomeTheFramesEvents) {
    platform::Window window;
    ASSERT_TRUE(window.Create("t", 320, 240));
    platform::WindowEvent event;
    // Creating a window can queue events of its own, and the cases below expect the next event to
    // be the one they pushed.
    while (platform::PollEvent(event)) {
    }
    auto windowEvent = [&](Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.Id();
        e.window.event = kind;
        return e;
    };
    auto wheel = [&](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window.Id();
        // One wheel step becomes 120 units, and a flipped direction negates it: y = 2 gives 240,
        // while y = 1 flipped gives -120.
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    };
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = window.Id();
    button.button.button = SDL_BUTTON_LEFT;
    // The click count is what makes this press a BUTTON_DOUBLE; the negative x must arrive with
    // its sign.
    button.button.clicks = 2;
    button.button.x = -3;
    button.button.y = 4;
    SDL_Event other = windowEvent(SDL_WINDOWEVENT_CLOSE);
    other.window.windowID = window.Id() + 100;  // a window nobody here knows

    struct Case {
        SDL_Event in;
        platform::WindowEvent::Kind kind;
        int a, b, c;
    } cases[] = {
        {windowEvent(SDL_WINDOWEVENT_CLOSE), platform::WindowEvent::CLOSE, 0, 0, 0},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), platform::WindowEvent::ACTIVATE, 0, 0, 0},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), platform::WindowEvent::ACTIVATE, 1, 0, 0},
        {windowEvent(SDL_WINDOWEVENT_EXPOSED), platform::WindowEvent::PAINT, 0, 0, 0},
        {wheel(-1, SDL_MOUSEWHEEL_NORMAL), platform::WindowEvent::WHEEL, -120, 0, 0},
        {wheel(2, SDL_MOUSEWHEEL_NORMAL), platform::WindowEvent::WHEEL, 240, 0, 0},
        {wheel(1, SDL_MOUSEWHEEL_FLIPPED), platform::WindowEvent::WHEEL, -120, 0, 0},
        {button, platform::WindowEvent::BUTTON_DOUBLE, -3, 4, platform::WindowEvent::BUTTON_LEFT},
    };
    // Cases run one at a time on a reused event, so stale fields show up: PAINT must bring a back
    // to 0 after the ACTIVATE before it set 1.
    for (const Case& c : cases) {
        // SDL_PushEvent takes a non-const pointer, hence the copy.
        SDL_Event in = c.in;
        ASSERT_EQ(SDL_PushEvent(&in), 1) << SDL_GetError();
        ASSERT_TRUE(NextEvent(event)) << c.kind;
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.window, &window);
        EXPECT_EQ(event.a, c.a);
        EXPECT_EQ(event.b, c.b);
        EXPECT_EQ(event.c, c.c);
    }
    // Events of unknown windows, and a wheel without a step, reach nobody.
    SDL_PushEvent(&other);
    SDL_Event still = wheel(0, SDL_MOUSEWHEEL_NORMAL);
    SDL_PushEvent(&still);
    EXPECT_FALSE(NextEvent(event));
}

}  // namespace
