#pragma once
// The close question as the player asks it: the buttons its box offers (UTF-8) and what answering No
// leaves, for the tests of each edition.

#include <string>
#include <vector>

#include "game/controller/main_window.h"
#include "game/data/edition.h"
#include "platform/codepage.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"

namespace testsupport {

struct QuitQuestion {
    std::vector<std::string> buttons;
    std::vector<int> answers;
    int ignoredInput = 0;  // g_ignoreInput after the answer No
};

inline QuitQuestion AskQuitAndAnswerNo() {
    platform::SetCodePage(*GetEdition().codePage);
    QuitQuestion out;
    platform::SetBoxHook([&out](const platform::BoxRequest& request) {
        for (const platform::BoxRequest::Button& button : request.buttons) {
            out.buttons.push_back(button.text);
            out.answers.push_back(button.answer);
        }
        return platform::ANSWER_NO;
    });
    g_ignoreInput = 0;
    {
        CMainWindow window;
        window.OnClose();
    }
    out.ignoredInput = g_ignoreInput;
    g_ignoreInput = 0;
    platform::SetBoxHook(nullptr);
    return out;
}

}  // namespace testsupport
