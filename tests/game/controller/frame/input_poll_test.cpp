// The frame's input snapshot from fake devices.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "scene/core/input_poll.h"
#include "tests/support/fake_input.h"

namespace {

// Feeds PollInputFrom from fake devices and checks the global snapshot it leaves: trigger and hold
// bits, key arrays, mouse buttons and pointer. A test changes the devices, polls once for each
// simulated frame, then reads the globals. A press is told from a hold by what the previous poll
// saw, so the order of polls matters, and some polls serve just to let a released key or button
// settle before the next step. The globals outlive a test, so the snapshot is cleared both before
// and after it.
class InputPoll : public ::testing::Test {
protected:
    void SetUp() override {
        ClearInputSnapshot();
        // The devices are handed over once here, and later polls see their changes through input.
        // The assertion is fatal, so a failed Init skips the test body.
        ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, -1, nullptr, &devices), 1);
        devices.mouse.x = 10;
        devices.mouse.y = 20;
    }
    void TearDown() override { ClearInputSnapshot(); }

    // Declared before input so that it is destroyed after it, since input reads through these
    // devices.
    testsupport::FakeInputDevices devices;
    CInput input;
    int ignore = 0;
};

TEST_F(InputPoll, EnterSpaceAndEscapeAddDecideAndCancel) {
    struct {
        uint8_t key;
        int bit;
    } const cases[] = {
        {DIK_RETURN, INPUT_DECIDE}, {DIK_NUMPADENTER, INPUT_DECIDE}, {DIK_SPACE, INPUT_DECIDE},
        {DIK_ESCAPE, INPUT_CANCEL}, {DIK_BACK, INPUT_CANCEL},
    };
    // Three of the keys share INPUT_DECIDE, so each round must end with the key lifted and polled:
    // a bit left in g_hold would satisfy the next row's hold check by itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        devices.Press(c.key);
        PollInputFrom(&input, true, &ignore, false);
        EXPECT_EQ(g_trigger & c.bit, c.bit);
        EXPECT_EQ(g_hold & c.bit, c.bit);
        EXPECT_NE(g_keyPressed[c.key], 0);
        EXPECT_NE(g_keyDown[c.key], 0);
        // Held: no longer triggered, still held.
        PollInputFrom(&input, true, &ignore, false);
        EXPECT_EQ(g_trigger & c.bit, 0);
        EXPECT_EQ(g_hold & c.bit, c.bit);
        EXPECT_EQ(g_keyPressed[c.key], 0);
        devices.Lift(c.key);
        PollInputFrom(&input, true, &ignore, false);
        EXPECT_EQ(g_hold & c.bit, 0);
    }
    EXPECT_EQ(g_mouseX, 10);
    EXPECT_EQ(g_mouseY, 20);
}

TEST_F(InputPoll, DiscardedInactiveAndClickJumpPolls) {
    // A discarded poll: nothing triggered or clicked, the keys down still read, the flag cleared, and
    // the key held across it is not seen as newly pressed afterwards.
    devices.Press(DIK_F3);
    devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
    ignore = 1;
    PollInputFrom(&input, true, &ignore, false);
    EXPECT_EQ(ignore, 0);
    EXPECT_EQ(g_keyPressed[DIK_F3], 0);
    EXPECT_NE(g_keyDown[DIK_F3], 0);
    EXPECT_EQ(g_mouseLeft, 0);
    // The key and the button are unchanged since the discarded poll. That poll still took note of
    // them, so this one reports a plain hold and the press is lost for good.
    PollInputFrom(&input, true, &ignore, false);
    EXPECT_EQ(g_keyPressed[DIK_F3], 0);
    EXPECT_EQ(g_mouseLeft, MOUSE_HELD);
    devices.Lift(DIK_F3);
    devices.mouse.buttons = 0;
    // Polls the released state, so the next section does not start with F3 or the button held.
    PollInputFrom(&input, true, &ignore, false);

    // Inactive: nothing at all but the pointer.
    devices.Press(DIK_SPACE);
    devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
    devices.mouse.x = 30;
    PollInputFrom(&input, false, &ignore, false);
    EXPECT_EQ(g_trigger, 0);
    EXPECT_EQ(g_hold, 0);
    EXPECT_EQ(g_keyDown[DIK_SPACE], 0);
    EXPECT_EQ(g_mouseLeft, 0);
    EXPECT_EQ(g_mouseX, 30);
    devices.Lift(DIK_SPACE);
    devices.mouse.buttons = 0;
    PollInputFrom(&input, true, &ignore, false);

    // Click-jump: the frame's bits and clicks go to the captured copies only.
    devices.Press(DIK_RETURN);
    devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
    PollInputFrom(&input, true, &ignore, true);
    EXPECT_EQ(g_trigger, 0);
    EXPECT_EQ(g_hold, 0);
    EXPECT_EQ(g_mouseLeft, 0);
    EXPECT_EQ(g_jumpTrigger & INPUT_DECIDE, INPUT_DECIDE);
    EXPECT_EQ(g_jumpLeft & MOUSE_PRESSED, MOUSE_PRESSED);

    // No devices: an empty snapshot.
    PollInputFrom(nullptr, true, &ignore, false);
    EXPECT_EQ(g_keyDown[DIK_RETURN], 0);
    EXPECT_EQ(g_mouseLeft, 0);
}

TEST_F(InputPoll, FailingReadsGiveAnEmptySnapshot) {
    devices.Press(DIK_SPACE);
    devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
    devices.keyboardWorks = false;
    devices.mouseWorks = false;
    PollInputFrom(&input, true, &ignore, false);
    EXPECT_EQ(g_keyPressed[DIK_SPACE], 0);
    EXPECT_EQ(g_keyDown[DIK_SPACE], 0);
    EXPECT_EQ(g_trigger & INPUT_DECIDE, 0);
    EXPECT_EQ(g_mouseLeft, 0);
    // SetUp put the pointer at 10, so 0 shows that a failed read empties the position too, unlike
    // an inactive poll, which still follows the pointer.
    EXPECT_EQ(g_mouseX, 0);
}

}  // namespace
