#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fake_input.h"

namespace {

// The polls (1-based) at which a bit held for `polls` polls triggers.
std::vector<int> TriggerPolls(int repeat, int polls) {
    std::vector<int> fired;
    int counter = 0;
    for (int poll = 1; poll <= polls; ++poll) {
        if (RepeatStep(true, repeat, &counter)) fired.push_back(poll);
    }
    return fired;
}

TEST(InputRepeat, TriggersOverTimeByRepeatSetting) {
    struct Case {
        int repeat;
        int polls;
        std::vector<int> expected;
    } cases[] = {
        {0, 40, {1}},           {1, 5, {1, 2, 3, 4, 5}}, {20, 36, {1, 24, 28, 32, 36}},
        {2, 12, {1, 4, 8, 12}}, {5, 12, {1, 8, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerPolls(c.repeat, c.polls), c.expected) << "repeat " << c.repeat;
}

TEST(InputRepeat, ReleaseStartsOver) {
    int counter = 0;
    EXPECT_TRUE(RepeatStep(true, 0, &counter));
    EXPECT_FALSE(RepeatStep(true, 0, &counter));
    EXPECT_FALSE(RepeatStep(false, 0, &counter));
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(RepeatStep(true, 0, &counter));
}

TEST(InputRepeat, WordRepeatsEachBitOnItsOwn) {
    int repeat[kInputBits] = {};
    repeat[0] = 1;  // bit 0 every poll, bit 1 once
    int counters[kInputBits] = {};
    EXPECT_EQ(RepeatWord(0x3, repeat, counters), 0x3u);
    EXPECT_EQ(RepeatWord(0x3, repeat, counters), 0x1u);
    // Bit 1 released and pressed again triggers again; bit 0 keeps repeating.
    EXPECT_EQ(RepeatWord(0x1, repeat, counters), 0x1u);
    EXPECT_EQ(RepeatWord(0x3, repeat, counters), 0x3u);
}

TEST(InputKeys, HeldKeysMaskedUntilDelay) {
    uint8_t state[platform::kKeyCount];
    int counters[platform::kKeyCount] = {};
    std::vector<int> downAt;
    for (int poll = 1; poll <= 34; ++poll) {
        std::memset(state, 0, sizeof(state));
        state[DIK_SPACE] = 0x80;
        MaskHeldKeys(state, counters, 30);
        if (state[DIK_SPACE]) downAt.push_back(poll);
    }
    EXPECT_EQ(downAt, (std::vector<int>{1, 31, 32, 33, 34}));

    // Delay 0: only the first poll of each press.
    int counters0[platform::kKeyCount] = {};
    const bool held[] = {true, true, true, false, true, true};
    const bool expected[] = {true, false, false, false, true, false};
    for (size_t i = 0; i < sizeof(held); ++i) {
        std::memset(state, 0, sizeof(state));
        if (held[i]) state[DIK_RETURN] = 0x80;
        MaskHeldKeys(state, counters0, 0);
        EXPECT_EQ(state[DIK_RETURN] != 0, expected[i]) << "poll " << i + 1;
    }
}

TEST(InputButtons, KeyboardAndControllerShareBits) {
    uint8_t keyMap[kKeyMapSize] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X};
    uint8_t state[platform::kKeyCount] = {};
    state[DIK_Z] = 0x80;
    state[DIK_LEFT] = 0x80;
    state[0] = 0x80;  // key code 0 is no key: the unused map entries never fire
    EXPECT_EQ(KeyboardButtons(state, keyMap), 0x14u);

    uint8_t buttonMap[kButtonMapSize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    platform::JoystickState pad = {};
    pad.y = -1000;
    pad.x = 400;
    pad.buttons[0] = 0x80;
    pad.buttons[11] = 0x80;
    EXPECT_EQ(JoystickButtons(pad, buttonMap), 0x1u | 0x8u | 0x10u | (1u << 15));
    pad = {};
    pad.y = 5;
    pad.x = -5;
    EXPECT_EQ(JoystickButtons(pad, buttonMap), 0x2u | 0x4u);
}

TEST(InputButtons, ButtonMapPastThirtyTwoButtonsReadsNothing) {
    // Every button down: map entries 32 and above (from a damaged settings file) name no button, and
    // reading them must not look past the 32 button bytes.
    platform::JoystickState pad = {};
    std::memset(pad.buttons, 0x80, sizeof(pad.buttons));
    uint8_t buttonMap[kButtonMapSize] = {31, 32, 33, 255, 0, 100, 1, 2, 3, 4, 5, 200};
    uint32_t expected =
        (1u << 4) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14);
    EXPECT_EQ(JoystickButtons(pad, buttonMap), expected);
}

struct MouseEvent {
    uint32_t time;
    int x, y;
    bool down;
    uint8_t expected;
};

void RunMouse(const std::vector<MouseEvent>& events, uint32_t start = 0) {
    uint8_t state = MOUSE_UP;
    MousePress last = {start, 0, 0};
    for (size_t i = 0; i < events.size(); ++i) {
        const MouseEvent& e = events[i];
        state = MouseStep(state, e.down, e.time, e.x, e.y, &last);
        EXPECT_EQ(state, e.expected) << "poll " << i << " at " << e.time << " ms";
    }
}

TEST(InputMouse, DoubleClickWithinTimeAndDistance) {
    const uint8_t PD = MOUSE_PRESSED | MOUSE_DOUBLE;
    const uint8_t HD = MOUSE_HELD | MOUSE_DOUBLE;
    const uint8_t RD = MOUSE_RELEASED | MOUSE_DOUBLE;
    // Two clicks 200 ms apart at the same spot.
    RunMouse({{1000, 50, 50, true, MOUSE_PRESSED},
              {1016, 50, 50, true, MOUSE_HELD},
              {1033, 50, 50, false, MOUSE_RELEASED},
              {1050, 50, 50, false, MOUSE_UP},
              {1200, 52, 47, true, PD},
              {1216, 52, 47, true, HD},
              {1233, 52, 47, false, RD},
              {1250, 52, 47, false, MOUSE_UP},
              // A third quick click is measured from the first press, which is still the recorded one.
              {1300, 50, 50, true, PD},
              {1316, 50, 50, false, RD},
              // Past 320 ms from the recorded press: a single press again, recorded anew.
              {1320, 50, 50, true, MOUSE_PRESSED},
              {1330, 50, 50, false, MOUSE_RELEASED}});
    // 5 pixels apart, or 400 ms apart: two single presses.
    RunMouse({{1000, 50, 50, true, MOUSE_PRESSED},
              {1050, 50, 50, false, MOUSE_RELEASED},
              {1200, 55, 50, true, MOUSE_PRESSED},
              {1250, 55, 50, false, MOUSE_RELEASED}});
    RunMouse({{1000, 50, 50, true, MOUSE_PRESSED},
              {1050, 50, 50, false, MOUSE_RELEASED},
              {1400, 50, 50, true, MOUSE_PRESSED},
              {1450, 50, 50, false, MOUSE_RELEASED}});
}

TEST(InputMouse, DoubleClickAcrossClockWrap) {
    // The second press comes 200 ms after the first, past the clock's wrap.
    RunMouse({{0xFFFFFFF0u, 10, 10, true, MOUSE_PRESSED},
              {0x00000010u, 10, 10, false, MOUSE_RELEASED},
              {0x000000B8u, 10, 10, true, MOUSE_PRESSED | MOUSE_DOUBLE}});
}

class InputFixture : public ::testing::Test {
protected:
    testsupport::FakeInputDevices devices;
    CInput input;
};

TEST_F(InputFixture, DefaultsAndCombinedWord) {
    devices.joystickCount = 1;
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    EXPECT_EQ(g_directInput != nullptr, true);
    EXPECT_EQ(input.GetState(), 0xFFFFFFFFu);
    ASSERT_NE(input.GetJoystick(), nullptr);

    // The default key map: Z is decide (bit 4); controller button 0 is bit 4 as well.
    devices.Press(DIK_Z);
    devices.joystick.buttons[0] = 0x80;
    EXPECT_EQ(input.Update(), 0x10u);
    devices.Lift(DIK_Z);
    EXPECT_EQ(input.Update(), 0x10u);  // repeat 1 for every bit without a table
    devices.joystick.buttons[0] = 0;
    devices.Press(DIK_X);
    devices.Press(DIK_UP);
    EXPECT_EQ(input.Update(), 0x21u);
    EXPECT_EQ(input.GetState(), 0x21u);
    // Each update is one poll of the devices; the other reads belong to it.
    uint8_t state[platform::kKeyCount];
    input.GetKeyboardState(state);
    input.GetKeys(state, 0);
    EXPECT_EQ(devices.polls, 3);
}

TEST_F(InputFixture, RepeatTableAndMaps) {
    int repeat[kInputBits] = {1, 1, 1, 1};  // directions repeat, the rest trigger once
    uint8_t keyMap[kKeyMapSize] = {DIK_W, DIK_S, DIK_A, DIK_D, DIK_RETURN};
    devices.joystickCount = 2;
    uint8_t buttonMap[kButtonMapSize] = {5, 40};
    ASSERT_EQ(input.Init(nullptr, repeat, keyMap, 1, buttonMap, &devices), 1);
    EXPECT_EQ(devices.openedJoystick, 1);
    devices.Press(DIK_RETURN);
    devices.Press(DIK_W);
    EXPECT_EQ(input.Update(), 0x11u);
    EXPECT_EQ(input.Update(), 0x01u);
    devices.joystick.buttons[5] = 0x80;  // map entry 0: bit 4, already held by Enter
    devices.joystick.buttons[8] = 0x80;  // not mapped
    EXPECT_EQ(input.Update(), 0x01u);
    EXPECT_EQ(input.GetState(), 0x11u);

    uint8_t newMap[kButtonMapSize] = {8};
    input.SetButtonMap(newMap);
    devices.Lift(DIK_RETURN);
    devices.joystick.buttons[5] = 0;
    EXPECT_EQ(input.GetState(), 0x11u);  // unchanged until the next poll
    EXPECT_EQ(input.Update(), 0x01u);    // button 8 holds bit 4 on, so it does not trigger again
    EXPECT_EQ(input.GetState(), 0x11u);
}

TEST_F(InputFixture, WithoutControllerOnlyKeyboard) {
    devices.joystickCount = 0;
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    EXPECT_EQ(input.GetJoystick(), nullptr);
    EXPECT_EQ(input.GetJoystickState(), nullptr);
    input.SetButtonMap(nullptr);  // ignored without a controller
    devices.joystick.buttons[0] = 0x80;
    devices.Press(DIK_DOWN);
    EXPECT_EQ(input.Update(), 0x2u);

    // A keyboard that cannot be read gives an empty poll and a failed state read.
    devices.keyboardWorks = false;
    EXPECT_EQ(input.Update(), 0u);
    uint8_t state[platform::kKeyCount];
    EXPECT_EQ(input.GetKeyboardState(state), 0);
    EXPECT_EQ(input.GetKeys(state, 0), 0);
    devices.keyboardWorks = true;
    EXPECT_EQ(input.GetKeyboardState(state), 1);
    EXPECT_EQ(state[DIK_DOWN], 0x80);
}

TEST_F(InputFixture, ControllerReadFailureLeavesKeyboard) {
    devices.joystickCount = 1;
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    devices.joystickWorks = false;
    devices.joystick.buttons[0] = 0x80;
    devices.Press(DIK_LEFT);
    EXPECT_EQ(input.Update(), 0x4u);
    ASSERT_NE(input.GetJoystickState(), nullptr);
}

TEST_F(InputFixture, MouseSwappedButtonsAndFailure) {
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, -1, nullptr, &devices), 1);
    devices.mouse = {120, -4, platform::MOUSEBUTTON_RIGHT, true, 5000};
    int x = 0, y = 0;
    uint8_t left = 0xFF, right = 0xFF, middle = 0xFF;
    ASSERT_EQ(input.GetMouse(&x, &y, &left, &right, &middle), 1);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(left, MOUSE_PRESSED);  // the physical right button is the primary one
    EXPECT_EQ(right, MOUSE_UP);
    EXPECT_EQ(middle, MOUSE_UP);

    devices.mouse = {120, -4, platform::MOUSEBUTTON_MIDDLE, false, 5016};
    ASSERT_EQ(input.GetMouse(&x, &y, &left, &right, &middle), 1);
    EXPECT_EQ(left, MOUSE_RELEASED);
    EXPECT_EQ(middle, MOUSE_PRESSED);

    devices.mouseWorks = false;
    EXPECT_EQ(input.GetMouse(&x, &y, &left, &right, &middle), 0);
}

TEST_F(InputFixture, ReinitAndDestroyLeaveNoDevices) {
    devices.joystickCount = 1;
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    EXPECT_EQ(devices.openedJoystick, 0);
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, -1, nullptr, &devices), 1);
    EXPECT_EQ(devices.openedJoystick, -1);
    {
        CInput other;
        devices.joystickCount = 1;
        ASSERT_EQ(other.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    }
    EXPECT_EQ(devices.openedJoystick, -1);
    EXPECT_EQ(g_directInput, nullptr);
}

}  // namespace
