#include "platform/movie.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ffmpeg_library.h"
#include "platform/file.h"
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
// The sound ring: a second of 44,100 Hz 16-bit stereo, as far as the file's sound may run ahead of its
// pictures.
const uint32_t kRingBytes = 44100 * 4;
// Compressed pictures read ahead of their turn, at most: as far as the file's pictures may run ahead
// of their sound.
const size_t kMostPendingPackets = 300;
const size_t kMostPendingBytes = 32 * 1024 * 1024;
const int64_t kMaxPixels = 32 * 1024 * 1024;
// The longest Run waits for the first picture before it starts the clock regardless.
const int kPrerollMs = 1000;
// How often a waiting decode thread follows the mixer through the ring, silencing what it played: well
// within the ring's second.
const std::chrono::milliseconds kTendMs(50);
// The reader's buffer for FFmpeg.
const int kReadBuffer = 64 * 1024;

// Set by the first movie opened, before any decode thread starts.
const FfmpegLibrary* av = nullptr;

struct VideoFrame {
    std::vector<uint32_t> pixels;
    int64_t ptsMs = 0;
};

// Whether name is one of the comma-separated names of list.
bool OnList(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; *at;) {
        const char* end = std::strchr(at, ',');
        if (!end) end = at + std::strlen(at);
        if (size_t(end - at) == length && std::strncmp(at, name, length) == 0) return true;
        at = *end ? end + 1 : end;
    }
    return false;
}

int64_t ToMs(int64_t ts, AVRational base) {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av->av_rescale_q(ts, base, AVRational{1, 1000});
}

class FileWindow : public MovieSource {
public:
    FileWindow(File&& file, uint64_t offset, uint64_t size)
        : m_file(std::move(file)), m_offset(offset), m_size(size) {}
    int64_t Read(void* buffer, size_t count) override {
        const uint64_t n = std::min<uint64_t>(count, m_size - m_at);
        if (n == 0) return 0;
        if (!m_file.Seek(m_offset + m_at)) return -1;
        const int64_t got = m_file.Read(buffer, size_t(n));
        if (got > 0) m_at += uint64_t(got);
        return got;
    }
    bool Seek(uint64_t position) override {
        if (position > m_size) return false;
        m_at = position;
        return true;
    }
    uint64_t Size() const override { return m_size; }

private:
    File m_file;
    uint64_t m_offset;
    uint64_t m_size;
    uint64_t m_at = 0;
};

class Memory : public MovieSource {
public:
    Memory(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    int64_t Read(void* buffer, size_t count) override {
        const size_t n = std::min(count, m_size - m_at);
        if (n) std::memcpy(buffer, m_bytes + m_at, n);
        m_at += n;
        return int64_t(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_size) return false;
        m_at = size_t(position);
        return true;
    }
    uint64_t Size() const override { return m_size; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// FFmpeg's read and seek callbacks over a MovieSource.
int ReadSource(void* opaque, uint8_t* buffer, int size) {
    const int64_t got = static_cast<MovieSource*>(opaque)->Read(buffer, size_t(std::max(size, 0)));
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
    MovieSource* source = static_cast<MovieSource*>(opaque);
    if (whence & AVSEEK_SIZE) return int64_t(std::min<uint64_t>(source->Size(), INT64_MAX));
    // FFmpeg's reader turns a relative seek into an absolute one before it calls here.
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            break;
        case SEEK_END:
            base = int64_t(std::min<uint64_t>(source->Size(), INT64_MAX));
            break;
        default:
            return AVERROR(EINVAL);
    }
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > INT64_MAX - base)) return AVERROR(EINVAL);
    const int64_t at = base + offset;
    return source->Seek(uint64_t(at)) ? at : AVERROR(EINVAL);
}

}  // namespace

std::unique_ptr<MovieSource> FileWindowSource(File&& file, uint64_t offset, uint64_t size) {
    return std::make_unique<FileWindow>(std::move(file), offset, size);
}

std::unique_ptr<MovieSource> MemorySource(const uint8_t* bytes, size_t size) {
    return std::make_unique<Memory>(bytes, size);
}

struct MoviePlayer::State {
    AVFormatContext* format = nullptr;
    std::unique_ptr<MovieSource> source;
    AVIOContext* io = nullptr;  // the reader of source, when the movie is no file of its own
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // What the resampler takes: the layout, format and rate of the sound frames it was set up for.
    AVChannelLayout resampledLayout{};
    int resampledFormat = -1;
    int resampledRate = 0;
    std::vector<uint8_t> resampled;  // its output for one frame (decode thread)
    AVPacket* packet = nullptr;
    AVFrame* videoFrame = nullptr;
    AVFrame* audioFrame = nullptr;
    // Pictures read while the frame queue was full, in file order: the decoder reads on to the sound
    // the file holds behind them.
    std::deque<AVPacket*> pendingVideo;
    size_t pendingBytes = 0;
    bool videoBroken = false, audioBroken = false;  // (decode thread)
    int64_t lastPictureMs = 0;                      // the time of the last picture queued (decode thread)
    int width = 0, height = 0;
    int64_t startMs = 0;  // the start position, from the file's first time stamp
    int64_t baseMs = 0;   // the file's first time stamp

    SoundBuffer* sound = nullptr;
    uint64_t written = 0;  // bytes of sound written into the ring
    uint64_t played = 0;   // bytes the mixer has played of them
    uint64_t late = 0;     // bytes of sound still to come whose time the mixer has passed
    uint32_t lastCursor = 0;
    bool soundStarted = false;

    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;  // a frame queued or taken, the end, or the stop
    std::deque<VideoFrame> queue;
    VideoFrame shown;
    // Pixel buffers of frames shown and replaced, for the next pictures: a frame of 800 x 600 is
    // almost 2 MB to allocate and clear.
    std::vector<std::vector<uint32_t>> spare;
    bool stop = false;
    bool videoEnded = false;  // the decoder has queued its last frame
    bool audioEnded = false;  // the decoder has written its last sound
    bool damaged = false;
    bool running = false;
    bool paced = true;
    bool clockStarted = false;  // at the first picture ready, once the movie runs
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
        av->sws_freeContext(scaler);
        av->swr_free(&resampler);
        av->av_channel_layout_uninit(&resampledLayout);
        for (AVPacket*& p : pendingVideo)
            av->av_packet_free(&p);
        av->av_frame_free(&videoFrame);
        av->av_frame_free(&audioFrame);
        av->av_packet_free(&packet);
        av->avcodec_free_context(&video);
        av->avcodec_free_context(&audio);
        av->avformat_close_input(&format);
        if (io) {
            av->av_freep(&io->buffer);
            av->avio_context_free(&io);
        }
    }

    int64_t ElapsedMs() const {
        if (!paced) return INT64_MAX / 2;
        if (!clockStarted) return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime).count();
    }

    void Report(const char* what) {
        std::lock_guard<std::mutex> guard(lock);
        if (!damaged) std::fprintf(stderr, "movie: %s; the movie ends here\n", what);
        damaged = true;
    }

    // The mixer's progress through the ring, in bytes since the start (lock held). What it has played
    // is silenced behind it, so that the ring holds only sound still to play: past the end of the
    // sound, or while nothing is written, it plays silence and never its old sound again.
    void TrackPlayed() {
        if (!sound) return;
        const uint32_t cursor = sound->GetPosition();
        const uint32_t advance = (cursor + kRingBytes - lastCursor) % kRingBytes;
        const uint32_t first = std::min(advance, kRingBytes - lastCursor);
        if (first) sound->Silence(lastCursor, first);
        if (advance > first) sound->Silence(0, advance - first);
        played += advance;
        lastCursor = cursor;
        if (played > written) {
            // The mixer played silence past the sound written: the sound of that time comes late and
            // is left out, so that what follows keeps its time.
            late += (played - written) & ~uint64_t(3);
            written = played;
        }
    }

    // Opens the decoder of a stream. false: why says what keeps it from playing.
    bool OpenCodec(int index, AVCodecContext** out, std::string* why) {
        AVStream* stream = format->streams[index];
        const AVCodec* codec = av->avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            *why = "there is no decoder for its codec";
            return false;
        }
        if (!OnList(kCodecs, codec->name)) {
            *why = "its codec is not one the player plays";
            return false;
        }
        *why = "its decoder cannot be opened";
        AVCodecContext* context = av->avcodec_alloc_context3(codec);
        if (!context) return false;
        AVDictionary* options = nullptr;
        av->av_dict_set(&options, "codec_whitelist", kCodecs, 0);
        // A frame larger than the picture limit is damage, whatever the file declared first.
        av->av_dict_set(&options, "max_pixels", std::to_string(kMaxPixels).c_str(), 0);
        // Damage in the file stops the decoder instead of being painted over.
        av->av_dict_set(&options, "err_detect", "crccheck+bitstream+buffer+explode", 0);
        if (av->avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
            av->avcodec_open2(context, codec, &options) < 0) {
            av->av_dict_free(&options);
            av->avcodec_free_context(&context);
            return false;
        }
        av->av_dict_free(&options);
        context->pkt_timebase = stream->time_base;
        *out = context;
        return true;
    }

    // A resampler from sound of this layout, format and rate to the mixer's. false: none can be made.
    bool SetUpResampler(const AVChannelLayout& layout, int sampleFormat, int rate) {
        av->swr_free(&resampler);
        av->av_channel_layout_uninit(&resampledLayout);
        resampledFormat = -1;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (av->av_channel_layout_copy(&resampledLayout, &layout) < 0 ||
            av->swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, SOUND_RATE, &resampledLayout,
                                    AVSampleFormat(sampleFormat), rate, 0, nullptr) < 0) {
            av->swr_free(&resampler);
            return false;
        }
        // Mono sound plays whole on both sides, as the mixer plays a mono buffer (the resampler
        // would spread it at half its power).
        const double bothSides[2] = {1.0, 1.0};
        if ((layout.nb_channels == 1 && av->swr_set_matrix(resampler, bothSides, 1) < 0) ||
            av->swr_init(resampler) < 0) {
            av->swr_free(&resampler);
            return false;
        }
        resampledFormat = sampleFormat;
        resampledRate = rate;
        return true;
    }

    // false: no device, or why says what keeps the sound from playing.
    bool OpenAudio(SoundDevice* device, bool globalFocus, std::string* why) {
        if (!audio || !device) return false;
        if (!SetUpResampler(audio->ch_layout, audio->sample_fmt, audio->sample_rate)) {
            *why = "it cannot be converted for the mixer";
            return false;
        }
        sound = SoundBuffer::Create(device, PcmFormat{2, SOUND_RATE, 16}, kRingBytes, globalFocus);
        return sound != nullptr;
    }

    // One line on stderr for a stream that is not played: which it is, its codec, why, and what becomes
    // of the movie.
    void SayNotPlayed(int index, bool pictures, const std::string& why, const char* outcome) {
        std::fprintf(stderr, "movie: its %s (stream %d, %s) %s: %s; %s\n", pictures ? "pictures" : "sound",
                     index, av->avcodec_get_name(format->streams[index]->codecpar->codec_id),
                     pictures ? "cannot be shown" : "is not played", why.c_str(), outcome);
    }

    // Converts what the resampler holds back, and n samples at in (null: none), into resampled. The
    // output samples, 0 when there are none or they cannot be converted.
    int Resample(const uint8_t** in, int n) {
        if (!resampler) return 0;
        const int most = av->swr_get_out_samples(resampler, n);
        if (most <= 0) return 0;
        if (resampled.size() < size_t(most) * 4) resampled.resize(size_t(most) * 4);
        uint8_t* planes[1] = {resampled.data()};
        return std::max(0, av->swr_convert(resampler, planes, most, in, n));
    }

    // A sound frame whose layout, format or rate is not what the resampler takes (a file whose sound
    // changes mid-stream) gets a resampler of its own, once the old one has given what it holds.
    // false: stop, or a sound that cannot be converted.
    bool FollowSoundFormat(const AVFrame* frame) {
        if (frame->format == resampledFormat && frame->sample_rate == resampledRate &&
            av->av_channel_layout_compare(&frame->ch_layout, &resampledLayout) == 0)
            return true;
        const int held = Resample(nullptr, 0);
        if (held > 0 && !WriteSound(resampled.data(), uint32_t(held) * 4)) return false;
        if (frame->sample_rate > 0 && SetUpResampler(frame->ch_layout, frame->format, frame->sample_rate))
            return true;
        Broken(false);
        return false;
    }

    // Queues a decoded picture, waiting while the queue is full. false: stop.
    bool QueuePicture(AVFrame* frame) {
        int64_t pts = ToMs(frame->best_effort_timestamp, format->streams[videoIndex]->time_base);
        if (pts != AV_NOPTS_VALUE) pts -= baseMs;
        if (pts != AV_NOPTS_VALUE && pts < startMs) return true;
        VideoFrame out;
        // A picture without a time follows the one before it.
        out.ptsMs = pts == AV_NOPTS_VALUE ? lastPictureMs : pts - startMs;
        lastPictureMs = out.ptsMs;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!spare.empty()) {
                out.pixels = std::move(spare.back());
                spare.pop_back();
            }
        }
        out.pixels.resize(size_t(width) * size_t(height));
        scaler =
            av->sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                     height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return true;
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        int pitches[4] = {width * 4, 0, 0, 0};
        av->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        std::unique_lock<std::mutex> guard(lock);
        // A main thread that stalls (a message box) takes no frames: the ring is kept silent behind the
        // mixer meanwhile.
        while (!changed.wait_for(guard, kTendMs, [&] { return stop || int(queue.size()) < kQueueFrames; }))
            TrackPlayed();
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
            if (late > 0) {
                const uint32_t dropped = uint32_t(std::min<uint64_t>(late, size));
                late -= dropped;
                bytes += dropped;
                size -= dropped;
                continue;
            }
            const uint32_t room = kRingBytes - 4 - uint32_t(written - played);
            if (room == 0) {
                // Pictures read ahead go on to the queue meanwhile.
                guard.unlock();
                if (!FeedPendingVideo(false)) return false;
                guard.lock();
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
            if (!clockStarted) changed.notify_all();
            if (clockStarted && !soundStarted) {
                sound->Play(true);
                soundStarted = true;
            }
        }
        return true;
    }

    bool DecodeAudio(AVFrame* frame) {
        int64_t pts = ToMs(frame->best_effort_timestamp, format->streams[audioIndex]->time_base);
        if (pts != AV_NOPTS_VALUE) pts -= baseMs;
        int skip = 0;  // samples before the start position
        if (pts != AV_NOPTS_VALUE && pts < startMs)
            skip = int(std::min<int64_t>(frame->nb_samples, (startMs - pts) * frame->sample_rate / 1000));
        if (skip >= frame->nb_samples) return true;
        if (!FollowSoundFormat(frame)) return false;
        const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
        std::vector<const uint8_t*> moved;
        if (skip > 0) {
            const int bytes = av->av_get_bytes_per_sample(AVSampleFormat(frame->format));
            const bool planar = av->av_sample_fmt_is_planar(AVSampleFormat(frame->format));
            const int channels = frame->ch_layout.nb_channels;
            for (int c = 0; c < (planar ? channels : 1); ++c)
                moved.push_back(frame->extended_data[c] + size_t(skip) * bytes * (planar ? 1 : channels));
            in = moved.data();
        }
        const int got = Resample(in, frame->nb_samples - skip);
        if (got == 0) return true;
        return WriteSound(resampled.data(), uint32_t(got) * 4);
    }

    // Damage in one stream's data: that decoder stops there.
    void Broken(bool isVideo) {
        Report("the file is damaged");
        (isVideo ? videoBroken : audioBroken) = true;
    }

    // Sends one packet (null: the end) to a decoder and takes every frame it gives. false: stop or a
    // damaged stream.
    bool Decode(AVCodecContext* context, const AVPacket* p, bool isVideo) {
        const int sent = av->avcodec_send_packet(context, p);
        if (sent < 0 && sent != AVERROR_EOF) {
            Broken(isVideo);
            return false;
        }
        AVFrame* frame = isVideo ? videoFrame : audioFrame;
        for (;;) {
            const int r = av->avcodec_receive_frame(context, frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0 || frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) {
                av->av_frame_unref(frame);
                Broken(isVideo);
                return false;
            }
            const bool go = isVideo ? QueuePicture(frame) : (!sound || DecodeAudio(frame));
            av->av_frame_unref(frame);
            if (!go) return false;
        }
    }

    bool QueueHasRoom() {
        std::lock_guard<std::mutex> guard(lock);
        return int(queue.size()) < kQueueFrames;
    }

    // Decodes the pictures read ahead, while the frame queue has room (block: all of them, waiting
    // for room). false: stop or damage.
    bool FeedPendingVideo(bool block) {
        while (!pendingVideo.empty()) {
            if (!block && !QueueHasRoom()) return true;
            AVPacket* p = pendingVideo.front();
            pendingVideo.pop_front();
            pendingBytes -= size_t(p->size);
            const bool ok = Decode(video, p, true);
            av->av_packet_free(&p);
            if (!ok) return false;
        }
        return true;
    }

    // A picture read while the queue is full (or others wait before it) waits its turn as it is.
    bool HoldVideo(AVPacket* p) {
        AVPacket* held = av->av_packet_alloc();
        if (!held) {
            Report("out of memory");
            return false;
        }
        av->av_packet_move_ref(held, p);
        pendingBytes += size_t(held->size);
        pendingVideo.push_back(held);
        return true;
    }

    // Reads and decodes to the end of the file or to damage in it. At damage the streams end there:
    // the pictures read before it (in file order) still play, and the sound written before it.
    void Work() {
        for (;;) {
            if (Stopped()) return;
            if (!FeedPendingVideo(false)) break;
            if (pendingVideo.size() >= kMostPendingPackets || pendingBytes >= kMostPendingBytes) {
                // Far enough ahead: wait for a picture to be shown.
                std::unique_lock<std::mutex> guard(lock);
                changed.wait_for(guard, std::chrono::milliseconds(5),
                                 [&] { return stop || int(queue.size()) < kQueueFrames; });
                TrackPlayed();
                continue;
            }
            const int r = av->av_read_frame(format, packet);
            if (r == AVERROR_EOF) break;
            if (r < 0) {
                Report("the file cannot be read to its end");
                break;
            }
            const bool isVideo = packet->stream_index == videoIndex && video;
            const bool isAudio = packet->stream_index == audioIndex && audio;
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                // Whichever stream it is in, the file is damaged here and is read no further.
                av->av_packet_unref(packet);
                if (isVideo || isAudio)
                    Broken(isVideo);
                else
                    Report("the file is damaged");
                break;
            }
            bool ok = true;
            if (isVideo)
                ok = pendingVideo.empty() && QueueHasRoom() ? Decode(video, packet, true) : HoldVideo(packet);
            else if (isAudio)
                ok = Decode(audio, packet, false);
            av->av_packet_unref(packet);
            if (!ok) break;
        }
        if (Stopped()) return;
        if (format->pb && format->pb->error < 0) Report("the file cannot be read to its end");
        if (video && !videoBroken && FeedPendingVideo(true) && !videoBroken) Decode(video, nullptr, true);
        if (audio && !audioBroken && !Stopped() && Decode(audio, nullptr, false) && sound && !audioBroken) {
            const int held = Resample(nullptr, 0);
            if (held > 0) WriteSound(resampled.data(), uint32_t(held) * 4);
        }
        std::unique_lock<std::mutex> guard(lock);
        videoEnded = audioEnded = true;
        changed.notify_all();
        // The rest of the sound plays out and the ring is silenced behind it, however seldom the main
        // thread polls.
        while (!changed.wait_for(guard, kTendMs, [&] {
            TrackPlayed();
            return stop || played >= written;
        })) {
        }
    }

    bool Stopped() {
        std::lock_guard<std::mutex> guard(lock);
        return stop;
    }
};

MoviePlayer* MoviePlayer::Open(const std::string& hostPath, SoundDevice* device, int width, int height,
                               std::string* error, bool globalFocus) {
    // The path is a local file, whatever it looks like.
    return OpenInput("file:" + hostPath, nullptr, device, width, height, error, globalFocus);
}

MoviePlayer* MoviePlayer::Open(std::unique_ptr<MovieSource> source, SoundDevice* device, int width,
                               int height, std::string* error, bool globalFocus) {
    if (!source) {
        if (error) *error = "no movie";
        return nullptr;
    }
    return OpenInput("", std::move(source), device, width, height, error, globalFocus);
}

MoviePlayer* MoviePlayer::OpenInput(const std::string& url, std::unique_ptr<MovieSource> source,
                                    SoundDevice* device, int width, int height, std::string* error,
                                    bool globalFocus) {
    auto fail = [&](const std::string& why) -> MoviePlayer* {
        if (error) *error = why;
        return nullptr;
    };
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return fail("bad output size");
    if (!av) {
        std::string why;
        const FfmpegLibrary* loaded = LoadFfmpeg(&why);
        if (!loaded) {
            // Said once: every later movie fails the same way.
            static std::once_flag said;
            std::call_once(said,
                           [&] { std::fprintf(stderr, "movie: %s; movies are skipped\n", why.c_str()); });
            return fail(why);
        }
        av = loaded;
    }
    av->av_log_set_level(AV_LOG_QUIET);
    State* s = new State;
    MoviePlayer* player = new MoviePlayer;
    player->m = s;
    s->width = width;
    s->height = height;
    if (source) {
        s->source = std::move(source);
        s->format = av->avformat_alloc_context();
        uint8_t* buffer = static_cast<uint8_t*>(av->av_malloc(kReadBuffer));
        if (buffer)
            s->io = av->avio_alloc_context(buffer, kReadBuffer, 0, s->source.get(), ReadSource, nullptr,
                                           SeekSource);
        if (!s->io) av->av_freep(&buffer);
        if (!s->format || !s->io) {
            delete player;
            return fail("out of memory");
        }
        s->format->pb = s->io;
        s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = nullptr;
    av->av_dict_set(&options, "protocol_whitelist", "file", 0);
    av->av_dict_set(&options, "format_whitelist", kFormats, 0);
    av->av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    av->av_dict_set(&options, "err_detect", "crccheck+bitstream+buffer+explode", 0);
    const int opened = av->avformat_open_input(&s->format, url.c_str(), nullptr, &options);
    av->av_dict_free(&options);
    if (opened < 0) {
        delete player;
        return fail("cannot open the file");
    }
    // FFmpeg's look at the streams decodes their first frames: bounded as the player's own decoders
    // are, for the streams the file's header declares (those found later are read by the parsers).
    std::vector<AVDictionary*> streamOptions(s->format->nb_streams, nullptr);
    for (AVDictionary*& o : streamOptions)
        av->av_dict_set(&o, "max_pixels", std::to_string(kMaxPixels).c_str(), 0);
    const int found =
        av->avformat_find_stream_info(s->format, streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary*& o : streamOptions)
        av->av_dict_free(&o);
    if (found < 0) {
        delete player;
        return fail("cannot read the file's streams");
    }
    s->videoIndex = av->av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->videoIndex >= 0) {
        // Pictures larger than any the game shows are refused as a huge picture is.
        const AVCodecParameters* declared = s->format->streams[s->videoIndex]->codecpar;
        if (int64_t(declared->width) * declared->height > kMaxPixels) {
            std::fprintf(stderr,
                         "movie: its pictures of %d x %d are larger than %lld pixels; it is not played\n",
                         declared->width, declared->height, static_cast<long long>(kMaxPixels));
            delete player;
            return fail("the pictures are too large");
        }
    }
    s->audioIndex = av->av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    std::string why;
    if (s->videoIndex >= 0 && !s->OpenCodec(s->videoIndex, &s->video, &why)) {
        // Pictures that cannot be shown would leave the screen black for the movie's length: it is
        // skipped as one that cannot be opened.
        s->SayNotPlayed(s->videoIndex, true, why, "the movie is skipped");
        delete player;
        return fail(why);
    }
    if (s->audioIndex >= 0 && !s->OpenCodec(s->audioIndex, &s->audio, &why)) {
        s->SayNotPlayed(s->audioIndex, false, why,
                        s->video ? "the pictures play in silence" : "the movie is skipped");
        s->audioIndex = -1;
    }
    if (s->videoIndex < 0 && s->audioIndex < 0) {
        delete player;
        return fail("no stream that can be played");
    }
    why.clear();
    if (s->audio && !s->OpenAudio(device, globalFocus, &why)) {
        // Without a device the movie plays silent, as every sound does.
        if (!why.empty())
            s->SayNotPlayed(s->audioIndex, false, why,
                            s->video ? "the pictures play in silence" : "the movie ends at once");
        av->avcodec_free_context(&s->audio);
        s->audioIndex = -1;
    }
    if (s->format->start_time != AV_NOPTS_VALUE) s->baseMs = ToMs(s->format->start_time, AV_TIME_BASE_Q);
    s->packet = av->av_packet_alloc();
    s->videoFrame = av->av_frame_alloc();
    s->audioFrame = av->av_frame_alloc();
    if (!s->packet || !s->videoFrame || !s->audioFrame) {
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
    const int64_t ts = av->av_rescale_q(ms + m->baseMs, AVRational{1, 1000}, AV_TIME_BASE_Q);
    if (av->avformat_seek_file(m->format, -1, INT64_MIN, ts, ts, 0) < 0) return false;
    if (m->video) av->avcodec_flush_buffers(m->video);
    if (m->audio) av->avcodec_flush_buffers(m->audio);
    return true;
}

void MoviePlayer::Run() {
    Start(true);
}

void MoviePlayer::RunUnpaced() {
    Start(false);
}

void MoviePlayer::Start(bool paced) {
    if (m->running) return;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->running = true;
        m->paced = paced;
        if (!m->video) m->videoEnded = true;
        if (!m->sound) m->audioEnded = true;
        // With no clock the sound plays from its first bytes, at the device's pace.
        if (!paced) m->clockStarted = true;
    }
    m->thread = std::thread([this] { m->Work(); });
    if (!paced) return;
    // The clock starts once the first picture is ready (for a movie without pictures, its first
    // sound), so that the time the decoder takes to get going, or to decode from the key frame before
    // the start position, makes no frame late.
    std::unique_lock<std::mutex> guard(m->lock);
    m->changed.wait_for(guard, std::chrono::milliseconds(kPrerollMs), [&] {
        // A file whose sound runs far ahead of its pictures fills the sound's ring first.
        const bool ringFull = m->sound && m->written + 4 >= kRingBytes;
        return m->damaged || !m->queue.empty() || ringFull ||
               (m->videoEnded && (m->audioEnded || m->written > 0));
    });
    m->startTime = Clock::now();
    m->clockStarted = true;
    if (m->sound && m->written > 0 && !m->soundStarted) {
        m->sound->Play(true);
        m->soundStarted = true;
    }
}

int MoviePlayer::Poll(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m->lock);
    if (!m->running) return 0;
    // The mixer's cursor is followed each frame as well, so that it never laps the ring unseen while
    // the decoder is busy with pictures.
    m->TrackPlayed();
    auto finished = [&] {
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
    m->changed.wait_for(guard, std::chrono::milliseconds(wait), [&] { return due() || finished(); });
    const int done = finished();
    if (done && m->sound) m->sound->Stop();
    return done;
}

const uint32_t* MoviePlayer::TakeFrame(int64_t* ptsMs) {
    std::lock_guard<std::mutex> guard(m->lock);
    bool taken = false;
    const int64_t now = m->running ? m->ElapsedMs() : 0;
    while (!m->queue.empty() && m->queue.front().ptsMs <= now) {
        if (!m->shown.pixels.empty() && m->spare.size() < kQueueFrames)
            m->spare.push_back(std::move(m->shown.pixels));
        m->shown = std::move(m->queue.front());
        m->queue.pop_front();
        taken = true;
        if (!m->paced) break;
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
bool MoviePlayer::Damaged() const {
    std::lock_guard<std::mutex> guard(m->lock);
    return m->damaged;
}

}  // namespace platform
