// The demo game run headless in the player's own frame up to its second message: the message's text
// is drawn inside the message window and nowhere else (what the text layer adds to the frame lies in
// the window), and the first message's name plate has gone with its speaker; then through the whole
// demo, where every message's glyphs lie inside the window and its speaker's name inside the plate.

#include <gtest/gtest.h>

#include "tests/e2e/in_process/demo/demo_run.h"

namespace {

using DemoMessageTest = demo::DemoRun;

TEST_F(DemoMessageTest, TheSecondMessageIsDrawnInsideTheWindowOnly) {
    ASSERT_TRUE(RunToRevealed(3000));
    EXPECT_NE(g_nameText, nullptr);  // the first message has the guide's name
    CObject* first = nullptr;
    ASSERT_TRUE(RunToSecondMessage(&first));
    EXPECT_EQ(g_nameText, nullptr);  // the second has no name
    EXPECT_EQ(g_nameWindow, nullptr);
    int inside = 0, outside = 0;
    TextPixels(&inside, &outside);
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(DemoMessageTest, EveryMessageOfAWholeRunIsDrawnInsideItsWindow) {
    ExpectEveryMessageInsideItsWindow();
}

}  // namespace
