// The movie player over small movies that the test encodes: MPEG-1 video with MP2 sound, 64 x 48, one
// second, in an MPEG program stream.

#include "engine/movie/dshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/file/pack.h"
#include "engine/sound/dsound.h"
#include "platform/file.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "tests/support/test_support.h"
#include "tools/movie/movie_writer.h"
#include "tools/pac/pac_writer.h"

namespace {

constexpr int W = 64, H = 48;
// Polls before a test gives up on an end that never comes (each waits a few ms at most).
constexpr int kMostPolls = 5000;

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        movie::MovieSpec spec;
        std::string error;
        ASSERT_TRUE(movie::WriteMpeg(dir.file("Opening.mpg"), spec, &error)) << error;
        pack.Init();
        ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
    }
    void TearDown() override {
        if (device) {
            SetWaveDevice(nullptr, 0);
            platform::CloseSoundDevice();
        }
    }
    void OpenDevice() {
        device = platform::OpenSoundDevice(true);
        ASSERT_NE(device, nullptr);
        SetWaveDevice(device, 0);
    }
    // Copies a movie of tests/fixtures/movie beside the others and registers it.
    void AddFixture(const char* file) {
        ASSERT_TRUE(testsupport::WriteFile(dir.file(file),
                                           testsupport::ReadFile(testsupport::FixturePath("movie/") + file)));
        pack.Init();
        ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
    }
    // The grey of a taken frame at its centre.
    static int Grey(const uint32_t* pixels) { return int(pixels[(H / 2) * W + W / 2] & 0xFF); }

    // Opens the pack's movie name in show and, when it opens, plays it to its end (at volume, where one
    // is given); whether it opened, the greys of its frames and what it said on stderr meanwhile.
    struct Played {
        int opened = 0;
        std::vector<int> greys;
        std::string said;
    };
    Played OpenAndPlay(CDShow& show, const char* name, int volume = -1) {
        Played played;
        testing::internal::CaptureStderr();
        played.opened = show.OpenPack(&pack, name, W, H);
        if (played.opened) {
            if (volume >= 0) show.SetVolume(volume);
            show.Run();
            played.greys = PlayToEnd(show);
        }
        played.said = testing::internal::GetCapturedStderr();
        return played;
    }

    // Plays the movie to its end; the greys of the frames taken, in order. With a device, the output is
    // mixed a period per poll and kept in mixed.
    std::vector<int> PlayToEnd(CDShow& show, int* polls = nullptr) {
        std::vector<int> greys;
        int n = 0;
        for (; n < kMostPolls; ++n) {
            if (device) {
                std::vector<int16_t> out(size_t(period) * 2);
                platform::MixSound(device, out.data(), period);
                mixed.insert(mixed.end(), out.begin(), out.end());
            }
            const int done = show.IsComplete();
            if (const uint32_t* frame = show.TakeFrame()) greys.push_back(Grey(frame));
            if (done) break;
        }
        if (polls) *polls = n;
        EXPECT_LT(n, kMostPolls) << "the movie never ended";
        return greys;
    }

    testsupport::TempDir dir;
    CPack pack;
    platform::SoundDevice* device = nullptr;
    int period = 441;  // 10 ms of output per poll
    std::vector<int16_t> mixed;
};

TEST_F(MovieTest, AMovieOpenedByItsMemberNamePlaysItsFramesInOrderToItsEnd) {
    CDShow show;
    ASSERT_EQ(show.Init(), 1);
    ASSERT_EQ(show.OpenPack(&pack, "opening.MPG", W, H), 1);
    show.Seek(0);
    ASSERT_EQ(show.Run(), 1);
    const std::vector<int> greys = PlayToEnd(show);
    ASSERT_GE(greys.size(), 10u) << "the frames are shown as they fall due";
    EXPECT_NEAR(greys.front(), movie::DefaultGrey(0), 6);
    EXPECT_NEAR(greys.back(), movie::DefaultGrey(24), 6) << "the last frame is shown";
    for (size_t i = 1; i < greys.size(); ++i)
        EXPECT_GE(greys[i] + 6, greys[i - 1]) << "in order";
    // Ended, it stays ended.
    EXPECT_EQ(show.IsComplete(), 1);
}

TEST_F(MovieTest, ASeekStartsTheMovieThere) {
    platform::MoviePlayer* player =
        platform::MoviePlayer::Open(dir.file("Opening.mpg"), nullptr, W, H, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Seek(500));
    player->Run();
    const uint32_t* first = nullptr;
    int64_t pts = -1;
    for (int n = 0; n < kMostPolls && !first; ++n) {
        player->Poll(4);
        first = player->TakeFrame(&pts);
    }
    ASSERT_NE(first, nullptr);
    // Frame 13 (520 ms) is the first at or after 500 ms; it shows 20 ms after the start.
    EXPECT_NEAR(Grey(first), movie::DefaultGrey(13), 6);
    EXPECT_GE(pts, 0);
    EXPECT_LT(pts, 40);
    delete player;
}

// A reader that stalls once, at its first read after being armed: a decoder slow to get going. It
// notes when the stall ended.
class SlowStart : public platform::MovieSource {
public:
    using Time = std::chrono::steady_clock::time_point;
    explicit SlowStart(const std::string& bytes)
        : m_bytes(bytes),
          m_inner(platform::MemorySource(reinterpret_cast<const uint8_t*>(m_bytes.data()), m_bytes.size())) {}
    int64_t Read(void* buffer, size_t count) override {
        if (armed.exchange(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            m_stallEnded = std::chrono::steady_clock::now().time_since_epoch().count();
        }
        // A pack at a time, so that little is read ahead before the movie runs.
        return m_inner->Read(buffer, std::min<size_t>(count, 2048));
    }
    bool Seek(uint64_t position) override { return m_inner->Seek(position); }
    uint64_t Size() const override { return m_inner->Size(); }
    // When the stall ended; false while it has not.
    bool StallEnded(Time* at) const {
        const Time::rep ticks = m_stallEnded;
        *at = Time(Time::duration(ticks));
        return ticks != 0;
    }
    std::atomic<bool> armed{false};

private:
    std::string m_bytes;
    std::unique_ptr<platform::MovieSource> m_inner;
    std::atomic<Time::rep> m_stallEnded{0};
};

TEST_F(MovieTest, TheClockStartsAtTheFirstPictureSoThatASlowStartRushesNoFrames) {
    // Four seconds, so that the decoder still reads once the movie runs.
    movie::MovieSpec spec;
    spec.frames = 100;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("Long.mpg"), spec, &error)) << error;
    const std::string whole = testsupport::ReadFile(dir.file("Long.mpg"));
    const struct {
        int start, frame;
        bool stallInSeek;  // the stall comes between the open and the run, else in the decoder's start
    } cases[] = {
        // The decoder's first read stalls: a clock started by the run itself would have run on.
        {0, 0, false},
        // Half a second in, decoded from the key frame before it. The seek reads all that its first
        // pictures need, so the stall comes in the seek: a clock started at the open would have run on.
        {500, 13, true},
    };
    for (const auto& c : cases) {
        auto source = std::make_unique<SlowStart>(whole);
        SlowStart* slow = source.get();
        platform::MoviePlayer* player =
            platform::MoviePlayer::Open(std::move(source), nullptr, W, H, nullptr);
        ASSERT_NE(player, nullptr);
        slow->armed = c.stallInSeek;
        ASSERT_TRUE(player->Seek(c.start));
        if (!c.stallInSeek) slow->armed = true;
        player->Run();
        const auto ran = std::chrono::steady_clock::now();
        SlowStart::Time stallEnded;
        ASSERT_TRUE(slow->StallEnded(&stallEnded)) << c.start << ": the stall came after the first picture";
        ASSERT_LE(stallEnded, ran) << c.start;
        // By the movie's clock, which starts once the first picture is ready and so after the stall, a
        // frame is due no sooner than its time after the stall ended. A loaded machine only takes it
        // later; frames that the clock passed while the reader stalled would come at once.
        std::vector<int> greys;
        for (int n = 0; n < kMostPolls && greys.size() < 5; ++n) {
            player->Poll(4);
            int64_t pts = -1;
            if (const uint32_t* f = player->TakeFrame(&pts)) {
                const int64_t afterMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - stallEnded)
                                            .count();
                greys.push_back(Grey(f));
                EXPECT_GE(afterMs, pts) << c.start << ": frame " << greys.size() - 1 << " of " << pts
                                        << " ms came too soon after the stall";
            }
        }
        ASSERT_EQ(greys.size(), 5u) << c.start;
        EXPECT_NEAR(greys[0], movie::DefaultGrey(c.frame), 6) << c.start;
        delete player;
    }
}

TEST_F(MovieTest, TheSoundPlaysThroughTheMixerAtTheVolumeLawAndTheEndWaitsForIt) {
    OpenDevice();
    struct Case {
        int volume;
        double gain;
    };
    // 256 is full, 128 is -6.02 dB, 0 is silence.
    for (const Case c : {Case{256, 1.0}, Case{128, 0.5}, Case{0, 0.0}}) {
        mixed.clear();
        CDShow show;
        ASSERT_EQ(show.OpenPack(&pack, "Opening.mpg", W, H), 1);
        show.SetVolume(c.volume);
        show.Seek(0);
        show.Run();
        PlayToEnd(show);
        // The peak of the mixed tone (16,000 encoded), and the sound's length.
        int peak = 0;
        size_t heard = 0;
        for (size_t i = 0; i < mixed.size(); ++i) {
            peak = std::max(peak, std::abs(int(mixed[i])));
            if (std::abs(int(mixed[i])) > 200) heard = i;
        }
        EXPECT_NEAR(peak, 16000 * c.gain, 16000 * 0.1) << "volume " << c.volume;
        if (c.volume > 0) {
            // The movie ends only after its second of sound has played out.
            EXPECT_GE(heard / 2, size_t(44100 * 9 / 10)) << "volume " << c.volume;
        }
    }
}

// The peak of the mixed output from sample at for n samples, and the largest difference between left
// and right there.
std::pair<int, int> PeakAndApart(const std::vector<int16_t>& mixed, size_t at, size_t n) {
    int peak = 0, apart = 0;
    for (size_t i = at; i + 1 < mixed.size() && i < at + n; i += 2) {
        peak = std::max(peak, std::abs(int(mixed[i])));
        apart = std::max(apart, std::abs(int(mixed[i]) - int(mixed[i + 1])));
    }
    return {peak, apart};
}

// The tone's period in the mixed output from sample at for n samples, in output samples: the median
// distance between its rises through zero on the left, so that a skip or a gap changes it little.
double TonePeriod(const std::vector<int16_t>& mixed, size_t at, size_t n) {
    std::vector<size_t> periods;
    size_t last = 0;
    for (size_t i = at + 2; i + 1 < mixed.size() && i < at + n; i += 2) {
        if (mixed[i - 2] < 0 && mixed[i] >= 0) {
            if (last) periods.push_back(i / 2 - last);
            last = i / 2;
        }
    }
    if (periods.empty()) return 0;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return double(periods[periods.size() / 2]);
}

TEST_F(MovieTest, SoundOfEitherLayoutAndRateAndOneThatChangesLayoutOrRatePlaysWhole) {
    OpenDevice();
    const struct {
        const char* name;
        int rate;
        int monoFromMs;
        int laterRate;  // from a second in, 0: none
    } cases[] = {
        {"Stereo44.mpg", 44100, -1, 0},
        {"Stereo48.mpg", 48000, -1, 0},
        {"Mono44.mpg", 44100, 0, 0},
        {"Mono48.mpg", 48000, 0, 0},
        {"Turns44.mpg", 44100, 1000, 0},
        {"Turns48.mpg", 48000, 1000, 0},
        // Only the rate changes: the second's sound keeps its pitch and its length.
        {"Faster.mpg", 44100, -1, 48000},
        {"Slower.mpg", 48000, -1, 22050},
        {"MonoSlower.mpg", 48000, 0, 32000},
    };
    for (const auto& c : cases) {
        movie::MovieSpec spec;
        spec.frames = 50;
        spec.sampleRate = c.rate;
        spec.monoFromMs = c.monoFromMs;
        if (c.laterRate) {
            spec.rateFromMs = 1000;
            spec.laterRate = c.laterRate;
        }
        std::string error;
        ASSERT_TRUE(movie::WriteMpeg(dir.file(c.name), spec, &error)) << c.name << ": " << error;
        pack.Init();
        ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
        mixed.clear();
        CDShow show;
        ASSERT_EQ(show.OpenPack(&pack, c.name, W, H), 1) << c.name;
        show.SetVolume(256);
        testing::internal::CaptureStderr();
        show.Run();
        const std::vector<int> greys = PlayToEnd(show);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_NEAR(greys.back(), movie::DefaultGrey(49), 6) << c.name;
        size_t first = mixed.size(), last = 0;
        for (size_t i = 0; i < mixed.size(); ++i)
            if (std::abs(int(mixed[i])) > 1000) {
                first = std::min(first, i);
                last = i;
            }
        ASSERT_LT(first, last) << c.name << ": nothing was heard";
        // Two seconds of sound (what the mixer passed while the decoder was busy comes late and is left
        // out, so it is never longer), and in each second the tone at its level on both sides and at
        // its pitch: 440 Hz is a period of 100.2 samples at 44,100 Hz.
        EXPECT_GE((last - first) / 2, size_t(44100 * 18 / 10)) << c.name;
        EXPECT_LE((last - first) / 2, size_t(44100 * 205 / 100)) << c.name;
        for (const size_t second : {0, 1}) {
            const auto [peak, apart] = PeakAndApart(mixed, first + second * 88200 + 22050, 44100);
            EXPECT_NEAR(peak, 16000, 16000 * 0.1) << c.name << " second " << second;
            // Mono is the same on both sides; joint stereo of one tone nearly so.
            const bool mono = c.monoFromMs == 0 || (c.monoFromMs > 0 && second == 1);
            EXPECT_LE(apart, mono ? 1 : 160) << c.name << " second " << second;
            EXPECT_NEAR(TonePeriod(mixed, first + second * 88200 + 22050, 44100), 44100.0 / 440, 2)
                << c.name << " second " << second;
        }
    }
}

// 1.3 s of a tone under three seconds of pictures: the sound is written into the ring's second lap
// across its wrap, and once it has played, every later lap of the ring is silent. The output is mixed
// at the clock's pace, as a sound card takes it, at most 186 ms between polls, so that the mixer laps
// the one-second ring at least once after the end whatever the machine's load.
TEST_F(MovieTest, ASoundALittleOverASecondIsHeardWholeAndIsSilentAfterItsEnd) {
    OpenDevice();
    movie::MovieSpec spec;
    spec.frames = 75;
    spec.soundMs = 1300;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("Longer.mpg"), spec, &error)) << error;
    pack.Init();
    ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
    CDShow show;
    ASSERT_EQ(show.OpenPack(&pack, "Longer.mpg", W, H), 1);
    show.SetVolume(256);
    show.Run();
    // A sound card's period at a time, which does not divide the ring.
    const int card = 1024;
    ASSERT_NE(44100 % card, 0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<int16_t> out(size_t(card) * 2);
    int n = 0;
    for (; n < kMostPolls; ++n) {
        const int done = show.IsComplete();
        show.TakeFrame();
        if (done) break;
        const int64_t due =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count() *
            441 / 10;
        for (int k = 0; k < 8 && int64_t(mixed.size() / 2) + card <= due; ++k) {
            platform::MixSound(device, out.data(), card);
            mixed.insert(mixed.end(), out.begin(), out.end());
        }
    }
    ASSERT_LT(n, kMostPolls) << "the movie never ended";
    size_t first = 0;
    while (first < mixed.size() && std::abs(int(mixed[first])) <= 1000)
        ++first;
    // The ring's position is the output's: the sound started at its start, with the mixing.
    ASSERT_GT(mixed.size(), size_t(2 * 44100 * 22 / 10)) << "the mixer passed the ring's wrap after the end";
    ASSERT_LT(first, size_t(2 * 44100 / 10)) << "the tone was heard from its start";
    // Heard whole: the tone in every 10 ms of its 1.3 s (1.28 s of whole sound frames), the ring's
    // wrap at 1 s included.
    int heard = 0;
    for (size_t at = first; at + 882 <= first + 2 * 44100 * 125 / 100; at += 882)
        heard += PeakAndApart(mixed, at, 882).first > 1000;
    EXPECT_EQ(heard, 125) << "spans of 10 ms";
    // Then nothing but silence, once the decoder's tail has faded, to the end of the pictures, the
    // ring's wrap at 2 s included.
    size_t loud = mixed.size();
    for (size_t i = first + 2 * 44100 * 135 / 100; i < mixed.size() && loud == mixed.size(); ++i)
        if (mixed[i] != 0) loud = i;
    EXPECT_EQ(loud, mixed.size()) << "sound at " << double(loud) / 2 / 44100 << " s";
}

// The movie's sound follows the setting for sound in the background, as the music and the effects do:
// made while the flag is set, it goes on while another program is active.
TEST_F(MovieTest, TheSoundGoesOnInTheBackgroundOnlyWhenTheSettingSaysSo) {
    OpenDevice();
    for (const int focus : {0, 1}) {
        SetWaveDevice(device, focus);
        platform::SetSoundAppActive(device, false);
        mixed.clear();
        CDShow show;
        ASSERT_EQ(show.OpenPack(&pack, "Opening.mpg", W, H), 1);
        show.SetVolume(256);
        show.Run();
        PlayToEnd(show);
        platform::SetSoundAppActive(device, true);
        const int peak = PeakAndApart(mixed, 0, mixed.size()).first;
        if (focus) {
            EXPECT_NEAR(peak, 16000, 1600) << "heard in the background";
        } else {
            EXPECT_EQ(peak, 0) << "silent in the background";
        }
    }
}

// An MPEG-2 movie whose sequence headers, from the index-th on, declare pictures of width x height
// (their sequence extensions carry the upper bits).
std::string DeclareSize(std::string bytes, int width, int height, int from) {
    const std::string header("\0\0\x01\xB3", 4), extension("\0\0\x01\xB5", 4);
    int index = 0;
    for (size_t at = bytes.find(header); at != std::string::npos; at = bytes.find(header, at + 4), ++index) {
        if (index < from) continue;
        const int w = width & 0xFFF, h = height & 0xFFF;
        bytes[at + 4] = char(w >> 4);
        bytes[at + 5] = char((w & 0xF) << 4 | h >> 8);
        bytes[at + 6] = char(h & 0xFF);
        const size_t ext = bytes.find(extension, at);
        if (ext == std::string::npos) continue;
        // Bits 15-16 and 17-18 after the start code: the upper two bits of each side.
        const int wx = width >> 12, hx = height >> 12;
        bytes[ext + 5] = char((bytes[ext + 5] & 0xFE) | wx >> 1);
        bytes[ext + 6] = char((bytes[ext + 6] & 0x1F) | (wx & 1) << 7 | hx << 5);
    }
    return bytes;
}

TEST_F(MovieTest, PicturesLargerThanThePictureLimitAreRefusedWithOneLine) {
    movie::MovieSpec spec;
    spec.mpeg2 = true;
    spec.audio = false;
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("Small.mpg"), spec, &error)) << error;
    const std::string small = testsupport::ReadFile(dir.file("Small.mpg"));
    const struct {
        const char* name;
        int width, height, from;
        bool opens;        // false: refused before it plays
        const char* said;  // a word of the one line on stderr
    } cases[] = {
        // Declared so from the start: refused at once, before any of it is decoded.
        {"Wide.mpg", 6400, 6400, 0, false, "6400 x 6400"},
        // More than the decoder takes at all: no picture can be decoded.
        {"Widest.mpg", 16383, 16383, 0, true, "damaged"},
        // Small at first, huge from the second group of pictures on: the decoder stops at the change.
        {"Grows.mpg", 6400, 6400, 1, true, "damaged"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::WriteFile(dir.file(c.name), DeclareSize(small, c.width, c.height, c.from)));
        pack.Init();
        ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
        CDShow show;
        const Played played = OpenAndPlay(show, c.name);
        const std::string& said = played.said;
        EXPECT_EQ(played.opened, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_LT(played.greys.size(), 25u) << c.name;
    }
    // At the bound (ffmpeg's H.264, tests/fixtures/README.md): 32 Mi pixels play, a column more is
    // refused.
    const struct {
        const char* file;
        bool plays;
    } bound[] = {{"h264-8192x4096.mkv", true}, {"h264-8193x4096.mkv", false}};
    for (const auto& c : bound) {
        AddFixture(c.file);
        CDShow show;
        const Played played = OpenAndPlay(show, c.file);
        const std::string& said = played.said;
        const std::vector<int>& greys = played.greys;
        EXPECT_EQ(played.opened, c.plays ? 1 : 0) << c.file;
        if (c.plays) {
            EXPECT_EQ(said, "") << c.file;
            ASSERT_FALSE(greys.empty()) << c.file;
            EXPECT_NEAR(greys.back(), 0x80, 6) << c.file << ": its flat grey, scaled down";
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.file << ": " << said;
            EXPECT_NE(said.find("8193 x 4096"), std::string::npos) << c.file << ": " << said;
        }
    }
}

// Movies that ffmpeg made (tests/fixtures/README.md): ten frames of the default greys and a tone,
// each with one stream whose codec is not on the player's list.
TEST_F(MovieTest, AStreamWhoseCodecIsNotPlayedIsNamedInOneLineAndAMovieWithoutItsPicturesIsSkipped) {
    OpenDevice();
    const struct {
        const char* file;
        bool opens;        // false: skipped at once, as a movie that cannot be opened
        const char* said;  // the one line on stderr: the stream, its codec, why, and what becomes of it
    } cases[] = {
        // H.265 pictures with AAC sound: the sound alone would play over a black screen.
        {"hevc-aac.mp4", false,
         "movie: its pictures (stream 0, hevc) cannot be shown: its codec is not one the player plays; the "
         "movie is skipped\n"},
        // H.264 pictures with sound of FLAC, 24-bit PCM, big-endian PCM: the pictures play in silence.
        {"h264-flac.mkv", true,
         "movie: its sound (stream 1, flac) is not played: its codec is not one the player plays; the "
         "pictures play in silence\n"},
        {"h264-pcm24.mov", true,
         "movie: its sound (stream 1, pcm_s24le) is not played: its codec is not one the player plays; the "
         "pictures play in silence\n"},
        {"h264-pcm16be.mov", true,
         "movie: its sound (stream 1, pcm_s16be) is not played: its codec is not one the player plays; the "
         "pictures play in silence\n"},
    };
    for (const auto& c : cases) {
        AddFixture(c.file);
        mixed.clear();
        CDShow show;
        const Played played = OpenAndPlay(show, c.file, 256);
        const std::string& said = played.said;
        const std::vector<int>& greys = played.greys;
        EXPECT_EQ(played.opened, c.opens ? 1 : 0) << c.file;
        EXPECT_EQ(said, c.said) << c.file;
        if (c.opens) {
            // The pictures play to their end, in silence.
            ASSERT_FALSE(greys.empty()) << c.file;
            EXPECT_NEAR(greys.back(), movie::DefaultGrey(9), 6) << c.file;
            for (size_t i = 1; i < greys.size(); ++i)
                EXPECT_GE(greys[i] + 6, greys[i - 1]) << c.file << ": in order";
            EXPECT_EQ(PeakAndApart(mixed, 0, mixed.size()).first, 0) << c.file;
        } else {
            // Nothing to wait for: the movie object ends at once.
            EXPECT_EQ(show.IsComplete(), 1) << c.file;
            EXPECT_EQ(show.TakeFrame(), nullptr) << c.file;
        }
    }
}

// Every sound codec the player plays, in a movie that ffmpeg made (tests/fixtures/README.md) or the
// movie tool's MP2: ten frames of the default greys (the tool's: 25) and 0.4 s of a 440 Hz tone at
// ffmpeg's level (an eighth of full scale; the tool's: 16,000), played with nothing said, its pictures
// to their end and its tone heard at its pitch: 440 Hz is a period of 100.2 samples at 44,100 Hz. (MP1
// has no encoder in Debian's ffmpeg; FFmpeg decodes MP3 with "mp3float" and MP2 with "mp2".)
TEST_F(MovieTest, EverySoundCodecOnThePlayersListIsHeardAtItsPitch) {
    OpenDevice();
    const struct {
        const char* file;
        const char* codec;
        int lastFrame;
        double toneSeconds;
    } cases[] = {
        {"Opening.mpg", "mp2", 24, 1.0},           {"h264-mp3.mkv", "mp3", 9, 0.4},
        {"h264-aac.mp4", "aac", 9, 0.4},           {"h264-ac3.mkv", "ac3", 9, 0.4},
        {"wmv2-wmav1.asf", "wmav1", 9, 0.4},       {"wmv2-wmav2.asf", "wmav2", 9, 0.4},
        {"theora-vorbis.ogg", "vorbis", 9, 0.4},   {"vp8-opus.webm", "opus", 9, 0.4},
        {"h264-pcm16.mkv", "pcm_s16le", 9, 0.4},   {"h264-pcm8.mkv", "pcm_u8", 9, 0.4},
        {"h264-adpcm-ms.mkv", "adpcm_ms", 9, 0.4}, {"h264-adpcm-ima.mkv", "adpcm_ima_wav", 9, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " (" + c.codec + ")");
        if (std::string(c.file) != "Opening.mpg") AddFixture(c.file);
        mixed.clear();
        CDShow show;
        const Played played = OpenAndPlay(show, c.file, 256);
        EXPECT_EQ(played.said, "");
        ASSERT_EQ(played.opened, 1);
        ASSERT_FALSE(played.greys.empty());
        EXPECT_NEAR(played.greys.back(), movie::DefaultGrey(c.lastFrame), 6);
        size_t first = mixed.size(), last = 0;
        for (size_t i = 0; i < mixed.size(); ++i)
            if (std::abs(int(mixed[i])) > 1000) {
                first = std::min(first, i);
                last = i;
            }
        ASSERT_LT(first, last) << "nothing was heard";
        // Heard for most of its length (what the mixer passed while the decoder was busy comes late
        // and is left out), and at its pitch across the middle of it.
        EXPECT_GE((last - first) / 2, size_t(44100 * c.toneSeconds * 3 / 4));
        const size_t quarter = size_t(44100 * c.toneSeconds / 4) * 2;
        EXPECT_NEAR(TonePeriod(mixed, first + quarter, 2 * quarter), 44100.0 / 440, 2);
    }
}

TEST_F(MovieTest, NamesThatAreNoPlainMemberNamesAreRefused) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"Opening.mpg", true},        {"../Opening.mpg", false}, {"..", false},
        {"/tmp/Opening.mpg", false},  {"\\Opening.mpg", false},  {"Movie\\Opening.mpg", false},
        {"Movie/Opening.mpg", false}, {"C:Opening.mpg", false},  {"", false},
        {"\x83\x5C.mpg", true},  // a Shift-JIS character whose trail byte is 0x5C
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainMovieName(c.name), c.plain) << c.name;
    // A folder in the name is refused even where a file of that path is a movie.
    ASSERT_TRUE(platform::MakeFolder(dir.file("Sub")));
    ASSERT_TRUE(
        testsupport::WriteFile(dir.file("Sub/Opening.mpg"), testsupport::ReadFile(dir.file("Opening.mpg"))));
    pack.Init();
    ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
    CDShow show;
    for (const std::string& name :
         {std::string("../Opening.mpg"), std::string("Sub/Opening.mpg"), std::string("Sub\\Opening.mpg"),
          dir.path() + "/Opening.mpg", dir.path() + "/Sub/Opening.mpg"})
        EXPECT_EQ(show.OpenPack(&pack, name.c_str(), W, H), 0) << name;
    EXPECT_EQ(show.OpenPack(&pack, "Opening.mpg", W, H), 1);
}

TEST_F(MovieTest, AMissingMovieIsNotOpenedAndCountsAsEnded) {
    CDShow show;
    ASSERT_EQ(show.Init(), 1);
    EXPECT_EQ(show.OpenPack(&pack, "Missing.mpg", W, H), 0);
    EXPECT_EQ(show.IsComplete(), 1);
    EXPECT_EQ(show.TakeFrame(), nullptr);
}

TEST_F(MovieTest, OnlyTheMoviesContainersAreRead) {
    // A playlist that names another file is no movie: its demuxer is not on the list.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("List.mpg"),
                                       "#EXTM3U\n#EXTINF:1,\n" + dir.file("Opening.mpg") + "\n"));
    ASSERT_TRUE(testsupport::WriteFile(dir.file("Concat.mpg"), "ffconcat version 1.0\nfile Opening.mpg\n"));
    pack.Init();
    ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
    CDShow show;
    EXPECT_EQ(show.OpenPack(&pack, "List.mpg", W, H), 0);
    EXPECT_EQ(show.OpenPack(&pack, "Concat.mpg", W, H), 0);
    // A name that looks like another protocol is still a local file.
    EXPECT_EQ(show.OpenFile("http://127.0.0.1:9/x.mpg", W, H), 0);
}

TEST_F(MovieTest, ATruncatedOrDamagedMovieEndsCleanly) {
    std::ifstream in(dir.file("Opening.mpg"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4000u);
    std::string damaged = whole;
    // Scrambled pictures inside the video packet (the pictures of so small a movie share one).
    const size_t packet = whole.find(std::string("\0\0\x01\xE0", 4));
    ASSERT_NE(packet, std::string::npos);
    for (size_t i = packet + 300; i < packet + 700 && i < whole.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x55);
    const struct {
        const char* name;
        std::string bytes;
        size_t frames;  // at least these frames before the damage are shown
    } cases[] = {
        {"Half.mpg", whole.substr(0, whole.size() / 2), 5},
        {"Cut.mpg", whole.substr(0, whole.size() / 2 + 333), 5},
        {"Damaged.mpg", damaged, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::WriteFile(dir.file(c.name), c.bytes));
        pack.Init();
        ASSERT_TRUE(pack.AddDirectory(dir.path().c_str()));
        CDShow show;
        ASSERT_EQ(show.OpenPack(&pack, c.name, W, H), 1) << c.name;
        testing::internal::CaptureStderr();
        show.Run();
        int polls = 0;
        const std::vector<int> greys = PlayToEnd(show, &polls);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_LT(polls, kMostPolls) << c.name;
        // It ends at the damage, not at once: the pictures before it are shown, in order.
        EXPECT_GE(greys.size(), c.frames) << c.name;
        if (!greys.empty()) {
            EXPECT_NEAR(greys.front(), movie::DefaultGrey(0), 6) << c.name;
        }
        // One line says the movie broke off.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        EXPECT_NE(said.find("movie"), std::string::npos) << c.name;
    }
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(MovieTest, AMovieStoredInAnArchiveIsReadInPlaceAndALooseFileComesFirst) {
    const std::string whole = testsupport::ReadFile(dir.file("Opening.mpg"));
    movie::MovieSpec flat;
    flat.audio = false;
    flat.pixel = [](int, int, int) { return 0xC8C8C8u; };
    std::string error;
    ASSERT_TRUE(movie::WriteMpeg(dir.file("Flat.mpg"), flat, &error)) << error;
    const std::string flatBytes = testsupport::ReadFile(dir.file("Flat.mpg"));
    ASSERT_TRUE(platform::MakeFolder(dir.file("arc")) && platform::MakeFolder(dir.file("loose")));
    // The archive holds another member before the movies, so that they start well inside it.
    pac::Options stored;
    ASSERT_TRUE(pac::WriteArchive(dir.file("arc/Movie.pac"),
                                  {{"Readme.txt", std::vector<uint8_t>(1000, 'x')},
                                   {"Inside.mpg", Bytes(whole)},
                                   {"Opening.mpg", Bytes(flatBytes)},
                                   {"Half.mpg", Bytes(whole.substr(0, whole.size() / 2))}},
                                  stored, &error))
        << error;
    pac::Options lzss;
    lzss.mode = pac::MODE_LZSS;
    ASSERT_TRUE(pac::WriteArchive(dir.file("arc/Packed.pac"), {{"Packed.mpg", Bytes(whole)}}, lzss, &error))
        << error;
    ASSERT_TRUE(testsupport::WriteFile(dir.file("loose/Opening.mpg"), whole));
    // The archives are registered before the loose folder.
    pack.Init();
    ASSERT_TRUE(pack.AddArchive(dir.file("arc/Movie.pac").c_str()));
    ASSERT_TRUE(pack.AddArchive(dir.file("arc/Packed.pac").c_str()));
    ASSERT_TRUE(pack.AddDirectory(dir.file("loose").c_str()));

    const struct {
        const char* name;
        int start;
        int firstFrame;  // the first frame shown, -1 for the flat movie
        bool damaged;
    } cases[] = {
        {"inside.MPG", 0, 0, false},
        {"Inside.mpg", 500, 13, false},  // the seek goes through the archive's reader too
        {"Opening.mpg", 0, 0, false},    // the loose file, not the archive's flat movie
        {"Half.mpg", 0, 0, true},
    };
    for (const auto& c : cases) {
        CDShow show;
        ASSERT_EQ(show.OpenPack(&pack, c.name, W, H), 1) << c.name;
        ASSERT_EQ(show.Seek(c.start), 1) << c.name;
        testing::internal::CaptureStderr();
        show.Run();
        const std::vector<int> greys = PlayToEnd(show);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(greys.empty()) << c.name;
        // The first frame shown is the first due, or on a loaded machine one of the next few, which
        // fell due before the poll came (each poll shows the newest due).
        EXPECT_GE(greys.front(), movie::DefaultGrey(c.firstFrame) - 6) << c.name;
        EXPECT_LE(greys.front(), movie::DefaultGrey(c.firstFrame + 3) + 6) << c.name;
        if (c.damaged) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        } else {
            EXPECT_EQ(said, "") << c.name;
            EXPECT_NEAR(greys.back(), movie::DefaultGrey(24), 6) << c.name;
        }
    }
    // A member the archive keeps packed cannot be read in place: skipped like a missing movie.
    CDShow show;
    EXPECT_EQ(show.OpenPack(&pack, "Packed.mpg", W, H), 0);
    EXPECT_EQ(show.IsComplete(), 1);
}

}  // namespace
