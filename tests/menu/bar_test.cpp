// The bars: each bar's slide and fade frame by frame, the fade kept within its range when the bar's
// size is not a multiple of the step, and the self-deciding bars' choice of being up.

#include <functional>
#include <string>
#include <vector>

#include "menu/auto_mode_bar.h"
#include "menu/bar.h"
#include "menu/button.h"
#include "menu/control_bar.h"
#include "menu/exit_picture.h"
#include "menu/extra_mode_bar.h"
#include "menu/save_bar.h"
#include "menu/slider.h"
#include "menu/sound_bar.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "menu/title_bar.h"
#include "scene/core/input_poll.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

// Shared ground for the bar tests. Each picture is a BAR by BAR sheet in the one colour 336699,
// which the drawing test reads back. SetUp writes the files first, mounts them, and only then sets
// the globals, so a bar made by a test finds its picture and a known scene.
class BarTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* name : {"ControlBar.png", "AutoModeBar.png", "SaveBar.png", "SystemBar.png",
                                 "SoundBar.png", "ExtraModeBar.png"})
            WritePng(name, Sheet(BAR, BAR, 0xFF336699));
        // The tab bar's sheet is twice as wide because its animation file cuts two BAR by BAR
        // sprites out of it, one beginning at x 0 and one at x BAR.
        WritePng("TabBar.png", Sheet(2 * BAR, BAR, 0xFF336699));
        WriteAni("TabBar.ani",
                 OnePerSprite("TabBar.png", {{0, 0, BAR, BAR, 0, 0, 0}, {BAR, 0, BAR, BAR, 0, 0, 0}}));
        Mount();
        SetUpGlobals();
    }
    // Play in the running story with the pointer away, every setting off, the bar size of the screen.
    void SetUpGlobals() {
        // The looping tests call this again after each case, so whatever a case changes in the
        // mode, the skip, the pointer, the settings, the bar size or the screen width must be
        // reset here, or it leaks into the next case. The bars' x positions in g_system are not
        // reset: a test sets them once and they hold for all its cases.
        g_mode = GMODE_PLAY;
        g_inScenario = 1;
        g_skip = 0;
        g_extraScene = 0;
        g_mouseActive = 0;
        g_config = ConfigBlock{};
        g_system.barSize = BAR;
        g_system.screenWidth = W;
        // Assigning a fresh controller clears both the focus and the count of cleared focuses, so
        // a test can expect that count from zero in every round.
        controller = FakeController{};
        g_controller = &controller;
    }

public:
    // Public although the rest of the fixture is protected: the case tables reach it through a
    // BarTest pointer from lambdas written in a derived class, and C++ refuses access to a
    // protected member through a pointer to the base. The bar is handed to the object manager, so
    // tests end it with Kill and a Step and not with delete.
    template <class T>
    T* MakeBar() {
        T* bar = new T;
        g_objectManager->AddObject(bar, nullptr);
        Settle();
        return bar;
    }

protected:
    FakeController controller;
};

constexpr int SLIDE = CBar::SLIDE_PIXELS;

// The pointer in use at (px, py).
void PointerAt(int px, int py) {
    // Marks the pointer as in use as well as placing it. A case about a pointer that is not in use
    // has to clear g_mouseActive after this call, not before.
    g_mouseActive = 1;
    g_mouseX = px;
    g_mouseY = py;
}

// How each bar is brought up and sent down, and the axis it slides along.
struct BarCase {
    const char* what;
    // Takes the fixture as an argument so that the table can be built without capturing it. It
    // runs inside the loop, after the test has set the bar size or instant slides, so the bar is
    // created under those values.
    std::function<CBar*(BarTest*)> make;
    // Some entries ignore the bar they are given and change a setting or the pointer instead,
    // because those bars choose for themselves when to be up.
    std::function<void(CBar*)> open, close;
    std::vector<int> opening, openingAlpha;  // positions along the axis after each update
    std::vector<int> closing, closingAlpha;
};

class BarSlideTest : public BarTest {
protected:
    // Bottom bars: hidden at H, shown at H - BAR; the save bar along x on a screen 800 wide; the
    // bars of the top and the left edge between -BAR and 0.
    std::vector<BarCase> Cases() {
        // With H at 160 and BAR at 20 the travel is 20 pixels, four steps of 5: 155, 150, 145,
        // 140. The fifth entry repeats the fourth to prove that the bar stops at its line.
        const std::vector<int> up = {155, 150, 145, 140, 140}, down = {145, 150, 155, 160, 160};
        const std::vector<int> in = {-15, -10, -5, 0, 0}, out = {-5, -10, -15, -20, -20};
        // The alpha is the share of the travel covered, out of 256: 5 of 20 pixels gives 64, 10
        // gives 128, 15 gives 192 and 20 gives 256.
        const std::vector<int> rise = {64, 128, 192, 256, 256}, fall = {192, 128, 64, 0, 0};
        const auto open = [](CBar* b) { b->Open(); };
        const auto close = [](CBar* b) { b->Close(); };
        // The control, auto-mode and save bars are driven by their pin settings, and their closing
        // also puts the pointer in use at (0, 0), outside every band that would hold them up. The
        // others take Open and Close directly. The save bar needs the screen width set before it
        // is made, since it waits at the right edge, and the tab bar needs the mode set before
        // Open, since the mode chooses its tabs.
        return {
            {"control bar", [](BarTest* t) -> CBar* { return t->MakeBar<CControlBar>(); },
             [](CBar*) { g_config.controlBarPinned = 1; },
             [](CBar*) { g_config.controlBarPinned = 0, PointerAt(0, 0); }, up, rise, down, fall},
            {"auto-mode bar", [](BarTest* t) -> CBar* { return t->MakeBar<CAutoModeBar>(); },
             [](CBar*) { g_mode = GMODE_AUTO, g_config.autoModeBarPinned = 1; },
             [](CBar*) { g_config.autoModeBarPinned = 0, PointerAt(0, 0); }, up, rise, down, fall},
            {"save bar",
             [](BarTest* t) -> CBar* { return g_system.screenWidth = 800, t->MakeBar<CSaveBar>(); },
             [](CBar*) { g_config.barsOnHover = 1, g_config.saveBarPinned = 1; },
             [](CBar*) { g_config.saveBarPinned = 0, PointerAt(0, 0); },
             {795, 790, 785, 780, 780},
             rise,
             {785, 790, 795, 800, 800},
             fall},
            {"system bar", [](BarTest* t) -> CBar* { return t->MakeBar<CSystemBar>(); }, open, close, up,
             rise, down, fall},
            {"tab bar", [](BarTest* t) -> CBar* { return t->MakeBar<CTabBar>(); },
             [](CBar* b) { g_mode = GMODE_CONFIG_OPENING, b->Open(); }, close, in, rise, out, fall},
            {"extra-mode bar", [](BarTest* t) -> CBar* { return t->MakeBar<CExtraModeBar>(); }, open, close,
             in, rise, out, fall},
            {"sound bar", [](BarTest* t) -> CBar* { return t->MakeBar<CSoundBar>(); }, open, close, up, rise,
             down, fall},
        };
    }
};

// One Step is one frame, and the first Step after opening already moves the bar, so entry 0 of
// each list is the position after the first move and not the starting place. The same bar is then
// closed from rest, which checks the way back from the fully shown state.
TEST_F(BarSlideTest, EachBarSlidesFivePixelsAFrameAndFadesWithTheDistance) {
    for (const BarCase& c : Cases()) {
        CBar* bar = c.make(this);
        c.open(bar);
        for (size_t i = 0; i < c.opening.size(); ++i) {
            Step();
            EXPECT_EQ(bar->Along(), c.opening[i]) << c.what << " opening, frame " << i + 1;
            EXPECT_EQ(bar->alpha, c.openingAlpha[i]) << c.what << " opening, frame " << i + 1;
        }
        c.close(bar);
        for (size_t i = 0; i < c.closing.size(); ++i) {
            Step();
            EXPECT_EQ(bar->Along(), c.closing[i]) << c.what << " closing, frame " << i + 1;
            EXPECT_EQ(bar->alpha, c.closingAlpha[i]) << c.what << " closing, frame " << i + 1;
        }
        // Kill is followed by a Step before the next case so that the old bar is out of the scene
        // when the next one is made; the globals are reset last, once no bar of this case is left
        // to react to them.
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

// At 38 pixels the bar needs eight steps and covers 40, so the plain ratio would end at 40 * 256 /
// 38 = 269, above the full 256. The twelve frames of each phase run past the end of the slide and
// into rest.
TEST_F(BarSlideTest, ABarOfASizeThatIsNoMultipleOfTheStepKeepsItsAlphaInRange) {
    for (const BarCase& c : Cases()) {
        g_system.barSize = 38;
        CBar* bar = c.make(this);
        c.open(bar);
        // Each extreme starts at the opposite end of the range so that the first frame replaces
        // it. The highest is gathered only while opening and the lowest only while closing, since
        // a hidden bar's alpha of 0 would otherwise settle the lowest before the closing began.
        int lowest = 256, highest = 0;
        for (int i = 0; i < 12; ++i) {
            Step();
            highest = std::max(highest, bar->alpha);
        }
        EXPECT_EQ(bar->alpha, 256) << c.what;
        c.close(bar);
        for (int i = 0; i < 12; ++i) {
            Step();
            lowest = std::min(lowest, bar->alpha);
        }
        EXPECT_EQ(highest, 256) << c.what;
        EXPECT_EQ(lowest, 0) << c.what;
        EXPECT_EQ(bar->alpha, 0) << c.what;
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

TEST_F(BarSlideTest, ABarOfSize38FadesFrameByFrameByTheDistanceFromItsLine) {
    // The bottom and right bars count the distance from the shown line (truncated toward zero while it
    // is negative), the top and left bars from the hidden line; the last step overshoots by 2 pixels.
    const std::vector<int> fromShown = {34, 68, 102, 135, 169, 203, 236, 256};
    const std::vector<int> fromShownClosing = {236, 203, 169, 135, 102, 68, 34, 0};
    // From the hidden line the first step has covered 5 pixels: 5 * 256 / 38 = 33. Dropping the
    // fraction of the covered part, and not of the remaining part, is what makes these values up
    // to one lower than those of the bottom and right bars.
    const std::vector<int> fromHidden = {33, 67, 101, 134, 168, 202, 235, 256};
    const std::vector<int> fromHiddenClosing = {235, 202, 168, 134, 101, 67, 33, 0};
    for (const BarCase& c : Cases()) {
        g_system.barSize = 38;
        CBar* bar = c.make(this);
        // The sign of the hidden line tells the two families apart: the top and left bars hide at
        // minus their size, the others at the screen's height or width, which is positive.
        const bool topOrLeft = bar->HiddenLine() < 0;
        const std::vector<int>& opening = topOrLeft ? fromHidden : fromShown;
        const std::vector<int>& closing = topOrLeft ? fromHiddenClosing : fromShownClosing;
        c.open(bar);
        for (size_t i = 0; i < opening.size(); ++i) {
            Step();
            EXPECT_EQ(bar->alpha, opening[i]) << c.what << " opening, frame " << i + 1;
        }
        // Eight steps of 5 cover 40 pixels of a travel of 38. A top or left bar therefore rests at
        // 2 instead of 0, and a bottom bar at 120 instead of 122.
        EXPECT_EQ(bar->Along(), bar->ShownLine() + (topOrLeft ? 2 : -2)) << c.what;
        c.close(bar);
        for (size_t i = 0; i < closing.size(); ++i) {
            Step();
            EXPECT_EQ(bar->alpha, closing[i]) << c.what << " closing, frame " << i + 1;
        }
        // Closing takes the same eight steps back from the overshot place, so the bar lands
        // exactly on its hidden line with nothing left over.
        EXPECT_EQ(bar->Along(), bar->HiddenLine()) << c.what;
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

TEST_F(BarSlideTest, ABarAtRestStaysWhereItStoppedFrameAfterFrameWhateverItsSize) {
    // A travel that is no multiple of the step ends up to 4 pixels beyond the line, and the bar rests
    // there: no step back, the same place and the same alpha on every later frame, shown or hidden.
    for (int size : {32, 38, 50}) {
        // The pixels by which the last step passes the line: for 32 it is (5 - 2) % 5 = 3, for 38
        // it is 2. The outer remainder turns the 5 that a size of 50 would give into 0.
        const int beyond = (SLIDE - size % SLIDE) % SLIDE;
        // The number of steps rounded up: 32 needs 7, 38 needs 8 and 50 needs 10. Together with
        // the overshoot it satisfies frames * SLIDE = size + beyond.
        const int frames = (size + SLIDE - 1) / SLIDE;
        for (const BarCase& c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(size));
            g_system.barSize = size;
            CBar* bar = c.make(this);
            const bool topOrLeft = bar->HiddenLine() < 0;
            const int restShown = bar->ShownLine() + (topOrLeft ? beyond : -beyond);
            c.open(bar);
            for (int i = 0; i < frames; ++i)
                Step();
            // The check comes before the Step, so the first pass looks at the bar on the very
            // frame it arrives and the later ones at the frames of rest after it.
            for (int i = 0; i < 7; ++i) {
                EXPECT_EQ(bar->Along(), restShown) << "shown, frame " << frames + i;
                EXPECT_EQ(bar->alpha, 256) << "shown, frame " << frames + i;
                Step();
            }
            c.close(bar);
            for (int i = 0; i < frames; ++i)
                Step();
            for (int i = 0; i < 7; ++i) {
                EXPECT_EQ(bar->Along(), bar->HiddenLine()) << "hidden, frame " << frames + i;
                EXPECT_EQ(bar->alpha, 0) << "hidden, frame " << frames + i;
                Step();
            }
            bar->Kill();
            Step();
            SetUpGlobals();
        }
    }
}

// A single Step has to cover the whole travel in each direction and to end on the line itself,
// with the alpha at its limit on the same frame. The setting is made anew in each round because
// SetUpGlobals clears the configuration.
TEST_F(BarSlideTest, UnderInstantSlidesEveryBarJumpsToItsLine) {
    for (const BarCase& c : Cases()) {
        g_config.instantSlides = 1;
        CBar* bar = c.make(this);
        c.open(bar);
        Step();
        EXPECT_EQ(bar->Along(), bar->ShownLine()) << c.what;
        EXPECT_EQ(bar->alpha, 256) << c.what;
        c.close(bar);
        Step();
        EXPECT_EQ(bar->Along(), bar->HiddenLine()) << c.what;
        EXPECT_EQ(bar->alpha, 0) << c.what;
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

// The self-deciding bars: what holds them up and what sends them down. Each case runs the bar from
// hidden for a first phase, changes the scene and runs a second; `up` is the state after each.
struct DecideCase {
    const char* what;
    // Both receive the bar so that a case can send it the focus events; cases about the scene
    // ignore the argument and change globals. A second phase that does nothing checks that the
    // first state holds over further frames.
    std::function<void(CBar*)> first, second;
    int upAfterFirst, upAfterSecond;
};

class BarDecideTest : public BarTest {
protected:
    // Every case gets a new bar, so no state or focus carries over from the case before. Six
    // frames a phase are enough for a full slide, which takes four at this bar size, with two left
    // over at rest. The failure message names the bar, the case and the phase.
    void Run(const char* bar, const std::function<CBar*()>& make, const std::vector<DecideCase>& cases) {
        for (const DecideCase& c : cases) {
            CBar* b = make();
            c.first(b);
            for (int i = 0; i < 6; ++i)
                Step();
            EXPECT_EQ(b->state, c.upAfterFirst) << bar << ": " << c.what << " (first)";
            c.second(b);
            for (int i = 0; i < 6; ++i)
                Step();
            EXPECT_EQ(b->state, c.upAfterSecond) << bar << ": " << c.what << " (then)";
            b->Kill();
            Step();
            SetUpGlobals();
        }
    }
};

TEST_F(BarDecideTest, TheControlBarIsUpInPlayUnderThePointerThePinOrTheFocus) {
    // Set once before the run: SetUpGlobals leaves it alone, so it holds for every case. It puts
    // the left end of the band at x 50, which itself counts as inside while 49 does not.
    g_system.controlBarX = 50;
    const auto none = [](CBar*) {};
    const auto pin = [](CBar*) { g_config.controlBarPinned = 1; };
    // The pointer cases sit on the band's edges: y = H - BAR holds the bar up and one pixel higher
    // does not. The pin and the focus work only in play within the story, apart from the two
    // confirmations, which leave a pinned bar up. A pin outlasts the focus leaving, while a focus
    // does not outlast the mouse being used elsewhere.
    const std::vector<DecideCase> cases = {
        {"the pointer in the band right of the bar's x", [](CBar*) { PointerAt(50, H - BAR); },
         [](CBar*) { PointerAt(50, H - BAR - 1); }, 1, 0},
        {"the pointer in the band left of the bar's x", [](CBar*) { PointerAt(49, H - 1); }, none, 0, 0},
        {"a pointer not in use", [](CBar*) { PointerAt(60, H - 1), g_mouseActive = 0; }, none, 0, 0},
        {"pinned, with the pointer away", [](CBar*) { g_config.controlBarPinned = 1, PointerAt(0, 0); }, none,
         1, 1},
        {"pinned, then the auto mode", pin, [](CBar*) { g_mode = GMODE_AUTO; }, 1, 0},
        {"pinned, then the story stops", pin, [](CBar*) { g_inScenario = 0; }, 1, 0},
        {"pinned, then skipping", pin, [](CBar*) { g_skip = 1; }, 1, 0},
        {"pinned while skipping, then the skip ends",
         [](CBar*) { g_config.controlBarPinned = 1, g_skip = 1; }, [](CBar*) { g_skip = 0; }, 0, 1},
        {"pinned in the auto mode", [](CBar*) { g_config.controlBarPinned = 1, g_mode = GMODE_AUTO; }, none,
         0, 0},
        {"pinned, then the slot confirmation", pin, [](CBar*) { g_mode = GMODE_SLOT_CONFIRM; }, 1, 1},
        {"pinned, then the back-to-choice confirmation", pin, [](CBar*) { g_mode = GMODE_BACK_CONFIRM; }, 1,
         1},
        {"the keyboard focus enters, then leaves", [](CBar* b) { b->OnMouseEnter(); },
         [](CBar* b) { b->OnMouseLeave(); }, 1, 0},
        {"the focus enters out of the story", [](CBar* b) { g_inScenario = 0, b->OnMouseEnter(); }, none, 0,
         0},
        {"the focus leaves a pinned bar", [](CBar* b) { g_config.controlBarPinned = 1, b->OnMouseEnter(); },
         [](CBar* b) { b->OnMouseLeave(); }, 1, 1},
        {"the focus is inside, then the mouse moves away", [](CBar* b) { b->OnMouseEnter(); },
         [](CBar*) { PointerAt(0, 0); }, 1, 0},
    };
    Run(
        "control bar", [this] { return MakeBar<CControlBar>(); }, cases);
}

TEST_F(BarDecideTest, TheAutoModeBarIsUpInTheAutoModeOnly) {
    g_system.autoModeBarX = 50;
    const auto none = [](CBar*) {};
    const auto pin = [](CBar*) { g_mode = GMODE_AUTO, g_config.autoModeBarPinned = 1; };
    // Unlike the control bar, this one goes down for the slot confirmation even when pinned, and
    // the control bar's pin has no effect on it. The last case shows that a focus received in play
    // is remembered: the bar stays down then, but rises once the auto mode starts without a second
    // focus event.
    const std::vector<DecideCase> cases = {
        {"the pointer in the band in the auto mode", [](CBar*) { g_mode = GMODE_AUTO, PointerAt(50, H - 1); },
         [](CBar*) { PointerAt(49, H - 1); }, 1, 0},
        {"the pointer in the band in play", [](CBar*) { PointerAt(60, H - 1); }, none, 0, 0},
        {"the control bar's pin", [](CBar*) { g_mode = GMODE_AUTO, g_config.controlBarPinned = 1; }, none, 0,
         0},
        {"pinned, then play", pin, [](CBar*) { g_mode = GMODE_PLAY; }, 1, 0},
        {"pinned, then the slot confirmation", pin, [](CBar*) { g_mode = GMODE_SLOT_CONFIRM; }, 1, 0},
        {"pinned, then skipping", pin, [](CBar*) { g_skip = 1; }, 1, 0},
        {"the focus enters in play, then the auto mode starts", [](CBar* b) { b->OnMouseEnter(); },
         [](CBar*) { g_mode = GMODE_AUTO; }, 0, 1},
    };
    Run(
        "auto-mode bar", [this] { return MakeBar<CAutoModeBar>(); }, cases);
}

TEST_F(BarDecideTest, TheSaveBarIsOutInPlayOnHoverAndInEveryMenu) {
    const auto none = [](CBar*) {};
    // Builds a phase that only switches the mode. The mode is captured by value because the
    // returned lambda is called long after this one has returned.
    const auto mode = [](int m) { return [m](CBar*) { g_mode = m; }; };
    // With bars on hover off, neither the pointer nor the pin brings the bar out. The last case
    // runs with that setting off too: a bar already out from the save menu stays out when play
    // resumes in the story. The list is not const because the loop below adds to it.
    std::vector<DecideCase> cases = {
        {"the pointer in the column, at any height",
         [](CBar*) { g_config.barsOnHover = 1, PointerAt(W - BAR, 0); },
         [](CBar*) { PointerAt(W - BAR - 1, H - 1); }, 1, 0},
        {"the pointer in the column in the auto mode",
         [](CBar*) { g_config.barsOnHover = 1, g_mode = GMODE_AUTO, PointerAt(W - 1, 50); }, none, 1, 1},
        {"the pointer in the column with bars on hover off", [](CBar*) { PointerAt(W - 1, 50); }, none, 0, 0},
        {"pinned with bars on hover off", [](CBar*) { g_config.saveBarPinned = 1; }, none, 0, 0},
        {"pinned, then skipping", [](CBar*) { g_config.barsOnHover = 1, g_config.saveBarPinned = 1; },
         [](CBar*) { g_skip = 1; }, 1, 0},
        {"pinned during an extra-mode scene",
         [](CBar*) { g_config.barsOnHover = 1, g_config.saveBarPinned = 1, g_extraScene = 1; }, none, 0, 0},
        {"pinned, then the save menu closing",
         [](CBar*) { g_config.barsOnHover = 1, g_config.saveBarPinned = 1; }, mode(GMODE_SAVEMENU_CLOSING), 1,
         0},
        {"pinned, the save menu closing, then play",
         [](CBar*) { g_config.saveBarPinned = 1, g_config.barsOnHover = 1, g_mode = GMODE_SAVEMENU_CLOSING; },
         mode(GMODE_PLAY), 0, 1},
        {"the keyboard focus enters, then leaves",
         [](CBar* b) { g_config.barsOnHover = 1, b->OnMouseEnter(); }, [](CBar* b) { b->OnMouseLeave(); }, 1,
         0},
        {"the menu is open, then play", mode(GMODE_SAVEMENU), mode(GMODE_PLAY), 1, 1},
    };
    // Each of these modes brings the bar out even outside the story, and going to play there sends
    // it back. That differs from the open save menu case above, which returns to play inside the
    // story and keeps the bar out.
    for (int m : {GMODE_SLOT_CONFIRM, GMODE_SAVEMENU_OPENING, GMODE_SAVEMENU, GMODE_SAVEMENU_CONFIRM,
                  GMODE_CONFIG_OPENING, GMODE_CONFIG, GMODE_EVENTSHEET_OPENING, GMODE_EVENTSHEET,
                  GMODE_TITLE_CONFIRM, GMODE_QUIT_CONFIRM, GMODE_BACKLOG, GMODE_CG_GALLERY,
                  GMODE_MUSIC_GALLERY, GMODE_REPLAY_GALLERY, GMODE_EVENT_GALLERY})
        cases.push_back({"a menu mode out of the story, then play",
                         [m](CBar*) { g_mode = m, g_inScenario = 0; }, mode(GMODE_PLAY), 1, 0});
    Run(
        "save bar", [this] { return MakeBar<CSaveBar>(); }, cases);
}

TEST_F(BarDecideTest, ThePinButtonsFlipTheirSettings) {
    // Two rounds, so each setting is seen going from 0 to 1 and back to 0. The three are checked
    // together after all the toggles, which would also reveal one button changing another's
    // setting.
    for (int round = 0; round < 2; ++round) {
        CControlBar::TogglePin();
        CAutoModeBar::TogglePin();
        ToggleSaveBarPin();
        EXPECT_EQ(g_config.saveBarPinned, round == 0 ? 1 : 0);
        EXPECT_EQ(g_config.controlBarPinned, round == 0 ? 1 : 0);
        EXPECT_EQ(g_config.autoModeBarPinned, round == 0 ? 1 : 0);
    }
    // Any value other than zero counts as pinned: toggling 7 must give 0, not 6 or some other
    // value that would still read as on.
    g_config.controlBarPinned = 7;
    CControlBar::TogglePin();
    EXPECT_EQ(g_config.controlBarPinned, 0);
}

TEST_F(BarDecideTest, TheAutoModeBarCarriesTheSpeedSliderAtTheSetSpeed) {
    // The entries have to exist before the bar is made, because the bar creates its controls from
    // them as it enters the scene. The slider takes its value from autoSpeed at that moment, so
    // the speed is set beforehand as well.
    Entry(28, BTN_AUTOBAR, 0, 0);
    Entry(29, BTN_AUTOBAR, 10, 0);
    Entry(30, BTN_AUTOSLIDER, 30, 5);
    g_config.autoSpeed = 12;
    CAutoModeBar* bar = MakeBar<CAutoModeBar>();
    EXPECT_EQ(g_autoModeBar, bar);
    // The cast checks that entry 30 became a slider and not an ordinary button; the assertion
    // after it stops the test before a null pointer is read.
    auto* slider = dynamic_cast<CSlider*>(objects[30]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value, 12);
    EXPECT_EQ(slider->Maximum(), 32);
    EXPECT_EQ(slider->parent, bar);
    for (int id : {28, 29}) {
        ASSERT_NE(objects[size_t(id)], nullptr) << id;
        EXPECT_EQ(objects[size_t(id)]->layer, 9) << id;
    }
    EXPECT_EQ(bar->layer, 7);
    bar->Kill();
    Step();
    // The global pointer must be cleared along with the bar, or code reading it later would reach
    // an object that is gone.
    EXPECT_EQ(g_autoModeBar, nullptr);
}

TEST_F(BarDecideTest, AFocusedButtonOfAFullyHiddenBarLosesTheFocus) {
    Entry(3, BTN_CONTROLBAR, 0, 0);
    Entry(25, BTN_SYSTEMBAR, 0, 0);
    // Both buttons are tried on a control bar. Only button 3 has an entry of that bar; button 25
    // is entered for the system bar, so hiding the control bar must leave its focus alone.
    for (int id : {3, 25}) {
        CBar* bar = MakeBar<CControlBar>();
        g_config.controlBarPinned = 1;
        for (int i = 0; i < 5; ++i)
            Step();
        // The control bar makes button 3 from its entry but not button 25, so the latter is made
        // here by hand with the same bar.
        if (!objects[size_t(id)]) objects[size_t(id)] = Make<CButton>(id, bar);
        controller.focus = objects[size_t(id)];
        g_config.controlBarPinned = 0;
        PointerAt(0, 0);
        // Closing takes four frames: after three the bar is at 155, still partly visible, and the
        // focus must be untouched. The next Step brings it to H, and only then may the focus be
        // cleared, exactly once.
        for (int i = 0; i < 3; ++i)
            Step();
        EXPECT_EQ(controller.focusCleared, 0) << id << ": still sliding";
        Step();
        ASSERT_EQ(bar->y, H);
        EXPECT_EQ(controller.focusCleared, id == 3 ? 1 : 0) << id;
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

TEST_F(BarTest, EachBarStartsHiddenWithItsButtonsInItsSlot) {
    struct Case {
        const char* what;
        std::function<CBar*()> make;
        // Reads the bar's global pointer at the time of the call. It has to be a function because
        // the pointer is checked twice, once while the bar lives and again after its removal, when
        // it must be null.
        std::function<CObject*()> slot;
        int layer, x, y;
        std::vector<int> buttons;
    };
    // A different x for each bar, so that a bar reading another bar's setting would show up as a
    // wrong position.
    g_system.controlBarX = 11;
    g_system.autoModeBarX = 12;
    g_system.systemBarX = 13;
    g_system.soundBarX = 14;
    g_system.extraModeBarX = 15;
    // Of each bar's buttons only those whose entries name an animation are made: an entry without
    // one has no control to show, hit or focus, a slider no more than a button.
    for (int id : {1, 3, 11})
        Entry(id, BTN_CONTROLBAR, 10 * id, 0);
    for (int id : {28, 29})
        Entry(id, BTN_AUTOBAR, 10 * (id - 28), 0);
    for (int id : {12, 24})
        Entry(id, BTN_SAVEBAR, 0, id);
    for (int id : {25, 27})
        Entry(id, BTN_SYSTEMBAR, 10 * (id - 25), 0);
    for (int id : {40, 41, 43})
        Entry(id, BTN_SOUNDBAR, 10 * (id - 40), 0);
    Entry(45, BTN_EXTRABAR, 0, 0);
    Entry(47, BTN_EXTRABAR, 20, 0);
    // The button ids are listed in ascending order because the test gathers them by counting up
    // through the table. All entries are present for every bar, so a bar that took a neighbour's
    // button would fail the comparison.
    const std::vector<Case> cases = {
        {"control bar",
         [this] { return MakeBar<CControlBar>(); },
         [] { return g_controlBar; },
         7,
         11,
         H,
         {1, 3, 11}},
        {"auto-mode bar",
         [this] { return MakeBar<CAutoModeBar>(); },
         [] { return g_autoModeBar; },
         7,
         12,
         H,
         {28, 29}},
        {"save bar", [this] { return MakeBar<CSaveBar>(); }, [] { return g_saveBar; }, 7, W, 0, {12, 24}},
        {"system bar",
         [this] { return MakeBar<CSystemBar>(); },
         [] { return g_systemBar; },
         7,
         13,
         H,
         {25, 27}},
        {"sound bar",
         [this] { return MakeBar<CSoundBar>(); },
         [] { return g_soundBar; },
         5,
         14,
         H,
         {40, 41, 43}},
        {"extra-mode bar",
         [this] { return MakeBar<CExtraModeBar>(); },
         [] { return g_extraModeBar; },
         5,
         15,
         -BAR,
         {45, 47}},
    };
    for (const Case& c : cases) {
        // Empties the table left by the previous bar, so that the ids gathered below are those
        // this bar has made.
        objects.assign(ENTRIES, nullptr);
        CBar* bar = c.make();
        EXPECT_EQ(c.slot(), bar) << c.what;
        EXPECT_EQ(bar->layer, c.layer) << c.what;
        EXPECT_EQ(bar->x, c.x) << c.what;
        EXPECT_EQ(bar->y, c.y) << c.what;
        EXPECT_EQ(bar->state, 0) << c.what;
        EXPECT_NE(bar->image, nullptr) << c.what;
        std::vector<int> made;
        for (int id = 0; id < ENTRIES; ++id)
            if (objects[size_t(id)]) {
                made.push_back(id);
                EXPECT_EQ(objects[size_t(id)]->layer, 9) << c.what << " " << id;
                EXPECT_EQ(static_cast<CButton*>(objects[size_t(id)])->parent, bar) << c.what << " " << id;
            }
        EXPECT_EQ(made, c.buttons) << c.what;
        bar->Kill();
        Step();
        EXPECT_EQ(c.slot(), nullptr) << c.what;
    }
}

TEST_F(BarTest, TheSaveBarWaitsBeyondTheRightEdgeOfAScreenOfAnyWidth) {
    // Hidden from its first frame on a screen wider than 800, then in from that edge when pinned.
    for (int width : {1024, 640}) {
        // One width above 800 and one below, so that an edge fixed at 800 would fail in both: too
        // early on the screen of 1024 and too far out on the one of 640.
        SCOPED_TRACE(width);
        g_system.screenWidth = width;
        CSaveBar* bar = MakeBar<CSaveBar>();
        EXPECT_EQ(bar->x, width);
        // Nothing asks for the bar during these frames, so it must stay exactly at the edge with
        // an alpha of 0. The assertions stop at the first wrong frame instead of reporting all the
        // frames after it.
        for (int i = 0; i < 60; ++i) {
            Step();
            ASSERT_EQ(bar->x, width) << "frame " << i + 1;
            ASSERT_EQ(bar->alpha, 0) << "frame " << i + 1;
        }
        g_config.barsOnHover = 1;
        g_config.saveBarPinned = 1;
        const std::vector<int> in = {width - 5, width - 10, width - 15, width - 20, width - 20};
        for (size_t i = 0; i < in.size(); ++i) {
            Step();
            EXPECT_EQ(bar->x, in[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(bar->alpha, 256);
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

TEST_F(BarTest, TheTabBarOpensWithTheTabsOfTheMenuOpeningAndDropsThemOnClosing) {
    struct Case {
        int mode;
        int first, last, tabs;
    };
    // Each opening follows the one before: a mode that opens no menu keeps the last group.
    const Case cases[] = {{GMODE_SAVEMENU_OPENING, 35, 39, 1},
                          {GMODE_PLAY, 35, 39, 1},
                          {GMODE_CONFIG_OPENING, 31, 34, 0},
                          {GMODE_BACKLOG, 31, 34, 0}};
    // Tab 33 names no animation: it is never made.
    for (int id = 31; id <= 39; ++id)
        if (id != 33) Entry(id, BTN_TITLEBAR, 10 * (id - 31), 0);
    CTabBar* bar = MakeBar<CTabBar>();
    EXPECT_EQ(g_tabBar, bar);
    EXPECT_EQ(bar->x, -BAR);
    // Above the bottom edge by the bar's own size and 35 pixels more: 160 - 20 - 35 = 105. The bar
    // slides along x, so this height is not part of the slide.
    EXPECT_EQ(bar->y, H - BAR - 35);
    EXPECT_EQ(bar->layer, 5);
    for (const Case& c : cases) {
        g_mode = c.mode;
        bar->Open();
        Settle();
        EXPECT_EQ(bar->id, c.tabs) << c.mode;
        // Runs from 30 to the end of the table, beyond both groups, so tabs left over from the
        // previous opening or made from the wrong group are caught as well.
        for (int id = 30; id < ENTRIES; ++id) {
            const bool inGroup = id >= c.first && id <= c.last && id != 33;
            ASSERT_EQ(objects[size_t(id)] != nullptr, inGroup) << c.mode << " " << id;
            if (inGroup) {
                EXPECT_EQ(objects[size_t(id)]->layer, 13) << id;
            }
        }
        bar->Close();
        Step();
        // The tabs are gone after the first frame of the closing, not at the end of the slide. The
        // layer's count is checked too, since an empty table alone would not prove that the
        // objects had left the scene.
        for (int id = 30; id < ENTRIES; ++id)
            EXPECT_EQ(objects[size_t(id)], nullptr) << c.mode << " " << id;
        EXPECT_EQ(g_objectManager->GetLayer(13)->GetCount(), 0) << c.mode;
    }
}

TEST_F(BarTest, ABarDrawsItsPictureAtItsAlpha) {
    CSystemBar* bar = MakeBar<CSystemBar>();
    bar->Open();
    // Two steps of 5 out of 20 give an alpha of 128. The bar is then at y 150, so its upper ten
    // rows lie within the frame and can be read.
    for (int i = 0; i < 2; ++i)
        Step();
    frame.FillRect(0, 0, W, H, 0xFF000000, DM_COPY, 256);
    bar->Draw(&frame);
    // Half way up: the picture at half strength over black.
    const uint32_t half = Pixel(bar->x + 1, bar->y + 1);
    // Half of 0x33 is 25 and half of 0x99 is 76; the tolerance of 2 allows for the rounding of the
    // blend. The last check reads the row just above the picture, which must still be black.
    EXPECT_NEAR(int(half >> 16 & 0xFF), 0x33 / 2, 2);
    EXPECT_NEAR(int(half & 0xFF), 0x99 / 2, 2);
    EXPECT_EQ(Pixel(bar->x + 1, bar->y - 1), 0u);
}

// Adds a title strip with its own animation file. The files are written after the base SetUp has
// mounted, so this SetUp mounts once more before it looks the animation up.
class TitleBarTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        // Row 0 of one tick, row 1 of three ticks (frames of 1, 1 and 1).
        ani::Anime anime = OnePerSprite("TitleBar.png", {{0, 0, W, 10, 0, 0, 0}, {0, 10, W, 10, 0, 0, 0}});
        anime.animations[1] = {ani::Frame{1, 1}, ani::Frame{0, 1}, ani::Frame{1, 1}};
        WritePng("TitleBar.png", Sheet(W, 20, 0xFF336699));
        WriteAni("TitleBar.ani", anime);
        Mount();
        g_systemAnimes[SYSANIME_TITLEBAR] = animes->Get(systemPack, "TitleBar.ani", SK_TEXTURE);
    }
    // The row of the animation is passed as the object's id parameter. Settle does not advance the
    // strip: the first Step after this returns gives frame 1 of the slide.
    CTitleBar* MakeTitle(int row) {
        ObjectParams params;
        params.word[ObjectParams::WORD_ID] = row;
        auto* title = new CTitleBar;
        g_objectManager->AddObject(title, &params);
        Settle();
        return title;
    }
};

TEST_F(TitleBarTest, TheStripDropsInFromAboveAndRisesAwayOnAnEasedFade) {
    struct Case {
        const char* what;
        bool close;  // from the full strip, after Close
        std::vector<int> top, level;
    };
    // The strip starts 36 pixels above the screen and moves 8, 7, 6 and so on down to 1, which
    // adds up to 36 in eight frames: -28, -21, -15. The level is the visible share of the 36: 8 *
    // 256 / 36 = 56. Rising begins with the same long step of 8 and slows down towards the top,
    // where 28 * 256 / 36 = 199.
    const Case cases[] = {
        {"dropping in",
         false,
         {-28, -21, -15, -10, -6, -3, -1, 0, 0},
         {56, 106, 149, 184, 213, 234, 248, 256, 256}},
        {"rising away", true, {-8, -15, -21, -26, -30, -33, -35}, {199, 149, 106, 71, 42, 21, 7}},
    };
    for (const Case& c : cases) {
        CTitleBar* title = MakeTitle(2);
        EXPECT_EQ(g_titleBar, title) << c.what;
        EXPECT_EQ(title->layer, 13);
        if (c.close) {
            // Eight frames bring the strip fully in, so that the closing values are measured from
            // 0.
            for (int i = 0; i < 8; ++i)
                Step();
            title->Close();
        }
        for (size_t i = 0; i < c.top.size(); ++i) {
            Step();
            EXPECT_EQ(title->Top(), c.top[i]) << c.what << ", frame " << i + 1;
            EXPECT_EQ(title->Level(), c.level[i]) << c.what << ", frame " << i + 1;
        }
        // The seven listed frames end at -35. The eighth would reach -36, and there the strip
        // removes itself, so the checks go through the layer and the global pointer and no longer
        // through title. The strip that dropped in stays and has to be killed.
        if (c.close) {
            Step();
            EXPECT_EQ(g_objectManager->GetLayer(13)->GetCount(), 0) << c.what;
            EXPECT_EQ(g_titleBar, nullptr) << c.what;
        } else {
            EXPECT_EQ(title->state, CTitleBar::SHOWN);
            title->Kill();
            Step();
        }
    }
}

// One Step replaces the eight frames in each direction, and the closing Step removes the strip as
// well as moving it.
TEST_F(TitleBarTest, UnderInstantSlidesTheStripIsThereAtOnceAndGoneAtOnce) {
    g_config.instantSlides = 1;
    CTitleBar* title = MakeTitle(0);
    Step();
    EXPECT_EQ(title->state, CTitleBar::SHOWN);
    EXPECT_EQ(title->Top(), 0);
    title->Close();
    Step();
    EXPECT_EQ(g_objectManager->GetLayer(13)->GetCount(), 0);
}

TEST_F(TitleBarTest, TheRowPlaysTickByTickAndWraps) {
    CTitleBar* title = MakeTitle(1);
    std::vector<int> ticks;
    for (int i = 0; i < 7; ++i) {
        Step();
        ticks.push_back(title->animeTick);
    }
    // The row lasts three ticks, so the counter goes 1, 2 and back to 0. It runs from the first
    // frame, while the strip is still dropping in.
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
    // Shown, the strip is drawn whole at the top.
    for (int i = 0; i < 3; ++i)
        Step();
    frame.FillRect(0, 0, W, H, 0xFF000000, DM_COPY, 256);
    title->Draw(&frame);
    EXPECT_EQ(Pixel(5, 0), 0x336699u);
    EXPECT_EQ(Pixel(5, 10), 0u);
}

TEST_F(BarTest, TheExitPictureSlidesIntoTheCornerOver64Frames) {
    WritePng("Exit.png", Sheet(52, 30, 0xFF336699));
    Mount();
    g_config.instantSlides = 1;  // which does not shorten it
    auto* exitPicture = new CExit;
    g_objectManager->AddObject(exitPicture, nullptr);
    Settle();
    EXPECT_EQ(exitPicture->layer, 13);
    ASSERT_NE(exitPicture->image, nullptr);
    // After each update: value, left edge, alpha.
    struct Row {
        int frame, value, left, level, state;
    };
    // The value grows by 64, then 63, down to 1, reaching 64 * 65 / 2 = 2080. The picture is 52
    // wide and starts at 194, moving by value * 52 / 2080 in whole pixels: at 1552 that is 38,
    // giving 156. The alpha is value * 256 / 2080, here 191. The row for frame 70 checks that it
    // then stays still.
    const Row rows[] = {{1, 64, 193, 7, 0},      {2, 127, 191, 15, 0},    {32, 1552, 156, 191, 0},
                        {63, 2079, 143, 255, 0}, {64, 2080, 142, 256, 1}, {70, 2080, 142, 256, 1}};
    int updates = 0;
    for (const Row& r : rows) {
        // Steps on from the frame of the previous row, so the rows have to be in ascending order
        // of frame.
        while (updates < r.frame) {
            Step();
            ++updates;
        }
        EXPECT_EQ(exitPicture->value, r.value) << r.frame;
        EXPECT_EQ(exitPicture->Left(), r.left) << r.frame;
        EXPECT_EQ(exitPicture->Level(), r.level) << r.frame;
        EXPECT_EQ(exitPicture->state, r.state) << r.frame;
        EXPECT_EQ(exitPicture->Top(), H - 30 - 6) << r.frame;
    }
    // At rest in the bottom-right corner, 6 pixels from either edge.
    frame.FillRect(0, 0, W, H, 0xFF000000, DM_COPY, 256);
    exitPicture->Draw(&frame);
    // At rest the picture covers x 142 to 193 and y 124 to 153. The checks read its bottom-right
    // and top-left corner pixels and the pixels just outside them, so a shift of a single pixel in
    // x, or downwards in y, is noticed.
    EXPECT_EQ(Pixel(W - 7, H - 7), 0x336699u);
    EXPECT_EQ(Pixel(W - 6, H - 7), 0u);
    EXPECT_EQ(Pixel(W - 7, H - 6), 0u);
    EXPECT_EQ(Pixel(W - 58, H - 36), 0x336699u);
    EXPECT_EQ(Pixel(W - 59, H - 36), 0u);
}

}  // namespace
}  // namespace menutest
