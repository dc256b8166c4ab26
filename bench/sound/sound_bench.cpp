// The mixer's cost for a second of output with every voice the game can have at once (16 effect
// channels, 2 music tracks, a voice) beside a plain copy of the same bytes; the decoders beside SDL's
// own WAV loader and libvorbisfile's ov_read alone, each with its ratio to its peer ("x_PEER", time a
// pass); and the latency from a Play to its first sample on the real device.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/file/file.h"
#include "engine/sound/wave_decode.h"
#include "platform/sound.h"

namespace {

using benchpeer::PassClock;
using benchpeer::RecordPeer;
using benchpeer::ReportRatio;

std::string ReadFixture(const char* relative) {
    std::ifstream in(std::string(ZERAL_SOURCE_DIR) + "/tests/fixtures/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int16_t> Sine(int frames, int channels, double hz, int rate) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        int16_t v = static_cast<int16_t>(3000 * std::sin(6.283185307 * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

struct Voices {
    std::vector<platform::SoundBuffer*> buffers;
    size_t bytesPerSecond = 0;  // what the voices hold for one second of output
    ~Voices() {
        for (auto* b : buffers)
            delete b;
    }
    void Add(platform::SoundDevice* device, platform::PcmFormat format, int volume) {
        std::vector<int16_t> pcm = Sine(format.rate * 2, format.channels, 440, format.rate);
        platform::SoundBuffer* b = platform::SoundBuffer::Create(device, format, pcm.size() * 2, false);
        b->Write(0, pcm.data(), b->GetSize());
        b->SetVolume(volume);
        b->Play(true);
        buffers.push_back(b);
        bytesPerSecond += static_cast<size_t>(format.rate) * format.channels * 2;
    }
};

void BM_CopyPeer(benchmark::State& state) {
    // The same bytes the mixer reads for a second of its 19 voices.
    const size_t bytes = 17 * 22050 * 2 + 2 * 44100 * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    PassClock clock;
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    RecordPeer(state, clock, "copy");
}
BENCHMARK(BM_CopyPeer)->Unit(benchmark::kMillisecond);

void BM_MixOneSecond(benchmark::State& state) {
    platform::SoundDevice* device = platform::OpenSoundDevice(true);
    {
        Voices voices;
        for (int i = 0; i < 16; ++i)
            voices.Add(device, {1, 22050, 16}, -600);  // effects: resampled mono
        voices.Add(device, {2, 44100, 16}, -300);      // music A and B
        voices.Add(device, {2, 44100, 16}, -900);
        voices.Add(device, {1, 22050, 16}, 0);  // the voice
        std::vector<int16_t> out(44100 * 2);
        PassClock clock;
        for (auto _ : state) {
            platform::MixSound(device, out.data(), 44100);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * voices.bytesPerSecond));
        state.SetLabel("19 voices, 1 s of output a pass");
        // A pass is one second of output: its share of one core, in per cent (the goal is under 2).
        state.counters["core_pct"] = clock.SecondsPerPass(state) * 100;
        ReportRatio(state, clock, "copy");
    }
    platform::CloseSoundDevice();
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

template <class Decoder>
void DecodeWith(benchmark::State& state, const std::string& file, const char* peer) {
    if (file.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    std::vector<uint8_t> out;
    size_t decoded = 0;
    PassClock clock;
    for (auto _ : state) {
        CFile f;
        f.OpenMemory(file.data(), file.size());
        Decoder decoder;
        if (!decoder.Open(&f)) {
            state.SkipWithError("does not open");
            return;
        }
        out.resize(decoder.GetTotal());
        decoded = decoder.Read(out.data(), decoder.GetTotal());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
    ReportRatio(state, clock, peer);
}

void BM_AdpcmSdlLoader(benchmark::State& state) {
    std::string file = ReadFixture("wav/sdl-sample-msadpcm.wav");
    size_t decoded = 0;
    PassClock clock;
    for (auto _ : state) {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &buffer,
                            &length)) {
            state.SkipWithError("SDL cannot load it");
            return;
        }
        decoded = length;
        SDL_FreeWAV(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
    RecordPeer(state, clock, "sdl_loader");
}
BENCHMARK(BM_AdpcmSdlLoader);

void BM_AdpcmOurs(benchmark::State& state) {
    DecodeWith<CWaveDecodeADPCM>(state, ReadFixture("wav/sdl-sample-msadpcm.wav"), "sdl_loader");
}
BENCHMARK(BM_AdpcmOurs);

struct Memory {
    const std::string* bytes;
    size_t at;
};

void BM_VorbisOvReadAlone(benchmark::State& state) {
    std::string file = ReadFixture("ogg/complete.oga");
    ov_callbacks callbacks{
        [](void* p, size_t size, size_t count, void* source) -> size_t {
            Memory* m = static_cast<Memory*>(source);
            size_t n = std::min(size * count, m->bytes->size() - m->at);
            std::memcpy(p, m->bytes->data() + m->at, n);
            m->at += n;
            return n / size;
        },
        [](void* source, ogg_int64_t offset, int whence) -> int {
            Memory* m = static_cast<Memory*>(source);
            int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                                : static_cast<int64_t>(m->bytes->size());
            m->at = static_cast<size_t>(base + offset);
            return 0;
        },
        nullptr, [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->at); }};
    std::vector<char> out(1 << 20);
    size_t decoded = 0;
    PassClock clock;
    for (auto _ : state) {
        Memory m{&file, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) < 0) {
            state.SkipWithError("does not open");
            return;
        }
        decoded = 0;
        int section = 0;
        long got;
        while ((got = ov_read(&vf, out.data(), 65536, 0, 2, 1, &section)) > 0)
            decoded += static_cast<size_t>(got);
        ov_clear(&vf);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
    RecordPeer(state, clock, "ov_read");
}
BENCHMARK(BM_VorbisOvReadAlone);

void BM_VorbisOurs(benchmark::State& state) {
    DecodeWith<CWaveDecodeOgg>(state, ReadFixture("ogg/complete.oga"), "ov_read");
}
BENCHMARK(BM_VorbisOurs);

// From a Play to the first of its samples in the device's output, on the real device (SDL's disk
// driver, paced as a sound card): the mixer takes a Play up at its next callback, so at most one
// period. The time is the latency itself.
void BM_PlayToFirstSample(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    platform::SoundDevice* device = platform::OpenSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!device) {
        state.SkipWithError("the disk driver did not open");
        return;
    }
    {
        std::vector<int16_t> pcm = Sine(4410, 2, 440, 44100);
        std::unique_ptr<platform::SoundBuffer> buffer(platform::SoundBuffer::Create(
            device, {2, 44100, 16}, static_cast<uint32_t>(pcm.size() * 2), false));
        buffer->Write(0, pcm.data(), buffer->GetSize());
        double worst = 0;
        int pass = 0;
        for (auto _ : state) {
            buffer->Stop();
            buffer->SetPosition(0);
            // Plays come at any point of a period, as the game's do: not right after a callback.
            std::this_thread::sleep_for(std::chrono::microseconds((pass++ * 7919) % 23000));
            const auto start = std::chrono::steady_clock::now();
            buffer->Play(false);
            while (buffer->GetPosition() == 0 && buffer->IsPlaying()) {
            }
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(waited.count());
            worst = std::max(worst, waited.count());
        }
        buffer->Stop();
        const int period = platform::SoundPeriodFrames(device);
        state.counters["period_ms"] = 1000.0 * period / 44100;
        state.counters["worst_ms"] = worst * 1000;
    }
    platform::CloseSoundDevice();
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
