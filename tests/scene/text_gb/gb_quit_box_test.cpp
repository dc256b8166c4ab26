// The GB2312 edition's close question speaks Chinese.

#include <gtest/gtest.h>

#include "tests/support/quit_question.h"

namespace {

TEST(GbQuitBox, ItsButtonsSpeakTheEditionsLanguage) {
    const testsupport::QuitQuestion asked = testsupport::AskQuitAndAnswerNo();
    // "shi" and "fou" in UTF-8.
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"\xE6\x98\xAF", "\xE5\x90\xA6"}));
    EXPECT_EQ(asked.answers, (std::vector<int>{platform::ANSWER_YES, platform::ANSWER_NO}));
    EXPECT_EQ(asked.ignoredInput, 1);
}

}  // namespace
