#include "scene/visual/movie.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

// The real sound device over SDL's disk driver, paced as a sound card takes it: what it plays lands in
// a file, read back as interleaved stereo samples once the device is closed.
class DiskDevice {
public:
    explicit DiskDevice(const std::string& file) : m_file(file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
        device = platform::OpenSoundDevice();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (device) SetWaveDevice(device, 0);
    }
    ~DiskDevice() { Close(); }
    // Waits until the device has taken ms of output (measured by a silent buffer's cursor, not by
    // the clock).
    void Take(int ms) {
        const uint32_t until = uint32_t(ms) * 441 / 10 * 4;
        // A tenth of a second longer than the wait, so that it is still playing at its end.
        platform::SoundBuffer* clock =
            platform::SoundBuffer::Create(device, platform::PcmFormat{2, 44100, 16}, until + 4410 * 4, false);
        ASSERT_NE(clock, nullptr);
        clock->Play(false);
        for (int i = 0; i < 100000 && clock->IsPlaying() && clock->GetPosition() < until; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(clock->GetPosition(), until);
        delete clock;
    }
    std::vector<int16_t> Close() {
        if (!device) return {};
        // What the device took last reaches the file a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SetWaveDevice(nullptr, 0);
        platform::CloseSoundDevice();
        device = nullptr;
        const std::string raw = testsupport::ReadFile(m_file);
        std::vector<int16_t> out(raw.size() / 2);
        if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * 2);
        return out;
    }
    platform::SoundDevice* device = nullptr;

private:
    std::string m_file;
};

// Milliseconds of the output in which sound is heard: 10 ms windows whose peak is above a whisper.
int HeardMs(const std::vector<int16_t>& out) {
    const size_t window = 441 * 2;
    int heard = 0;
    for (size_t at = 0; at + window <= out.size(); at += window) {
        int peak = 0;
        for (size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(int(out[i])));
        if (peak > 1000) heard += 10;
    }
    return heard;
}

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
    // Frames until the movie has ended.
    void PlayToEnd() {
        int n = 0;
        for (; n < kMostFrames && g_movie; ++n)
            Frame();
        EXPECT_LT(n, kMostFrames) << "the movie never ended";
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
        DiskDevice disk(dir.file("out" + std::to_string(c.bgm) + "_" + std::to_string(c.percent)));
        ASSERT_NE(disk.device, nullptr) << "the disk driver did not open";
        g_config.bgmVolume = c.bgm;
        Play("Tone.mpg", c.percent);
        PlayToEnd();
        const std::vector<int16_t> out = disk.Close();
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

// A movie whose sound turns from stereo to mono halfway (two MP2 streams joined end to end, as an
// editor that cuts sound of two sources together leaves them) plays its whole sound through the device:
// the second half on both sides at the first half's level.
TEST_F(MovieTest, ASoundThatTurnsMonoHalfwayPlaysThroughItsSecondHalf) {
    movie::MovieSpec spec;
    spec.frames = 50;
    spec.monoFromMs = 1000;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("system/Turns.mpg"), spec, &error)) << error;
    Mount();
    DiskDevice disk(dir.file("turns.raw"));
    ASSERT_NE(disk.device, nullptr) << "the disk driver did not open";
    testing::internal::CaptureStderr();
    Play("Turns.mpg");
    PlayToEnd();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<int16_t> out = disk.Close();
    EXPECT_NEAR(HeardMs(out), 2000, 150);
    size_t first = 0;
    while (first < out.size() && std::abs(int(out[first])) < 1000)
        ++first;
    // A quarter of a second inside each half: the tone at its level (16,000 encoded), the same on
    // both sides.
    for (const int ms : {250, 1250}) {
        const size_t at = first + size_t(ms) * 441 / 10 * 2;
        ASSERT_LT(at + 44100, out.size()) << ms;
        int peak = 0, apart = 0;
        for (size_t i = at; i < at + 44100; i += 2) {
            peak = std::max(peak, std::abs(int(out[i])));
            apart = std::max(apart, std::abs(int(out[i]) - int(out[i + 1])));
        }
        EXPECT_NEAR(peak, 16000, 16000 * 0.08) << ms << " ms in";
        // Mono is the same on both sides; joint stereo of one tone nearly so.
        EXPECT_LE(apart, ms > 1000 ? 1 : 160) << ms << " ms in";
    }
}

// A second of a 1,000 Hz tone under three seconds of pictures: the tone is heard once, and the rest is
// silence, also when the game stops taking frames for longer than the sound's ring holds (a message
// box over the movie) and then goes on.
TEST_F(MovieTest, SoundShorterThanThePicturesIsHeardOnceThenSilence) {
    movie::MovieSpec spec;
    spec.frames = 75;
    spec.soundMs = 1000;
    spec.toneHz = 1000;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("system/Short.mpg"), spec, &error)) << error;
    Mount();
    for (const bool stall : {false, true}) {
        DiskDevice disk(dir.file(stall ? "stall.raw" : "short.raw"));
        ASSERT_NE(disk.device, nullptr) << "the disk driver did not open";
        Play("Short.mpg");
        if (stall) {
            for (int n = 0; n < kMostFrames && g_movie && Grey() < 0; ++n)
                Frame();
            ASSERT_GE(Grey(), 0) << "the movie shows its pictures";
            disk.Take(2500);
        }
        PlayToEnd();
        const std::vector<int16_t> out = disk.Close();
        // Heard for its second, in one piece.
        EXPECT_NEAR(HeardMs(out), 1000, 100) << (stall ? "stalled" : "played");
        size_t first = out.size(), last = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (std::abs(int(out[i])) > 1000) {
                first = std::min(first, i);
                last = i;
            }
        ASSERT_LT(first, last) << (stall ? "stalled" : "played");
        EXPECT_LT((last - first) / 2, size_t(44100 * 11 / 10)) << (stall ? "stalled" : "played");
    }
}

}  // namespace
}  // namespace scenetest
