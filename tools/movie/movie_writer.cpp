/*
 * Encodes a MovieSpec into one MPEG program stream through FFmpeg's libraries. WriteMpeg opens the
 * encoders, then the file and its header, feeds generated tone chunks and pictures in time order
 * through Writer::Send, and drains the encoders before the trailer. Writer owns the FFmpeg
 * objects, so an early return releases them through its destructor. One frame and one packet serve
 * sound and pictures alike and are refilled for each use.
 */
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace movie {

namespace {

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVCodecContext* later = nullptr;  // the sound's second stream, when it turns mono or changes its rate
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // avformat_free_context does not close the output, so that is done first. The free calls
    // accept null pointers, which lets this run after a failure at any stage.
    ~Writer() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avcodec_free_context(&later);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Feeds one frame and writes the packets that are ready; a null f starts draining, after which
    // the encoder takes no more frames. The header must be written before the first call, because
    // the muxer settles stream->time_base there.
    bool Send(AVCodecContext* context, AVStream* stream, AVFrame* f) {
        if (avcodec_send_frame(context, f) < 0) return false;
        for (;;) {
            const int r = avcodec_receive_packet(context, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

uint8_t Clip(double v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

}  // namespace

bool WriteMpeg(const std::string& path, const MovieSpec& spec, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    av_log_set_level(AV_LOG_ERROR);
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "mpeg", path.c_str()) < 0) return fail("no muxer");
    const AVCodec* vcodec =
        avcodec_find_encoder(spec.mpeg2 ? AV_CODEC_ID_MPEG2VIDEO : AV_CODEC_ID_MPEG1VIDEO);
    if (!vcodec) return fail("no MPEG video encoder");
    w.video = avcodec_alloc_context3(vcodec);
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->time_base = AVRational{1, spec.fps};
    w.video->framerate = AVRational{spec.fps, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 5;
    // Without B-frames the packets leave the encoder in display order, so no picture waits for a
    // later one.
    w.video->max_b_frames = 0;
    // 400 kbit/s at 320 x 240 and 25 frames a second, and in proportion above it: the program
    // stream's packs are scheduled by the rate, so one too low for the pictures puts the pictures
    // seconds behind their sound in the file.
    w.video->bit_rate =
        std::max<int64_t>(400000, int64_t(400000) * spec.width * spec.height / (320 * 240) * spec.fps / 25);
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vcodec, nullptr) < 0) return fail("cannot open the video encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    if (spec.audio) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!acodec) return fail("no MP2 encoder");
        auto open = [&](int channels, int rate) -> AVCodecContext* {
            AVChannelLayout layout;
            av_channel_layout_default(&layout, channels);
            AVCodecContext* c = avcodec_alloc_context3(acodec);
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = rate;
            av_channel_layout_copy(&c->ch_layout, &layout);
            c->bit_rate = channels == 1 ? 64000 : 128000;
            c->time_base = AVRational{1, rate};
            if (avcodec_open2(c, acodec, nullptr) < 0) avcodec_free_context(&c);
            return c;
        };
        // There is only one later encoder, so a change to mono and a change of rate must fall on
        // the same moment.
        if (spec.monoFromMs > 0 && spec.rateFromMs > 0 && spec.monoFromMs != spec.rateFromMs)
            return fail("the sound turns once");
        w.audio = open(spec.monoFromMs == 0 ? 1 : 2, spec.sampleRate);
        // monoFromMs 0 with rateFromMs 500 opens mono at sampleRate first and mono at laterRate
        // for later; monoFromMs -1 keeps both stereo.
        if (spec.monoFromMs > 0 || spec.rateFromMs > 0)
            w.later =
                open(spec.monoFromMs >= 0 ? 1 : 2, spec.rateFromMs > 0 ? spec.laterRate : spec.sampleRate);
        if (!w.audio || ((spec.monoFromMs > 0 || spec.rateFromMs > 0) && !w.later))
            return fail("cannot open the sound encoder");
        // The stream is described by its first encoder; the second's frames follow in it as they are.
        w.audioStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write the file");
    if (avformat_write_header(w.format, nullptr) < 0) return fail("cannot write the header");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();

    // Sound and pictures in time order, so that the muxer interleaves them closely. The sound's
    // positions count samples at the rate of the encoder at work.
    int rate = w.audio ? w.audio->sample_rate : 1;
    // rate is captured by reference, so the length follows a turn: 25 frames at 25 a second are
    // 44100 samples at 44100 Hz and 48000 after a turn to 48000 Hz.
    auto total = [&] {
        return spec.soundMs >= 0 ? int64_t(spec.soundMs) * rate / 1000
                                 : int64_t(spec.frames) * rate / spec.fps;
    };
    const int turnMs = spec.monoFromMs > 0 ? spec.monoFromMs : spec.rateFromMs;
    const int64_t turnAt = turnMs > 0 ? int64_t(turnMs) * rate / 1000 : -1;
    int64_t sample = 0;
    const int chunk = w.audio ? w.audio->frame_size : 0;
    // The extra round n == spec.frames draws no picture; it only writes the sound that remains up
    // to total().
    for (int n = 0; n <= spec.frames; ++n) {
        for (;;) {
            const int64_t until = n == spec.frames ? total() : int64_t(n) * rate / spec.fps;
            // Sound goes out in whole chunks: at 44100 Hz and 25 pictures a second, two chunks of
            // 1152 bring sample to 2304, past the 1764 due before picture 1. Of 44100 samples, 38
            // chunks or 43776 are written and the rest is left out.
            if (!w.audio || sample >= until || sample + chunk > total()) break;
            // The turn waits for the first chunk boundary at or after turnAt: 500 ms at 44100 Hz
            // is 22050, so it comes at 23040.
            if (w.later && sample >= turnAt) {
                // The first stream ends here and the second goes on from the same time.
                if (!w.Send(w.audio, w.audioStream, nullptr)) return fail("cannot encode the sound");
                std::swap(w.audio, w.later);
                avcodec_free_context(&w.later);
                // Keeps the same moment in the new rate: 23040 at 44100 Hz becomes 25077 at 48000.
                // It must precede the update of rate, which is the divisor here.
                sample = sample * w.audio->sample_rate / rate;
                rate = w.audio->sample_rate;
                continue;
            }
            const int channels = w.audio->ch_layout.nb_channels;
            AVFrame* f = w.frame;
            // Unref clears the fields and drops the buffer, which the encoder may still hold, so
            // the format and size are set again and a new buffer is allocated for each chunk.
            av_frame_unref(f);
            f->format = AV_SAMPLE_FMT_S16;
            f->nb_samples = chunk;
            f->sample_rate = rate;
            av_channel_layout_copy(&f->ch_layout, &w.audio->ch_layout);
            if (av_frame_get_buffer(f, 0) < 0) return fail("out of memory");
            int16_t* out = reinterpret_cast<int16_t*>(f->data[0]);
            for (int i = 0; i < chunk; ++i) {
                const double t = double(sample + i) / rate;
                const int16_t v =
                    spec.toneHz ? int16_t(spec.amplitude * std::sin(2 * M_PI * spec.toneHz * t)) : 0;
                for (int c = 0; c < channels; ++c)
                    out[channels * i + c] = v;
            }
            f->pts = sample;
            sample += chunk;
            if (!w.Send(w.audio, w.audioStream, f)) return fail("cannot encode the sound");
        }
        if (n == spec.frames) break;
        AVFrame* f = w.frame;
        av_frame_unref(f);
        f->format = AV_PIX_FMT_YUV420P;
        f->width = spec.width;
        f->height = spec.height;
        if (av_frame_get_buffer(f, 0) < 0) return fail("out of memory");
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const uint32_t c = spec.pixel ? spec.pixel(n, x, y) : uint32_t(DefaultGrey(n)) * 0x010101u;
                const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                // Limited-range YCbCr: black gives luma 16 and white 235. Rows are stepped by
                // linesize, which may be wider than the picture.
                f->data[0][y * f->linesize[0] + x] = Clip(16 + 0.257 * r + 0.504 * g + 0.098 * b);
                // Each 2 x 2 block has one chroma sample, taken from its top left pixel alone and
                // not averaged.
                if ((x & 1) == 0 && (y & 1) == 0) {
                    f->data[1][(y / 2) * f->linesize[1] + x / 2] =
                        Clip(128 - 0.148 * r - 0.291 * g + 0.439 * b);
                    f->data[2][(y / 2) * f->linesize[2] + x / 2] =
                        Clip(128 + 0.439 * r - 0.368 * g - 0.071 * b);
                }
            }
        f->pts = n;
        if (!w.Send(w.video, w.videoStream, f)) return fail("cannot encode the pictures");
    }
    // Draining writes what the encoders still hold, so it has to come before the trailer. After a
    // turn, w.audio is the second encoder; the first was drained at the turn.
    if (!w.Send(w.video, w.videoStream, nullptr)) return fail("cannot encode the pictures");
    if (w.audio && !w.Send(w.audio, w.audioStream, nullptr)) return fail("cannot encode the sound");
    if (av_write_trailer(w.format) < 0) return fail("cannot finish the file");
    return true;
}

}  // namespace movie
