#include "platform/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/sound.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The containers and codecs of the movies the game plays; FFmpeg probes nothing else.
const char kFormats[] = "mpeg,mpegvideo,avi,asf,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg";
const char kCodecs[] =
    "mpeg1video,mpeg2video,mpeg4,msmpeg4v1,msmpeg4v2,msmpeg4,wmv1,wmv2,wmv3,vc1,h264,mjpeg,cinepak,"
    "theora,vp8,vp9,mp1,mp2,mp3,mp3float,mp2float,aac,ac3,wmav1,wmav2,vorbis,opus,pcm_s16le,pcm_u8,"
    "adpcm_ms,adpcm_ima_wav";
const int kQueueFrames = 4;
// The sound ring: half a second of 44,100 Hz 16-bit stereo.
const uint32_t kRingBytes = 44100 / 2 * 4;
const int64_t kMaxPixels = 32 * 1024 * 1024;

struct VideoFrame {
    std::vector<uint32_t> pixels;
    int64_t ptsMs = 0;
};

int64_t ToMs(int64_t ts, AVRational base) {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(ts, base, AVRational{1, 1000});
}

}  // namespace

struct MoviePlayer::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int width = 0, height = 0;
    int64_t startMs = 0;  // the start position, from the file's first time stamp
    int64_t baseMs = 0;   // the file's first time stamp

    SoundBuffer* sound = nullptr;
    uint64_t written = 0;  // bytes of sound written into the ring
    uint64_t played = 0;   // bytes the mixer has played of them
    uint32_t lastCursor = 0;
    bool soundStarted = false;

    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;  // a frame queued or taken, the end, or the stop
    std::deque<VideoFrame> queue;
    VideoFrame shown;
    bool stop = false;
    bool videoEnded = false;  // the decoder has queued its last frame
    bool audioEnded = false;  // the decoder has written its last sound
    bool damaged = false;
    bool running = false;
    Clock::time_point startTime;

    ~State() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
        if (sound) sound->Stop();
        delete sound;
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    int64_t ElapsedMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime).count();
    }

    void Report(const char* what) {
        std::lock_guard<std::mutex> guard(lock);
        if (!damaged) std::fprintf(stderr, "movie: %s; the movie ends here\n", what);
        damaged = true;
    }

    // The mixer's progress through the ring, in bytes since the start (lock held).
    void TrackPlayed() {
        if (!sound) return;
        const uint32_t cursor = sound->GetPosition();
        played += (cursor + kRingBytes - lastCursor) % kRingBytes;
        lastCursor = cursor;
        if (played > written) played = written;
    }

    bool OpenCodec(int index, AVCodecContext** out) {
        AVStream* stream = format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return false;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context) return false;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "codec_whitelist", kCodecs, 0);
        // Damage in the file stops the decoder instead of being painted over.
        av_dict_set(&options, "err_detect", "crccheck+bitstream+buffer+explode", 0);
        if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
            avcodec_open2(context, codec, &options) < 0) {
            av_dict_free(&options);
            avcodec_free_context(&context);
            return false;
        }
        av_dict_free(&options);
        context->pkt_timebase = stream->time_base;
        *out = context;
        return true;
    }

    bool OpenAudio(SoundDevice* device) {
        if (!audio || !device) return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, SOUND_RATE, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            return false;
        sound = SoundBuffer::Create(device, PcmFormat{2, SOUND_RATE, 16}, kRingBytes, false);
        return sound != nullptr;
    }

    // Queues a decoded picture, waiting while the queue is full. false: stop.
    bool QueuePicture() {
        int64_t pts = ToMs(frame->best_effort_timestamp, format->streams[videoIndex]->time_base);
        if (pts != AV_NOPTS_VALUE) pts -= baseMs;
        if (pts != AV_NOPTS_VALUE && pts < startMs) return true;
        VideoFrame out;
        out.ptsMs = pts == AV_NOPTS_VALUE ? 0 : pts - startMs;
        out.pixels.resize(size_t(width) * size_t(height));
        scaler =
            sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                 height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return true;
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        int pitches[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stop || int(queue.size()) < kQueueFrames; });
        if (stop) return false;
        queue.push_back(std::move(out));
        changed.notify_all();
        return true;
    }

    // Writes resampled sound into the ring, waiting for room. false: stop.
    bool WriteSound(const uint8_t* bytes, uint32_t size) {
        while (size > 0) {
            std::unique_lock<std::mutex> guard(lock);
            TrackPlayed();
            const uint32_t room = kRingBytes - 4 - uint32_t(written - played);
            if (room == 0) {
                // The mixer plays a few milliseconds at a time; waiting on the stop is never busy.
                changed.wait_for(guard, std::chrono::milliseconds(5), [&] { return stop; });
                if (stop) return false;
                continue;
            }
            if (stop) return false;
            const uint32_t n = std::min(room, size);
            uint32_t at = uint32_t(written % kRingBytes);
            const uint32_t first = std::min(n, kRingBytes - at);
            sound->Write(at, bytes, first);
            if (n > first) sound->Write(0, bytes + first, n - first);
            written += n;
            bytes += n;
            size -= n;
            // What is not written yet plays as silence, never as the ring's old sound.
            const uint32_t rest = kRingBytes - uint32_t(written - played);
            at = uint32_t(written % kRingBytes);
            const uint32_t quiet = std::min(rest, kRingBytes - at);
            sound->Silence(at, quiet);
            if (rest > quiet) sound->Silence(0, rest - quiet);
            if (running && !soundStarted) {
                sound->Play(true);
                soundStarted = true;
            }
        }
        return true;
    }

    bool DecodeAudio() {
        int64_t pts = ToMs(frame->best_effort_timestamp, format->streams[audioIndex]->time_base);
        if (pts != AV_NOPTS_VALUE) pts -= baseMs;
        int skip = 0;  // samples before the start position
        if (pts != AV_NOPTS_VALUE && pts < startMs)
            skip = int(std::min<int64_t>(frame->nb_samples, (startMs - pts) * frame->sample_rate / 1000));
        if (skip >= frame->nb_samples) return true;
        const int most = swr_get_out_samples(resampler, frame->nb_samples);
        if (most <= 0) return true;
        std::vector<uint8_t> out(size_t(most) * 4);
        uint8_t* planes[1] = {out.data()};
        const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
        std::vector<const uint8_t*> moved;
        if (skip > 0) {
            const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
            const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
            const int channels = frame->ch_layout.nb_channels;
            for (int c = 0; c < (planar ? channels : 1); ++c)
                moved.push_back(frame->extended_data[c] + size_t(skip) * bytes * (planar ? 1 : channels));
            in = moved.data();
        }
        const int got = swr_convert(resampler, planes, most, in, frame->nb_samples - skip);
        if (got <= 0) return true;
        return WriteSound(out.data(), uint32_t(got) * 4);
    }

    // Sends one packet (null: the end) to a decoder and takes every frame it gives. false: stop or a
    // damaged stream.
    bool Decode(AVCodecContext* context, const AVPacket* p, bool isVideo) {
        const int sent = avcodec_send_packet(context, p);
        if (sent < 0 && sent != AVERROR_EOF) {
            Report("the file is damaged");
            return false;
        }
        for (;;) {
            const int r = avcodec_receive_frame(context, frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0 || frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) {
                av_frame_unref(frame);
                Report("the file is damaged");
                return false;
            }
            const bool go = isVideo ? QueuePicture() : (!sound || DecodeAudio());
            av_frame_unref(frame);
            if (!go) return false;
        }
    }

    void Work() {
        bool ok = true;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (stop) return;
            }
            const int r = av_read_frame(format, packet);
            if (r == AVERROR_EOF) break;
            if (r < 0) {
                Report("the file cannot be read to its end");
                ok = false;
                break;
            }
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                av_packet_unref(packet);
                Report("the file is damaged");
                ok = false;
                break;
            }
            if (packet->stream_index == videoIndex && video)
                ok = Decode(video, packet, true);
            else if (packet->stream_index == audioIndex && audio)
                ok = Decode(audio, packet, false);
            av_packet_unref(packet);
            if (!ok) break;
        }
        if (ok && format->pb && format->pb->error < 0) Report("the file cannot be read to its end");
        if (ok && video) Decode(video, nullptr, true);
        if (ok && audio) Decode(audio, nullptr, false);
        std::lock_guard<std::mutex> guard(lock);
        videoEnded = audioEnded = true;
        changed.notify_all();
    }
};

MoviePlayer* MoviePlayer::Open(const std::string& hostPath, SoundDevice* device, int width, int height,
                               std::string* error) {
    auto fail = [&](const char* why) -> MoviePlayer* {
        if (error) *error = why;
        return nullptr;
    };
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return fail("bad output size");
    av_log_set_level(AV_LOG_QUIET);
    State* s = new State;
    MoviePlayer* player = new MoviePlayer;
    player->m = s;
    s->width = width;
    s->height = height;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    av_dict_set(&options, "err_detect", "crccheck+bitstream+buffer+explode", 0);
    // The path is a local file, whatever it looks like.
    const std::string url = "file:" + hostPath;
    const int opened = avformat_open_input(&s->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        delete player;
        return fail("cannot open the file");
    }
    if (avformat_find_stream_info(s->format, nullptr) < 0) {
        delete player;
        return fail("cannot read the file's streams");
    }
    s->videoIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    s->audioIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (s->videoIndex >= 0 && !s->OpenCodec(s->videoIndex, &s->video)) s->videoIndex = -1;
    if (s->audioIndex >= 0 && !s->OpenCodec(s->audioIndex, &s->audio)) s->audioIndex = -1;
    if (s->videoIndex < 0 && s->audioIndex < 0) {
        delete player;
        return fail("no stream that can be played");
    }
    if (s->audio && !s->OpenAudio(device)) {
        // Without a device (or a sound that cannot be converted) the movie plays silent.
        avcodec_free_context(&s->audio);
        s->audioIndex = -1;
    }
    if (s->format->start_time != AV_NOPTS_VALUE) s->baseMs = ToMs(s->format->start_time, AV_TIME_BASE_Q);
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) {
        delete player;
        return fail("out of memory");
    }
    return player;
}

MoviePlayer::~MoviePlayer() {
    delete m;
}

void MoviePlayer::SetVolume(int hundredthsDb) {
    if (m->sound) m->sound->SetVolume(hundredthsDb);
}

bool MoviePlayer::Seek(int64_t ms) {
    if (m->running || ms < 0) return false;
    m->startMs = ms;
    if (ms == 0) return true;
    const int64_t ts = av_rescale_q(ms + m->baseMs, AVRational{1, 1000}, AV_TIME_BASE_Q);
    if (avformat_seek_file(m->format, -1, INT64_MIN, ts, ts, 0) < 0) return false;
    if (m->video) avcodec_flush_buffers(m->video);
    if (m->audio) avcodec_flush_buffers(m->audio);
    return true;
}

void MoviePlayer::Run() {
    if (m->running) return;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->running = true;
        m->startTime = Clock::now();
        if (!m->video) m->videoEnded = true;
        if (!m->sound) m->audioEnded = true;
    }
    m->thread = std::thread([this] { m->Work(); });
}

int MoviePlayer::Poll(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m->lock);
    if (!m->running) return 0;
    auto finished = [&] {
        if (m->damaged) return true;
        if (!m->videoEnded || !m->audioEnded || !m->queue.empty()) return false;
        m->TrackPlayed();
        return m->played >= m->written;
    };
    auto due = [&] { return !m->queue.empty() && m->queue.front().ptsMs <= m->ElapsedMs(); };
    if (finished() || due()) return finished();
    // Wait for the next frame's time, the end or the timeout, whichever is first.
    int64_t wait = timeoutMs;
    if (!m->queue.empty())
        wait = std::min<int64_t>(wait, std::max<int64_t>(0, m->queue.front().ptsMs - m->ElapsedMs()));
    m->changed.wait_for(guard, std::chrono::milliseconds(wait), [&] { return m->damaged || due(); });
    const int done = finished();
    if (done && m->sound) m->sound->Stop();
    return done;
}

const uint32_t* MoviePlayer::TakeFrame(int64_t* ptsMs) {
    std::lock_guard<std::mutex> guard(m->lock);
    bool taken = false;
    const int64_t now = m->running ? m->ElapsedMs() : 0;
    while (!m->queue.empty() && m->queue.front().ptsMs <= now) {
        m->shown = std::move(m->queue.front());
        m->queue.pop_front();
        taken = true;
    }
    if (!taken) return nullptr;
    m->changed.notify_all();
    if (ptsMs) *ptsMs = m->shown.ptsMs;
    return m->shown.pixels.data();
}

int MoviePlayer::Width() const {
    return m->width;
}
int MoviePlayer::Height() const {
    return m->height;
}
bool MoviePlayer::HasAudio() const {
    return m->sound != nullptr;
}
bool MoviePlayer::HasVideo() const {
    return m->video != nullptr;
}
bool MoviePlayer::Damaged() const {
    std::lock_guard<std::mutex> guard(m->lock);
    return m->damaged;
}

}  // namespace platform
