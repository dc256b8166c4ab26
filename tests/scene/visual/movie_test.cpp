#include "scene/visual/movie.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/movie/dshow.h"
#include "engine/sound/dsound.h"
#include "platform/sound.h"
#include "scene/visual/visual.h"
#include "tests/scene/scene_fixture.h"
#include "tools/movie/movie_writer.h"

namespace scenetest {
namespace {

// Frames before a test gives up on a movie that never ends (each polls a few ms at most).
constexpr int kMostFrames = 5000;

class MovieTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        movie::MovieSpec spec;
        spec.audio = false;
        std::string error;
        ASSERT_TRUE(movie::WriteMpeg(dir.file("system/Opening.mpg"), spec, &error)) << error;
        Mount();
        g_frameSurface = &frame;
        g_config.bgmVolume = 64;
    }
    void TearDown() override {
        g_frameSurface = nullptr;
        SceneTest::TearDown();
    }
    CMovie* Play(const char* name, int volume = 100, int start = 0) {
        ObjectParams p;
        p.text = name;
        p.word[MOVIE_WORD_VOLUME] = volume;
        p.word[MOVIE_WORD_START] = start;
        return static_cast<CMovie*>(g_objectManager->AddObject(new CMovie, &p));
    }
    // The centre's grey, or -1 while the frame is black.
    int Grey() {
        const uint32_t p = Pixel(W / 2, H / 2);
        return p == 0 ? -1 : int(p & 0xFF);
    }
};

TEST_F(MovieTest, AMoviePlaysAloneToItsEndAndThenTheSceneIsBack) {
    ObjectParams bg;
    bg.word[1] = 0;
    g_objectManager->AddObject(new CVisual, &bg);
    Frame();
    ASSERT_EQ(Pixel(W / 2, H / 2), Gradient(W / 2, H / 2) & 0xFFFFFFu);
    CMovie* m = Play("Opening.mpg");
    EXPECT_EQ(g_movie, m);
    EXPECT_EQ(m->layer, LAYER_DEFAULT);
    EXPECT_EQ(Grey(), -1) << "the screen is blacked before the movie";
    std::vector<int> greys;
    int n = 0;
    for (; n < kMostFrames && g_movie; ++n) {
        Frame();
        if (g_movie && Grey() >= 0 && (greys.empty() || greys.back() != Grey())) greys.push_back(Grey());
    }
    ASSERT_LT(n, kMostFrames) << "the movie never ended";
    ASSERT_GE(greys.size(), 10u);
    // Only the movie's frames were shown: greys of the movie, never the background's blue-heavy gradient.
    EXPECT_NEAR(greys.front(), movie::DefaultGrey(0), 6);
    EXPECT_NEAR(greys.back(), movie::DefaultGrey(24), 6);
    Frame();
    EXPECT_EQ(Pixel(W / 2, H / 2), Gradient(W / 2, H / 2) & 0xFFFFFFu) << "the scene is drawn again";
}

TEST_F(MovieTest, TheStartPositionSkipsTheFramesBeforeIt) {
    Play("Opening.mpg", 100, 500);
    int first = -1;
    for (int n = 0; n < kMostFrames && g_movie && first < 0; ++n) {
        Frame();
        first = Grey();
    }
    EXPECT_NEAR(first, movie::DefaultGrey(13), 6);
}

TEST_F(MovieTest, AMissingOrRefusedMovieEndsAtOnce) {
    for (const char* name : {"Missing.mpg", "../system/Opening.mpg", "system\\Opening.mpg", ""}) {
        CMovie* m = Play(name);
        EXPECT_EQ(m->dead, 1) << name;
        Settle();
        EXPECT_EQ(g_movie, nullptr) << name;
    }
}

TEST_F(MovieTest, ReleasingAnOlderMovieLeavesTheNewerOneCurrent) {
    CMovie* first = Play("Opening.mpg");
    CMovie* second = Play("Opening.mpg");
    ASSERT_EQ(g_movie, second);
    first->Kill();
    Settle();
    EXPECT_EQ(g_movie, second);
    second->Kill();
    Settle();
    EXPECT_EQ(g_movie, nullptr);
}

TEST_F(MovieTest, TheVolumeIsThePercentOfTheMusicSetting) {
    const struct {
        int percent, bgm, level;
    } cases[] = {{100, 64, 256}, {100, 32, 128}, {100, 0, 0}, {50, 64, 128},
                 {0, 64, 0},     {250, 64, 256}, {-5, 64, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MovieVolume(c.percent, c.bgm), c.level) << c.percent << " " << c.bgm;
    g_config.bgmVolume = 32;
    CMovie* m = Play("Opening.mpg", 100);
    ASSERT_NE(m->player, nullptr);
    EXPECT_EQ(m->player->Attenuation(), -602);
    m->Kill();
    Settle();
}

// The movie's sound through the real device over SDL's disk driver, paced as a sound card takes it:
// the percentage scaled by the music-volume setting, and the end after the sound has played out.
TEST_F(MovieTest, TheSoundReachesTheDeviceAtThePercentOfTheMusicSetting) {
    // A 440 Hz tone of 16,000 for one second, under pictures large enough that the file holds them
    // well ahead of their sound (the program stream's preload), as the demo's movie does.
    movie::MovieSpec spec;
    spec.width = 320;
    spec.height = 240;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("system/Tone.mpg"), spec, &error)) << error;
    Mount();
    const struct {
        int percent, bgm;
        double gain;
    } cases[] = {{100, 64, 1.0}, {100, 32, 0.5}, {50, 32, 0.25}, {100, 0, 0.0}};
    for (const auto& c : cases) {
        const std::string file = dir.file("out" + std::to_string(c.bgm) + "_" + std::to_string(c.percent));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        platform::SoundDevice* device = platform::OpenSoundDevice();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(device, nullptr) << "the disk driver did not open";
        SetWaveDevice(device, 0);
        g_config.bgmVolume = c.bgm;
        Play("Tone.mpg", c.percent);
        int n = 0;
        for (; n < kMostFrames && g_movie; ++n)
            Frame();
        EXPECT_LT(n, kMostFrames) << "the movie never ended";
        // What the device took last reaches the file a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SetWaveDevice(nullptr, 0);
        platform::CloseSoundDevice();

        const std::string raw = testsupport::ReadFile(file);
        std::vector<int16_t> out(raw.size() / 2);
        if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * 2);
        int peak = 0;
        size_t first = out.size(), last = 0, quiet = 0, longestQuiet = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            peak = std::max(peak, std::abs(int(out[i])));
            if (std::abs(int(out[i])) > 100) {
                if (first < i) longestQuiet = std::max(longestQuiet, quiet);
                first = std::min(first, i);
                last = i;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        EXPECT_NEAR(peak, 16000 * c.gain, 16000 * 0.08) << c.percent << "% at " << c.bgm;
        if (c.gain > 0) {
            // The second of sound played out before the movie ended, in one piece: no gap where the
            // decoder was busy with pictures the file holds ahead of their sound, and so no sound
            // that comes late after one.
            EXPECT_GE((last - first) / 2, size_t(44100 * 9 / 10)) << c.percent << "% at " << c.bgm;
            EXPECT_LE((last - first) / 2, size_t(44100 * 11 / 10)) << c.percent << "% at " << c.bgm;
            EXPECT_LT(longestQuiet / 2, size_t(44100 / 50)) << c.percent << "% at " << c.bgm;
        }
    }
}

}  // namespace
}  // namespace scenetest
