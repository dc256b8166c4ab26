// The MS-ADPCM writer: what it codes, our decoder gives back within the coder's error; SDL's own loader
// takes the file and a plain reference decoder reads the same samples from it, so the file is a
// standard one.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/sound/wave_decode.h"
#include "tests/engine/sound/adpcm_reference.h"
#include "tools/sound/sound_writer.h"

namespace {

std::vector<int16_t> Decode(const std::vector<uint8_t>& file, WaveFormat* format) {
    CFile stream;
    stream.OpenMemory(file.data(), file.size());
    CWaveDecodeADPCM decoder;
    if (!decoder.Open(&stream)) return {};
    *format = decoder.GetFormat();
    std::vector<uint8_t> bytes(decoder.GetTotal());
    bytes.resize(decoder.Read(bytes.data(), decoder.GetTotal()));
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::vector<int16_t> SdlDecode(const std::vector<uint8_t>& file) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &buffer,
                        &length))
        return {};
    std::vector<int16_t> out(length / 2);
    std::memcpy(out.data(), buffer, out.size() * 2);
    SDL_FreeWAV(buffer);
    return out;
}

// Signal over error in decibels across the source's samples.
double SignalToError(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded) {
    double signal = 0, error = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        signal += static_cast<double>(source[i]) * source[i];
        const double d = static_cast<double>(source[i]) - decoded[i];
        error += d * d;
    }
    return 10 * std::log10(signal / (error > 0 ? error : 1));
}

sound::Pcm StereoChord(int frames) {
    sound::Pcm pcm;
    pcm.channels = 2;
    pcm.rate = 44100;
    for (int i = 0; i < frames; ++i) {
        pcm.samples.push_back(static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        pcm.samples.push_back(static_cast<int16_t>(7000 * std::sin(2 * M_PI * 659 * i / 44100.0) +
                                                   2000 * std::sin(2 * M_PI * 2637 * i / 44100.0)));
    }
    return pcm;
}

sound::Pcm TwoFrames() {
    sound::Pcm pcm;
    pcm.samples = {1234, -2345};
    return pcm;
}

TEST(AdpcmWriter, RoundTripsThroughOurDecoderAndAReferenceWithinTheCodersError) {
    struct Case {
        const char* name;
        sound::Pcm pcm;
        int blockAlign;
        int samplesPerBlock;
    };
    const std::vector<Case> cases = {
        {"voice, mono", sound::Voice({220, 260, 200, 240}, 150, 12000, 22050), 512, 1012},
        {"chord, stereo", StereoChord(30000), 1024, 1012},
        {"chord, stereo, small blocks", StereoChord(3001), 256, 244},
        {"two frames", TwoFrames(), 512, 1012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = sound::EncodeAdpcmWav(c.pcm, c.blockAlign);
        ASSERT_FALSE(file.empty());
        WaveFormat format{};
        const std::vector<int16_t> ours = Decode(file, &format);
        EXPECT_EQ(format.channels, c.pcm.channels);
        EXPECT_EQ(static_cast<int>(format.samplesPerSec), c.pcm.rate);
        // Whole blocks come out: the source, then the silence that fills the last block.
        const size_t frames = c.pcm.samples.size() / c.pcm.channels;
        const size_t blocks = (frames + c.samplesPerBlock - 1) / c.samplesPerBlock;
        ASSERT_EQ(ours.size(), blocks * c.samplesPerBlock * c.pcm.channels);
        if (frames > 2) {
            EXPECT_GT(SignalToError(c.pcm.samples, ours), 30.0);
        } else {
            for (size_t i = 0; i < c.pcm.samples.size(); ++i)
                EXPECT_EQ(ours[i], c.pcm.samples[i]) << "the header's frames are exact";
        }
        // The coder settles on the filling within the block: it ends near silence.
        for (size_t i = ours.size() - std::min<size_t>(64, ours.size() - c.pcm.samples.size());
             i < ours.size(); ++i)
            ASSERT_LT(std::abs(ours[i]), 300) << "the filling ends near silence at " << i;
        // SDL's loader takes the file (it drops what the "fact" chunk does not count); a decoder that
        // shifts its predictions as the format does gives the same samples as ours, one for one.
        const std::vector<int16_t> sdl = SdlDecode(file);
        ASSERT_GE(sdl.size(), c.pcm.samples.size()) << SDL_GetError();
        soundtest::AdpcmReference reference;
        ASSERT_TRUE(soundtest::DecodeAdpcmReference(file, &reference));
        ASSERT_EQ(reference.samples.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(reference.samples[i], ours[i]) << "sample " << i;
    }
}

TEST(AdpcmWriter, RefusesWhatCannotBeCoded) {
    sound::Pcm pcm = sound::Tone("sine", 440, 10, 5000, 22050, 1);
    EXPECT_TRUE(sound::EncodeAdpcmWav(pcm, 7).empty()) << "a block without room for a nibble";
    pcm.channels = 3;
    EXPECT_TRUE(sound::EncodeAdpcmWav(pcm, 512).empty());
}

}  // namespace
