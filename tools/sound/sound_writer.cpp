#include "tools/sound/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sound {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

const double kPi = 3.14159265358979323846;

}  // namespace

Pcm Tone(const std::string& kind, double frequency, int milliseconds, int amplitude, int rate, int channels) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    const int frames = static_cast<int>(static_cast<int64_t>(milliseconds) * rate / 1000);
    const int edge = rate / 200;  // 5 ms
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double s = std::sin(2 * kPi * frequency * t);
        if (kind == "square") s = s >= 0 ? 0.6 : -0.6;
        if (kind == "chime") s = (s + 0.3 * std::sin(4 * kPi * frequency * t)) * std::exp(-4.0 * t);
        double gain = 1.0;
        if (i < edge) gain = static_cast<double>(i) / edge;
        if (frames - i < edge) gain = static_cast<double>(frames - i) / edge;
        auto v = static_cast<int16_t>(std::lround(s * gain * amplitude));
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(v);
    }
    return pcm;
}

Pcm Tune(const std::vector<double>& notes, int noteMs, int amplitude, int rate, int channels) {
    Pcm out;
    out.channels = channels;
    out.rate = rate;
    for (double note : notes) {
        Pcm one = Tone("chime", note > 0 ? note : 1, noteMs, note > 0 ? amplitude : 0, rate, channels);
        out.samples.insert(out.samples.end(), one.samples.begin(), one.samples.end());
    }
    return out;
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm, int bits) {
    const int block = pcm.channels * bits / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * (bits / 8));
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(pcm.channels));
    Put32(out, static_cast<uint32_t>(pcm.rate));
    Put32(out, static_cast<uint32_t>(pcm.rate * block));
    Put16(out, static_cast<uint32_t>(block));
    Put16(out, static_cast<uint32_t>(bits));
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : pcm.samples) {
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            Put16(out, static_cast<uint16_t>(s));
        }
    }
    return out;
}

std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "zeral soundtool");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);  // a fixed serial number: the same input gives the same file
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto writePage = [&]() {
        out.insert(out.end(), page.header, page.header + page.header_len),
            out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = frames - at < 1024 ? frames - at : 1024;
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace sound
