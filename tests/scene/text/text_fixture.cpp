/*
 * Builds the headless scene that the text tests run in and steps it frame by frame. SetUp fills
 * the global settings and creates the surface and object managers, MakeText puts a text into that
 * scene, and Frames advances it. Everything is shared through globals, so TearDown resets them for
 * the next test.
 */
#include "tests/scene/text/text_fixture.h"

#include <cstring>

#include "platform/codepage.h"
#include "tests/support/reset_globals.h"

namespace texttest {

void TextTest::SetUp() {
    platform::SetCodePage(platform::kCodePage932);
    testsupport::ResetAllGlobals();
    // The reset comes first because it would wipe the values set from here on. With these, message
    // text starts at x = 50 + 30 = 80 and y = 400 + 20 = 420.
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    g_system.messageLineBytes = 256;
    g_system.messageIndent = 12;
    g_system.messageWindowX = 50;
    g_system.messageWindowY = 400;
    g_system.messageTextX = 30;
    g_system.messageTextY = 20;
    g_system.messageTextWidth = 600;
    for (FontPreset& p : g_system.fontPresets)
        p = FontPreset{24, 24, 0, 4};
    // These overrides must follow the loop, which gives every preset the same 24 by 24 font.
    g_system.fontPresets[1] = FontPreset{16, 16, 1, 2};
    g_system.fontPresets[RUBY_PRESET] = FontPreset{12, 12, 0, 0};
    g_system.fontPresets[7] = FontPreset{20, 20, 0, 0};
    std::memcpy(g_config.fontFace, SJ_GOTHIC, sizeof SJ_GOTHIC);
    g_config.textSpeed = 16;
    g_config.autoSpeed = 16;
    g_config.glyphDecoration = 1;
    g_config.windowOpacity = 64;
    g_config.showRules = 1;
    g_config.showInfoMessages = 1;
    ResetGameStateBlock(g_gameState);
    g_wait = SWAIT_RUN;
    g_surfaceManager = new CMemorySurfaceManager;
    g_surfaceManager->Init();
    g_objectManager = new CObjectManager(g_surfaceManager, 800, 600);
}

void TextTest::TearDown() {
    // The manager is already null when a derived fixture's controller has taken it down.
    if (g_objectManager) {
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    delete g_objectManager;
    g_objectManager = nullptr;
    delete g_surfaceManager;
    g_surfaceManager = nullptr;
    testsupport::ResetAllGlobals();
}

CString* TextTest::MakeText(const std::string& text, int style, int wrap, int x, int y) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[STRING_WORD_COLOUR] = 0xFFFFFF;
    p.word[STRING_WORD_STYLE] = style;
    p.word[STRING_WORD_WRAP] = wrap;
    p.text = text.c_str();
    return static_cast<CString*>(AddObject(new CString, &p));
}

void TextTest::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        g_objectManager->FlushPending();
        g_objectManager->UpdateAll();
        // Flushing again takes in objects queued during the update before the dead are removed.
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
}

std::vector<int> TextTest::Xs(const CString* text) {
    std::vector<int> xs;
    for (const CChar* c : text->Chars())
        xs.push_back(c->x);
    return xs;
}

std::vector<int> TextTest::Lines(const CString* text) {
    std::vector<int> lines;
    for (const CChar* c : text->Chars())
        lines.push_back(c->line);
    return lines;
}

}  // namespace texttest
