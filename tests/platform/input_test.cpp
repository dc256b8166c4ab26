#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/key_codes.h"

namespace {

// The key codes by name as the PC keyboard numbers them, written out independently of the table.
TEST(KeyTable, KeysMapToTheirCodes) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F2, 0x3C},
        {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E},
        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_INTERNATIONAL2, 0x70},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_INTERNATIONAL4, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::KeyCodeFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    // The letters follow the keyboard's rows, not the alphabet.
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const uint8_t rowStart[] = {0x10, 0x1E, 0x2C};
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; rows[row][i]; ++i) {
            SDL_Scancode scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (rows[row][i] - 'A'));
            EXPECT_EQ(platform::KeyCodeFromScancode(scancode), rowStart[row] + i) << rows[row][i];
        }
    }
}

TEST(KeyTable, EveryCodeHasOneKeyAndOutOfRangeIsNone) {
    // Only the two names of the key beside Enter, and the two mute keys, share a code.
    std::map<uint8_t, std::vector<int>> byCode;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        uint8_t code = platform::KeyCodeFromScancode(scancode);
        if (code) byCode[code].push_back(scancode);
    }
    for (const auto& [code, scancodes] : byCode) {
        if (code == DIK_BACKSLASH || code == DIK_MUTE) {
            EXPECT_EQ(scancodes.size(), 2u);
        } else {
            EXPECT_EQ(scancodes.size(), 1u) << "code " << int(code);
        }
    }
    EXPECT_GT(byCode.size(), 120u);
    EXPECT_EQ(platform::KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(platform::KeyCodeFromScancode(-1), 0);
    EXPECT_EQ(platform::KeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(platform::KeyCodeFromScancode(100000), 0);
}

TEST(KeyTable, KeyboardFromScancodeState) {
    std::vector<uint8_t> sdl(SDL_NUM_SCANCODES, 0);
    sdl[SDL_SCANCODE_F2] = 1;
    sdl[SDL_SCANCODE_KP_ENTER] = 1;
    sdl[SDL_SCANCODE_F24] = 1;  // no code of its own: ignored
    uint8_t state[platform::kKeyCount];
    std::memset(state, 0x55, sizeof(state));
    platform::KeyboardFromScancodes(sdl.data(), static_cast<int>(sdl.size()), state);
    for (int code = 0; code < platform::kKeyCount; ++code) {
        uint8_t expected = (code == DIK_F2 || code == DIK_NUMPADENTER) ? 0x80 : 0;
        EXPECT_EQ(state[code], expected) << code;
    }
    // A short state array (fewer scancodes than SDL knows) is read only as far as it goes.
    uint8_t shortState[5] = {0, 0, 0, 0, 1};  // scancode 4 is A
    platform::KeyboardFromScancodes(shortState, 5, state);
    EXPECT_EQ(state[DIK_A], 0x80);
}

TEST(ControllerReading, AxisDeadZoneAndScale) {
    struct Case {
        int raw;
        int32_t value;
    } cases[] = {
        {0, 0},        {8191, 0},       {-8192, 0},   {8192, 0},      {8300, 4},     {-8400, -8},
        {32767, 1000}, {-32768, -1000}, {16383, 333}, {-16384, -333}, {99999, 1000}, {-99999, -1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::AxisFromRaw(c.raw), c.value) << c.raw;
}

TEST(ControllerReading, HatAngles) {
    EXPECT_EQ(platform::PovFromHat(SDL_HAT_CENTERED), 0xFFFFFFFFu);
    EXPECT_EQ(platform::PovFromHat(SDL_HAT_UP), 0u);
    EXPECT_EQ(platform::PovFromHat(SDL_HAT_RIGHT), 9000u);
    EXPECT_EQ(platform::PovFromHat(SDL_HAT_LEFTDOWN), 22500u);
    EXPECT_EQ(platform::PovFromHat(0x0F), 0xFFFFFFFFu);  // up and down at once: not a direction
}

TEST(SdlDevices, ReadWithoutControllerHeadless) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::InputDevices* devices = platform::CreateInputDevices(nullptr);
    ASSERT_NE(devices, nullptr);
    uint8_t state[platform::kKeyCount];
    EXPECT_TRUE(devices->ReadKeyboard(state));
    for (uint8_t byte : state)
        EXPECT_EQ(byte, 0);
    // The dummy video driver has no controllers.
    EXPECT_FALSE(devices->OpenJoystick(5));
    platform::JoystickState pad;
    EXPECT_FALSE(devices->ReadJoystick(&pad));
    platform::MouseReading mouse;
    EXPECT_TRUE(devices->ReadMouse(&mouse));
    EXPECT_EQ(mouse.buttons, 0);
    delete devices;
    SDL_Quit();
}

// A press and release between two polls still shows during the next poll, for every read of it.
TEST(SdlDevices, TapsBetweenPollsAreNotLost) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::InputDevices* devices = platform::CreateInputDevices(nullptr);
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_F3;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the key is up again by the time of the poll

    uint8_t state[platform::kKeyCount];
    platform::MouseReading mouse;
    ASSERT_TRUE(devices->ReadKeyboard(state));
    EXPECT_EQ(state[DIK_F3], 0);  // not before the poll that takes it
    devices->Poll();
    for (int read = 0; read < 3; ++read) {
        ASSERT_TRUE(devices->ReadKeyboard(state));
        EXPECT_EQ(state[DIK_F3], platform::kKeyDown);
        ASSERT_TRUE(devices->ReadMouse(&mouse));
        EXPECT_EQ(mouse.buttons, platform::MOUSEBUTTON_RIGHT);
    }
    devices->Poll();
    ASSERT_TRUE(devices->ReadKeyboard(state));
    EXPECT_EQ(state[DIK_F3], 0);
    ASSERT_TRUE(devices->ReadMouse(&mouse));
    EXPECT_EQ(mouse.buttons, 0);

    // Presses before the window lost the focus are forgotten.
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_LALT;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    devices->Poll();
    ASSERT_TRUE(devices->ReadKeyboard(state));
    EXPECT_EQ(state[DIK_LMENU], 0);
    delete devices;

    // Once the devices are gone nothing watches the events any more.
    event = {};
    event.type = SDL_KEYDOWN;
    SDL_PushEvent(&event);
    SDL_Quit();
}

}  // namespace
