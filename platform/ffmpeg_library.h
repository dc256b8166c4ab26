#pragma once
// FFmpeg's libraries, loaded at the first movie rather than linked: a player that plays no movie never
// maps them (nor the codec libraries they pull in, whose initialisers run at load). Only the movie
// player uses them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace platform {

// Each function of FFmpeg that the player calls, by library.
#define ZERAL_FFMPEG_FUNCTIONS(X)             \
    X(avutil, av_log_set_level)               \
    X(avutil, av_rescale_q)                   \
    X(avutil, av_dict_set)                    \
    X(avutil, av_dict_free)                   \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_get_bytes_per_sample)        \
    X(avutil, av_sample_fmt_is_planar)        \
    X(avutil, av_malloc)                      \
    X(avutil, av_freep)                       \
    X(avutil, av_channel_layout_compare)      \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_uninit)       \
    X(avcodec, avcodec_find_decoder)          \
    X(avcodec, avcodec_get_name)              \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_flush_buffers)         \
    X(avcodec, avcodec_send_packet)           \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, av_packet_move_ref)            \
    X(avformat, avformat_alloc_context)       \
    X(avformat, avformat_open_input)          \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(avformat, avformat_seek_file)           \
    X(avformat, avformat_close_input)         \
    X(avformat, avio_alloc_context)           \
    X(avformat, avio_context_free)            \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_scale)                     \
    X(swscale, sws_freeContext)               \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_init)                   \
    X(swresample, swr_set_matrix)             \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_convert)

struct FfmpegLibrary {
#define ZERAL_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    ZERAL_FFMPEG_FUNCTIONS(ZERAL_FFMPEG_POINTER)
#undef ZERAL_FFMPEG_POINTER
};

// The libraries, loaded once for the life of the process (the versions the player was built against);
// null when one of them or one of its functions is missing, with error saying which (each call).
const FfmpegLibrary* LoadFfmpeg(std::string* error);

}  // namespace platform
