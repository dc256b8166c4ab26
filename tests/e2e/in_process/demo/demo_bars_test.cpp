// The demo's control bar and system bar, played frame by frame in the player's own controller with
// the pointer: the bar rises when the pointer nears the bottom edge, the help chip names the button
// under the pointer in a framed chip, and each button's click has its effect on the frame (auto mode pages
// on, skip refuses unread text, the window hides, the backlog, the save and load menus and the settings open
// with the system bar, whose close button lowers it again, and quitting shows the exit picture); the
// status texts of play stand left of the control bar.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "menu/control_bar.h"
#include "menu/exit_picture.h"
#include "menu/help_chip.h"
#include "menu/system_bar.h"
#include "platform/codepage.h"
#include "scene/text/message_window.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tools/pictures/pictures.h"

namespace {

// demo/game.json: the bars' strips start at these x and rise 50 pixels from the bottom; a button's
// 40-pixel cell stands 8 + 44 x (its place) right of the control bar's x, 8 + 51 x (its place) right
// of the system bar's, and 5 below its top.
const int kControlBarX = 254, kSystemBarX = 582, kBarTop = 600 - 50;

int ButtonCentreX(int barX, int place) {
    return barX + 8 + (barX == kControlBarX ? 44 : 51) * place + 20;
}

class DemoBarsTest : public demo::DemoRun {
protected:
    // One frame with the pointer at (px, py); click presses the left button on it.
    void PointerFrame(int px, int py, bool click = false, bool right = false) {
        g_mouseX = px;
        g_mouseY = py;
        const bool drop = g_ignoreInput != 0;
        g_ignoreInput = 0;
        g_mouseLeft = click && !drop ? MOUSE_PRESSED : 0;
        g_mouseRight = right && !drop ? MOUSE_PRESSED : 0;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = g_mouseRight = 0;
    }
    // The pointer rests on a bar's button, then clicks it.
    void Click(int barX, int place) {
        const int px = ButtonCentreX(barX, place), py = kBarTop + 25;
        Frames(4, px, py);
        PointerFrame(px, py, true);
    }
    void Frames(int n, int px, int py) {
        for (int i = 0; i < n; ++i)
            PointerFrame(px, py);
    }
    uint32_t At(int px, int py) { return Pixels()[size_t(py) * g_frameSurface->GetWidth() + px] & 0xFFFFFF; }
    // The bar strip's own colour at a pixel of the picture (demo/build.sh draws it 48 high).
    static uint32_t BarPixel(int px, int py, int w) {
        uint32_t c = 0;
        pictures::PicturePixel("bar", px, py, w, 50, &c);
        return c & 0xFFFFFF;
    }
    // The status message at rest, its box and its text left of the control bar, which is up.
    void ExpectStatusLeftOfTheBar(const std::string& what) {
        SCOPED_TRACE(what);
        const CInfoMessage* status = dynamic_cast<CInfoMessage*>(g_infoMessage);
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(g_controlBar->y, kBarTop);
        EXPECT_LE(status->width, g_controlBar->x) << "the box runs under the bar";
        const demo::Ink ink = InkOf(status->text, 0, 0, g_controlBar->x, g_system.screenHeight);
        EXPECT_GT(ink.inside, 100);
        EXPECT_EQ(ink.outside, 0) << "the text runs under the bar";
    }
    std::string ChipText() {
        CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
        return chip ? std::string(chip->text) : "";
    }
};

TEST_F(DemoBarsTest, TheBarsButtonsWorkByThePointer) {
    ASSERT_TRUE(RunToRevealed(3000));
    ASSERT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_controlBar, nullptr);
    const int y = kBarTop + 25;

    // The demo's bar is pinned, as a new game's settings have it. Unpinned, it stays down away from
    // the edge, and near it rises 5 pixels a frame.
    EXPECT_EQ(g_config.controlBarPinned, 1);
    g_config.controlBarPinned = 0;
    Frames(20, 400, 300);
    EXPECT_EQ(g_controlBar->y, 600);
    Frames(12, 300, 590);
    EXPECT_EQ(g_controlBar->y, kBarTop);
    EXPECT_EQ(g_controlBar->alpha, 256);
    EXPECT_EQ(At(kControlBarX + 480, kBarTop + 1), BarPixel(480, 1, 496)) << "the bar's rim on the frame";

    // The pointer on each button lights it and its chip names it (the help texts of demo/game.json).
    const char* const names[] = {"\u30d0\u30fc\u3092\u56fa\u5b9a\u3059\u308b",
                                 "\u30a6\u30a3\u30f3\u30c9\u30a6\u3092\u6d88\u3059",
                                 "\u30dc\u30a4\u30b9\u3092\u3082\u3046\u4e00\u5ea6",
                                 "\u524d\u306e\u9078\u629e\u80a2\u306b\u623b\u308b",
                                 "\u30d0\u30c3\u30af\u30ed\u30b0",
                                 "\u30aa\u30fc\u30c8\u30e2\u30fc\u30c9",
                                 "\u30b9\u30ad\u30c3\u30d7",
                                 "\u6b21\u306e\u9078\u629e\u80a2\u3078",
                                 "\u30bb\u30fc\u30d6",
                                 "\u30ed\u30fc\u30c9",
                                 "\u8a2d\u5b9a"};
    for (int place = 0; place < 11; ++place) {
        SCOPED_TRACE(place + 1);
        Frames(3, ButtonCentreX(kControlBarX, place), y);
        EXPECT_EQ(g_main->focus, g_buttonObjects[place + 1]);
        EXPECT_EQ(ChipText(), platform::FromUtf8(names[place]));
    }
    // Once open the chip is a framed box round its text (demo/build.sh tiles "HelpChip.ani" from the
    // 24-pixel "chip" square): its light rim on the left edge, its dark middle between rim and text.
    Frames(10, ButtonCentreX(kControlBarX, 10), y);
    const CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
    ASSERT_NE(chip, nullptr);
    uint32_t rim = 0, middle = 0;
    pictures::PicturePixel("chip", 0, 12, 24, 24, &rim);
    pictures::PicturePixel("chip", 12, 12, 24, 24, &middle);
    EXPECT_EQ(At(chip->left, chip->cy), rim & 0xFFFFFF) << "the chip's rim";
    EXPECT_EQ(At(chip->left + 4, chip->cy), middle & 0xFFFFFF) << "the chip's middle";
    EXPECT_EQ(At(chip->left + 4, chip->top + 1), rim & 0xFFFFFF) << "the chip's top edge";

    // Hide: the window goes, and a click brings it back.
    const uint32_t windowPixel = At(demo::kLeft + 10, demo::kTop + 10);
    Click(kControlBarX, 1);
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
    Frames(60, 400, 300);
    EXPECT_NE(At(demo::kLeft + 10, demo::kTop + 10), windowPixel) << "the window has gone from the frame";
    PointerFrame(400, 300, true);
    Frames(60, 400, 300);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(At(demo::kLeft + 10, demo::kTop + 10), windowPixel);

    // Skip from unread text is refused with its status text, which stands left of the bar, box and
    // text; so does every status text that play can show beside the bar (the slots' numbers at their
    // longest).
    Frames(12, ButtonCentreX(kControlBarX, 6), y);
    Click(kControlBarX, 6);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_infoMessage, nullptr);
    g_config.controlBarPinned = 1;
    Frames(20, 400, 300);
    ExpectStatusLeftOfTheBar("the refusal");
    const struct {
        int text, number;
    } statusTexts[] = {
        {TEXT_NOT_IN_REPLAY, 0},     {TEXT_BACK_TO_CHOICE, 0},     {TEXT_UNREAD_NO_SKIP, 0},
        {TEXT_AUTO_SLOT_EMPTY, 10},  {TEXT_SLOT_EMPTY, 99},        {TEXT_LOADED_AUTO, 10},
        {TEXT_SAVE_FAILED, 99},      {TEXT_AUTOSAVE_FAILED, 0},    {TEXT_NO_SCROLL, 0},
        {TEXT_NO_EARLIER_CHOICE, 0}, {TEXT_AUTOSAVE_ONLY, 0},      {TEXT_NEEDS_CLEAR, 0},
        {TEXT_NO_BACKLOG, 0},        {TEXT_NO_VOICE, 0},           {TEXT_NOT_AT_CHOICE, 0},
        {TEXT_NOT_IN_EVENT, 0},      {TEXT_CONFIG_SAVE_FAILED, 0}, {TEXT_SKIP_REACHED, 0},
        {TEXT_AUTO_LOAD_FAILED, 10}, {TEXT_LOAD_FAILED, 99},
    };
    for (const auto& t : statusTexts) {
        char text[256];
        std::snprintf(text, sizeof text, GetEdition().Text(t.text), t.number);
        g_main->ShowInfoMessage(text, 1);
        Frames(10, 400, 300);
        ExpectStatusLeftOfTheBar(platform::ToUtf8(text));
    }
    g_config.controlBarPinned = 0;

    // The backlog opens over the hidden window; the right button closes it.
    Frames(12, ButtonCentreX(kControlBarX, 4), y);
    Click(kControlBarX, 4);
    EXPECT_EQ(g_mode, GMODE_BACKLOG);
    Frames(30, 400, 300);
    PointerFrame(400, 300, false, true);
    Frames(60, 400, 300);
    EXPECT_EQ(g_mode, GMODE_PLAY);

    // The save, load and settings buttons open their menu with the system bar; its close button
    // lowers the bar again and play goes on.
    for (int place : {8, 9, 10}) {
        SCOPED_TRACE(place + 1);
        Frames(12, ButtonCentreX(kControlBarX, place), y);
        Click(kControlBarX, place);
        // The menu slides in, then its system bar rises.
        ASSERT_NE(g_systemBar, nullptr);
        for (int i = 0; i < 300 && !((g_mode == GMODE_SAVEMENU || g_mode == GMODE_CONFIG) &&
                                     g_systemBar->y == kBarTop && g_systemBar->alpha == 256);
             ++i)
            PointerFrame(400, 300);
        EXPECT_TRUE(g_mode == GMODE_SAVEMENU || g_mode == GMODE_CONFIG) << g_mode;
        EXPECT_EQ(g_systemBar->y, kBarTop);
        EXPECT_EQ(At(kSystemBarX + 3, kBarTop + 1), BarPixel(3, 1, 168)) << "the system bar on the frame";
        Frames(3, ButtonCentreX(kSystemBarX, 2), y);
        EXPECT_EQ(ChipText(), platform::FromUtf8("\u30e1\u30cb\u30e5\u30fc\u3092\u9589\u3058\u308b"));
        Click(kSystemBarX, 2);
        for (int i = 0; i < 300 && !(g_mode == GMODE_PLAY && g_systemBar->y == 600); ++i)
            PointerFrame(400, 300);
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_EQ(g_systemBar->y, 600) << "the system bar went down";
    }

    // Auto mode pages on without a click.
    CObject* before = g_messageText;
    Frames(12, ButtonCentreX(kControlBarX, 5), y);
    Click(kControlBarX, 5);
    EXPECT_EQ(g_mode, GMODE_AUTO);
    for (int i = 0; i < 3000 && g_messageText == before; ++i)
        PointerFrame(400, 300);
    EXPECT_NE(g_messageText, before) << "the next message came by itself";

    // Quit (the question switched off): the exit picture slides in at the bottom right.
    PointerFrame(400, 300, false, true);  // the right button ends auto mode
    Frames(10, 400, 300);
    g_config.askQuit = 0;
    g_main->ExecuteCommand(BUTTON_QUIT);
    EXPECT_EQ(g_mode, GMODE_QUIT_CONFIRM);
    Frames(1, 400, 300);
    EXPECT_EQ(g_mode, GMODE_EXITING);
    Frames(90, 400, 300);
    uint32_t exitPixel = 0;
    pictures::PicturePixel("exit", 1, 1, 300, 120, &exitPixel);
    EXPECT_EQ(At(800 - 300 - CExit::MARGIN + 1, 600 - 120 - CExit::MARGIN + 1), exitPixel & 0xFFFFFF)
        << "the exit picture's rim";
}

}  // namespace
