// The bars: each bar's slide and fade frame by frame, the fade kept within its range when the bar's
// size is not a multiple of the step, and the self-deciding bars' choice of being up.

#include <functional>
#include <string>
#include <vector>

#include "menu/auto_mode_bar.h"
#include "menu/bar.h"
#include "menu/button.h"
#include "menu/control_bar.h"
#include "menu/slider.h"
#include "scene/core/input_poll.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

class BarTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* name : {"ControlBar.png", "AutoModeBar.png", "SaveBar.png", "SystemBar.png",
                                 "SoundBar.png", "ExtraModeBar.png"})
            WritePng(name, Sheet(BAR, BAR, 0xFF336699));
        SetUpGlobals();
    }
    // Play in the running story with the pointer away, every setting off, the bar size of the screen.
    void SetUpGlobals() {
        g_mode = GMODE_PLAY;
        g_inScenario = 1;
        g_skip = 0;
        g_mouseActive = 0;
        g_config = ConfigBlock{};
        g_system.barSize = BAR;
        controller = FakeController{};
        g_controller = &controller;
    }

public:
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

// The pointer in use at (px, py).
void PointerAt(int px, int py) {
    g_mouseActive = 1;
    g_mouseX = px;
    g_mouseY = py;
}

// How each bar is brought up and sent down, and the axis it slides along.
struct BarCase {
    const char* what;
    std::function<CBar*(BarTest*)> make;
    std::function<void(CBar*)> open, close;
    std::vector<int> opening, openingAlpha;  // positions along the axis after each update
    std::vector<int> closing, closingAlpha;
};

class BarSlideTest : public BarTest {
protected:
    std::vector<BarCase> Cases() {
        return {
            {"control bar",
             [](BarTest* t) -> CBar* { return t->MakeBar<CControlBar>(); },
             [](CBar*) { g_config.controlBarPinned = 1; },
             [](CBar*) { g_config.controlBarPinned = 0, PointerAt(0, 0); },
             {155, 150, 145, 140, 140},
             {64, 128, 192, 256, 256},
             {145, 150, 155, 160, 160},
             {192, 128, 64, 0, 0}},
        };
    }
};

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
        bar->Kill();
        Step();
        SetUpGlobals();
    }
}

TEST_F(BarSlideTest, ABarOfASizeThatIsNoMultipleOfTheStepKeepsItsAlphaInRange) {
    for (const BarCase& c : Cases()) {
        g_system.barSize = 38;
        CBar* bar = c.make(this);
        c.open(bar);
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
    std::function<void(CControlBar*)> first, second;
    int upAfterFirst, upAfterSecond;
};

class BarDecideTest : public BarTest {
protected:
    void Run(const char* bar, const std::function<CControlBar*()>& make,
             const std::vector<DecideCase>& cases) {
        for (const DecideCase& c : cases) {
            CControlBar* b = make();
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
    g_system.controlBarX = 50;
    const auto none = [](CControlBar*) {};
    const auto pin = [](CControlBar*) { g_config.controlBarPinned = 1; };
    const std::vector<DecideCase> cases = {
        {"the pointer in the band right of the bar's x", [](CControlBar*) { PointerAt(50, H - BAR); },
         [](CControlBar*) { PointerAt(50, H - BAR - 1); }, 1, 0},
        {"the pointer in the band left of the bar's x", [](CControlBar*) { PointerAt(49, H - 1); }, none, 0,
         0},
        {"a pointer not in use", [](CControlBar*) { PointerAt(60, H - 1), g_mouseActive = 0; }, none, 0, 0},
        {"pinned, with the pointer away",
         [](CControlBar*) { g_config.controlBarPinned = 1, PointerAt(0, 0); }, none, 1, 1},
        {"pinned, then the auto mode", pin, [](CControlBar*) { g_mode = GMODE_AUTO; }, 1, 0},
        {"pinned, then the story stops", pin, [](CControlBar*) { g_inScenario = 0; }, 1, 0},
        {"pinned, then skipping", pin, [](CControlBar*) { g_skip = 1; }, 1, 0},
        {"pinned while skipping, then the skip ends",
         [](CControlBar*) { g_config.controlBarPinned = 1, g_skip = 1; }, [](CControlBar*) { g_skip = 0; }, 0,
         1},
        {"pinned in the auto mode", [](CControlBar*) { g_config.controlBarPinned = 1, g_mode = GMODE_AUTO; },
         none, 0, 0},
        {"pinned, then the slot confirmation", pin, [](CControlBar*) { g_mode = GMODE_SLOT_CONFIRM; }, 1, 1},
        {"pinned, then the back-to-choice confirmation", pin,
         [](CControlBar*) { g_mode = GMODE_BACK_CONFIRM; }, 1, 1},
        {"the keyboard focus enters, then leaves", [](CControlBar* b) { b->OnMouseEnter(); },
         [](CControlBar* b) { b->OnMouseLeave(); }, 1, 0},
        {"the focus enters out of the story", [](CControlBar* b) { g_inScenario = 0, b->OnMouseEnter(); },
         none, 0, 0},
        {"the focus leaves a pinned bar",
         [](CControlBar* b) { g_config.controlBarPinned = 1, b->OnMouseEnter(); },
         [](CControlBar* b) { b->OnMouseLeave(); }, 1, 1},
        {"the focus is inside, then the mouse moves away", [](CControlBar* b) { b->OnMouseEnter(); },
         [](CControlBar*) { PointerAt(0, 0); }, 1, 0},
    };
    Run(
        "control bar", [this] { return MakeBar<CControlBar>(); }, cases);
}

TEST_F(BarDecideTest, TheAutoModeBarIsUpInTheAutoModeOnly) {
    g_system.autoModeBarX = 50;
    const auto none = [](CControlBar*) {};
    const auto pin = [](CControlBar*) { g_mode = GMODE_AUTO, g_config.autoModeBarPinned = 1; };
    const std::vector<DecideCase> cases = {
        {"the pointer in the band in the auto mode",
         [](CControlBar*) { g_mode = GMODE_AUTO, PointerAt(50, H - 1); },
         [](CControlBar*) { PointerAt(49, H - 1); }, 1, 0},
        {"the pointer in the band in play", [](CControlBar*) { PointerAt(60, H - 1); }, none, 0, 0},
        {"the control bar's pin", [](CControlBar*) { g_mode = GMODE_AUTO, g_config.controlBarPinned = 1; },
         none, 0, 0},
        {"pinned, then play", pin, [](CControlBar*) { g_mode = GMODE_PLAY; }, 1, 0},
        {"pinned, then the slot confirmation", pin, [](CControlBar*) { g_mode = GMODE_SLOT_CONFIRM; }, 1, 0},
        {"pinned, then skipping", pin, [](CControlBar*) { g_skip = 1; }, 1, 0},
        {"the focus enters in play, then the auto mode starts", [](CControlBar* b) { b->OnMouseEnter(); },
         [](CControlBar*) { g_mode = GMODE_AUTO; }, 0, 1},
    };
    Run(
        "auto-mode bar", [this] { return MakeBar<CAutoModeBar>(); }, cases);
}

TEST_F(BarDecideTest, ThePinButtonsFlipTheirSettings) {
    for (int round = 0; round < 2; ++round) {
        CControlBar::TogglePin();
        CAutoModeBar::TogglePin();
        EXPECT_EQ(g_config.controlBarPinned, round == 0 ? 1 : 0);
        EXPECT_EQ(g_config.autoModeBarPinned, round == 0 ? 1 : 0);
    }
    g_config.controlBarPinned = 7;
    CControlBar::TogglePin();
    EXPECT_EQ(g_config.controlBarPinned, 0);
}

TEST_F(BarDecideTest, TheAutoModeBarCarriesTheSpeedSliderAtTheSetSpeed) {
    Entry(28, BTN_AUTOBAR, 0, 0);
    Entry(29, BTN_AUTOBAR, 10, 0);
    Entry(30, BTN_AUTOSLIDER, 30, 5);
    g_config.autoSpeed = 12;
    CAutoModeBar* bar = MakeBar<CAutoModeBar>();
    EXPECT_EQ(g_autoModeBar, bar);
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
    EXPECT_EQ(g_autoModeBar, nullptr);
}

TEST_F(BarDecideTest, AFocusedButtonOfAFullyHiddenBarLosesTheFocus) {
    Entry(3, BTN_CONTROLBAR, 0, 0);
    Entry(25, BTN_SYSTEMBAR, 0, 0);
    for (int id : {3, 25}) {
        CControlBar* bar = MakeBar<CControlBar>();
        g_config.controlBarPinned = 1;
        for (int i = 0; i < 5; ++i)
            Step();
        if (!objects[size_t(id)]) objects[size_t(id)] = Make<CButton>(id, bar);
        controller.focus = objects[size_t(id)];
        g_config.controlBarPinned = 0;
        PointerAt(0, 0);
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

}  // namespace
}  // namespace menutest
