/*
 * Drives the application loop, windows, modal dialogs and threads through small subclasses that
 * record the calls they receive, then checks the record. The loop test posts events from inside
 * OnIdle, so its script advances by idle count and not by time. Dialog tests replace the user with
 * a box hook whose return value is the answer, which reaches the dialog as OnCommand calls. Thread
 * tests start and stop a body that waits on its stop event. The event queue, g_log and the box
 * hook outlast a single test, so tests drain, clear or remove them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/dialog.h"
#include "engine/app/thread.h"
#include "engine/app/window.h"

namespace {

// The window and the application both append here, so a comparison checks the order of calls
// across the two objects.
std::vector<std::string> g_log;

// Events left by an earlier test would be dispatched ahead of the first idle and upset the
// expected order.
void DrainEvents() {
    platform::WindowEvent event;
    while (platform::PollEvent(event)) {
    }
}

class LoggingWindow : public CWindow {
public:
    void OnClose() override { g_log.push_back("close"); }
    void OnPaint() override { g_log.push_back("paint"); }
    void OnActivateApp(int active) override { g_log.push_back("activate " + std::to_string(active)); }
    void OnMouseWheel(unsigned delta) override { g_log.push_back("wheel " + std::to_string(delta)); }
    void OnLButtonDown(int x, int y) override {
        g_log.push_back("left " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnDestroy() override { g_log.push_back("destroy"); }
};

class ScriptedApp : public CApp {
public:
    LoggingWindow* window = nullptr;
    int idles = 0;

    int InitInstance() override {
        g_log.push_back("init");
        window = new LoggingWindow;
        return window->Create("Test", "Test", 320, 240);
    }
    // Idles 1 and 4 post nothing, which shows that the loop calls OnIdle again on a queue that is
    // still empty. Idles 2 and 3 post two events each, and both must be handled, in posting order,
    // before the next idle.
    void OnIdle() override {
        ++idles;
        g_log.push_back("idle");
        platform::WindowEvent event;
        event.window = window->GetWindow();
        if (idles == 2) {
            event.kind = platform::WindowEvent::PAINT;
            platform::PostEvent(event);
            event.kind = platform::WindowEvent::WHEEL;
            // The handler takes an unsigned value and sees only the low 16 bits: 65536 - 120 =
            // 65416 in the expected log.
            event.a = -120;
            platform::PostEvent(event);
        } else if (idles == 3) {
            event.kind = platform::WindowEvent::CLOSE;
            platform::PostEvent(event);
            event.kind = platform::WindowEvent::BUTTON_DOWN;
            // Unlike the wheel delta, a negative coordinate keeps its sign on the way to
            // OnLButtonDown.
            event.a = -5, event.b = 7, event.c = platform::WindowEvent::BUTTON_LEFT;
            platform::PostEvent(event);
        } else if (idles == 5) {
            platform::PostQuit(4);
        }
    }
    int ExitInstance() override {
        delete window;
        window = nullptr;
        return 0;
    }
};

TEST(App, IdleRunsWheneverTheQueueIsEmptyAndQuitEndsTheLoop) {
    DrainEvents();
    g_log.clear();
    {
        // The inner block ends the application's life before the test does, so that g_windowList
        // can be seen to go back to null.
        ScriptedApp app;
        ASSERT_EQ(app.Init("--x"), 1);
        EXPECT_STREQ(g_cmdLine, "--x");
        ASSERT_NE(g_windowList, nullptr);
        EXPECT_EQ(g_windowList->GetCount(), 1);
        app.Run();
        EXPECT_EQ(app.GetExitCode(), 4);
        EXPECT_EQ(app.EndedBySignal(), 0);
        // A close on a window whose handler only logs leaves it open.
        EXPECT_TRUE(app.window->IsWindow());
        // Called by hand because Run leaves the window alive; deleting it is what takes it off the
        // window list.
        app.ExitInstance();
        EXPECT_EQ(g_windowList->GetCount(), 0);
    }
    EXPECT_EQ(g_windowList, nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>({"init", "idle", "idle", "paint", "wheel 65416", "idle",
                                               "close", "left -5,7", "idle", "idle"}));
}

TEST(App, ATerminationSignalEndsTheLoopAsAQuit) {
    DrainEvents();
    struct SignalApp : CApp {
        int idles = 0;
        void OnIdle() override {
            if (++idles == 3) std::raise(SIGTERM);
            ASSERT_LT(idles, 100);
        }
    } app;
    // Must come before the raise in OnIdle: by default SIGTERM would end the whole test process.
    platform::CatchTerminationSignals();
    ASSERT_EQ(app.Init(""), 1);
    app.Run();
    EXPECT_EQ(app.EndedBySignal(), 1);
    EXPECT_EQ(app.idles, 3);
    EXPECT_TRUE(platform::TerminationRequested());
}

TEST(App, DestroyCallsOnDestroyOnceAndClosesTheWindow) {
    // Declared before the window, so it is destroyed after it and the window list outlives its
    // entry.
    CApp app;
    app.Init("");
    g_log.clear();
    LoggingWindow window;
    ASSERT_EQ(window.Create("c", "t", 100, 80), 1);
    window.Destroy();
    window.Destroy();
    EXPECT_FALSE(window.IsWindow());
    EXPECT_EQ(g_log, std::vector<std::string>({"destroy"}));
}

// Modal dialogs.

const DialogControl kControls[] = {
    {DIALOG_OK, DialogControl::DEFAULT_BUTTON, "OK"},
    {1000, DialogControl::CHECK_BOX, "Never again"},
    {-1, DialogControl::STATIC_TEXT, "First line."},
    {-1, DialogControl::STATIC_TEXT, "Advice."},
};
// The closing 4 is the length of kControls and has to change along with it.
const DialogTemplate kTemplate = {"Dialog", "font", 9, 128, 183, 99, kControls, 4};

class NoticeLike : public CModalDialog {
public:
    std::vector<std::string> log;
    // Stays -1 if OnDestroy never runs, which tells that case apart from an unchecked box (0).
    int checkedAtDestroy = -1;
    void OnInitDialog() override {
        log.push_back("init");
        SetText("Caption");
    }
    // The check box command alone does not close the dialog; it takes the OK that follows it.
    void OnCommand(int wParam, int lParam) override {
        log.push_back("command " + std::to_string(wParam));
        if (wParam == DIALOG_OK || wParam == DIALOG_CANCEL) Destroy();
    }
    void OnDestroy() override {
        log.push_back("destroy");
        checkedAtDestroy = IsChecked(1000);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { app.Init(""); }
    // A hook may hold references to a test's locals, so it must not survive the test. The headless
    // test also relies on no hook being set.
    void TearDown() override { platform::SetBoxHook(nullptr); }
    CApp app;
};

TEST_F(DialogTest, TheBoxShowsTheTemplateAndTheCheckBoxDismissesForGood) {
    struct Case {
        // What the hook returns. A plain id arrives as that one command; 0x10000 + 1000 stands for
        // the button made from check box 1000, which sets the box, sends command 1000 and then
        // sends OK as command 1.
        int answer;
        int result;
        int checked;
        std::vector<std::string> log;
    } cases[] = {
        {DIALOG_OK, DIALOG_OK, 0, {"init", "command 1", "destroy"}},
        {DIALOG_CANCEL, DIALOG_CANCEL, 0, {"init", "command 2", "destroy"}},
        {0x10000 + 1000, DIALOG_OK, 1, {"init", "command 1000", "command 1", "destroy"}},
    };
    for (const Case& c : cases) {
        platform::BoxRequest seen;
        platform::SetBoxHook([&](const platform::BoxRequest& request) {
            seen = request;
            return c.answer;
        });
        NoticeLike dialog;
        // The constructor already pushes the dialog on the stack, before Create is called.
        EXPECT_EQ(g_modalDialogStack.Top(), &dialog);
        EXPECT_EQ(dialog.Create(&kTemplate, nullptr), c.result);
        EXPECT_EQ(dialog.checkedAtDestroy, c.checked);
        EXPECT_EQ(dialog.log, c.log);
        EXPECT_EQ(seen.caption, "Caption");  // set by OnInitDialog
        EXPECT_EQ(seen.text, "First line.\n\nAdvice.");
        // Only the OK button and the check box become buttons; the two static texts are joined by
        // a blank line into the message.
        ASSERT_EQ(seen.buttons.size(), 2u);
        EXPECT_EQ(seen.buttons[0].text, "OK");
        EXPECT_EQ(seen.buttons[1].text, "Never again");
        EXPECT_EQ(seen.escapeAnswer, DIALOG_CANCEL);
    }
    EXPECT_EQ(g_modalDialogStack.GetCount(), 0);
}

TEST_F(DialogTest, HeadlessTheDialogClosesWithoutDismissal) {
    NoticeLike dialog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.Create(&kTemplate, nullptr), DIALOG_CANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: First line.\n\nAdvice.\n");
    EXPECT_EQ(dialog.checkedAtDestroy, 0);
}

TEST_F(DialogTest, ModalDialogsNestLastInFirstOutAndTheNewestServes) {
    struct Plain : CModalDialog {
        int inits = 0;
        void OnInitDialog() override { ++inits; }
        void OnCommand(int wParam, int) override { Destroy(); }
    };
    platform::SetBoxHook([](const platform::BoxRequest&) { return DIALOG_OK; });
    // On the heap, so that it can be deleted before the last two checks, which need both counts
    // back at 0.
    Plain* outer = new Plain;
    EXPECT_EQ(g_dialogList->GetCount(), 1);
    {
        Plain inner;
        EXPECT_EQ(g_modalDialogStack.GetCount(), 2);
        EXPECT_EQ(g_modalDialogStack.Top(), &inner);
        // The box is served by the most recently constructed dialog, whichever object asks.
        outer->Create(&kTemplate, nullptr);
        EXPECT_EQ(inner.inits, 1);
        EXPECT_EQ(outer->inits, 0);
    }
    EXPECT_EQ(g_modalDialogStack.Top(), outer);
    outer->Create(&kTemplate, nullptr);
    EXPECT_EQ(outer->inits, 1);
    delete outer;
    EXPECT_EQ(g_modalDialogStack.GetCount(), 0);
    EXPECT_EQ(g_dialogList->GetCount(), 0);
}

TEST_F(DialogTest, ADialogThatNeverClosesIsClosedForIt) {
    struct Stubborn : CModalDialog {
        int commands = 0;
        void OnCommand(int, int) override { ++commands; }
    } dialog;
    platform::SetBoxHook([](const platform::BoxRequest&) { return DIALOG_OK; });
    dialog.Create(&kTemplate, nullptr);
    EXPECT_FALSE(dialog.IsWindow());
    // Create stops waiting for a Destroy after 16 commands and closes the dialog itself.
    EXPECT_EQ(dialog.commands, 16);
}

// Threads.

class CountingThread : public CThread {
public:
    // Stops the body while ran and wakes still exist; a base class destructor would run only after
    // they are gone.
    ~CountingThread() override { Terminate(); }
    int Run() override {
        ran = 1;
        // Wait gives nonzero once the stop event is signalled; a timeout of 1000 only counts a
        // wake and waits again.
        while (!GetStopEvent()->Wait(1000))
            ++wakes;
        return 7;
    }
    std::atomic<int> ran{0}, wakes{0};
};

TEST(Thread, TerminateSignalsTheBodyAndWaitsForIt) {
    CountingThread thread;
    ASSERT_EQ(thread.Start(0), 1);
    // Makes sure that Terminate meets a body already inside Run. The temporary event is signalled
    // by nobody, so waiting on it is just a short sleep.
    while (!thread.ran)
        platform::Event().Wait(1);
    thread.Terminate();
    EXPECT_EQ(thread.IsRunning(), 0);
    EXPECT_EQ(thread.GetExitCode(), 7);
    // Start again on the same object.
    ASSERT_EQ(thread.Start(0), 1);
    thread.Terminate();
    EXPECT_EQ(thread.GetExitCode(), 7);
}

TEST(Thread, ASuspendedThreadRunsOnlyAfterResumeAndNeverWhenTerminatedFirst) {
    CountingThread thread;
    ASSERT_EQ(thread.Start(1), 1);
    // Gives a body that wrongly ignored the suspension time to show itself.
    platform::Event().Wait(20);
    EXPECT_EQ(thread.ran, 0);
    // Has to end a thread that was never resumed, and without entering Run, so ran is still 0 for
    // the second start.
    thread.Terminate();
    EXPECT_EQ(thread.ran, 0);

    ASSERT_EQ(thread.Start(1), 1);
    thread.Resume();
    while (!thread.ran)
        platform::Event().Wait(1);
    thread.Terminate();
    EXPECT_EQ(thread.ran, 1);
}

}  // namespace
