// The demo's settings run headless in the player's own frame: on their third page the music's and the
// sound effects' sliders follow the pointer's drag, a click or a tap on their track and the arrow
// keys, and the music is heard at the level set, in what the mixer puts out (SDL's disk driver). On
// the last page each key's prompt fits its box without covering the keys.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "menu/slider.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "tests/e2e/in_process/demo/demo_run.h"

namespace {

enum { BGM_SLIDER = 115, SE_SLIDER = 116, PAGE = 240, TRACK = 300 };

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

class DemoSettingsTest : public demo::DemoRun {
protected:
    void SetUp() override {
        raw = dir.file("out.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        demo::DemoRun::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    CSlider* Slider(int id) {
        return dynamic_cast<CSlider*>(g_buttonObjects ? g_buttonObjects[id] : nullptr);
    }
    // The pointer on the slider's track at along pixels from its start.
    void PointAt(CSlider* slider, int along) {
        g_mouseX = slider->GetX() + along;
        g_mouseY = slider->GetY();
    }

    std::string raw;
};

// The loudest sample of the mixer's output from byte offset from on, once the device has put out ms
// more of it (the device's own pace, not the clock's).
int PeakAfter(const std::string& raw, long long from, int ms) {
    const long long until = from + static_cast<long long>(ms) * 441 / 10 * 4;
    for (int i = 0; i < 3000 && FileSize(raw) < until; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string bytes = testsupport::ReadFile(raw);
    int peak = 0;
    for (long long at = from & ~1LL; at + 1 < until && at + 1 < static_cast<long long>(bytes.size());
         at += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + at, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

TEST_F(DemoSettingsTest, TheThirdPagesVolumeSlidersFollowThePointerAndTheKeysAndTheMusicIsHeardAtOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenSettingsScrolledTo(2 * PAGE));  // the third page at the strip's top
    ASSERT_EQ(g_config.bgmVolume, VOLUME_MAX) << "the music at full volume";
    const int full = PeakAfter(raw, FileSize(raw), 1200);
    ASSERT_GT(full, 2000) << "the demo's music is heard with the settings open";
    for (int id : {SE_SLIDER, BGM_SLIDER}) {
        SCOPED_TRACE(id);
        CSlider* slider = Slider(id);
        ASSERT_NE(slider, nullptr) << "the slider is on the page";
        int* setting = GetButton(id)->target;
        ASSERT_NE(setting, nullptr);
        ASSERT_EQ(slider->width, TRACK);
        ASSERT_EQ(slider->total, VOLUME_MAX);
        // A press on the track's middle focuses it and drags its knob there.
        PointAt(slider, TRACK / 2);
        PolledFrame();
        EXPECT_EQ(g_main->focus, slider) << "the pointer on the track focuses the slider";
        // A tap at three quarters, its release seen in the next update: the press sets the volume.
        PointAt(slider, TRACK * 3 / 4);
        PolledFrame(MOUSE_PRESSED);
        EXPECT_EQ(*setting, VOLUME_MAX * 3 / 4) << "a tap on the track sets the volume";
        PolledFrame(MOUSE_RELEASED);
        EXPECT_EQ(*setting, VOLUME_MAX * 3 / 4) << "the tap's release keeps it";
        PointAt(slider, TRACK / 2);
        PolledFrame(MOUSE_PRESSED);
        PolledFrame(MOUSE_HELD);
        EXPECT_EQ(slider->value, VOLUME_MAX / 2);
        EXPECT_EQ(*setting, VOLUME_MAX / 2) << "a click on the track sets the volume";
        // Dragged to a quarter, then let go.
        PointAt(slider, TRACK / 4);
        PolledFrame(MOUSE_HELD);
        PolledFrame(MOUSE_RELEASED);
        EXPECT_EQ(*setting, VOLUME_MAX / 4) << "the drag moves the volume";
        PolledFrame();
        // Decide held, the right key a step up.
        PolledFrame(0, DIK_RETURN);
        PolledFrame(0, DIK_RIGHT, DIK_RETURN);
        EXPECT_EQ(*setting, VOLUME_MAX / 4 + 1) << "the arrow key moves the volume";
        PolledFrame();
        PolledFrame();
    }
    // What the device had taken at the change may still hold the old level, and the chime of the last
    // key (a system sound at its own volume) may still ring: half a second on.
    const long long changed = FileSize(raw) + 22050 * 4;
    const int quarter = PeakAfter(raw, changed, 1200);
    EXPECT_GT(quarter, 0) << "still heard";
    EXPECT_LT(quarter, full / 2) << "the music is quieter at once: " << full << " to " << quarter;
}

TEST_F(DemoSettingsTest, EachKeysPromptFitsItsBoxAboveTheKeys) {
    ExpectKeyPromptsFit();
}

}  // namespace
