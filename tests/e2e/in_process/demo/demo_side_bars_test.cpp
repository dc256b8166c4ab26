// The demo's auto-mode bar and save bar, played frame by frame in the player's own controller with the
// pointer: in auto mode the auto-mode bar comes up with its strip, its groove, its pin, its leave
// button and its speed slider's knob on the frame; the slider follows the pointer and sets the auto
// speed, the pin lets the bar go down away from the pointer, and the leave button ends auto mode. The
// save bar's column comes out at the right edge in play with its arrows and its pin, clear of the
// control bar; its arrows page the save list in play and in the load menu, and refuse at the top. Its pin
// stands in the column above the bottom bars' row, so that in the menus every button of that row (the
// system bar's and the column's down arrow) names itself in a chip, and in play the pin does. In
// the extra mode the galleries' title strip ends where the gallery tabs begin, so that every tab shows.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/auto_mode_bar.h"
#include "menu/button.h"
#include "menu/control_bar.h"
#include "menu/extra_mode.h"
#include "menu/help_chip.h"
#include "menu/save_bar.h"
#include "menu/save_menu.h"
#include "menu/scroll_bar.h"
#include "menu/slider.h"
#include "menu/system_bar.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tools/pictures/pictures.h"

namespace {

// demo/game.json and demo/build.sh: the bottom bars rise 50 pixels and end at x 750, where the save
// bar's 50-pixel column begins; the bar buttons are 40-pixel cells of "bar-buttons" (cell 0 pinned,
// 1 not pinned, 18 stop), the save bar's arrows 40 x 30 cells of "arrow-buttons" (0 up, 1 down) and
// its pin 30-pixel cells of "bar-buttons" (0 pinned, 1 not pinned).
const int kBarTop = 550, kColumnX = 750, kBarCells = 23, kPinSide = 30;
enum { CELL_PINNED = 0, CELL_NOT_PINNED = 1, CELL_STOP = 18, CELL_UP = 0, CELL_DOWN = 1 };
enum { AUTO_BUTTON = 6, LOAD_BUTTON = 10, SPEED_MAX = 32 };

class DemoSideBarsTest : public demo::DemoRun {
protected:
    // One polled frame with the pointer at (px, py) and the left button in the state given.
    void PointerFrame(int px, int py, uint8_t left = 0) {
        g_mouseX = px;
        g_mouseY = py;
        PolledFrame(left);
    }
    void Frames(int n, int px, int py) {
        for (int i = 0; i < n; ++i)
            PointerFrame(px, py);
    }
    // Frames with the pointer at (px, py) until done holds (at most limit): whether it came to hold.
    template <typename Done>
    bool FramesUntil(int px, int py, Done done, int limit = 300) {
        for (int i = 0; i < limit && !done(); ++i)
            PointerFrame(px, py);
        return done();
    }
    // The pointer rests on a point, then clicks it.
    void Click(int px, int py) {
        Frames(4, px, py);
        PointerFrame(px, py, MOUSE_PRESSED);
    }
    // The centre of a button's cell on the screen (its live object's place).
    static int CentreX(int id, int w = 40) { return g_buttonObjects[id]->GetX() + w / 2; }
    static int CentreY(int id, int h = 40) { return g_buttonObjects[id]->GetY() + h / 2; }
    // Where a live button's shown cell lies on the screen; empty when it has no picture.
    static Rect Shown(CObject* button) {
        Rect r{0, 0, 0, 0};
        if (button && button->anime)
            button->anime->GetCellRect(&r, button->GetX(), button->GetY(), button->animeRow, 0);
        return r;
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    // The pointer rests on a button's middle: whether it takes the focus and its chip names it.
    void ExpectNamesItself(int id) {
        const Rect r = Shown(g_buttonObjects[id]);
        Frames(4, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(g_main->focus, g_buttonObjects[id]) << "the pointer on it gives it no focus";
        const CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
        ASSERT_NE(chip, nullptr) << "no chip names it";
        EXPECT_STREQ(chip->text, GetButton(id)->help);
    }

    // Of a cell of a sheet drawn by a style (cells w x h side by side, sheet sheetW wide) shown at
    // (left, top) of the frame over a picture: the pixels that show neither the cell's opaque pixels
    // nor, where the cell is transparent, what lies under it (under: the colour expected there).
    template <typename Under>
    int CellMismatches(const std::vector<uint32_t>& frame, const char* style, int cell, int w, int h,
                       int sheetW, int left, int top, const Under& under) {
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = 0;
                pictures::PicturePixel(style, cell * w + x, y, sheetW, h, &c);
                const uint32_t want = (c >> 24) == 0xFF ? c & 0xFFFFFF : under(left + x, top + y);
                if (frame[size_t(top + y) * 800 + left + x] != want) ++wrong;
            }
        return wrong;
    }
};

// A picture of the system archive, its colours by screen position once drawn at (left, top).
struct Picture {
    CSurface* surface = nullptr;
    int left = 0, top = 0;
    Picture(const char* name, int x, int y)
        : surface(g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE)), left(x), top(y) {}
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (surface) g_surfaceManager->Release(surface);
    }
    uint32_t operator()(int x, int y) const { return surface->GetPixel(x - left, y - top) & 0xFFFFFF; }
};

TEST_F(DemoSideBarsTest, TheAutoModeBarComesUpWithItsButtonsItsSliderSetsTheSpeedAndItsButtonEndsAutoMode) {
    ASSERT_TRUE(RunToRevealed(3000));
    ASSERT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_autoModeBar, nullptr);
    EXPECT_EQ(g_autoModeBar->y, 600) << "the auto-mode bar is down in play";
    const int barX = g_system.autoModeBarX;
    ASSERT_EQ(barX + 300, kColumnX) << "the bar ends where the save bar's column begins";

    // The control bar's auto button starts auto mode; the auto-mode bar, pinned as a new game has it,
    // takes the control bar's place.
    Click(CentreX(AUTO_BUTTON), CentreY(AUTO_BUTTON));
    ASSERT_EQ(g_mode, GMODE_AUTO);
    EXPECT_EQ(g_config.autoModeBarPinned, 1);
    ASSERT_TRUE(FramesUntil(400, 300, [] {
        return g_autoModeBar->y == kBarTop && g_autoModeBar->alpha == 256 && g_controlBar->y == 600;
    })) << "the auto-mode bar is up and the control bar down";
    Frames(10, 400, 300);  // no glow left on any button
    ASSERT_EQ(g_mode, GMODE_AUTO);

    CSlider* slider = dynamic_cast<CSlider*>(g_buttonObjects[CAutoModeBar::SPEED_SLIDER]);
    ASSERT_NE(slider, nullptr) << "the speed slider is on the bar";
    ASSERT_EQ(slider->width, 160);
    ASSERT_EQ(slider->total, SPEED_MAX);
    EXPECT_EQ(slider->value, g_config.autoSpeed);
    const Picture strip("AutoModeBar.png", barX, kBarTop);
    ASSERT_NE(strip.surface, nullptr) << "the bar has its picture";
    // The strip, its groove and its two buttons' glyphs; over the groove the knob, a column at most
    // 16 pixels wide, and nothing else: knobLeft the knob's first column.
    auto expectBar = [&](int pinCell, int* knobLeft) {
        const std::vector<uint32_t> frame = Pixels();
        ASSERT_EQ(frame.size(), 800u * 600u);
        EXPECT_EQ(CellMismatches(frame, "bar-buttons", pinCell, 40, 40, 40 * kBarCells,
                                 g_buttonObjects[CAutoModeBar::PIN_BUTTON]->GetX(), kBarTop + 5, strip),
                  0)
            << "the pin's glyph";
        EXPECT_EQ(CellMismatches(frame, "bar-buttons", CELL_STOP, 40, 40, 40 * kBarCells,
                                 g_buttonObjects[CAutoModeBar::LEAVE_BUTTON]->GetX(), kBarTop + 5, strip),
                  0)
            << "the leave button's glyph";
        int left = kColumnX, right = -1, knob = 0;
        for (int y = kBarTop; y < 600; ++y)
            for (int x = g_buttonObjects[CAutoModeBar::LEAVE_BUTTON]->GetX() + 40; x < kColumnX; ++x) {
                const bool underPointer =
                    x >= g_mouseX && x < g_mouseX + 16 && y >= g_mouseY && y < g_mouseY + 16;
                if (underPointer || frame[size_t(y) * 800 + x] == strip(x, y)) continue;
                ++knob;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GT(knob, 50) << "the knob at speed " << slider->value;
        EXPECT_LE(right - left, 15) << "nothing but the knob over the bar's picture";
        *knobLeft = left;
    };
    int knobAtFirst = 0, knobAtLast = 0;
    const int firstSpeed = slider->value;
    {
        SCOPED_TRACE("pinned, at the first speed");
        expectBar(CELL_PINNED, &knobAtFirst);
    }
    // The groove runs along the whole track, from the slider's place to the track's end: a dark line
    // with a light rim below it, on the slider's row.
    const int grooveY = slider->GetY();
    for (int x : {slider->GetX(), slider->GetX() + slider->width}) {
        EXPECT_NE(strip(x, grooveY), strip(x, kBarTop + 45)) << "the groove at x " << x;
        EXPECT_GT(strip(x, grooveY + 1) & 0xFF, strip(x, grooveY) & 0xFF) << "its light rim at x " << x;
    }

    // A press on the track three quarters along sets the speed there, a drag to a quarter moves it.
    const int sx = slider->GetX(), sy = slider->GetY();
    Frames(3, sx + 120, sy);
    EXPECT_EQ(g_main->focus, slider) << "the pointer on the track focuses the slider";
    PointerFrame(sx + 120, sy, MOUSE_PRESSED);
    PointerFrame(sx + 120, sy, MOUSE_HELD);
    EXPECT_EQ(g_config.autoSpeed, 24) << "a click on the track sets the auto speed";
    PointerFrame(sx + 40, sy, MOUSE_HELD);
    PointerFrame(sx + 40, sy, MOUSE_RELEASED);
    EXPECT_EQ(g_config.autoSpeed, 8) << "the drag moves the auto speed";
    EXPECT_EQ(slider->value, 8);
    ASSERT_EQ(g_mode, GMODE_AUTO) << "a press on the bar does not end auto mode";

    // The pin unpinned: its other glyph; the bar stays while the pointer is in the band, away from it
    // it goes down, and it comes up again when the pointer comes back.
    Click(CentreX(CAutoModeBar::PIN_BUTTON), CentreY(CAutoModeBar::PIN_BUTTON));
    EXPECT_EQ(g_config.autoModeBarPinned, 0);
    const int restX = kColumnX - 4, restY = 598;  // in the band, on no button (the game's pointer is
                                                  // drawn there, its tip at the point)
    Frames(12, restX, restY);
    {
        SCOPED_TRACE("not pinned, at speed 8");
        expectBar(CELL_NOT_PINNED, &knobAtLast);
    }
    EXPECT_EQ(knobAtLast - knobAtFirst, slider->width * (8 - firstSpeed) / SPEED_MAX)
        << "the knob moved with the speed";
    EXPECT_TRUE(FramesUntil(
        400, 300, [] { return g_autoModeBar->y == 600; }, 30))
        << "the unpinned bar goes down away from the pointer";
    EXPECT_EQ(g_mode, GMODE_AUTO);
    EXPECT_TRUE(FramesUntil(
        restX, restY, [] { return g_autoModeBar->y == kBarTop; }, 30))
        << "and comes up at the bottom edge";

    // The leave button ends auto mode: the control bar, pinned, comes back in its place.
    Click(CentreX(CAutoModeBar::LEAVE_BUTTON), CentreY(CAutoModeBar::LEAVE_BUTTON));
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_TRUE(FramesUntil(
        400, 300, [] { return g_autoModeBar->y == 600 && g_controlBar->y == kBarTop; }, 60))
        << "the auto-mode bar down, the control bar up";
}

TEST_F(DemoSideBarsTest, TheSaveBarsColumnComesOutWithItsArrowsWhichPageTheSaveListInPlayAndInTheLoadMenu) {
    ASSERT_TRUE(RunToRevealed(3000));
    ASSERT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_saveBar, nullptr);
    ASSERT_EQ(g_config.savePage, 0);
    ASSERT_EQ(g_system.controlBarX + 496, kColumnX) << "the control bar ends where the column begins";

    // In play the column comes out when the pointer reaches the right edge, at its bottom corner too,
    // where the control bar (pinned) is up beside it. (The game's pointer, drawn from its tip down to
    // the right, covers none of the bar's buttons there.)
    const int cornerX = 790, cornerY = 597;  // below the down arrow
    ASSERT_TRUE(FramesUntil(
        cornerX, cornerY, [] { return g_saveBar->x == kColumnX && g_saveBar->alpha == 256; }, 60))
        << "the save bar comes out";
    ASSERT_EQ(g_controlBar->y, kBarTop);
    Frames(10, cornerX, cornerY);
    const Picture column("SaveBar.png", kColumnX, 0);
    ASSERT_NE(column.surface, nullptr) << "the bar has its picture";
    ASSERT_EQ(column.surface->GetHeight(), 600);
    auto expectColumn = [&](int pinCell, bool withDown) {
        const std::vector<uint32_t> frame = Pixels();
        ASSERT_EQ(frame.size(), 800u * 600u);
        CObject* up = g_buttonObjects[CSaveBar::ARROW_UP];
        CObject* down = g_buttonObjects[CSaveBar::ARROW_DOWN];
        CObject* pin = g_buttonObjects[CSaveBar::PIN_BUTTON];
        ASSERT_TRUE(up && down && pin) << "the save bar has its three buttons";
        EXPECT_EQ(CellMismatches(frame, "arrow-buttons", CELL_UP, 40, 30, 80, up->GetX(), up->GetY(), column),
                  0)
            << "the up arrow at the top";
        if (withDown) {
            EXPECT_EQ(CellMismatches(frame, "arrow-buttons", CELL_DOWN, 40, 30, 80, down->GetX(),
                                     down->GetY(), column),
                      0)
                << "the down arrow";
        }
        EXPECT_EQ(CellMismatches(frame, "bar-buttons", pinCell, kPinSide, kPinSide, 2 * kPinSide, pin->GetX(),
                                 pin->GetY(), column),
                  0)
            << "the pin in the column";
        for (int y : {1, 20, 549, 599})
            EXPECT_EQ(frame[size_t(y) * 800 + kColumnX], column(kColumnX, y))
                << "the column's rim at y " << y;
    };
    {
        SCOPED_TRACE("in play");
        expectColumn(CELL_NOT_PINNED, true);
    }

    // Its arrows page the save list of the panels beside it, a wheel step (two slots) a click.
    const int downX = CentreX(CSaveBar::ARROW_DOWN), downY = CentreY(CSaveBar::ARROW_DOWN, 30);
    const int upX = CentreX(CSaveBar::ARROW_UP), upY = CentreY(CSaveBar::ARROW_UP, 30);
    Click(downX, downY);
    EXPECT_EQ(g_config.savePage, 2) << "the down arrow in play";
    Click(upX, upY);
    EXPECT_EQ(g_config.savePage, 0) << "the up arrow in play";
    EXPECT_EQ(g_mode, GMODE_PLAY);

    // The pin holds the column out away from the edge; unpinned, it goes in.
    Click(CentreX(CSaveBar::PIN_BUTTON), CentreY(CSaveBar::PIN_BUTTON));
    EXPECT_EQ(g_config.saveBarPinned, 1);
    Frames(30, 400, 300);
    EXPECT_EQ(g_saveBar->x, kColumnX) << "pinned, the column stays out";
    {
        SCOPED_TRACE("pinned");
        expectColumn(CELL_PINNED, true);
    }
    Click(CentreX(CSaveBar::PIN_BUTTON), CentreY(CSaveBar::PIN_BUTTON));
    EXPECT_EQ(g_config.saveBarPinned, 0);
    EXPECT_TRUE(FramesUntil(
        400, 300, [] { return g_saveBar->x == 800; }, 30))
        << "unpinned, it goes in";

    // The load menu: the column is out with the menu's scroll bar in it between the two arrows.
    Click(CentreX(LOAD_BUTTON), CentreY(LOAD_BUTTON));
    ASSERT_TRUE(FramesUntil(400, 300, [] { return g_mode == GMODE_SAVEMENU && g_saveBar->x == kColumnX; }))
        << g_mode;
    Frames(30, 400, 300);
    ASSERT_NE(g_scrollBar, nullptr);
    EXPECT_LE(g_buttonObjects[CSaveBar::ARROW_UP]->GetY() + 30, g_scrollBar->top)
        << "the up arrow above the list's bar";
    EXPECT_GE(g_buttonObjects[CSaveBar::ARROW_DOWN]->GetY(), g_scrollBar->bottom)
        << "the down arrow below it";
    {
        SCOPED_TRACE("in the load menu");
        expectColumn(CELL_NOT_PINNED, false);  // the list's bar lights the arrow it may go on by
    }
    // The down arrow pages on, the up arrow back; at the top it refuses with its status text.
    Click(downX, downY);
    EXPECT_EQ(g_config.savePage, 2) << "the down arrow in the menu";
    EXPECT_EQ(g_scrollBar->position, 2);
    Click(downX, downY);
    EXPECT_EQ(g_config.savePage, 4);
    Click(upX, upY);
    Click(upX, upY);
    EXPECT_EQ(g_config.savePage, 0);
    Frames(10, upX, upY);
    Click(upX, upY);
    EXPECT_EQ(g_config.savePage, 0);
    EXPECT_NE(g_infoMessage, nullptr) << "at the top the up arrow refuses";
    EXPECT_EQ(g_mode, GMODE_SAVEMENU);
}

TEST_F(DemoSideBarsTest, ThePinStandsInTheColumnAboveTheBottomRowWhoseButtonsAllNameThemselvesInTheMenus) {
    ASSERT_TRUE(RunToRevealed(3000));
    ASSERT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_saveBar, nullptr);
    ASSERT_TRUE(FramesUntil(
        kColumnX + 25, 300, [] { return g_saveBar->x == kColumnX && g_saveBar->alpha == 256; }, 60))
        << "the save bar comes out";
    Frames(10, kColumnX + 25, 300);

    // In play the column holds its arrows, the collapsed panels and the pin, none over another, and
    // the pin above the control bar's row.
    std::vector<std::pair<int, Rect>> column;
    for (int id = CSaveBar::ARROW_UP; id <= CSaveBar::PIN_BUTTON; ++id) {
        CObject* object = g_buttonObjects[id];
        ASSERT_NE(object, nullptr) << id;
        Rect r = Shown(object);
        if (id > CSaveBar::ARROW_UP &&
            id < CSaveBar::ARROW_DOWN)  // a collapsed panel, as high as its picture
            r = {object->GetX(), object->GetY(), g_system.screenWidth,
                 object->GetY() + static_cast<CSaveMenu*>(object)->panelHeight};
        EXPECT_GT(r.bottom, r.top) << id << " is shown";
        EXPECT_GE(r.left, kColumnX) << id << " stands in the column";
        EXPECT_LE(r.right, g_system.screenWidth) << id;
        for (const auto& other : column)
            EXPECT_FALSE(Overlap(r, other.second)) << id << " over " << other.first;
        column.push_back({id, r});
    }
    const Rect pin = Shown(g_buttonObjects[CSaveBar::PIN_BUTTON]);
    EXPECT_LE(pin.bottom, kBarTop) << "the pin stands beside the bottom bars' row";
    {
        SCOPED_TRACE("the pin in play");
        ExpectNamesItself(CSaveBar::PIN_BUTTON);
        const CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->left >= 0 && chip->top >= 0 && chip->right <= g_system.screenWidth &&
                    chip->bottom <= g_system.screenHeight)
            << "the chip (" << chip->left << ", " << chip->top << ") - (" << chip->right << ", "
            << chip->bottom << ") stands whole on the screen";
    }

    // The load menu: the pin stays in the column between the list's bar and the bottom row, and
    // every button that row shows takes the focus under the pointer and names itself.
    Frames(10, 400, 300);
    Click(CentreX(LOAD_BUTTON), CentreY(LOAD_BUTTON));
    ASSERT_TRUE(FramesUntil(400, 300, [] {
        return g_mode == GMODE_SAVEMENU && g_saveBar->x == kColumnX && g_systemBar &&
               g_systemBar->y == kBarTop && g_systemBar->alpha == 256 && g_controlBar->y == 600;
    })) << g_mode;
    Frames(30, 400, 300);
    ASSERT_NE(g_scrollBar, nullptr);
    EXPECT_GE(pin.top, g_scrollBar->bottom) << "the pin below the list's bar";
    EXPECT_EQ(Shown(g_buttonObjects[CSaveBar::PIN_BUTTON]).top, pin.top) << "the pin stays where it was";
    std::vector<int> row;
    for (int id = 1; id < g_system.buttonCount; ++id) {
        CObject* object = g_buttonObjects[id];
        if (!object || !dynamic_cast<CButton*>(object)) continue;
        const Rect r = Shown(object);
        if (r.right > r.left && Overlap(r, Rect{0, kBarTop, g_system.screenWidth, g_system.screenHeight}))
            row.push_back(id);
    }
    for (int id = CSystemBar::FIRST_BUTTON; id <= CSystemBar::LAST_BUTTON; ++id)
        EXPECT_NE(std::find(row.begin(), row.end(), id), row.end()) << "the system bar's button " << id;
    for (int id : row) {
        SCOPED_TRACE("the bottom row's button " + std::to_string(id));
        ExpectNamesItself(id);
    }
    EXPECT_EQ(g_mode, GMODE_SAVEMENU);
}

TEST_F(DemoSideBarsTest, TheGalleriesTitleStripLeavesEveryGalleryTabUncovered) {
    g_cgSeen[0] = 1;
    g_main->CmdCgGallery();
    CExtraMode* mode = nullptr;
    ASSERT_TRUE(FramesUntil(400, 300, [&] {
        mode = static_cast<CExtraMode*>(g_extraMode);
        return mode && mode->state == CExtraMode::INTERACTIVE;
    }));
    Frames(40, 400, 300);  // the title strip at rest, the tabs' bar down
    const Picture tabs("ExtraModeBar.png", g_system.extraModeBarX, 0);
    ASSERT_NE(tabs.surface, nullptr);
    const std::vector<uint32_t> frame = Pixels();
    ASSERT_EQ(frame.size(), 800u * 600u);
    // demo/game.json: the tabs 45 to 48 are the "bar-buttons" cells 19 to 22.
    for (int id = 45; id <= 48; ++id) {
        SCOPED_TRACE(id);
        CObject* tab = g_buttonObjects[id];
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(CellMismatches(frame, "bar-buttons", id - 45 + 19, 40, 40, 40 * kBarCells, tab->GetX(),
                                 tab->GetY(), tabs),
                  0)
            << "the tab's glyph whole on the frame";
    }
}

}  // namespace
