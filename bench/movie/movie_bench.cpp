// A movie of 800 x 600 at 30 frames a second, 2 seconds, made here by the project's encoder:
// - MovieDecodeAndPresent: decoded by the player with no clock and each frame presented (copied into
//   the frame surface as the movie object does), per frame, beside FFmpeg's own decode of the same
//   frames (the floor: open, demux and decode, no conversion); both on the processor time of the whole
//   process, since the player decodes on a thread of its own. Counters: ms a frame, ffmpeg_ms, and
//   x_ffmpeg (ours over the floor).
// - MoviePlaysInRealTime: the movie with its sound played as the game plays it (CDShow polled once a
//   frame, each poll waiting 4 ms at most, the sound into the mixer of a real device over SDL's disk
//   driver): cores (processor time over the wall time: under 1 is under one core), shown and dropped
//   (frames the clock passed before they could be shown: late ones).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdarg>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/draw/memory_surface.h"
#include "engine/movie/dshow.h"
#include "engine/sound/dsound.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "tools/movie/movie_writer.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFps = 30, kFrames = 60;

double ProcessMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The movie, written once into a scratch folder; empty when it could not be made.
const std::string& MoviePath(bool audio) {
    static std::string paths[2];
    std::string& path = paths[audio ? 1 : 0];
    if (!path.empty()) return path;
    // The scratch folder goes with the program.
    static struct Scratch {
        std::string folder;
        Scratch() {
            char name[] = "/tmp/zeral-bench-movie-XXXXXX";
            if (mkdtemp(name)) folder = name;
        }
        ~Scratch() {
            if (folder.empty()) return;
            for (const char* file : {"/Sound.mpg", "/Silent.mpg"})
                std::remove((folder + file).c_str());
            rmdir(folder.c_str());
        }
    } scratch;
    const std::string& folder = scratch.folder;
    if (folder.empty()) return path;
    movie::MovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.fps = kFps;
    spec.frames = kFrames;
    spec.audio = audio;
    // Gradients and a checkerboard that move, so that every picture costs the decoder something at
    // the rate a movie of this size is encoded at.
    spec.pixel = [](int n, int x, int y) -> uint32_t {
        const uint32_t r = uint32_t(x / 4 + 3 * n) & 0xFF, g = uint32_t(y / 3 + n) & 0xFF;
        const uint32_t b = (((x + 2 * n) / 16 + y / 16) & 1) ? 200 : 40;
        return r << 16 | g << 8 | b;
    };
    const std::string candidate = folder + (audio ? "/Sound.mpg" : "/Silent.mpg");
    std::string error;
    // The muxer's notes on so large pictures at the encoder's fixed rate are no failure.
    av_log_set_callback([](void*, int, const char*, va_list) {});
    if (movie::WriteMpeg(candidate, spec, &error)) path = candidate;
    av_log_set_callback(av_log_default_callback);
    return path;
}

struct FrameSurface {
    CMemorySurface surface;
    FrameSurface() { surface.Create(kWidth, kHeight, SK_TEXTURE); }
    // What the movie object does with a frame that fell due.
    void Present(const uint32_t* pixels) {
        if (!surface.Lock()) return;
        uint32_t* out = surface.GetPixels();
        const int pitch = surface.GetPitch();
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(out + size_t(y) * pitch, pixels + size_t(y) * kWidth, size_t(kWidth) * 4);
        surface.Unlock();
        benchmark::DoNotOptimize(out);
    }
};

// The floor: FFmpeg decodes every picture of the file. The frames decoded, -1 on failure.
int FfmpegDecode(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    int frames = -1;
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec =
        index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    if (codec && (context = avcodec_alloc_context3(codec)) &&
        avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) >= 0 && packet && frame) {
        frames = 0;
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                ++frames;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

// Ours: the player decodes with no clock and each frame is presented. The frames presented, -1 when
// the movie did not open.
int PlayerDecodeAndPresent(const std::string& path, FrameSurface& out) {
    platform::MoviePlayer* player = platform::MoviePlayer::Open(path, nullptr, kWidth, kHeight, nullptr);
    if (!player) return -1;
    player->RunUnpaced();
    int frames = 0;
    for (bool ended = false; !ended;) {
        ended = player->Poll(4) != 0;
        if (const uint32_t* pixels = player->TakeFrame()) {
            out.Present(pixels);
            ++frames;
        }
    }
    delete player;
    return frames;
}

void MovieDecodeAndPresent(benchmark::State& state) {
    const std::string& path = MoviePath(false);
    if (path.empty()) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    FrameSurface surface;
    double oursMs = 0, floorMs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double begin = ProcessMs();
        const int ours = PlayerDecodeAndPresent(path, surface);
        const double middle = ProcessMs();
        state.PauseTiming();
        const double floorBegin = ProcessMs();
        const int theirs = FfmpegDecode(path);
        floorMs += ProcessMs() - floorBegin;
        oursMs += middle - begin;
        state.ResumeTiming();
        if (ours != kFrames || theirs != kFrames) {
            state.SkipWithError("not every frame was decoded");
            return;
        }
        frames += ours;
    }
    const double n = frames ? double(frames) : 1;
    state.counters["ms"] = oursMs / n;
    state.counters["ffmpeg_ms"] = floorMs / n;
    state.counters["x_ffmpeg"] = floorMs > 0 ? oursMs / floorMs : 0;
    state.SetItemsProcessed(frames);
}
BENCHMARK(MovieDecodeAndPresent)->Unit(benchmark::kMillisecond);

void MoviePlaysInRealTime(benchmark::State& state) {
    const std::string& path = MoviePath(true);
    if (path.empty()) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    // A real device that takes the sound at a sound card's pace, into nothing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    platform::SoundDevice* device = platform::OpenSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!device) {
        state.SkipWithError("no sound device");
        return;
    }
    SetWaveDevice(device, 0);
    FrameSurface surface;
    double cpuMs = 0, wallMs = 0;
    int64_t shown = 0, movies = 0;
    for (auto _ : state) {
        CDShow show;
        if (!show.OpenFile(path.c_str(), kWidth, kHeight)) {
            state.SkipWithError("the movie did not open");
            break;
        }
        show.SetVolume(256);
        const auto wallBegin = std::chrono::steady_clock::now();
        const double cpuBegin = ProcessMs();
        show.Run();
        // The movie object's update, once a frame of the game's loop (which does nothing else).
        for (bool ended = false; !ended;) {
            ended = show.IsComplete() != 0;
            if (const uint32_t* pixels = show.TakeFrame()) {
                surface.Present(pixels);
                ++shown;
            }
        }
        show.Release();
        cpuMs += ProcessMs() - cpuBegin;
        wallMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBegin).count();
        ++movies;
    }
    SetWaveDevice(nullptr, 0);
    platform::CloseSoundDevice();
    if (!movies) return;
    state.counters["cores"] = wallMs > 0 ? cpuMs / wallMs : 0;
    state.counters["cpu_ms_per_frame"] = cpuMs / double(movies * kFrames);
    state.counters["shown"] = double(shown) / double(movies);
    state.counters["dropped"] = double(movies * kFrames - shown) / double(movies);
}
// Each pass is the movie's two seconds of real time.
BENCHMARK(MoviePlaysInRealTime)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
