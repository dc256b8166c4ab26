// Streamed music: the two-half buffer refilled by its worker as the test pulls output from the mixer
// (the buffer's position events are what the pulling sets), against a decoder of the test's own and a
// clock the test moves.

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/pack.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave_decode.h"
#include "engine/sound/wave_stream.h"
#include "platform/sound.h"
#include "tests/engine/sound/riff.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_support.h"
#include "tools/sound/sound_writer.h"

namespace {

const int kRate = 44100;
const uint32_t kHalf = kRate * 4;  // one second of 16-bit stereo

// The left sample of sound frame f; the right one is its negative. Never 0, so silence stands out.
int16_t Left(int64_t f) {
    return static_cast<int16_t>(f % 30000 + 1);
}

// 16-bit stereo at the device rate, frames long (or claiming claimed frames and holding frames).
class FakeDecoder : public CWaveDecode {
public:
    FakeDecoder(int64_t frames, int64_t claimed = -1) : m_frames(frames) {
        m_format = WaveFormat{1, 2, kRate, kHalf, 4, 16, 0};
        m_total = static_cast<uint32_t>((claimed < 0 ? frames : claimed) * 4);
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        int16_t* out = static_cast<int16_t*>(buffer);
        uint32_t n = 0;
        while (n + 4 <= count && m_at < m_frames) {
            out[n / 2] = Left(m_at);
            out[n / 2 + 1] = static_cast<int16_t>(-Left(m_at));
            ++m_at;
            n += 4;
        }
        ++reads;
        return n;
    }
    int Seek(uint32_t position) override {
        m_at = position / 4;
        return 1;
    }
    int reads = 0;

private:
    int64_t m_frames;
    int64_t m_at = 0;
};

// An Ogg Vorbis stream of frames of noise (44,100 Hz stereo, so that it takes several pages) whose last
// page claims claimed frames: its granule position raised and its checksum made again, as a damaged or
// badly cut file has it.
std::vector<uint8_t> OggClaiming(int frames, int64_t claimed) {
    sound::Pcm pcm;
    pcm.channels = 2;
    pcm.rate = kRate;
    uint32_t x = 1;
    for (int i = 0; i < 2 * frames; ++i) {
        x = x * 1103515245u + 12345u;
        pcm.samples.push_back(static_cast<int16_t>(static_cast<int>(x >> 16) % 8000 - 4000));
    }
    std::vector<uint8_t> bytes = sound::EncodeOgg(pcm);
    size_t last = 0;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        last = at;
        size_t size = 27 + bytes[at + 26];
        for (int i = 0; i < bytes[at + 26]; ++i)
            size += bytes[at + 27 + i];
        at += size;
    }
    uint8_t* header = &bytes[last];
    for (int b = 0; b < 8; ++b)
        header[6 + b] = static_cast<uint8_t>(static_cast<uint64_t>(claimed) >> (8 * b));
    ogg_page page;
    page.header = header;
    page.header_len = 27 + header[26];
    page.body = header + page.header_len;
    page.body_len = static_cast<long>(bytes.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
    return bytes;
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::OpenSoundDevice(true);
        dsound.Init(nullptr, 0);
        ASSERT_TRUE(g_waveDevice);
    }
    void TearDown() override {
        stream.Release();
        dsound.Release();
    }
    // Waits (generously) until the worker has refilled n halves in all.
    bool WaitRefills(int n) {
        for (int i = 0; i < 20000 && stream.GetRefills() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return stream.GetRefills() >= n;
    }
    std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        platform::MixSound(g_waveDevice, out.data(), frames);
        return out;
    }
    testsupport::ScopedFakeClock clock{5000};
    CDSound dsound;
    CWaveStream stream;
};

TEST_F(StreamTest, ALoopShorterThanAHalfFillsEveryHalfWithoutAGap) {
    // 10,000 frames looping from 3,000: a quarter of a second, shorter than each half.
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(10000)));
    stream.PlayLoop(3000, 0);
    EXPECT_EQ(stream.GetState(), STREAM_PLAYING);
    ASSERT_TRUE(WaitRefills(2));
    int64_t content = 0;  // the sound frame that should sound next
    for (int second = 0; second < 4; ++second) {
        std::vector<int16_t> out = Pull(kRate);
        for (int i = 0; i < kRate; ++i) {
            ASSERT_EQ(out[2 * i], Left(content)) << "second " << second << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], -Left(content));
            content = content + 1 == 10000 ? 3000 : content + 1;
        }
        ASSERT_TRUE(WaitRefills(3 + second));
    }
}

TEST_F(StreamTest, ALoopWrapsInsideAHalfAndPlaysOnFromTheLoopPoint) {
    // 1.5 s looping from 0.5 s.
    const int frames = kRate * 3 / 2;
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(frames)));
    stream.PlayLoop(kRate / 2, 0);
    ASSERT_TRUE(WaitRefills(2));
    std::vector<int16_t> out = Pull(2 * kRate);
    for (int i = 0; i < 2 * kRate; ++i) {
        int64_t content = i < frames ? i : kRate / 2 + (i - frames);
        ASSERT_EQ(out[2 * i], Left(content)) << i;
    }
    ASSERT_TRUE(WaitRefills(4));
    // What was fed counts from the loop point on: half a second past it.
    EXPECT_EQ(stream.GetFed(), kHalf);
}

// 1.5 s looping from 0.5 s: the sound frame heard after elapsed frames of play from the start.
const int kLoopFrames = kRate * 3 / 2;
const int kLoopAt = kRate / 2;
int64_t Heard(int64_t elapsed) {
    return elapsed < kLoopFrames ? elapsed : kLoopAt + (elapsed - kLoopFrames) % (kLoopFrames - kLoopAt);
}

TEST_F(StreamTest, ThePositionIsThatOfTheFrameHeardAcrossTheWrap) {
    // Each wrap is written into a half a second and more before it is heard; the position must not
    // jump back to the loop point with it.
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kLoopFrames)));
    stream.PlayLoop(kLoopAt, 0);
    ASSERT_TRUE(WaitRefills(2));
    const int step = kRate / 12;
    for (int64_t elapsed = 0; elapsed < 4 * kRate; elapsed += step) {
        // A half is refilled once the cursor has entered the other one.
        ASSERT_TRUE(WaitRefills(2 + static_cast<int>(elapsed / kRate)));
        ASSERT_EQ(stream.GetPlayPosition(), Heard(elapsed)) << "after " << elapsed << " frames";
        ASSERT_EQ(Pull(step)[0], Left(Heard(elapsed))) << "after " << elapsed << " frames";
    }
}

TEST_F(StreamTest, ThePlayTimeCountsOnThroughTheWrap) {
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kLoopFrames)));
    stream.PlayLoop(kLoopAt, 0);
    ASSERT_TRUE(WaitRefills(2));
    clock.Advance(600);
    EXPECT_EQ(stream.GetPlayTimeMs(), 600);
    // Into the second half, which holds 1.0 .. 1.5 s and then 0.5 .. 1.0 s again.
    Pull(kRate);
    ASSERT_TRUE(WaitRefills(3));
    EXPECT_EQ(stream.GetPlayTimeMs(), 1000);
    clock.Advance(300);
    EXPECT_EQ(stream.GetPlayTimeMs(), 1300);
    clock.Advance(400);
    EXPECT_EQ(stream.GetPlayTimeMs(), 700);
}

TEST_F(StreamTest, APauseNearTheWrapResumesWhereItPaused) {
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kLoopFrames)));
    // Before the wrap is written, after it is written and before it is heard, just after it is heard,
    // and a round later.
    for (int64_t at : {int64_t(kRate) * 3 / 10, int64_t(kRate) * 12 / 10, int64_t(kRate) * 149 / 100,
                       int64_t(kRate) * 17 / 10, int64_t(kRate) * 29 / 10}) {
        SCOPED_TRACE(at);
        int refills = stream.GetRefills();
        stream.PlayLoop(kLoopAt, 0);
        ASSERT_TRUE(WaitRefills(refills + 2));
        for (int64_t elapsed = 0; elapsed < at;) {
            ASSERT_TRUE(WaitRefills(refills + 2 + static_cast<int>(elapsed / kRate)));
            const int64_t n = std::min<int64_t>(at - elapsed, kRate / 4);
            Pull(static_cast<int>(n));
            elapsed += n;
        }
        stream.Pause();
        EXPECT_EQ(stream.GetState(), STREAM_PAUSED);
        EXPECT_EQ(stream.GetPausePosition(), Heard(at));
        refills = stream.GetRefills();
        stream.PlayLoop(stream.GetLoopStart(), stream.GetPausePosition());
        ASSERT_TRUE(WaitRefills(refills + 2));
        EXPECT_EQ(Pull(1)[0], Left(Heard(at)));
        stream.Stop();
    }
}

TEST_F(StreamTest, PlayTimeFollowsTheClockAndHoldsPastHalfAnHour) {
    // A 31-minute sound started 30 minutes in: the play time needs 64 bits on the way.
    const int64_t frames = int64_t(31) * 60 * kRate;
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(frames)));
    const int start = 30 * 60 * kRate;
    stream.Play(start);
    ASSERT_TRUE(WaitRefills(2));
    EXPECT_EQ(stream.GetPlayTimeMs(), 30 * 60 * 1000);
    clock.Advance(400);
    EXPECT_EQ(stream.GetPlayTimeMs(), 30 * 60 * 1000 + 400);
    // Past a second without a refill the estimate waits for the next one.
    clock.Advance(2000);
    EXPECT_EQ(stream.GetPlayTimeMs(), 30 * 60 * 1000 + 1000);
    Pull(kRate);
    ASSERT_TRUE(WaitRefills(3));
    EXPECT_EQ(stream.GetPlayTimeMs(), 30 * 60 * 1000 + 1000);
    EXPECT_EQ(stream.GetPlayPosition(), start + kRate);
}

TEST_F(StreamTest, WhatTheDecoderDoesNotDeliverIsSilenceAndIsNotCounted) {
    // The decoder claims ten seconds and holds one and a half.
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kRate * 3 / 2, kRate * 10)));
    stream.Play(0);
    ASSERT_TRUE(WaitRefills(2));
    EXPECT_EQ(stream.GetFed(), kHalf * 3 / 2);
    std::vector<int16_t> out = Pull(2 * kRate);
    EXPECT_EQ(out[2 * (kRate * 3 / 2 - 1)], Left(kRate * 3 / 2 - 1));
    EXPECT_EQ(out[2 * (kRate * 3 / 2)], 0);
    EXPECT_EQ(out[2 * (2 * kRate - 1)], 0);
    ASSERT_TRUE(WaitRefills(4));
    EXPECT_EQ(stream.GetFed(), kHalf * 3 / 2);
}

TEST_F(StreamTest, AStreamThatEndsBeforeItsDeclaredLengthEndsThereAndLoops) {
    // A second of sound whose last page claims three: the decoder runs dry at the start of the second
    // half, two seconds before the total.
    const int frames = kRate;
    const std::vector<uint8_t> bytes = OggClaiming(frames, 3 * kRate);
    CFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    std::unique_ptr<CWaveDecodeOgg> decoder(new CWaveDecodeOgg);
    ASSERT_TRUE(decoder->Open(&file));
    ASSERT_EQ(decoder->GetTotal(), 3u * kHalf);
    // What the decoder really delivers, read through a decoder of its own.
    CFile other;
    ASSERT_TRUE(other.OpenMemory(bytes.data(), bytes.size()));
    CWaveDecodeOgg reference;
    ASSERT_TRUE(reference.Open(&other));
    std::vector<int16_t> sound(static_cast<size_t>(3 * kRate) * 2);
    sound.resize(reference.Read(sound.data(), static_cast<uint32_t>(sound.size() * 2)) / 2);
    // (the last block is not cut down to the granule that would have said where the sound ends)
    ASSERT_GE(sound.size(), static_cast<size_t>(frames) * 2);
    ASSERT_LT(sound.size(), static_cast<size_t>(frames) * 2 + 4096);

    ASSERT_TRUE(stream.OpenWithDecoder(decoder.release()));
    stream.PlayLoop(0, 0);
    ASSERT_TRUE(WaitRefills(2));
    // Three seconds come round the real sound three times, without a gap and never silent for good.
    size_t at = 0;
    for (int second = 0; second < 3; ++second) {
        std::vector<int16_t> out = Pull(kRate);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], sound[at]) << "second " << second << " sample " << i;
            at = (at + 1) % sound.size();
        }
        ASSERT_TRUE(WaitRefills(3 + second));
    }
    EXPECT_EQ(stream.GetState(), STREAM_PLAYING);

    // Played once, it ends where the sound does, as a stream that reached its total.
    CFile again;
    ASSERT_TRUE(again.OpenMemory(bytes.data(), bytes.size()));
    std::unique_ptr<CWaveDecodeOgg> once(new CWaveDecodeOgg);
    ASSERT_TRUE(once->Open(&again));
    stream.Release();
    ASSERT_TRUE(stream.OpenWithDecoder(once.release()));
    const int refills = stream.GetRefills();
    stream.Play(0);
    ASSERT_TRUE(WaitRefills(refills + 2));
    EXPECT_EQ(stream.GetState(), STREAM_ENDING);
    EXPECT_EQ(stream.GetFed(), sound.size() * 2);
}

TEST_F(StreamTest, PlayedOnceItEndsInSilenceAndKeepsRunning) {
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kRate / 2)));
    stream.Play(0);
    ASSERT_TRUE(WaitRefills(2));
    EXPECT_EQ(stream.GetState(), STREAM_ENDING);
    int before = stream.GetPlayTimeMs();
    std::vector<int16_t> out = Pull(2 * kRate);
    EXPECT_EQ(out[2 * (kRate / 2 - 1)], Left(kRate / 2 - 1));
    EXPECT_EQ(out[2 * (kRate / 2)], 0);
    ASSERT_TRUE(WaitRefills(4));
    EXPECT_EQ(stream.GetState(), STREAM_ENDING);
    EXPECT_EQ(stream.GetPlayTimeMs(), before);
    // A stop is never turned back into "ending" by a refill that comes after it.
    stream.Stop();
    EXPECT_EQ(stream.GetState(), STREAM_STOPPED);
    stream.FillHalf(0);
    EXPECT_EQ(stream.GetState(), STREAM_STOPPED);
}

TEST_F(StreamTest, StartPositionsPastTheEnd) {
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(1000)));
    stream.Play(1000);
    EXPECT_EQ(stream.GetState(), STREAM_STOPPED);
    EXPECT_EQ(stream.GetPlayTimeMs(), 0);
    stream.PlayLoop(200, 5000);
    EXPECT_EQ(stream.GetState(), STREAM_PLAYING);
    EXPECT_EQ(stream.GetStreamLoop(), 1);
    EXPECT_EQ(stream.GetLoopStart(), 200);
    ASSERT_TRUE(WaitRefills(2));
    EXPECT_EQ(Pull(1)[0], Left(200));
}

TEST_F(StreamTest, PauseRemembersTheFrameAndResumeStartsOver) {
    ASSERT_TRUE(stream.OpenWithDecoder(new FakeDecoder(kRate * 5)));
    stream.Play(0);
    ASSERT_TRUE(WaitRefills(2));
    Pull(1234);
    stream.Pause();
    EXPECT_EQ(stream.GetState(), STREAM_PAUSED);
    EXPECT_EQ(stream.GetPausePosition(), 1234);
    stream.Play(stream.GetPausePosition());
    ASSERT_TRUE(WaitRefills(4));
    EXPECT_EQ(Pull(1)[0], Left(1234));
    stream.Resume();
    EXPECT_EQ(stream.GetState(), STREAM_PLAYING);
    ASSERT_TRUE(WaitRefills(6));
    EXPECT_EQ(Pull(1)[0], Left(0));
}

TEST_F(StreamTest, OpensPcmAndVorbisMembersAndRefusesTheRest) {
    testsupport::TempDir dir;
    CPack pack;
    pack.Init();
    for (const char* name : {"wav/pluck-pcm16.wav", "ogg/message.oga", "wav/sdl-sample-msadpcm.wav"}) {
        std::string base = std::string(name).substr(4);
        testsupport::WriteFile(dir.file(base), testsupport::ReadFile(testsupport::FixturePath(name)));
        pack.AddFile(dir.file(base).c_str());
    }
    EXPECT_TRUE(stream.Open(&pack, "pluck-pcm16.wav"));
    EXPECT_TRUE(stream.Open(&pack, "message.oga"));
    stream.PlayLoop(0, 0);
    ASSERT_TRUE(WaitRefills(2));
    EXPECT_TRUE(stream.GetBuffer()->IsLooping());
    EXPECT_FALSE(stream.Open(&pack, "sdl-sample-msadpcm.wav"));  // cannot seek, so cannot stream
    EXPECT_FALSE(stream.Open(&pack, "none.ogg"));
    EXPECT_EQ(stream.GetState(), STREAM_STOPPED);
    // Without a device the music is silent, and opening still succeeds.
    stream.Release();
    dsound.Release();
    EXPECT_TRUE(stream.Open(&pack, "message.oga"));
    stream.Play(0);
    EXPECT_EQ(stream.GetState(), STREAM_STOPPED);
    EXPECT_EQ(stream.GetPlayTimeMs(), 0);
}

}  // namespace
