// The pointer's display counter, a frame output whose window goes first, and a termination signal
// that comes while a message box is open.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

namespace {

TEST(CursorCounter, ShowsAndHidesCountLikeADisplayCounter) {
    // A window, so that the video system runs and the counter reaches SDL's pointer.
    platform::Window window;
    ASSERT_TRUE(window.Create("cursor", 32, 32));
    ASSERT_TRUE(platform::IsCursorShown());
    struct Case {
        std::vector<bool> calls;  // true show, false hide
        int counter;
        bool shown;
    };
    const Case cases[] = {
        {{}, 0, true},
        {{false}, -1, false},
        {{true, false}, 0, true},  // the boss screen's show, then its hide: the pointer stays
        {{false, true}, 0, true},
        {{false, false, true}, -1, false},
        {{true, true, false, false, false}, -1, false},
        {{false, true, true}, 1, true},
    };
    for (const Case& c : cases) {
        int counter = 0;
        for (bool show : c.calls)
            counter = platform::ShowCursor(show);
        if (!c.calls.empty()) {
            EXPECT_EQ(counter, c.counter) << ::testing::PrintToString(c.calls);
        }
        EXPECT_EQ(platform::IsCursorShown(), c.shown) << ::testing::PrintToString(c.calls);
        // Back to 0 for the next case.
        for (; counter < 0; ++counter)
            platform::ShowCursor(true);
        for (; counter > 0; --counter)
            platform::ShowCursor(false);
        ASSERT_TRUE(platform::IsCursorShown());
    }
}

TEST(FrameOutputAndWindow, TheOutputClosesBeforeItsWindowGoes) {
    platform::Window window;
    ASSERT_TRUE(window.Create("output", 64, 48));
    platform::FrameOutput output;
    ASSERT_TRUE(output.Open(&window, 64, 48));
    // SDL frees the renderer and its textures with the window: the output lets them go first.
    window.Destroy();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(output.GetWindow(), nullptr);
    const uint32_t pixel = 0x00FF0000u;
    output.Present(&pixel, 1, 1, 1, 0, 0, 1, 1, 0, 0);  // nothing to show into, and no fault
    output.Close();
}

TEST(FrameOutputAndWindow, AFirstPartialPresentShowsBlackAroundItsBlock) {
    platform::Window window;
    ASSERT_TRUE(window.Create("output", 32, 24));
    platform::FrameOutput output;
    ASSERT_TRUE(output.Open(&window, 32, 24));
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
    output.Present(white.data(), 8, 8, 8, 0, 0, 8, 8, 4, 2);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(output.ReadOutput(shown, &width, &height));
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 10;
            ASSERT_EQ(shown[y * 32 + x] & 0xFFFFFFu, inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    output.Close();
}

// A box that only its player could answer: it stays open until long after a signal has come, and then
// says yes.
int BoxThatWaits(std::atomic<int>* entered) {
    entered->store(1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!platform::TerminationRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return platform::ANSWER_YES;
}

// In a process of its own: the signal stays caught for the rest of a process. The exit code says what
// the box answered: 0 its escape answer, then no further box shown.
void AskThenSignal() {
    platform::CatchTerminationSignals();
    std::atomic<int> entered{0};
    std::atomic<int> boxes{0};
    platform::SetBoxHook([&](const platform::BoxRequest&) {
        boxes.fetch_add(1);
        return BoxThatWaits(&entered);
    });
    std::thread signaller([&entered] {
        while (!entered.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGTERM);
    });
    const int answer = platform::ShowMessageBox(nullptr, "Quit?", "Game", platform::BOX_YESNO);
    signaller.join();
    if (answer != platform::ANSWER_NO) std::_Exit(10 + answer);
    // The program is ending: a later question gets its escape answer without being shown.
    if (platform::ShowMessageBox(nullptr, "Retry?", "Game", platform::BOX_OKCANCEL) !=
        platform::ANSWER_CANCEL)
        std::_Exit(2);
    if (boxes.load() != 1) std::_Exit(3);
    std::_Exit(0);
}

TEST(BoxAndSignal, ASignalAnswersAnOpenBoxWithItsEscapeAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskThenSignal(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
