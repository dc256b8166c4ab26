// Sliders: the value a pointer picks on the track and the knob's place for a value, at the ends and
// with a track or a range of nothing; where they are hit; their slower pulse; how they are drawn while
// the settings page slides and when the keys drag them.

#include "menu/slider.h"

#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

class SliderTest : public MenuTest {
protected:
    // A slider of entry `id` at the parent's (0, 0) plus (40, 60).
    CSlider* MakeSlider(int id, int kind, int width, int start, int maximum, CObject* parent) {
        Entry(id, kind, 40, 60, width, "");
        CSlider* slider = Make<CSlider>(id, parent, LAYER_WIDGET, start, maximum);
        Settle();
        return slider;
    }

    // A member, not a local, so that the global never points at a variable of an ended scope.
    FakeController controller;
};

TEST_F(SliderTest, ThePointerPicksTheNearestStepAndTheKnobStandsOnIt) {
    // The track starts at x 40.
    struct Case {
        int width, maximum, pointer;
        int value, knobX;
    };
    const Case cases[] = {
        {256, 32, 40, 0, 40},          // the start
        {256, 32, 43, 0, 40},          // 3 pixels on: still the first step
        {256, 32, 44, 1, 48},          // 4 pixels right of a step mark: the next step
        {256, 32, 52, 2, 56},          //
        {256, 32, 40 + 255, 32, 296},  // the last pixel
        {256, 32, 40 + 256, 32, 296},  // the end
        {256, 32, 500, 32, 296},       // beyond the end: the maximum
        {256, 32, 0, 0, 40},           // before the start: 0
        {100, 64, 90, 32, 90},         // a step of 1 pixel and a little more
        {256, 0, 100, 0, 40},          // a range of nothing: always 0, the knob at the start
        {0, 32, 100, 7, 40},           // a track of nothing: the value stays
    };
    CParent parent(0, 0, 256, 2);
    for (const Case& c : cases) {
        CSlider* slider = MakeSlider(5, BTN_CONFIGSLIDER, c.width, 7, c.maximum, &parent);
        slider->SetFromPointerX(c.pointer);
        EXPECT_EQ(slider->value, c.value) << c.width << "/" << c.maximum << " at " << c.pointer;
        EXPECT_EQ(slider->KnobX(), c.knobX) << c.width << "/" << c.maximum << " at " << c.pointer;
        slider->Kill();
        Settle();
    }
}

TEST_F(SliderTest, ValuesOutsideTheRangeAreClamped) {
    struct Case {
        int start, set, created, value;
    };
    const Case cases[] = {{99, 40, 32, 32}, {-5, -1, 0, 0}, {16, 31, 16, 31}, {0, 33, 0, 32}};
    CParent parent(0, 0, 256, 2);
    for (const Case& c : cases) {
        CSlider* slider = MakeSlider(5, BTN_CONFIGSLIDER, 256, c.start, 32, &parent);
        EXPECT_EQ(slider->value, c.created) << c.start;
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value, c.value) << c.set;
        slider->Kill();
        Settle();
    }
}

TEST_F(SliderTest, TheWholeTrackIsHitWithinTheSlidersArea) {
    struct Case {
        const char* what;
        int kind, offsetY, px, py, hit;
    };
    const Case cases[] = {
        {"the track's start less its margin", BTN_CONFIGSLIDER, 60, 34, 60, 1},
        {"beyond the margin", BTN_CONFIGSLIDER, 60, 33, 60, 0},
        {"the track's end and its margin", BTN_CONFIGSLIDER, 60, 145, 60, 1},
        {"past the end's margin", BTN_CONFIGSLIDER, 60, 146, 60, 0},
        {"12 above the line", BTN_CONFIGSLIDER, 60, 90, 48, 1},
        {"13 above", BTN_CONFIGSLIDER, 60, 90, 47, 0},
        {"11 below", BTN_CONFIGSLIDER, 60, 90, 71, 1},
        {"12 below", BTN_CONFIGSLIDER, 60, 90, 72, 0},
        {"a settings slider at the strip's last row", BTN_CONFIGSLIDER, STRIP_BOTTOM, 90, STRIP_BOTTOM - 1,
         1},
        {"a settings slider below the strip", BTN_CONFIGSLIDER, STRIP_BOTTOM, 90, STRIP_BOTTOM, 0},
        {"the auto bar's slider below the strip", BTN_AUTOSLIDER, STRIP_BOTTOM, 90, STRIP_BOTTOM, 1},
        {"the auto bar's slider off the screen", BTN_AUTOSLIDER, H - 5, 90, H, 0},
    };
    CParent parent(0, 0, 256, 2);
    for (const Case& c : cases) {
        Entry(5, c.kind, 40, c.offsetY, 100, "");
        CSlider* slider = Make<CSlider>(5, &parent, LAYER_WIDGET, 0, 32);
        Settle();
        EXPECT_EQ(slider->HitTest(c.px, c.py), c.hit) << c.what;
        slider->Kill();
        Settle();
    }
}

TEST_F(SliderTest, WithoutItsKnobPictureASliderIsNeverHit) {
    DropSystemAnimes();
    CParent parent(0, 0, 256, 2);
    CSlider* slider = MakeSlider(5, BTN_CONFIGSLIDER, 100, 0, 32, &parent);
    EXPECT_EQ(slider->HitTest(90, 60), 0);
    slider->Draw(&frame);
    EXPECT_EQ(Pixel(40, 60), 0u);
}

TEST_F(SliderTest, TheSlidersPulseTurnsAt128) {
    struct Case {
        int updates, pulse, step;
    };
    const Case cases[] = {{6, 0, 4}, {37, 124, 4}, {38, 128, -4}, {39, 124, -4}, {70, 0, 4}, {71, 4, 4}};
    CParent parent(0, 0, 256, 2);
    for (const Case& c : cases) {
        CSlider* slider = MakeSlider(5, BTN_CONFIGSLIDER, 100, 0, 32, &parent);
        slider->OnMouseEnter();
        for (int i = 0; i < c.updates; ++i)
            slider->Update();
        EXPECT_EQ(slider->HoverLevel(), 192) << c.updates;
        EXPECT_EQ(slider->pulse, c.pulse) << c.updates;
        EXPECT_EQ(slider->pulseStep, c.step) << c.updates;
        slider->Kill();
        Settle();
    }
}

TEST_F(SliderTest, TheKnobShowsByThePagesStateAndItsArrowsWhileTheKeysDragIt) {
    g_controller = &controller;
    // The knob of value 16 on a track of 100 from x 40 stands at x 90; the arrows 24 either side.
    struct Case {
        const char* what;
        int id, pageState, pageX, drag, hovered;
        bool knob, arrows;
    };
    const Case cases[] = {
        {"an open page", 5, 2, 0, 0, 1, true, false},
        {"the keys drag the focused slider", 5, 2, 0, 2, 1, true, true},
        {"the keys drag another slider", 5, 2, 0, 2, 0, true, false},
        {"the pointer drags it", 5, 2, 0, 1, 1, true, false},
        {"the page slides in", 5, 1, -24, 2, 1, true, false},
        {"the page has slid out", 5, 0, 0, 2, 1, false, false},
        {"the auto bar's slider whatever its bar does", CSlider::AUTO_SLIDER_ID, 0, 0, 2, 1, true, true},
    };
    for (const Case& c : cases) {
        CParent parent(c.pageX, 0, 256, c.pageState);
        controller.sliderDrag = c.drag;
        Entry(c.id, c.id == CSlider::AUTO_SLIDER_ID ? BTN_AUTOSLIDER : BTN_CONFIGSLIDER, 40 - c.pageX, 60,
              100, "");
        CSlider* slider = Make<CSlider>(c.id, &parent, LAYER_WIDGET, 16, 32);
        Settle();
        if (c.hovered) slider->OnMouseEnter();
        for (int i = 0; i < 6; ++i)
            slider->Update();
        frame.Clear();
        slider->Draw(&frame);
        EXPECT_EQ(Pixel(90, 60) != 0, c.knob) << c.what;
        EXPECT_EQ(Pixel(90 - 24, 60) != 0, c.arrows) << c.what;
        EXPECT_EQ(Pixel(90 + 24, 60) != 0, c.arrows) << c.what;
        slider->Kill();
        Settle();
    }
}

}  // namespace
}  // namespace menutest
