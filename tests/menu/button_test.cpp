// Buttons: where they are hit for each kind of entry, the hover glow frame by frame and its colour,
// the look of switches, overlays and fading parents, and the closing that waits for the parent.

#include "menu/button.h"
#include "menu/slider.h"

#include <vector>

#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

// Builds buttons from hand-written entries and checks what HitTest returns, what the glow counters
// hold, which pixels Draw leaves and when a button leaves its layer. A test fills an entry slot,
// makes the button on a parent that lives on the stack, calls Settle, then calls Update and Draw
// itself or lets Step run. Place and fading come from the parent, so tests change its x or alpha.
// The loops use slot 5 again and again, so a pass has to end with its button removed while its
// parent still exists.
class ButtonTest : public MenuTest {};

TEST_F(ButtonTest, EachKindIsHitOnItsCellWithinItsArea) {
    // The parent stands at (50, 0); the button's cell at the parent plus the entry's offset.
    struct Case {
        const char* what;
        int kind, cellHover, offsetY, shift;  // shift: how far the parent moves after creation
        int px, py, hit;
    };
    // Cells are ten pixels square, so the button at (50, 50) takes 50 to 59 both ways: 55 is
    // inside, 60 just outside. With CELL_HOVER the wider overlay decides instead, so 65 hits while
    // (51, 51) misses although the cell covers it. The settings cases come in pairs one row apart
    // on the same button, so only the strip's limit explains the change.
    const Case cases[] = {
        {"a bar button on its cell", BTN_CONTROLBAR, -1, 50, 0, 55, 55, 1},
        {"a bar button beside its cell", BTN_CONTROLBAR, -1, 50, 0, 60, 55, 0},
        {"the first cell's corner counts without an overlay", BTN_CONTROLBAR, -1, 50, 0, 50, 50, 1},
        {"the overlay's shape is the hit shape", BTN_CONTROLBAR, CELL_HOVER, 50, 0, 65, 55, 1},
        {"the overlay's transparent corner is not hit", BTN_CONTROLBAR, CELL_HOVER, 50, 0, 51, 51, 0},
        {"a button follows its sliding parent", BTN_SAVEBAR, -1, 50, 30, 85, 55, 1},
        {"and is gone from where it was", BTN_SAVEBAR, -1, 50, 30, 55, 55, 0},
        {"a bar button above the strip", BTN_SYSTEMBAR, -1, 15, 0, 55, BAR - 1, 1},
        {"a settings button above the strip", BTN_CONFIG, -1, 15, 0, 55, BAR - 1, 0},
        {"a settings button at the strip's top", BTN_CONFIG, -1, 15, 0, 55, BAR, 1},
        {"a settings button at the strip's last row", BTN_CONFIG, -1, STRIP_BOTTOM - 5, 0, 55,
         STRIP_BOTTOM - 1, 1},
        {"a settings button below the strip", BTN_CONFIG, -1, STRIP_BOTTOM - 5, 0, 55, STRIP_BOTTOM, 0},
        {"an event-chart button below the strip", BTN_EVENTSHEET, -1, STRIP_BOTTOM - 5, 0, 55, STRIP_BOTTOM,
         1},
        {"a tab off the screen", BTN_TITLEBAR, -1, -5, 0, 55, -1, 0},
    };
    for (const Case& c : cases) {
        CParent parent(50, 0, 256, 0);
        Entry(5, c.kind, 0, c.offsetY, c.cellHover);
        CButton* button = Make<CButton>(5, &parent);
        Settle();
        // Nothing is updated between the move and the hit test, so the place has to come from the
        // parent at the moment of the call: 50 + 30 puts the button at x 80, where 85 hits and 55
        // does not.
        parent.x += c.shift;
        EXPECT_EQ(button->HitTest(c.px, c.py), c.hit) << c.what;
        button->Kill();
        Settle();
    }
}

TEST_F(ButtonTest, AnEntryWhosePictureIsMissingIsNeverHit) {
    CParent parent(50, 0, 256, 0);
    for (int kind : {BTN_CONTROLBAR, BTN_CONFIG}) {
        Entry(5, kind, 0, 50, -1, "Missing.ani");
        CButton* button = Make<CButton>(5, &parent);
        Settle();
        for (int py = 40; py < 70; py += 3)
            for (int px = 40; px < 80; px += 3)
                ASSERT_EQ(button->HitTest(px, py), 0) << kind << " at " << px << "," << py;
        button->Draw(&frame);  // and shows nothing
        EXPECT_EQ(Pixel(55, 55), 0u);
        button->Kill();
        Settle();
    }
}

TEST_F(ButtonTest, TheGlowRisesThenPulsesAndFallsWhenLeft) {
    // After n updates since the pointer entered (or, from `leftAt` on, since it left).
    struct Case {
        int updates, leftAt, level, pulse, step;
    };
    // The level climbs by 32 to 192 in six updates and the pulse starts in the seventh. By 4 an
    // update it reaches 192 in update 54, where the step turns negative, and is back at 0 in
    // update 102. The last three rows leave after 19 updates: the pulse drops from 52 to 0 at
    // once, while the level falls by 32 an update and stops at 0.
    const Case cases[] = {
        {1, 0, 32, 0, 4},     {5, 0, 160, 0, 4},     {6, 0, 192, 0, 4},     {7, 0, 192, 4, 4},
        {53, 0, 192, 188, 4}, {54, 0, 192, 192, -4}, {55, 0, 192, 188, -4}, {102, 0, 192, 0, 4},
        {103, 0, 192, 4, 4},  {20, 19, 160, 0, 4},   {25, 19, 0, 0, 4},     {30, 19, 0, 0, 4},
    };
    CParent parent(0, 0, 256, 0);
    Entry(5, BTN_CONTROLBAR, 10, 10);
    for (const Case& c : cases) {
        CButton* button = Make<CButton>(5, &parent);
        Settle();
        button->OnMouseEnter();
        for (int i = 0; i < c.updates; ++i) {
            // Leaving comes before the update of that index, so {20, 19} means 19 updates under
            // the pointer and one after it; a leftAt of 0 stands for never leaving.
            if (c.leftAt && i == c.leftAt) button->OnMouseLeave();
            button->Update();
        }
        EXPECT_EQ(button->HoverLevel(), c.level) << c.updates << " updates";
        EXPECT_EQ(button->pulse, c.pulse) << c.updates << " updates";
        EXPECT_EQ(button->pulseStep, c.step) << c.updates << " updates";
        button->Kill();
        Settle();
    }
}

TEST_F(ButtonTest, TheGlowColourIsTheHighlightScaledByLevelLessPulse) {
    struct Case {
        int32_t red, green, blue;
        int level, pulse;
        uint32_t colour;
    };
    // A channel is highlight x (level - pulse) / 255 with the fraction dropped, then cut to a
    // byte. A highlight above 255 can therefore wrap instead of stopping at full: 510 x 192 / 255
    // is 384, or 0x180, which leaves 0x80.
    const Case cases[] = {
        {255, 128, 64, 192, 0, 0xC06030},    // 192, 192 x 128 / 255 = 96, 192 x 64 / 255 = 48
        {255, 128, 64, 192, 100, 0x5C2E17},  // v 92: 92, 46, 23
        {255, 255, 255, 0, 0, 0x000000},
        {510, 0, 255, 192, 0, 0x8000C0},  // 384 keeps its low 8 bits
    };
    for (const Case& c : cases) {
        g_system.highlightColour[0] = c.red;
        g_system.highlightColour[1] = c.green;
        g_system.highlightColour[2] = c.blue;
        EXPECT_EQ(HoverGlow::Colour(c.level, c.pulse), c.colour) << c.level << " - " << c.pulse;
    }
}

TEST_F(ButtonTest, ASwitchPairShowsItsSettingAndSwapsWhenItChanges) {
    CParent parent(0, 0, 256, 0);
    int32_t setting = 1;
    Entry(5, BTN_CONTROLBAR, 10, 50).target = &setting;
    entries[5].value = 1;
    Entry(6, BTN_CONTROLBAR, 30, 50).target = &setting;
    entries[6].value = 0;
    CButton* on = Make<CButton>(5, &parent);
    CButton* off = Make<CButton>(6, &parent);
    Settle();
    // The same two buttons are drawn for both values with no update in between, so Draw has to
    // read the setting through target. An entry looks normal when the setting equals its value: at
    // 1 slot 5 is NORMAL and slot 6 OFF, at 0 the other way round.
    for (int32_t v : {1, 0}) {
        setting = v;
        frame.Clear();
        on->Draw(&frame);
        off->Draw(&frame);
        EXPECT_EQ(Pixel(15, 55), (v == 1 ? NORMAL : OFF) & 0xFFFFFFu) << v;
        EXPECT_EQ(Pixel(35, 55), (v == 0 ? NORMAL : OFF) & 0xFFFFFFu) << v;
    }
}

TEST_F(ButtonTest, OnlyAFullyShownParentLetsTheGlowOrTheOverlayShow) {
    g_system.highlightColour[0] = g_system.highlightColour[1] = g_system.highlightColour[2] = 255;
    enum Look { NOTHING, DIMMER, BRIGHTER, EXACT };
    struct Case {
        const char* what;
        int parentAlpha, cellHover, px;
        Look look;
        uint32_t colour;  // the source colour the look is measured against
    };
    // The entry stands at (10, 50), so x 15 and 12 lie on the cell, while 25 is past its ten
    // pixels, where only the overlay can reach.
    const Case cases[] = {
        {"a fading parent: the cell blended, no glow", 128, -1, 15, DIMMER, NORMAL},
        {"a fading parent: no overlay", 128, CELL_HOVER, 25, NOTHING, 0},
        {"shown, without an overlay: the glow is added to the cell", 256, -1, 15, BRIGHTER, NORMAL},
        {"shown, with an overlay: the cell is not brightened", 256, CELL_HOVER, 12, EXACT, NORMAL},
        {"shown, with an overlay: the overlay at the hover level", 256, CELL_HOVER, 25, DIMMER, HOVER},
    };
    auto channels = [](uint32_t c) {
        return std::vector<int>{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
    };
    for (const Case& c : cases) {
        CParent parent(0, 0, c.parentAlpha, 0);
        Entry(5, BTN_CONTROLBAR, 10, 50, c.cellHover);
        CButton* button = Make<CButton>(5, &parent);
        Settle();
        button->OnMouseEnter();
        // Six updates bring the level to its full 192 with the pulse still at 0. As 192 is below
        // 256, the overlay comes out dimmer than its source.
        for (int i = 0; i < 6; ++i)
            button->Update();
        frame.Clear();
        button->Draw(&frame);
        const std::vector<int> got = channels(Pixel(c.px, 52)), source = channels(c.colour);
        for (int k = 0; k < 3; ++k) {
            switch (c.look) {
                case NOTHING:
                    EXPECT_EQ(got[k], 0) << c.what;
                    break;
                case DIMMER:
                    EXPECT_TRUE(got[k] > 0 && got[k] < source[k]) << c.what << " " << got[k];
                    break;
                case BRIGHTER:
                    EXPECT_GT(got[k], source[k]) << c.what;
                    break;
                case EXACT:
                    EXPECT_EQ(got[k], source[k]) << c.what;
                    break;
            }
        }
        button->Kill();
        Settle();
    }
}

TEST_F(ButtonTest, SettingsButtonsAreDrawnOnlyWithinTheStrip) {
    CParent parent(0, 0, 256, 0);
    Entry(5, BTN_CONFIG, 10, 30);                // rows 30 .. 39, the strip from 35
    Entry(6, BTN_CONTROLBAR, 30, 30);            // the same rows, not clipped
    Entry(7, BTN_CONFIG, 50, STRIP_BOTTOM - 5);  // across the strip's bottom
    CButton* buttons[] = {Make<CButton>(5, &parent), Make<CButton>(6, &parent), Make<CButton>(7, &parent)};
    Settle();
    // The order matters: slot 6 follows a clipped button, so its row 34 could be lost if slot 5
    // left its clip behind, and slot 7 comes last so that the fill below follows a clipped draw.
    for (CButton* b : buttons)
        b->Draw(&frame);
    const uint32_t n = NORMAL & 0xFFFFFFu;
    EXPECT_EQ(Pixel(15, 34), 0u);
    EXPECT_EQ(Pixel(15, 35), n);
    EXPECT_EQ(Pixel(35, 34), n);
    EXPECT_EQ(Pixel(55, STRIP_BOTTOM - 1), n);
    EXPECT_EQ(Pixel(55, STRIP_BOTTOM), 0u);
    // The clip is the whole screen again afterwards.
    frame.FillRect(0, 0, W, H, 0x00FFFFFF, DM_COPY, 256);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);
}

TEST_F(ButtonTest, AClosedButtonStaysUntilItsParentHasFadedOut) {
    CParent parent(0, 0, 256, 0);
    Entry(5, BTN_CONTROLBAR, 10, 50);
    CButton* button = Make<CButton>(5, &parent);
    Step();
    button->Close();
    // Close alone does not remove the button while the parent can still be seen: even alpha 1
    // keeps it in the layer.
    for (int a : {192, 64, 1}) {
        parent.alpha = a;
        Step();
        ASSERT_EQ(g_objectManager->GetLayer(LAYER_WIDGET)->GetCount(), 1) << a;
    }
    parent.alpha = 0;
    Step();
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_WIDGET)->GetCount(), 0);
}

TEST_F(ButtonTest, AClosedButtonDiesUnderAParentFadedBelowNothing) {
    for (bool slider : {false, true}) {
        CParent parent(0, 0, 256, 0);
        Entry(5, BTN_CONTROLBAR, 10, 50);
        if (slider)
            Make<CSlider>(5, &parent, LAYER_WIDGET, 0, 32);
        else
            Make<CButton>(5, &parent);
        Step();
        objects[5]->Close();
        // The parent jumps from 256 past 0 without ever standing on it, so the closing has to
        // accept 0 and below; a test for exactly 0 would leave the widget in the layer.
        parent.alpha = -13;
        Step();
        EXPECT_EQ(g_objectManager->GetLayer(LAYER_WIDGET)->GetCount(), 0) << (slider ? "slider" : "button");
    }
}

}  // namespace
}  // namespace menutest
