// A text from the script (bytes up to the first NUL) laid out as a message, a backlog entry and a
// centred box text; every page is advanced to the end and drawn.

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

// Runs once, on the first input, so what it sets is shared by all later runs.
void SetUp() {
    platform::SetCodePage(platform::kCodePage932);
    std::memset(&g_system, 0, sizeof g_system);
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    g_system.messageLineBytes = 256;
    g_system.messageIndent = 12;
    // Gives the sixteen presets differing values, so a text that switches presets meets varied
    // ones: preset 5 becomes {13, 13, 2, 0}.
    for (int i = 0; i < 16; ++i)
        g_system.fontPresets[i] = FontPreset{8 + i, 8 + i, i % 3, i % 5};
    std::memset(&g_config, 0, sizeof g_config);
    std::strcpy(g_config.fontFace, "MS Gothic");
    g_config.textSpeed = 16;
    g_config.glyphDecoration = 1;
    g_surfaceManager = new CMemorySurfaceManager;
    g_surfaceManager->Init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetUp();
        ready = true;
    }
    static CMemorySurface frame;
    if (!frame.GetPixels()) frame.Create(320, 240, SK_TEXTURE);
    // The copy supplies the terminator that raw input lacks and drops everything past 2048 bytes,
    // so 5000 bytes are laid out as their first 2048.
    const std::string text(reinterpret_cast<const char*>(data), size > 2048 ? 2048 : size);
    for (int style : {TS_MESSAGE, TS_BACKLOG, TS_MESSAGE_BOX}) {
        ObjectParams p;
        p.word[ObjectParams::WORD_X] = 10;
        p.word[ObjectParams::WORD_Y] = 10;
        p.word[STRING_WORD_STYLE] = style;
        p.word[STRING_WORD_WRAP] = 200;
        p.text = text.c_str();
        // g_wait is global and outlives each string, so it is set again for every style instead of
        // carrying over what the previous string left there.
        g_wait = SWAIT_RUN;
        CString* s = new CString;
        s->Init();
        s->Create(&p);
        // The cap of 64 pages ends the loop even if Advance keeps returning false. When Advance
        // returns true the body is skipped, so the Update below serves that last page.
        for (int page = 0; page < 64 && !s->Advance(); ++page) {
            s->Update();
        }
        s->Update();
        s->Draw(&frame);
        s->Release();
        delete s;
    }
    return 0;
}
