// The demo resting at a fully shown message composes no frame again, and whatever changes after a
// rest (input, effects, settings, the scene's objects, a paint, something drawn outside the scene) is
// composed: every frame the loop does not compose again shows the same pixels as a frame composed
// afresh from the same state.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/data/config.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tests/support/demo_title.h"

namespace {

const int kBarY = 575;  // the middle of the control bar's buttons (demo/game.json)

class DemoIdleTest : public demo::DemoRun {
protected:
    // The frame's pixels row by row (one lock; the accelerated back-end reads its target back).
    std::vector<uint32_t> Frame32() {
        std::vector<uint32_t> out;
        CSurface* frame = g_frameSurface;
        if (!frame->Lock() || !frame->GetPixels()) return out;
        const size_t width = static_cast<size_t>(frame->GetWidth());
        const size_t stride = static_cast<size_t>(frame->GetBufferWidth());
        out.resize(width * static_cast<size_t>(frame->GetHeight()));
        for (size_t y = 0; y < static_cast<size_t>(frame->GetHeight()); ++y)
            std::memcpy(&out[y * width], frame->GetPixels() + y * stride, width * sizeof(uint32_t));
        frame->Unlock();
        for (uint32_t& p : out)
            p &= 0xFFFFFFu;
        return out;
    }
    // One tick of the frame loop's update and drawing step. A frame it does not compose again must
    // show what a composition from the same state shows (the same redraw bits, as the loop would
    // have composed with them). Returns whether the step composed.
    bool Step(const std::string& what) {
        g_main->Update();
        const int redraw = g_redraw;
        const bool composed = g_main->DrawFrame();
        if (!composed) {
            const std::vector<uint32_t> shown = Frame32();
            g_redraw = redraw;
            g_main->Draw();
            const std::vector<uint32_t> fresh = Frame32();
            EXPECT_FALSE(shown.empty()) << what;
            if (shown != fresh) {
                size_t i = 0;
                while (i < shown.size() && shown[i] == fresh[i])
                    ++i;
                const int width = g_frameSurface->GetWidth();
                ADD_FAILURE() << what << ": a stale frame, first differing at (" << int(i) % width << ", "
                              << int(i) / width << ")";
            }
        }
        return composed;
    }
    // Steps until ten in a row compose nothing (at most limit); false when the scene never rests.
    bool Rest(const std::string& what, int limit = 900) {
        int still = 0;
        for (int i = 0; i < limit && still < 10; ++i)
            still = Step(what) ? 0 : still + 1;
        return still >= 10;
    }
};

TEST_F(DemoIdleTest, AMessageAtRestComposesNothingAndEveryChangeIsComposed) {
    ASSERT_TRUE(RunToRevealed(3000));
    // The guide's voice plays in real time, however fast the frames are stepped here, and its object
    // leaving its layer counts as a change: the message is at rest once the voice has ended.
    const auto start = std::chrono::steady_clock::now();
    while (g_voice && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        Step("the voice plays out");
    ASSERT_EQ(g_voice, nullptr) << "the voice ends";
    // The pointer's fade ends 300 frames after the last use of the mouse.
    ASSERT_TRUE(Rest("the first message at rest"));
    int composed = 0;
    for (int i = 0; i < 60; ++i)
        composed += Step("a second at rest") ? 1 : 0;
    EXPECT_EQ(composed, 0) << "a message at rest is composed again";

    CStand* stand = nullptr;
    for (CObject* s : g_stands)
        if (s) stand = static_cast<CStand*>(s);
    ASSERT_NE(stand, nullptr);
    ASSERT_NE(CurrentVisual(), nullptr);

    struct Change {
        const char* name;
        std::function<void()> beforeUpdate;  // input the update sees
        std::function<void()> afterUpdate;   // state changed by the game between update and drawing
        bool rests;                          // the scene comes to rest again afterwards
    };
    const int opacity = g_config.windowOpacity;
    const int decoration = g_config.glyphDecoration;
    const Change changes[] = {
        {"the pointer moves onto the scene", [] { g_mouseX = 300, g_mouseY = 200; }, nullptr, true},
        {"the pointer moves again", [] { g_mouseX = 320, g_mouseY = 260; }, nullptr, true},
        {"the pointer rests on the bar between its first two buttons",
         [] { g_mouseX = g_system.controlBarX + 48, g_mouseY = kBarY; }, nullptr, true},
        {"the pointer leaves the bar", [] { g_mouseX = 400, g_mouseY = 200; }, nullptr, true},
        {"the background's tone", nullptr, [] { CurrentVisual()->SetBrightness(60); }, true},
        {"the background's tone back", nullptr, [] { CurrentVisual()->SetBrightness(100); }, true},
        {"the standing picture hops", nullptr, [&] { stand->StartHop(); }, true},
        {"a quake", nullptr,
         [] {
             g_main->effects.quakeAmplitude = 4;
             g_main->effects.quakeFrames = g_main->effects.quakeLeft = 20;
             g_main->effects.quakeFlags = QUAKE_SCENE | QUAKE_TEXT;
         },
         true},
        {"a zoom", nullptr,
         [] {
             ScreenEffects& fx = g_main->effects;
             fx.zoomX = fx.zoomFromX = fx.zoomToX = 300;
             fx.zoomY = fx.zoomFromY = fx.zoomToY = 300;
         },
         false},
        {"the zoom ends", nullptr,
         [] {
             ScreenEffects& fx = g_main->effects;
             fx.zoomX = fx.zoomFromX = fx.zoomToX = 256;
             fx.zoomY = fx.zoomFromY = fx.zoomToY = 256;
         },
         true},
        {"the window's opacity setting", nullptr,
         [=] { g_config.windowOpacity = opacity > 10 ? opacity - 10 : 60; }, true},
        {"the opacity back", nullptr, [=] { g_config.windowOpacity = opacity; }, true},
        {"the glyphs' decoration setting", nullptr, [=] { g_config.glyphDecoration = (decoration + 1) % 3; },
         true},
        {"the decoration back", nullptr, [=] { g_config.glyphDecoration = decoration; }, true},
        {"the scene filled with a colour", nullptr, [] { g_fillMode = 1, g_fillColour = 0x203040; }, true},
        {"the fill ends", nullptr, [] { g_fillMode = 0; }, true},
        {"the window paints", nullptr, [] { g_mainWindow->OnPaint(); }, true},
        {"the loading picture drawn on the frame", nullptr, [] { ShowLoading(); }, true},
        {"full screen and back", nullptr,
         [] {
             ToggleFullScreen();
             ToggleFullScreen();
         },
         true},
        {"the right button hides the window", [] { g_mouseRight = MOUSE_PRESSED; }, nullptr, true},
        {"a click shows it again", [] { g_mouseLeft = MOUSE_PRESSED; }, nullptr, true},
        {"a click goes on to the next message, revealed glyph by glyph", [] { g_mouseLeft = MOUSE_PRESSED; },
         nullptr, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.beforeUpdate) c.beforeUpdate();
        g_main->Update();
        g_mouseLeft = g_mouseRight = 0;
        if (c.afterUpdate) c.afterUpdate();
        const int redraw = g_redraw;
        const bool first = g_main->DrawFrame();
        if (!first) {
            // Nothing of what this change does shows in its first frame: that frame must still be
            // the one a composition gives.
            const std::vector<uint32_t> shown = Frame32();
            g_redraw = redraw;
            g_main->Draw();
            EXPECT_TRUE(shown == Frame32()) << "a stale first frame";
        }
        if (c.rests)
            EXPECT_TRUE(Rest(c.name)) << "the scene does not come to rest again";
        else
            for (int i = 0; i < 30; ++i)
                EXPECT_TRUE(Step(c.name)) << "a frame through the work surfaces is always composed";
    }
}

// The title's menu is made of script pictures: at rest it composes nothing, and the option the keys
// light is composed, both options' pictures changing, until the menu rests again.
class DemoTitleIdleTest : public DemoIdleTest {
protected:
    void SetUp() override { StartAtTitle(); }
};

TEST_F(DemoTitleIdleTest, TheTitleAtRestComposesNothingAndTheLitOptionIsComposed) {
    for (int i = 0; i < 3000 && !testsupport::TitleMenuIn(); ++i)
        Step("the title comes in");
    CSelectButtonManager* menu = testsupport::TitleMenuIn();
    ASSERT_NE(menu, nullptr);
    // The keys' cursor starts on the first option, unless the mouse was in use: then a key lights it.
    auto press = [&](int trigger) {
        g_trigger = trigger;
        g_main->Update();
        g_trigger = 0;
        g_main->DrawFrame();
    };
    if (!menu->Hovered()) press(INPUT_DOWN);
    ASSERT_NE(menu->Hovered(), nullptr);
    const int lit = menu->Hovered()->id - testsupport::kTitleFirstOption;
    const int next = lit + 1 < testsupport::kTitleOptions ? lit + 1 : lit - 1;
    // The title's chime plays in real time, however fast the frames are stepped here, and its object
    // leaving its layer counts as a change: the title is at rest once the chime has ended.
    ASSERT_TRUE(testsupport::FramesUntil([] { return g_objectManager->GetLayer(LAYER_SE)->GetCount() == 0; },
                                         [&] { Step("the chime plays out"); }, 0, 60))
        << "the chime ends";
    ASSERT_TRUE(Rest("the title at rest"));
    int composed = 0;
    for (int i = 0; i < 60; ++i)
        composed += Step("a second at the title") ? 1 : 0;
    EXPECT_EQ(composed, 0) << "the title at rest is composed again";

    const std::vector<uint32_t> firstLit = Frame32();
    press(next > lit ? INPUT_DOWN : INPUT_UP);
    ASSERT_EQ(menu->Hovered(), testsupport::TitleOption(next));
    ASSERT_TRUE(Rest("the next option lit"));
    const std::vector<uint32_t> secondLit = Frame32();
    ASSERT_EQ(firstLit.size(), secondLit.size());
    // Each option's row of the menu (50 pixels apart from y 160) changed: one dimmed, one lit.
    const size_t width = static_cast<size_t>(g_frameSurface->GetWidth());
    for (int option : {lit, next}) {
        int changed = 0;
        for (size_t y = 160 + 50 * option; y < 200u + 50 * option; ++y)
            for (size_t x = 0; x < width; ++x)
                changed += firstLit[y * width + x] != secondLit[y * width + x] ? 1 : 0;
        EXPECT_GT(changed, 100) << "option " << option;
    }
}

}  // namespace
