// The demo game run headless in the player's own frame: its first message speaks with the guide's
// voice, which starts with the message and plays from the voice archive, and a voice mark holds a text
// until the voice reaches it; and with the music title
// switched on, the title of the demo's music slides in when the music starts on the title and goes
// again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/input/input.h"
#include "engine/sound/wave.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/string.h"
#include "tests/e2e/in_process/demo/demo_game.h"

namespace {

class DemoVoiceTest : public DemoGame {
protected:
    void Frame(bool click = false) {
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
    }
    bool RunToFirstMessage() {
        for (int frames = 0; frames < 3000 && !g_messageText; ++frames)
            Frame();
        return g_messageText != nullptr;
    }
    int VoiceMs() { return g_voice ? g_textVoice.positionMs(g_voice) : -1; }
};

TEST_F(DemoVoiceTest, TheFirstMessageStartsTheGuidesVoice) {
    for (int frames = 0; frames < 3000 && !g_messageText; ++frames) {
        EXPECT_EQ(g_voice, nullptr) << "no voice before the message, frame " << frames;
        Frame();
    }
    ASSERT_NE(g_messageText, nullptr);
    // The voice starts in the frame that shows the message.
    CVoice* voice = dynamic_cast<CVoice*>(g_voice);
    ASSERT_NE(voice, nullptr);
    CString* text = static_cast<CString*>(g_messageText);
    EXPECT_STREQ(text->voiceName, "guide01");
    EXPECT_EQ(text->voiceStarted, 1);
    ASSERT_TRUE(voice->wave && voice->wave->GetBuffer()) << "the voice loads from the voice archive";
    EXPECT_TRUE(voice->wave->IsPlaying());
    EXPECT_EQ(voice->wave->GetBytesPerSecond(), 44100u) << "22,050 frames of 16 bits a second";
    EXPECT_EQ(voice->wave->GetVolume(), VoiceVolume(100));
}

// "@t" holds the text until the voice has played to the mark, and a click there moves the voice on to
// it. (The voice plays in real time on SDL's dummy device.)
TEST_F(DemoVoiceTest, AVoiceMarkHoldsTheTextUntilTheVoiceReachesIt) {
    ASSERT_TRUE(RunToFirstMessage());
    g_main->CmdMessage(0, -1, "", "\x82\xa0@vguide01@t0040\x82\xa2");
    ASSERT_NE(g_voice, nullptr);
    ASSERT_EQ(g_wait, SWAIT_VOICE_SYNC);
    const auto start = std::chrono::steady_clock::now();
    while (g_wait == SWAIT_VOICE_SYNC && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        Frame();
    EXPECT_EQ(g_wait, SWAIT_CLICK) << "the text goes on to its click wait";
    if (g_voice) {
        EXPECT_GE(VoiceMs(), 400);
    }

    g_main->CmdMessage(0, -1, "", "\x82\xa0@vguide01@t0090\x82\xa2");
    ASSERT_EQ(g_wait, SWAIT_VOICE_SYNC);
    Frame(true);  // the first click shows the whole text
    Frame();
    Frame(true);  // the second goes on, moving the voice to the mark
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    ASSERT_NE(g_voice, nullptr);
    EXPECT_GE(VoiceMs(), 900);
}

// The theme starts with the title, whose music title slides in with it.
class DemoMusicTitleTest : public DemoVoiceTest {
protected:
    void SetUp() override {
        StartAtTitle();
        g_config.showBgmTitle = 1;
    }
};

TEST_F(DemoMusicTitleTest, TheMusicTitleSlidesInWithTheMusicAndGoes) {
    for (int i = 0; i < 600 && !g_bgmTitle; ++i)
        Frame();
    ASSERT_NE(g_bgmTitle, nullptr);
    CBGMName* title = g_bgmTitle;
    ASSERT_NE(title->titleText, nullptr);
    ASSERT_NE(title->noteText, nullptr);
    // The title is six double-byte characters.
    const int titleX = g_system.screenWidth - 7 * 12 - g_system.barSize - 40;
    EXPECT_GT(title->titleText->Chars().size(), 0u);
    if (title->slide == 0) {  // made in this frame, before its first update
        EXPECT_EQ(title->titleText->x, titleX);
        EXPECT_EQ(title->noteText->x, titleX - 16);
    }
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(title->slide, 36);
    EXPECT_EQ(title->titleText->x, titleX + 2 + 32) << "32 pixels to the right over 8 frames";
    EXPECT_EQ(title->noteText->x, titleX - 16 + 32);
    for (int i = 0; i < 160 && g_bgmTitle; ++i)
        Frame();
    EXPECT_EQ(g_bgmTitle, nullptr) << "the title goes after 160 frames";
}

}  // namespace
