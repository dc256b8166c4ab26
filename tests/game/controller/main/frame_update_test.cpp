// The steps of one game update on a started game: the hot keys, the mouse activity, the action keys,
// the skip flag, and drawing the frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/bitmap.h"
#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/script.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"
#include "tests/game/controller/main/test_game.h"

namespace {

// A 24-bit BMP of one colour (0x00RRGGBB).
std::vector<uint8_t> BmpBytes(int width, int height, uint32_t colour) {
    // A BMP row is padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
    // 40 pixels take 120 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header. The
    // 40 by 20 loading picture comes to 54 + 120 * 20 = 2454 bytes.
    const uint32_t size = 54 + static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> out(size, 0);
    // Writes the low byte first, as BMP headers need, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height means the rows are stored from the bottom up. The loop below need not turn
    // them round, as the picture has only one colour.
    put32(22, static_cast<uint32_t>(height));
    out[26] = 1, out[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The bytes of a pixel go blue, green, red, so the low byte of the colour comes first.
            uint8_t* p = &out[54 + y * stride + x * 3];
            p[0] = static_cast<uint8_t>(colour), p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour >> 16);
        }
    return out;
}

// The colour (0x00RRGGBB) of a pixel of a 24-bit BMP file.
uint32_t BmpPixel(const CBitmap& bmp, int x, int y) {
    // The rows are stored from the bottom up, so in a 480-line picture y = 7 is the stored row
    // 472. The three bytes read are blue, green and red.
    const uint8_t* p = bmp.GetBits() + (bmp.GetHeight() - 1 - y) * bmp.GetStride() + x * 3;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16);
}

// Starts a whole game for a test and ends it again. Starting is left to the test body, not to
// SetUp, because a test may first have to put pictures into game.systemMembers, which must be
// there before the game is built.
class FrameUpdate : public ::testing::Test {
protected:
    void Start() {
        std::string error;
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        // Keys, mouse and wheel are globals, so they are emptied once the game is up: the first
        // Update of a test then sees only the input the test sets.
        ClearInputSnapshot();
        g_wheelRaw = 0;
    }
    // Runs after a failed test too. The boss screen tests, which start app without Start, also
    // rely on it to end the game.
    void TearDown() override {
        app.ExitInstance();
        FreeGameData();
        ClearInputSnapshot();
    }
    // One frame's keys as the poll leaves them.
    void Press(uint8_t key) {
        // A fresh press needs both: g_keyPressed marks the frame in which the key goes down, bit
        // 0x80 of g_keyDown that it is down. With g_keyDown alone the key counts as held, and the
        // hot keys do not act again.
        g_keyPressed[key] = 1;
        g_keyDown[key] = 0x80;
    }
    void Lift() { ClearInputSnapshot(); }

    gametest::TestGame game;
    CZeral app;
};

TEST_F(FrameUpdate, StartUpPresentsTheLoadingPictureInTheCorner) {
    game.systemMembers = {{"Loading.bmp", BmpBytes(40, 20, 0x204060)}};
    Start();
    ASSERT_NE(g_draw, nullptr);
    ASSERT_NE(g_frameSurface, nullptr);
    EXPECT_EQ(g_frameSurface->GetWidth(), 640);
    EXPECT_EQ(g_frameSurface->GetHeight(), 480);
    // The 40 by 20 picture sits in the bottom right corner of 640 by 480: x from 640 - 40 = 600, y
    // from 480 - 20 = 460. Two of its opposite corners are checked, then the pixels just left of
    // it and just above it. The mask leaves the top byte out of the comparison.
    EXPECT_EQ(g_frameSurface->GetPixel(639, 479) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(g_frameSurface->GetPixel(600, 460) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(g_frameSurface->GetPixel(599, 479) & 0xFFFFFF, 0u);
    EXPECT_EQ(g_frameSurface->GetPixel(639, 459) & 0xFFFFFF, 0u);
}

// A script picture's place in the scene: a filled rectangle in layer 2.
class ScenePicture : public CObject {
public:
    void Create(ObjectParams*) override {
        layer = LAYER_OBJECT_BACK;
        x = 100;
        y = 80;
    }
    void Draw(CSurface* target) override {
        // The right edge is exclusive: with x 100, column 149 is the last one filled and column
        // 150 stays black, as the test below checks.
        target->FillRect(x + g_sceneOffsetX, y + g_sceneOffsetY, x + 50, y + 40, 0x3060A0, DM_COPY, 256);
    }
};

// A started game draws its scene layers into the frame it presents: no screen effect is on.
TEST_F(FrameUpdate, TheSceneReachesThePresentedFrame) {
    Start();
    // 256 is the value at which zoom and afterimage change nothing, and 320, 240 is the middle of
    // the 640 by 480 frame. Any other start value could alter the pixels checked below.
    EXPECT_EQ(g_main->effects.zoomX, 256);
    EXPECT_EQ(g_main->effects.zoomY, 256);
    EXPECT_EQ(g_main->effects.afterimageLevel, 256);
    EXPECT_EQ(g_main->effects.zoomCentreX, 320);
    EXPECT_EQ(g_main->effects.zoomCentreY, 240);
    AddObject(new ScenePicture, nullptr);
    g_main->Update();
    g_main->Draw();
    g_main->Present();
    // The picture is read back from the output of the software back-end, so the test covers
    // Present as well as the drawing into g_frameSurface.
    CDIBDraw* draw = dynamic_cast<CDIBDraw*>(g_draw);
    ASSERT_NE(draw, nullptr);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(draw->GetOutput()->ReadOutput(shown, &width, &height));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    auto at = [&](int x, int y) {
        return shown[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFF;
    };
    EXPECT_EQ(at(100, 80), 0x3060A0u);
    EXPECT_EQ(at(149, 119), 0x3060A0u);
    EXPECT_EQ(at(150, 119), 0u);
    EXPECT_EQ(at(99, 80), 0u);
    EXPECT_EQ(at(320, 240), 0u);
}

TEST_F(FrameUpdate, F3SavesTheFrameAsTheFirstFreeScreenshot) {
    Start();
    g_frameSurface->Clear();
    // The top byte has no place in a 24-bit file, so the pixel comes back as 0x123456. The point
    // lies off both diagonals, so a picture saved upside down or mirrored would fail.
    g_frameSurface->SetPixel(5, 7, 0xFF123456);
    // Screen001.bmp is taken: the next number is used.
    ASSERT_TRUE(platform::WriteFileDurably(game.file("Screen001.bmp"), "x", 1));
    Press(DIK_F3);
    g_main->Update();
    Lift();
    ASSERT_TRUE(platform::FileExists(game.file("Screen002.bmp")));
    CBitmap shot;
    ASSERT_EQ(shot.ReadFile("Screen002.bmp"), 1);
    EXPECT_EQ(shot.GetInfo()->header.bitCount, 24);
    EXPECT_EQ(shot.GetWidth(), 640);
    EXPECT_EQ(shot.GetHeight(), 480);
    EXPECT_EQ(BmpPixel(shot, 5, 7), 0x123456u);
    EXPECT_EQ(BmpPixel(shot, 6, 7), 0u);

    // With all 999 names taken nothing is written.
    for (int n = 3; n <= 999; ++n) {
        // Numbers 1 and 2 exist already, so the loop takes 3 to 999. Empty files do, because a
        // name is taken as soon as its file exists.
        char name[32];
        std::snprintf(name, sizeof name, "Screen%03d.bmp", n);
        std::FILE* f = std::fopen(game.file(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    char name[32] = "";
    // With no number left the call returns 0 and gives no name, and the count does not run on to a
    // fourth digit.
    EXPECT_EQ(g_main->SaveScreenshot(name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(platform::FileExists(game.file("Screen1000.bmp")));
}

// The boss screen stops the update and shows its picture (or, without "Fake.bmp", a black screen) with
// a blinking caret.
void BossScreen(gametest::TestGame& game, CZeral& app, bool picture) {
    // The picture has to be among the members before Build. Without it bossImage stays null and
    // the ground is black.
    if (picture) game.systemMembers = {{"Fake.bmp", BmpBytes(640, 480, 0xC0C0C0)}};
    std::string error;
    ASSERT_TRUE(game.Build(&error)) << error;
    ASSERT_EQ(LoadGameData(), 1);
    ASSERT_EQ(app.Init(""), 1);
    ClearInputSnapshot();
    auto press = [](uint8_t key) {
        g_keyPressed[key] = 1;
        g_keyDown[key] = 0x80;
    };
    press(DIK_F1);
    g_main->Update();
    ClearInputSnapshot();
    EXPECT_EQ(g_main->bossScreen, 1);
    EXPECT_EQ(g_main->bossImage != nullptr, picture);
    // The script does not run while the boss screen is up.
    g_wait = SWAIT_RUN;
    g_main->Update();
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(g_main->bossCounter, 1);
    // A white pixel where the caret goes: a Draw that left this place alone would be caught, even
    // on the black ground.
    g_frameSurface->SetPixel(3, 50, 0xFFFFFFFF);
    g_main->Draw();
    const uint32_t ground = picture ? 0xC0C0C0u : 0u;
    EXPECT_EQ(g_frameSurface->GetPixel(100, 100) & 0xFFFFFF, ground);
    // The caret: x 3, y 41 to 58, black, in the first 32 frames of every 64.
    EXPECT_EQ(g_frameSurface->GetPixel(3, 41) & 0xFFFFFF, 0u);
    EXPECT_EQ(g_frameSurface->GetPixel(3, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(g_frameSurface->GetPixel(3, 58) & 0xFFFFFF, 0u);
    EXPECT_EQ(g_frameSurface->GetPixel(3, 59) & 0xFFFFFF, ground);
    EXPECT_EQ(g_frameSurface->GetPixel(4, 50) & 0xFFFFFF, ground);
    // The counter goes from 1 to 32, the first frame of the half in which the caret is hidden, so
    // the ground shows through at the same pixel.
    while (g_main->bossCounter < 32)
        g_main->Update();
    g_main->Draw();
    EXPECT_EQ(g_frameSurface->GetPixel(3, 50) & 0xFFFFFF, ground);
    // F3 still saves the boss screen, and nothing else runs.
    press(DIK_F3);
    g_main->Update();
    ClearInputSnapshot();
    EXPECT_TRUE(platform::FileExists(game.file("Screen001.bmp")));
    EXPECT_EQ(g_wait, SWAIT_RUN);
    // F1 again: the game goes on in the same update.
    press(DIK_F1);
    g_main->Update();
    ClearInputSnapshot();
    EXPECT_EQ(g_main->bossScreen, 0);
    EXPECT_EQ(g_main->bossImage, nullptr);
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

TEST_F(FrameUpdate, TheBossScreenWithItsPicture) {
    BossScreen(game, app, true);
}

TEST_F(FrameUpdate, TheBossScreenWithoutItsPictureIsBlack) {
    BossScreen(game, app, false);
}

TEST_F(FrameUpdate, F4TogglesFullScreenExceptWithAlt) {
    Start();
    // The checks below count toggles from windowed mode, so a start in full screen would turn
    // their meaning round.
    ASSERT_EQ(g_config.fullScreen, 0);
    Press(DIK_F4);
    g_main->Update();
    Lift();
    EXPECT_EQ(g_config.fullScreen, 1);
    g_keyDown[DIK_F4] = 0x80;  // held: toggled once
    g_main->Update();
    Lift();
    EXPECT_EQ(g_config.fullScreen, 1);
    Press(DIK_F4);
    g_main->Update();
    Lift();
    EXPECT_EQ(g_config.fullScreen, 0);
    // Alt is only held while F4 is freshly pressed, so it is Alt alone that stops the toggle. Both
    // Alt keys must do so.
    for (uint8_t alt : {static_cast<uint8_t>(DIK_LMENU), static_cast<uint8_t>(DIK_RMENU)}) {
        g_keyDown[alt] = 0x80;
        Press(DIK_F4);
        g_main->Update();
        Lift();
        EXPECT_EQ(g_config.fullScreen, 0);
    }
}

TEST_F(FrameUpdate, TheFirstActiveInputDecidesTheAction) {
    Start();
    // Only Ctrl gets skip at first, as skip is the one action that also counts while its input is
    // held. The right button gets it at the end, to show the same held button giving 0 before and
    // ACTION_SKIP then.
    g_config.actionRightButton = ACTION_HIDE;
    g_config.actionMiddleButton = ACTION_AUTO;
    g_config.actionCancelKey = ACTION_HIDE;
    g_config.actionThirdKey = ACTION_AUTO;
    g_config.actionCtrl = ACTION_SKIP;
    g_config.actionShift = ACTION_AUTO;
    // The rows also fix the order of the inputs. A held right button ends the search though it
    // gives no action itself, so a middle press beside it yields 0. Cancel wins over a Ctrl that
    // alone would skip.
    struct {
        const char* name;
        uint8_t right, middle;
        int trigger, hold;
        int ctrlFrames;  // frames Ctrl was already down before this one (-1: up)
        int clickJump;
        int expected;
    } const cases[] = {
        {"nothing", 0, 0, 0, 0, -1, 0, 0},
        {"right pressed", MOUSE_PRESSED, 0, 0, 0, -1, 0, ACTION_HIDE},
        {"right held: only skip counts", MOUSE_HELD, 0, 0, 0, -1, 0, 0},
        {"right held hides the middle button", MOUSE_HELD, MOUSE_PRESSED, 0, 0, -1, 0, 0},
        {"middle pressed", 0, MOUSE_PRESSED, 0, 0, -1, 0, ACTION_AUTO},
        {"cancel triggered", 0, 0, INPUT_CANCEL, INPUT_CANCEL, -1, 0, ACTION_HIDE},
        {"third triggered", 0, 0, INPUT_THIRD, INPUT_THIRD, -1, 0, ACTION_AUTO},
        {"Ctrl pressed", 0, 0, 0, 0, 0, 0, ACTION_SKIP},
        {"Ctrl held skips", 0, 0, 0, 0, 5, 0, ACTION_SKIP},
        {"cancel before Ctrl", 0, 0, INPUT_CANCEL, INPUT_CANCEL, 5, 0, ACTION_HIDE},
        {"click-jump: no actions", MOUSE_PRESSED, 0, 0, 0, 5, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInputSnapshot();
        g_mouseRight = c.right;
        g_mouseMiddle = c.middle;
        g_trigger = c.trigger;
        g_hold = c.hold;
        // For -1 the key stays up and g_ctrlFrames keeps the count of the row before, which the
        // call must set back to 0.
        if (c.ctrlFrames >= 0) {
            g_keyDown[DIK_RCONTROL] = 0x80;
            g_ctrlFrames = c.ctrlFrames;
        }
        g_gameState.clickJump = c.clickJump;
        g_main->UpdateActionKeys();
        EXPECT_EQ(g_main->actionBits, c.expected);
        // The count goes up by one while Ctrl is down, 5 to 6, and is 0 when it is up. It runs on
        // in the click-jump row too, where no action comes out.
        EXPECT_EQ(g_ctrlFrames, c.ctrlFrames + 1);
    }
    // Held with skip assigned: skips while held.
    g_config.actionRightButton = ACTION_SKIP;
    ClearInputSnapshot();
    g_gameState.clickJump = 0;
    g_mouseRight = MOUSE_HELD;
    g_main->UpdateActionKeys();
    EXPECT_EQ(g_main->actionBits, ACTION_SKIP);
}

TEST_F(FrameUpdate, MouseActivityEndsAfterThreeHundredQuietFrames) {
    Start();
    g_mouseX = 10, g_mouseY = 10;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseActive, 1);
    // The move to 10, 10 starts the count: after 299 quiet calls the mouse is still active, and
    // the 300th ends it.
    for (int i = 0; i < 299; ++i)
        g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseActive, 1);
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseActive, 0);
    // The wheel, seen once, makes it active again; a key makes it inactive.
    g_wheelRaw = -120;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_wheel, -120);
    EXPECT_EQ(g_wheelRaw, 0);
    EXPECT_EQ(g_mouseActive, 1);
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_wheel, 0);
    // Only one quiet call has passed since the wheel turned, so it is the key that ends the
    // activity, not the 300 frames.
    g_trigger = INPUT_DOWN;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseActive, 0);
    g_trigger = 0;
    // A press outside the window is not a press; holding still counts.
    g_mouseX = -5;
    g_mouseLeft = MOUSE_PRESSED | MOUSE_DOUBLE;
    g_mouseRight = MOUSE_PRESSED;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseLeft, 0);
    EXPECT_EQ(g_mouseRight, 0);
    // 640 is the first column outside, as the window's columns are 0 to 639. A button held there
    // keeps its state, unlike the presses at -5.
    g_mouseX = 640;
    g_mouseLeft = MOUSE_HELD;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_mouseLeft, MOUSE_HELD);
    // The wheel is ignored while click-jump is on.
    g_gameState.clickJump = 1;
    // The raw amount is thrown away, not kept, so an old turn does not come through once
    // click-jump ends.
    g_wheelRaw = -120;
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_wheel, 0);
    EXPECT_EQ(g_wheelRaw, 0);
    g_gameState.clickJump = 0;
}

TEST_F(FrameUpdate, TheSkipFlag) {
    Start();
    // The script has run its first block to the end, so the block is read.
    g_main->Update();
    // The click skip row below counts on this, as it is about text already read.
    ASSERT_TRUE(g_main->script->IsBlockRead(g_main->script->GetCurrentBlock()));
    // Rows to read in pairs: skip mode gives 1, and the same row with a choice menu, noSkip or
    // clickJump gives 0. Held skip works in play and auto, but not in the settings or with a
    // button in focus.
    struct {
        const char* name;
        int mode;
        int actionSkip;
        bool focus;
        int noSkip, clickJump, clickSkip;
        int expected;
        bool choice = false;
    } const cases[] = {
        {"a choice menu on the screen", GMODE_SKIP, 0, false, 0, 0, 0, 0, true},
        {"play", GMODE_PLAY, 0, false, 0, 0, 0, 0},
        {"skip mode", GMODE_SKIP, 0, false, 0, 0, 0, 1},
        {"skip held in play", GMODE_PLAY, 1, false, 0, 0, 0, 1},
        {"skip held in auto", GMODE_AUTO, 1, false, 0, 0, 0, 1},
        {"skip held with a focused button", GMODE_PLAY, 1, true, 0, 0, 0, 0},
        {"skip held in a menu", GMODE_CONFIG, 1, false, 0, 0, 0, 0},
        {"click skip on read text", GMODE_PLAY, 0, false, 0, 0, 1, 1},
        {"the script forbids it", GMODE_SKIP, 0, false, 1, 0, 0, 0},
        {"click-jump", GMODE_SKIP, 0, false, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInputSnapshot();
        g_mode = c.mode;
        g_main->actionBits = c.actionSkip ? ACTION_SKIP : 0;
        int marker = 0;
        // Only null or not null matters to UpdateSkipFlag here. The marker is no CObject, so focus
        // and g_selectMenu must be back at null before anything uses them as objects.
        g_main->focus = c.focus ? reinterpret_cast<CObject*>(&marker) : nullptr;
        g_gameState.noSkip = c.noSkip;
        g_gameState.clickJump = c.clickJump;
        g_main->clickSkip = c.clickSkip;
        g_selectMenu = c.choice ? reinterpret_cast<CObject*>(&marker) : nullptr;
        g_main->UpdateSkipFlag();
        g_selectMenu = nullptr;
        EXPECT_EQ(g_skip, c.expected);
        g_main->focus = nullptr;
    }
    // A click stops the click skip and is swallowed.
    g_mode = GMODE_PLAY;
    g_gameState.noSkip = g_gameState.clickJump = 0;
    g_main->clickSkip = 1;
    // An action is set beside the click to show that the click takes it away too: the call clears
    // actionBits and sets g_ignoreInput, so the click that stops the skip does nothing else.
    g_main->actionBits = ACTION_HIDE;
    g_mouseLeft = MOUSE_PRESSED;
    g_main->UpdateSkipFlag();
    EXPECT_EQ(g_main->clickSkip, 0);
    EXPECT_EQ(g_ignoreInput, 1);
    EXPECT_EQ(g_main->actionBits, 0);
    EXPECT_EQ(g_skip, 0);
    // These are globals, put back before TearDown ends the game.
    g_ignoreInput = 0;
    g_mode = GMODE_PLAY;
}

}  // namespace
