// Whole sounds, the sound cache and the device, on a device the test pulls samples from.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave.h"
#include "engine/sound/wave_decode.h"
#include "engine/sound/wave_manager.h"
#include "engine/sound/wave_stream.h"
#include "platform/sound.h"
#include "tests/engine/sound/riff.h"
#include "tests/support/test_support.h"

namespace {

using namespace soundtest;

// 16-bit mono at the device's rate: what the mixer puts out is the sound itself, on both sides.
std::string Mono16(int frames, int base = 100) {
    // Sample i holds base + i, so a value read back tells its place in the sound: with base 100,
    // frame 1000 reads 1100. The tests of pausing and looping rest on this.
    std::string data;
    for (int i = 0; i < frames; ++i)
        Put16(data, static_cast<uint16_t>(base + i));
    return Riff(Chunk("fmt ", PcmFmt(1, 44100, 16)) + Chunk("data", data));
}

// Joins a sound device, an archive and a temporary folder for each test. A test adds files with
// Member, loads them through pack, and then calls Pull to hear what the mixer gives. Members are
// destroyed in reverse order, so the pack goes before the folder that holds its files.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform device has to be open before dsound.Init, whose success is what
        // g_waveDevice shows.
        platform::OpenSoundDevice(true);
        ASSERT_TRUE(dsound.Init(nullptr, 0));
        ASSERT_TRUE(g_waveDevice);
        pack.Init();
    }
    void TearDown() override { dsound.Release(); }
    // Adds a member to the test's archive folder.
    void Member(const std::string& name, const std::string& bytes) {
        // The file is written before it is added, since the pack takes it by its full path. Tests
        // then ask for it by the bare name, such as "se01.wav".
        testsupport::WriteFile(dir.file(name), bytes);
        pack.AddFile(dir.file(name).c_str());
    }
    // Mixes the next frames and returns them as interleaved left and right samples, two for each
    // frame, so element 0 is the left side of the first frame. Each call moves the playing sounds
    // on: after Pull(1000), Pull(1) gives frame 1000.
    std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        platform::MixSound(g_waveDevice, out.data(), frames);
        return out;
    }
    CDSound dsound;
    testsupport::TempDir dir;
    CPack pack;
};

TEST(VolumeLaw, HundredthsOfADecibel) {
    // The law is 2000 x log10(volume / 256), cut toward zero: 192 gives -249.88 and so -249, where
    // rounding would give -250. Zero and negative volumes have no logarithm and take the floor of
    // -10000.
    struct {
        int volume, attenuation;
    } cases[] = {{256, 0}, {192, -249}, {128, -602}, {64, -1204}, {1, -4816}, {0, -10000}, {-5, -10000}};
    for (auto c : cases)
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(SoundTest, SetVolumeReachesTheBuffer) {
    Member("se01.wav", Mono16(100));
    CWave wave;
    ASSERT_TRUE(wave.Load(&pack, "se01.wav", nullptr));
    EXPECT_EQ(wave.GetVolume(), 256);
    EXPECT_EQ(wave.GetBuffer()->GetVolume(), 0);
    // The row of 256 comes last to show that a buffer brought down to silence returns to full
    // volume.
    for (auto c : {std::pair<int, int>{128, -602}, {0, -10000}, {-5, -10000}, {256, 0}}) {
        EXPECT_EQ(wave.SetVolume(c.first), 1);
        EXPECT_EQ(wave.GetBuffer()->GetVolume(), c.second);
    }
    // One channel of 2 bytes makes a block of 2, and 44100 blocks a second make 88200 bytes.
    EXPECT_EQ(wave.GetBytesPerSecond(), 88200u);
    EXPECT_EQ(wave.GetBlockAlign(), 2);
}

TEST_F(SoundTest, EveryKindLoadsAndWhatIsNoSoundFailsAndLeavesTheStreamAtItsStart) {
    // One sample for each of plain PCM, MS-ADPCM and Ogg Vorbis. LoadFromFile is given no name, so
    // the kind has to be found from the bytes.
    for (const char* name : {"wav/pluck-pcm16.wav", "wav/sdl-sample-msadpcm.wav", "ogg/bell.oga"}) {
        std::string bytes = testsupport::ReadFile(testsupport::FixturePath(name));
        CFile file;
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        CWave wave;
        EXPECT_TRUE(wave.LoadFromFile(&file, nullptr)) << name;
        EXPECT_TRUE(wave.GetBuffer()) << name;
    }
    // Behind 8 bytes of something else, a text and a 24-bit file are no sound the player plays.
    for (std::string body : {std::string("just some text, no sound at all"),
                             testsupport::ReadFile(testsupport::FixturePath("wav/pluck-pcm24.wav"))}) {
        std::string bytes = "PREFIX00" + body;
        CFile file;
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        // The sound starts at 8 rather than 0, so a loader that rewinds to the start of the file
        // after a failed try, instead of to where it was handed the stream, is caught by the Tell
        // below.
        file.Seek(8, CFile::SEEK_FROM_START);
        CWave wave;
        EXPECT_FALSE(wave.LoadFromFile(&file, nullptr));
        EXPECT_EQ(file.Tell(), 8u);
    }
    CWave missing;
    EXPECT_FALSE(missing.Load(&pack, "none.wav", nullptr));
}

TEST_F(SoundTest, ASoundNoDecoderPlaysIsNamedOnceWithWhy) {
    // A plain block of data shared by the rows, so that what differs between them is the format
    // chunk or the order of the chunks.
    const std::string data = Chunk("data", std::string(64, '\0'));
    // Bytes 2 and 3 of a format chunk are the channel count, low byte first, here overwritten with
    // 3. The explicit length of 2 is needed because the text holds a zero byte, at which a plain
    // literal would end.
    const std::string three = AdpcmFmt(1, 22050, 500).replace(2, 2, std::string("\3\0", 2));
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // empty: not named
    } cases[] = {
        {"deep.wav", testsupport::ReadFile(testsupport::FixturePath("wav/pluck-pcm24.wav")),
         "24 bits a sample (8 or 16 are played)"},
        {"three.wav", Riff(Chunk("fmt ", Fmt(1, 3, 8000, 48000, 6, 16)) + data), "3 channels"},
        {"float.wav", Riff(Chunk("fmt ", Fmt(3, 2, 8000, 64000, 8, 32)) + data),
         "it is IEEE float (format 3); the player reads plain PCM (format 1) of 8 or 16 bits, MS-ADPCM and "
         "Ogg "
         "Vorbis"},
        {"extensible.wav",
         Riff(Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 32000, 4, 16, std::string(24, '\0'))) + data),
         "it is WAVE_FORMAT_EXTENSIBLE, format 0 of 16 bits in 2 channels at 8000 Hz; the player reads"},
        {"short-extensible.wav", Riff(Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 32000, 4, 16, "ab")) + data),
         "it is WAVE_FORMAT_EXTENSIBLE; the player reads"},
        {"ffmpeg-96k.wav", testsupport::ReadFile(testsupport::FixturePath("wav-writers/ext-pcm16-96k.wav")),
         "it is WAVE_FORMAT_EXTENSIBLE, PCM of 16 bits in 1 channel at 96000 Hz; the player reads plain PCM "
         "(format 1) of 8 or 16 bits, MS-ADPCM and Ogg Vorbis"},
        {"sox-24.wav", testsupport::ReadFile(testsupport::FixturePath("wav-writers/ext-pcm24.wav")),
         "it is WAVE_FORMAT_EXTENSIBLE, PCM of 24 bits in 2 channels at 8000 Hz; the player reads"},
        {"ima.wav", testsupport::ReadFile(testsupport::FixturePath("wav-writers/ima-adpcm.wav")),
         "it is IMA ADPCM (format 17); the player reads plain PCM (format 1) of 8 or 16 bits, MS-ADPCM and "
         "Ogg "
         "Vorbis"},
        {"adpcm3.wav", Riff(Chunk("fmt ", three) + data), "3 channels"},
        {"nodata.wav", Riff(Chunk("fmt ", PcmFmt(1, 8000, 8))), "no data chunk"},
        {"datafirst.wav", Riff(data + Chunk("fmt ", PcmFmt(1, 8000, 8))),
         "its data chunk comes before its format chunk; the player reads a WAVE file whose format chunk "
         "comes "
         "first"},
        {"adpcm-datafirst.wav", Riff(data + Chunk("fmt ", AdpcmFmt(1, 22050, 500))),
         "its data chunk comes before its format chunk"},
        {"adpcm-nodata.wav", Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500))), "no data chunk"},
        {"empty.wav", "", "it is empty"},
        {"text.wav", "hello, this is no sound at all",
         "it is no sound the player plays (a WAVE file of PCM or MS-ADPCM, or Ogg Vorbis)"},
        {"nofmt.wav", Riff(Chunk("LIST", "abcd") + data), "it is a damaged WAVE file"},
        {"cut.ogg", testsupport::ReadFile(testsupport::FixturePath("ogg/bell.oga")).substr(0, 40),
         "it is a damaged Ogg file, or one of another codec than Vorbis"},
    };
    for (const Case& c : cases)
        Member(c.name, c.bytes);
    // The record of members already named outlives a single test, so it is emptied here. Otherwise
    // a name reported earlier would stay unmentioned and the search below would fail.
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    // The second round loads every member again into a new CWave: it must fail again but add no
    // second line, so the memory of what was named cannot lie in the wave.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            CWave wave;
            EXPECT_FALSE(wave.Load(&pack, c.name, nullptr)) << c.name;
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Named with the file that holds it.
        const std::string line =
            std::string("sound: \"") + c.name + "\" in \"" + dir.file(c.name) + "\" is not played: ";
        // The first search finds the report. The second starts one character further on, so a hit
        // there can only be a repeat.
        const size_t at = said.find(line);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "named twice";
        // Only the length of why is compared, so a row may give just the beginning of the reason,
        // as "extensible.wav" does when it stops at "the player reads".
        EXPECT_EQ(said.compare(at + line.size(), std::strlen(c.why), c.why), 0) << said;
    }
    // Music streams PCM and Ogg Vorbis only: an MS-ADPCM member says so, once.
    Member("voice.wav", testsupport::ReadFile(testsupport::FixturePath("wav/sdl-sample-msadpcm.wav")));
    testing::internal::CaptureStderr();
    // The record is not emptied before this, but "voice.wav" is a new name and still gets its
    // line. The comparison with the whole captured text shows that the second Open adds nothing.
    for (int round = 0; round < 2; ++round) {
        CWaveStream music;
        EXPECT_FALSE(music.Open(&pack, "voice.wav"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sound: \"voice.wav\" in \"" + dir.file("voice.wav") +
                  "\" is not played: MS-ADPCM, which music cannot stream (PCM or Ogg Vorbis can)\n");
    ForgetReportedMembers();
}

// A data chunk that states more bytes than the file holds: what is there plays, and the member is
// named once as cut short, whether it is played whole or streamed as music.
TEST_F(SoundTest, ASoundCutShortPlaysWhatItHoldsAndIsNamedOnce) {
    // 100 samples make 200 bytes, while the third argument of Chunk below makes the header state
    // 4000.
    std::string frames;
    for (int i = 0; i < 100; ++i)
        Put16(frames, static_cast<uint16_t>(500 + i));
    const std::string fmt = Chunk("fmt ", PcmFmt(1, 44100, 16));
    Member("short.wav", Riff(fmt + Chunk("data", frames, 4000)));
    Member("music.wav", Riff(Chunk("fmt ", PcmFmt(2, 44100, 16)) + Chunk("data", frames, 4000)));
    Member("nothing.wav", Riff(fmt + Chunk("data", "", 4000)));
    // A mono MS-ADPCM block has 7 header bytes, and 249 more make 256, half of the 512 stated. The
    // header carries 2 samples and each further byte 2 more, so the block decodes to 2 + 498 = 500
    // samples, the 1000 bytes expected below.
    Member("adpcm.wav", Riff(Chunk("fmt ", AdpcmFmt(1, 44100, 500)) +
                             Chunk("data", AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12')), 512)));
    // An undamaged sound for comparison: it must load without adding a line to the captured text.
    Member("whole.wav", Mono16(100));
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        CWave wave;
        ASSERT_TRUE(wave.Load(&pack, "short.wav", nullptr));
        ASSERT_TRUE(wave.GetBuffer());
        EXPECT_EQ(wave.GetBuffer()->GetSize(), 200u);
        wave.Play();
        // The wave is still playing when a round ends and it is destroyed. In the second round the
        // first sample is again exactly 500, so the earlier wave must no longer be in the mix.
        EXPECT_EQ(Pull(1)[0], 500);
        CWave none;
        // With no bytes behind the header there is nothing to play and the load fails, yet the
        // only line expected for it is the one about being cut short.
        EXPECT_FALSE(none.Load(&pack, "nothing.wav", nullptr));
        CWave adpcm;
        ASSERT_TRUE(adpcm.Load(&pack, "adpcm.wav", nullptr));
        EXPECT_EQ(adpcm.GetBuffer()->GetSize(), 1000u);
        CWave whole;
        EXPECT_TRUE(whole.Load(&pack, "whole.wav", nullptr));
        CWaveStream music;
        EXPECT_TRUE(music.Open(&pack, "music.wav"));
        // The total counts the bytes present, 200, and not the 4000 stated or the 50 stereo frames
        // they make.
        EXPECT_EQ(music.GetTotal(), 200u);
    }
    const std::string how = " is cut short: its data chunk states ";
    // The lines come in the order of the loads in the first round, and the second round adds none.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sound: \"short.wav\" in \"" + dir.file("short.wav") + "\"" + how +
                  "4000 bytes and the file holds 200 of them\n" + "sound: \"nothing.wav\" in \"" +
                  dir.file("nothing.wav") + "\"" + how + "4000 bytes and the file holds 0 of them\n" +
                  "sound: \"adpcm.wav\" in \"" + dir.file("adpcm.wav") + "\"" + how +
                  "512 bytes and the file holds 256 of them\n" + "sound: \"music.wav\" in \"" +
                  dir.file("music.wav") + "\"" + how + "4000 bytes and the file holds 200 of them\n");
    ForgetReportedMembers();
}

TEST_F(SoundTest, PauseResumesWherePlayStartsOver) {
    Member("se.wav", Mono16(3000));
    CWave wave;
    ASSERT_TRUE(wave.Load(&pack, "se.wav", nullptr));
    wave.Play();
    EXPECT_TRUE(wave.IsPlaying());
    // Plays frames 0 to 999, so the next one due is frame 1000.
    Pull(1000);
    wave.Pause();
    EXPECT_FALSE(wave.IsPlaying());
    // Mixing while paused must not move the position: the sample after Resume is 1100, not 1200.
    Pull(100);
    wave.Resume();
    EXPECT_EQ(Pull(1)[0], 100 + 1000);
    wave.Pause();
    // Play after a pause goes back to frame 0, where Resume would have gone on with frame 1001.
    wave.Play();
    EXPECT_EQ(Pull(1)[0], 100);
    // Played once, it ends by itself; looped, it comes round.
    Pull(3000);
    EXPECT_FALSE(wave.IsPlaying());
    wave.PlayLoop();
    // Exactly one round of 3000 frames, so the next frame is the first again and reads 100.
    Pull(3000);
    EXPECT_TRUE(wave.IsPlaying());
    EXPECT_EQ(Pull(1)[0], 100);
    wave.Pause();
    // Resume has to keep the looping mode as well as the position, so frame 1 follows with 101.
    wave.Resume();
    EXPECT_EQ(wave.GetLoop(), 1);
    EXPECT_EQ(Pull(1)[0], 101);
}

TEST_F(SoundTest, WithoutADeviceSoundsLoadSilent) {
    Member("se.wav", Mono16(100));
    // Takes away the device that SetUp opened and clears g_waveDevice. TearDown calls Release once
    // more, so a repeated Release has to be harmless.
    dsound.Release();
    ASSERT_FALSE(g_waveDevice);
    CWave wave;
    // Loading still succeeds, so callers need no special case for a machine without sound. Play,
    // Stop and Resume then do nothing, and the volume reads 0 even after SetVolume(100).
    EXPECT_TRUE(wave.Load(&pack, "se.wav", nullptr));
    wave.Play();
    EXPECT_EQ(wave.IsPlaying(), 0);
    EXPECT_EQ(wave.SetVolume(100), 0);
    EXPECT_EQ(wave.GetVolume(), 0);
    wave.Stop();
    wave.Resume();
}

TEST_F(SoundTest, TheCacheSharesBySameNameAndPackIgnoringCase) {
    Member("se01.wav", Mono16(50));
    Member("se02.wav", Mono16(50));
    CWaveManager manager;
    CWave* a = manager.Get(&pack, "se01.wav", nullptr);
    CWave* b = manager.Get(&pack, "SE01.WAV", nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(manager.GetRefs(a), 2);
    CPack other;
    other.Init();
    other.AddFile(dir.file("se01.wav").c_str());
    // The same file under the same name, but through another pack, is a separate entry: the pack
    // is part of the key.
    CWave* c = manager.Get(&other, "se01.wav", nullptr);
    EXPECT_NE(c, a);
    manager.Release(a);
    EXPECT_EQ(manager.GetRefs(a), 1);
    // The last reference takes the sound out of the cache, which leaves only c. The pointer a is
    // not used after this.
    manager.Release(a);
    EXPECT_EQ(manager.GetCount(), 1);
    // A null pointer is accepted, so a caller may release the result of a failed Get.
    manager.Release(nullptr);
    // The master volume reaches every cached sound and every new one.
    manager.SetVolume(64);
    EXPECT_EQ(c->GetVolume(), 64);
    CWave* d = manager.Get(&pack, "se02.wav", nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetVolume(), 64);
    EXPECT_EQ(d->GetBuffer()->GetVolume(), -1204);
    EXPECT_EQ(manager.Get(&pack, "missing.wav", nullptr), nullptr);
    EXPECT_EQ(manager.Get(&pack, std::string(80, 'x').c_str(), nullptr), nullptr);
    // Clear empties the cache even though c and d were never released, so pointers from Get must
    // not be used afterwards.
    manager.Clear();
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(SoundTest, AnEchoAddsDelayedTapsToMonoSounds) {
    // 1,000 frames at 1,000 Hz: a delay of 2 ms and two taps 3 ms apart at gains 256 and 128.
    std::string data;
    // At 1,000 Hz one millisecond is one sample, so the delays can be read directly as positions
    // in the result.
    for (int i = 0; i < 4; ++i)
        Put16(data, 1000);
    std::string bytes = Riff(Chunk("fmt ", PcmFmt(1, 1000, 16)) + Chunk("data", data));
    CFile file;
    file.OpenMemory(bytes.data(), bytes.size());
    CWaveDecodePCM decoder;
    ASSERT_TRUE(decoder.Open(&file));
    uint8_t pcm[8];
    ASSERT_EQ(decoder.Read(pcm, 8), 8u);
    // ApplyEcho takes out by reference and puts a new array in it, which the caller must delete.
    // The input is left to its owner, here the stack array pcm.
    uint8_t* out = pcm;
    uint32_t size = 8;
    EchoParams echo{2, 3, 2, 256, 128};
    ASSERT_TRUE(ApplyEcho(decoder.GetFormat(), echo, out, size));
    // 4 samples + 2 x 3 ms + 2 ms = 12 samples.
    ASSERT_EQ(size, 24u);
    std::vector<int> samples;
    for (uint32_t i = 0; i < size; i += 2)
        samples.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
    // The first tap adds 1000 at samples 2 to 5, the second 500 at samples 5 to 8. They meet at
    // sample 5, which gives 1000 + 500 = 1500, and the last three samples stay zero.
    EXPECT_EQ(samples, (std::vector<int>{1000, 1000, 2000, 2000, 1000, 1500, 500, 500, 500, 0, 0, 0}));
    delete[] out;
    // Stereo sounds are left as they are.
    WaveFormat stereo = decoder.GetFormat();
    stereo.channels = 2;
    // out still points at the deleted array and has to be set back to pcm before the next call.
    out = pcm;
    size = 8;
    EXPECT_FALSE(ApplyEcho(stereo, echo, out, size));
}

}  // namespace
