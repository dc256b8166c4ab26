// The mixer: through a device that the test pulls from, and through SDL's disk driver, which writes the
// mixed output to a file.

#include "platform/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "tests/support/test_support.h"

namespace {

using platform::PcmFormat;
using platform::SoundBuffer;

const PcmFormat kStereo16{2, 44100, 16};

// A tone that never touches zero, so that where it plays is plain in the output: left and right differ.
std::vector<int16_t> Tone(int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(static_cast<int16_t>(1000 + (i % 100) * 100));
        out.push_back(static_cast<int16_t>(-1000 - (i % 50) * 200));
    }
    return out;
}

int16_t Scaled(int16_t s, int hundredthsDb) {
    return static_cast<int16_t>((static_cast<int64_t>(s) * platform::SoundGainQ16(hundredthsDb)) >> 16);
}

class ManualMixer : public ::testing::Test {
protected:
    void SetUp() override { device = platform::OpenSoundDevice(true); }
    void TearDown() override { platform::CloseSoundDevice(); }
    std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        platform::MixSound(device, out.data(), frames);
        return out;
    }
    platform::SoundDevice* device = nullptr;
};

TEST(SoundGain, HundredthsOfADecibelBecomeALinearGain) {
    EXPECT_EQ(platform::SoundGainQ16(0), 65536);
    EXPECT_EQ(platform::SoundGainQ16(-10000), 0);
    EXPECT_EQ(platform::SoundGainQ16(-20000), 0);
    EXPECT_NEAR(platform::SoundGainQ16(-602), 32768, 20);   // half
    EXPECT_NEAR(platform::SoundGainQ16(-2000), 6554, 2);    // a tenth
    EXPECT_NEAR(platform::SoundGainQ16(-1204), 16384, 20);  // a quarter
}

TEST_F(ManualMixer, PlaysOnceAtItsVolumeThenStopsAtTheStart) {
    ASSERT_TRUE(device);
    std::vector<int16_t> tone = Tone(300);
    SoundBuffer* buffer = SoundBuffer::Create(device, kStereo16, 1200, false);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(buffer->Write(0, tone.data(), 1200));
    buffer->SetVolume(-602);
    buffer->Play(false);
    std::vector<int16_t> out = Pull(400);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(out[i], Scaled(tone[i], -602)) << i;
    for (int i = 600; i < 800; ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetPosition(), 0u);
    delete buffer;
}

TEST_F(ManualMixer, LoopsAndPausesWhereItStopped) {
    std::vector<int16_t> tone = Tone(100);
    SoundBuffer* buffer = SoundBuffer::Create(device, kStereo16, 400, false);
    ASSERT_TRUE(buffer && buffer->Write(0, tone.data(), 400));
    buffer->Play(true);
    std::vector<int16_t> out = Pull(250);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(out[i], tone[i % 200]) << i;
    EXPECT_TRUE(buffer->IsLooping());
    buffer->Stop();
    EXPECT_EQ(buffer->GetPosition(), 50u * 4);
    out = Pull(10);
    for (int16_t s : out)
        ASSERT_EQ(s, 0);
    buffer->Play(true);
    out = Pull(10);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(out[i], tone[100 + i]) << i;
    delete buffer;
}

TEST_F(ManualMixer, MixesVoicesAndSaturates) {
    std::vector<int16_t> loud(400, 30000);
    SoundBuffer* a = SoundBuffer::Create(device, kStereo16, 800, false);
    SoundBuffer* b = SoundBuffer::Create(device, kStereo16, 800, false);
    ASSERT_TRUE(a && b);
    a->Write(0, loud.data(), 800);
    b->Write(0, loud.data(), 800);
    a->Play(false);
    std::vector<int16_t> out = Pull(10);
    EXPECT_EQ(out[0], 30000);
    b->Play(false);
    out = Pull(10);
    EXPECT_EQ(out[0], 32767);
    delete a;
    delete b;
}

TEST_F(ManualMixer, ConvertsMonoEightBitAndOtherRates) {
    // 8-bit unsigned mono at half the rate: each sample is heard twice, the second time halfway to the
    // next one, on both sides.
    uint8_t samples[4] = {128 + 10, 128 + 20, 128 + 30, 128 + 40};
    SoundBuffer* buffer = SoundBuffer::Create(device, PcmFormat{1, 22050, 8}, 4, false);
    ASSERT_TRUE(buffer && buffer->Write(0, samples, 4));
    buffer->Play(false);
    std::vector<int16_t> out = Pull(4);
    EXPECT_EQ(out[0], 10 << 8);
    EXPECT_EQ(out[1], 10 << 8);
    EXPECT_EQ(out[2], 15 << 8);
    EXPECT_EQ(out[4], 20 << 8);
    delete buffer;
}

// Every 8-bit value, below the midpoint as well as above it, is heard 256 times as loud in 16 bits.
TEST_F(ManualMixer, EightBitSamplesCoverTheWholeSixteenBitRange) {
    struct Case {
        uint8_t sample;
        int16_t heard;
    };
    const Case cases[] = {{0x00, -32768}, {0x01, -32512}, {0x7F, -256},
                          {0x80, 0},      {0x81, 256},    {0xFF, 32512}};
    std::vector<uint8_t> samples;
    for (const Case& c : cases)
        samples.push_back(c.sample);
    SoundBuffer* buffer = SoundBuffer::Create(device, PcmFormat{1, 44100, 8}, 6, false);
    ASSERT_TRUE(buffer && buffer->Write(0, samples.data(), 6));
    buffer->Play(false);
    std::vector<int16_t> out = Pull(6);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(out[2 * i], cases[i].heard) << i;
        EXPECT_EQ(out[2 * i + 1], cases[i].heard) << i;
    }
    delete buffer;
}

TEST_F(ManualMixer, RefusesWhatItCannotPlay) {
    EXPECT_EQ(SoundBuffer::Create(device, PcmFormat{3, 44100, 16}, 600, false), nullptr);
    EXPECT_EQ(SoundBuffer::Create(device, PcmFormat{2, 44100, 24}, 600, false), nullptr);
    EXPECT_EQ(SoundBuffer::Create(device, PcmFormat{2, 0, 16}, 600, false), nullptr);
    EXPECT_EQ(SoundBuffer::Create(device, kStereo16, 0, false), nullptr);
    EXPECT_EQ(SoundBuffer::Create(nullptr, kStereo16, 64, false), nullptr);
    SoundBuffer* buffer = SoundBuffer::Create(device, kStereo16, 64, false);
    ASSERT_TRUE(buffer);
    char bytes[8] = {};
    EXPECT_FALSE(buffer->Write(60, bytes, 8));
    EXPECT_FALSE(buffer->Write(0xFFFFFFF0u, bytes, 8));
    EXPECT_TRUE(buffer->Write(56, bytes, 8));
    delete buffer;
}

TEST_F(ManualMixer, NotifiesAtOffsetsAndOnStop) {
    // A two-half buffer as the music streams use it: the start fires at once, the middle when the
    // cursor gets there, the start again after the wrap, and the stop event on Stop.
    platform::Event a, b, stop;
    SoundBuffer* buffer = SoundBuffer::Create(device, kStereo16, 4000, false);
    ASSERT_TRUE(buffer);
    uint32_t offsets[2] = {0, 2000};
    platform::Event* events[2] = {&a, &b};
    ASSERT_TRUE(buffer->SetNotifications(offsets, events, 2, &stop));
    buffer->Play(true);
    EXPECT_TRUE(a.IsSet());
    a.Reset();
    Pull(499);
    EXPECT_FALSE(b.IsSet());
    Pull(1);
    EXPECT_TRUE(b.IsSet());
    EXPECT_FALSE(a.IsSet());
    Pull(500);
    EXPECT_TRUE(a.IsSet());
    EXPECT_FALSE(stop.IsSet());
    buffer->Stop();
    EXPECT_TRUE(stop.IsSet());
    uint32_t outside = 4000;
    EXPECT_FALSE(buffer->SetNotifications(&outside, events, 1, nullptr));
    delete buffer;
}

TEST_F(ManualMixer, InactiveProgramSilencesAllButGlobalFocusBuffers) {
    std::vector<int16_t> tone = Tone(100);
    SoundBuffer* local = SoundBuffer::Create(device, kStereo16, 400, false);
    ASSERT_TRUE(local && local->Write(0, tone.data(), 400));
    local->Play(true);
    platform::SetSoundAppActive(device, false);
    std::vector<int16_t> out = Pull(10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(local->GetPosition(), 40u);  // it goes on playing, unheard
    platform::SetSoundAppActive(device, true);
    out = Pull(1);
    EXPECT_EQ(out[0], tone[20]);
    delete local;
}

// Without a device to open (an ALSA card that does not exist, which every machine lacks), the start says
// once, in one line, that there is none, and nothing of the sound library's own errors reaches stderr.
// In a child process, whose stderr is a file and whose "once" is fresh.
TEST(NoSoundDevice, IsSaidOnceWithoutTheLibrarysOwnErrors) {
    testsupport::TempDir dir;
    const std::string log = dir.file("stderr");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0) _exit(3);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("AUDIODEV", "hw:99,0", 1);
        bool none = !platform::OpenSoundDevice() && !platform::OpenSoundDevice();
        _exit(none ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "a device opened";
    const std::string text = testsupport::ReadFile(log);
    EXPECT_EQ(text.rfind("sound: no sound device found (", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

// The real device over SDL's disk driver: what the callback mixed lands in a file, paced as a sound
// card would take it.
TEST(DiskMixer, ToneAtTwoVolumesALoopAndAPauseReachTheDevice) {
    testsupport::TempDir dir;
    std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // no need to wait like a sound card
    platform::SoundDevice* device = platform::OpenSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(device) << "the disk driver did not open";
    const int period = platform::SoundPeriodFrames(device);
    EXPECT_GT(period, 0);

    std::vector<int16_t> tone = Tone(2000);
    SoundBuffer* once = SoundBuffer::Create(device, kStereo16, 8000, false);
    std::vector<int16_t> loop = Tone(100);
    SoundBuffer* looped = SoundBuffer::Create(device, kStereo16, 400, false);
    ASSERT_TRUE(once && looped);
    once->Write(0, tone.data(), 8000);
    looped->Write(0, loop.data(), 400);
    auto waitUntil = [](auto done) {
        for (int i = 0; i < 10000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };

    once->Play(false);
    ASSERT_TRUE(waitUntil([&] { return !once->IsPlaying(); }));
    once->SetVolume(-602);
    once->Play(false);
    ASSERT_TRUE(waitUntil([&] { return !once->IsPlaying(); }));
    looped->Play(true);
    ASSERT_TRUE(waitUntil([&] { return looped->GetPosition() > 200; }));
    looped->Stop();
    uint32_t pausedAt = looped->GetPosition() / 4;
    // A silent buffer's cursor shows that the device has taken at least one more period meanwhile.
    SoundBuffer* clock = SoundBuffer::Create(device, kStereo16, 4 * 44100, false);
    ASSERT_TRUE(clock);
    clock->Play(true);
    uint32_t seen = clock->GetPosition();
    ASSERT_TRUE(waitUntil([&] { return clock->GetPosition() != seen; }));
    seen = clock->GetPosition();
    ASSERT_TRUE(waitUntil([&] { return clock->GetPosition() != seen; }));
    delete clock;
    looped->Play(true);
    ASSERT_TRUE(waitUntil([&] { return looped->GetPosition() / 4 != pausedAt; }));
    looped->Stop();
    // What the callback mixed last reaches the file a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    delete once;
    delete looped;
    platform::CloseSoundDevice();

    std::string raw = testsupport::ReadFile(file);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    size_t at = 0;
    while (at < out.size() && out[at] == 0)
        ++at;
    ASSERT_LT(at + 8000, out.size());
    // The tone, whole, at full volume, then (after whatever silence) at half.
    for (size_t i = 0; i < 4000; ++i)
        ASSERT_EQ(out[at + i], tone[i]) << i;
    at += 4000;
    while (at < out.size() && out[at] != Scaled(tone[0], -602))
        ++at;
    ASSERT_LT(at + 4000, out.size());
    for (size_t i = 0; i < 4000; ++i)
        ASSERT_EQ(out[at + i], Scaled(tone[i], -602)) << i;
    at += 4000;
    // The loop: its first frames come round again and again, without a gap across the wrap.
    while (at < out.size() && out[at] != loop[0])
        ++at;
    ASSERT_LT(at + 600, out.size());
    for (size_t i = 0; i < 600; ++i)
        ASSERT_EQ(out[at + i], loop[i % 200]) << i;
    // After the pause it goes on from the frame where it stopped.
    size_t run = at;
    while (run < out.size() && out[run] != 0)
        ++run;
    size_t resumed = run;
    while (resumed < out.size() && out[resumed] == 0)
        ++resumed;
    ASSERT_LT(resumed + 2, out.size());
    EXPECT_EQ(out[resumed], loop[(pausedAt % 100) * 2]);
    EXPECT_EQ(out[resumed + 1], loop[(pausedAt % 100) * 2 + 1]);
}

// A fade-out as the sound objects make one: the volume lowered step by step at known frames of the
// buffer's cursor, paced as a sound card takes it. The written samples fall through the steps' levels
// and end silent.
TEST(DiskMixer, AFadeOutFallsThroughItsStepsToSilence) {
    testsupport::TempDir dir;
    std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // a period's time a period, so the steps can be taken in time
    platform::SoundDevice* device = platform::OpenSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(device) << "the disk driver did not open";

    // A constant level makes each step's gain plain in the output: two seconds of 8000 left and right.
    const int kFrames = 2 * 44100, kSteps = 8, kStepFrames = 4410;
    std::vector<int16_t> level(static_cast<size_t>(kFrames) * 2, 8000);
    SoundBuffer* buffer = SoundBuffer::Create(device, kStereo16, kFrames * 4, false);
    ASSERT_TRUE(buffer);
    buffer->Write(0, level.data(), kFrames * 4);
    std::vector<int> steps;  // hundredths of a decibel of each step: (8 - k) / 8 of the level
    for (int k = 0; k <= kSteps; ++k)
        steps.push_back(k == kSteps ? platform::SOUND_SILENCE
                                    : static_cast<int>(std::lround(2000 * std::log10((kSteps - k) / 8.0))));
    buffer->Play(false);
    for (int k = 1; k <= kSteps; ++k) {
        for (int i = 0; i < 20000 && buffer->GetPosition() / 4 < static_cast<uint32_t>(k * kStepFrames); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        buffer->SetVolume(steps[k]);
    }
    // Silence a while, then stop; what was mixed last reaches the file a little later.
    const uint32_t silentFrom = buffer->GetPosition() / 4;
    for (int i = 0; i < 20000 && buffer->IsPlaying() && buffer->GetPosition() / 4 < silentFrom + 4410; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    buffer->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    delete buffer;
    platform::CloseSoundDevice();

    std::string raw = testsupport::ReadFile(file);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    size_t at = 0;
    while (at < out.size() && out[at] == 0)
        ++at;
    ASSERT_LT(at, out.size()) << "nothing was heard";
    // From the first sound on, left and right fall and never rise again, each at a step's level.
    std::vector<int16_t> expected;
    for (int db : steps)
        expected.push_back(Scaled(8000, db));
    std::vector<int16_t> seen;
    for (size_t i = at; i + 1 < out.size(); i += 2) {
        ASSERT_EQ(out[i], out[i + 1]) << i;
        ASSERT_NE(std::find(expected.begin(), expected.end(), out[i]), expected.end())
            << "sample " << i << " is " << out[i] << ", no step's level";
        if (seen.empty() || seen.back() != out[i]) {
            if (!seen.empty()) {
                ASSERT_LT(out[i], seen.back()) << "the level rose at sample " << i;
            }
            seen.push_back(out[i]);
        }
    }
    EXPECT_EQ(seen.front(), 8000);
    EXPECT_EQ(seen.back(), 0) << "the fade ends silent";
    // A loaded machine may take two steps at once now and then; most steps are heard on their own.
    EXPECT_GE(seen.size(), 6u);
}

}  // namespace
