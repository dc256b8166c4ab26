#pragma once
// A text layer without the rest of the player: the system record's presets and layout, settings, the
// picture cache and the object manager, the Shift-JIS code page. Texts are written as code-page bytes.

#include <gtest/gtest.h>

#include <string>

#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"

namespace texttest {

// Shift-JIS characters the tests use.
#define SJ_A "\x82\xA0"       // hiragana A
#define SJ_I "\x82\xA2"       // hiragana I
#define SJ_KAN "\x8A\xBF"     // an ideograph
#define SJ_OPEN "\x81\x75"    // corner bracket open
#define SJ_CLOSE "\x81\x76"   // corner bracket close
#define SJ_OPEN2 "\x81\x77"   // white corner bracket open
#define SJ_CLOSE2 "\x81\x78"  // white corner bracket close
#define SJ_PERIOD "\x81\x42"  // ideographic full stop
#define SJ_COMMA "\x81\x41"   // ideographic comma
#define SJ_PAREN "\x81\x69"   // full-width parenthesis open
#define SJ_GOTHIC "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"

class TextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A text created through the object manager (it joins its layer at the next flush).
    CString* MakeText(const std::string& text, int style = TS_MESSAGE, int wrap = 480, int x = 100,
                      int y = 100);
    // Updates every object of the manager n times (flushing and removing the dead each time).
    void Frames(int n);
    // The glyphs' x positions.
    static std::vector<int> Xs(const CString* text);
    static std::vector<int> Lines(const CString* text);
};

}  // namespace texttest
