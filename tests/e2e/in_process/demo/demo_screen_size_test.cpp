// The demo built for screens of other sizes and played frame by frame in the player's own controller:
// System.dat says the screen's size, and the bars keep their places against the screen's right edge
// and the windows theirs against its bottom, as a game made for that screen would have them. On each
// screen the status message's text stands in its box at the bottom, the control bar's and the system
// bar's help chips stand over their bar's top edge, and the save chip lies whole on the screen, over
// the save bar's column. 800 x 600 is the demo as it is built.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/controller/main_mode.h"
#include "game/data/config.h"
#include "menu/help_chip.h"
#include "menu/save_bar.h"
#include "menu/save_info.h"
#include "menu/save_menu.h"
#include "menu/system_bar.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tests/support/demo_folder.h"
#include "tests/support/test_support.h"
#include "tools/pictures/pictures.h"

namespace {

struct ScreenSize {
    int width, height;
};

// Printed as "1280x720": CTest names each run by it.
void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// demo/game.json: the bars rise 50 pixels; a button's 40-pixel cell stands 8 + 44 x (its place) right
// of the control bar's x, 8 + 51 x (its place) right of the other bars', and 5 below its top. The
// status message's box is 28 high.
const int kBarSize = 50, kStatusHeight = 28;

// The number after "key": in the game's description, moved by delta.
bool Shift(std::string* json, const std::string& key, int delta) {
    const std::string anchor = "\"" + key + "\": ";
    const size_t at = json->find(anchor);
    if (at == std::string::npos) return false;
    const size_t start = at + anchor.size();
    size_t end = start;
    while (end < json->size() && ((*json)[end] == '-' || ((*json)[end] >= '0' && (*json)[end] <= '9')))
        ++end;
    const int value = std::stoi(json->substr(start, end - start));
    json->replace(start, end - start, std::to_string(value + delta));
    return true;
}

class DemoScreenSizeTest : public demo::DemoRun, public ::testing::WithParamInterface<ScreenSize> {
protected:
    // The demo built into the test's own folder, its game data made again for the screen's size,
    // then started as the program starts it and taken past its title into the story.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        const std::string game = dir.file("demo");
        std::string command;
        ASSERT_TRUE(testsupport::MakeDemo(game, &command)) << command;
        const ScreenSize size = GetParam();
        if (size.width != 800 || size.height != 600) {
            std::string json = testsupport::ReadFile(testsupport::SourcePath("demo/game.json"));
            const int dx = size.width - 800, dy = size.height - 600;
            for (const char* key :
                 {"screenWidth", "controlBarX", "autoModeBarX", "systemBarX", "soundBarX", "extraModeBarX"})
                ASSERT_TRUE(Shift(&json, key, dx)) << key;
            for (const char* key : {"screenHeight", "messageWindowY", "nameWindowY"})
                ASSERT_TRUE(Shift(&json, key, dy)) << key;
            ASSERT_TRUE(Shift(&json, "checkWindowX", dx / 2));
            ASSERT_TRUE(Shift(&json, "checkWindowY", dy / 2));
            const std::string source = dir.file("game.json"), data = dir.file("config");
            ASSERT_TRUE(testsupport::WriteFile(source, json));
            const std::string tools = testsupport::BuildPath("tools/");
            const std::string remake = "mkdir -p '" + data + "' && '" + tools + "gamedata' build '" + source +
                                       "' '" + data + "' >/dev/null && '" + tools + "pactool' create '" +
                                       game + "/Config.pac' '" + data + "'/* >/dev/null";
            ASSERT_EQ(std::system(remake.c_str()), 0) << remake;
        }
        platform::SetCodePage(*GetEdition().codePage);
        ASSERT_TRUE(platform::SetWorkingFolder(game));
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(g_system.screenWidth, size.width);
        ASSERT_EQ(g_system.screenHeight, size.height);
        ASSERT_EQ(g_system.barSize, kBarSize);
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::string(driver) == "offscreen") setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
        ASSERT_EQ(app.Init(""), 1);
        ASSERT_NE(g_main, nullptr);
        if (driver && std::string(driver) == "offscreen" && !dynamic_cast<CD3DDraw*>(g_draw))
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        ASSERT_EQ(g_frameSurface->GetWidth(), size.width);
        ASSERT_EQ(g_frameSurface->GetHeight(), size.height);
        ASSERT_TRUE(testsupport::ChooseNewGame([this](int trigger) { Frame(false, trigger); }))
            << "the title's new game does not start the story";
    }
    // Frames with the pointer at (px, py); the last one clicks when asked.
    void PointerFrames(int n, int px, int py, bool click = false) {
        for (int i = 0; i < n; ++i) {
            g_mouseX = px;
            g_mouseY = py;
            const bool drop = g_ignoreInput != 0;
            g_ignoreInput = 0;
            g_mouseLeft = click && i == n - 1 && !drop ? MOUSE_PRESSED : 0;
            g_main->Update();
            g_main->Draw();
            g_mouseLeft = 0;
        }
    }
    static int ButtonCentreX(int barX, int place) {
        return barX + 8 + (barX == g_system.controlBarX ? 44 : 51) * place + 20;
    }
    // The help chip's frame (demo/build.sh tiles "HelpChip.ani" from the 24-pixel "chip" square): its
    // light rim on all four sides on the frame, as far as the box is on the screen.
    void ExpectChipFramed(const CHelpChip& chip) {
        EXPECT_GE(chip.left, 0);
        EXPECT_GE(chip.top, 0);
        EXPECT_LE(chip.right, g_system.screenWidth);
        EXPECT_LE(chip.bottom, g_system.screenHeight);
        uint32_t rim = 0;
        pictures::PicturePixel("chip", 0, 12, 24, 24, &rim);
        const std::vector<uint32_t> frame = Pixels();
        const int w = g_system.screenWidth, h = g_system.screenHeight;
        auto at = [&](int px, int py) {
            return px >= 0 && px < w && py >= 0 && py < h ? frame[size_t(py) * size_t(w) + size_t(px)] : 1u;
        };
        EXPECT_EQ(at(chip.left, chip.cy), rim & 0xFFFFFF) << "the chip's left edge";
        EXPECT_EQ(at(chip.right - 1, chip.cy), rim & 0xFFFFFF) << "the chip's right edge";
        EXPECT_EQ(at(chip.left + 4, chip.top), rim & 0xFFFFFF) << "the chip's top edge";
        EXPECT_EQ(at(chip.left + 4, chip.bottom - 1), rim & 0xFFFFFF) << "the chip's bottom edge";
    }
    // The help chip of the button at the given place of a bar that stands at (barX, barY): framed on
    // the screen, centred on the button and over the bar's top edge.
    void ExpectBarChip(const char* bar, int barX, int barY, int place) {
        SCOPED_TRACE(bar);
        const int px = ButtonCentreX(barX, place);
        PointerFrames(12, px, barY + 25);
        const CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
        ASSERT_NE(chip, nullptr) << "the pointer on the button opens its chip";
        ASSERT_EQ(chip->state, CObject::EASE_SHOWN);
        EXPECT_LE(std::abs(chip->cx - px), 1) << "the chip is centred on its button";
        EXPECT_LT(chip->top, barY) << "the chip stands over the bar's top edge";
        EXPECT_GT(chip->bottom, barY) << "the chip stands over the bar's top edge";
        ExpectChipFramed(*chip);
    }
};

TEST_P(DemoScreenSizeTest, TheStatusTextTheHelpChipsAndTheSaveChipFollowTheScreen) {
    const int width = GetParam().width, height = GetParam().height;
    ASSERT_TRUE(RunToRevealed(3000));
    ASSERT_EQ(g_mode, GMODE_PLAY);
    ASSERT_NE(g_controlBar, nullptr);
    ASSERT_EQ(g_config.controlBarPinned, 1) << "a new game pins the control bar";
    const int barTop = height - kBarSize;
    ASSERT_EQ(g_controlBar->y, barTop);
    const int controlBarX = g_system.controlBarX, systemBarX = g_system.systemBarX;

    // The control bar's chip, over the bar's top edge.
    ExpectBarChip("the control bar", controlBarX, barTop, 2);

    // Skip from unread text is refused with a status message: its text lies in its box at the
    // bottom left, whole.
    PointerFrames(12, ButtonCentreX(controlBarX, 6), barTop + 25, true);
    CInfoMessage* info = dynamic_cast<CInfoMessage*>(g_infoMessage);
    ASSERT_NE(info, nullptr) << "the refusal says why";
    PointerFrames(20, width / 2, height / 3);
    ASSERT_EQ(info, g_infoMessage);
    ASSERT_EQ(info->state, CObject::EASE_SHOWN);
    const demo::Ink status = InkOf(info->text, 0, height - kStatusHeight, info->width, height);
    EXPECT_GT(status.inside, 100) << "the status text in its box";
    EXPECT_EQ(status.outside, 0) << "the status text out of its box";

    // The save button opens the save menu with the system bar, whose chip stands over its top edge.
    ASSERT_NE(g_systemBar, nullptr);
    PointerFrames(12, ButtonCentreX(controlBarX, 8), barTop + 25, true);
    for (int i = 0; i < 300 && !(g_mode == GMODE_SAVEMENU && g_systemBar->y == barTop); ++i)
        PointerFrames(1, width / 2, height / 3);
    ASSERT_EQ(g_mode, GMODE_SAVEMENU);
    ExpectBarChip("the system bar", systemBarX, barTop, 2);

    // The save chip of the first panel (an empty slot): whole on the screen, over the save bar's
    // column, framed, with the empty slot's picture where the chip puts its thumbnail.
    ASSERT_NE(g_saveBar, nullptr);
    CSaveMenu* panel = dynamic_cast<CSaveMenu*>(g_buttonObjects[CSaveMenu::FIRST_ID]);
    ASSERT_NE(panel, nullptr);
    PointerFrames(30, panel->GetX() + 100, panel->GetY() + panel->panelHeight / 2);
    const CSaveInfo* chip = dynamic_cast<CSaveInfo*>(g_popup);
    ASSERT_NE(chip, nullptr) << "the panel shows its chip";
    ASSERT_EQ(chip->state, CObject::EASE_SHOWN);
    EXPECT_GT(chip->right, width - kBarSize) << "the chip reaches over the save bar's column";
    ExpectChipFramed(*chip);
    uint32_t none = 0;
    pictures::PicturePixel("panel", 20, 50, 133, 100, &none);
    const std::vector<uint32_t> frame = Pixels();
    const int tx = chip->left + 6 + 20, ty = chip->cy - 35 + 50;
    ASSERT_TRUE(tx >= 0 && tx < width && ty >= 0 && ty < height);
    EXPECT_EQ(frame[size_t(ty) * size_t(width) + size_t(tx)], none & 0xFFFFFF) << "the chip's thumbnail";
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoScreenSizeTest,
                         ::testing::Values(ScreenSize{800, 600}, ScreenSize{640, 480}, ScreenSize{1024, 768},
                                           ScreenSize{1280, 720}));

}  // namespace
