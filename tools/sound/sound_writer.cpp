/*
 * Synthesises 16-bit samples and packs them into complete in-memory WAV or Ogg files. The
 * generators fill an interleaved Pcm, which any of the three encoders can take, and WriteBytes
 * puts the finished bytes on disk. PCM data is copied straight out, while ADPCM data is built
 * block by block: BlockStart picks the opening state, the header is written from it, then
 * EncodeNibble advances that same state through the rest of the block. Vorbis data passes through
 * the library's analysis into packets and then pages. The two compressing encoders report failure
 * as an empty vector.
 */
#include "tools/sound/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/util/endian.h"

namespace sound {

namespace {

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

// Shared by the tone and voice generators for turning frequencies into radians.
const double kPi = 3.14159265358979323846;

// The standard MS-ADPCM tables: the seven predictor pairs and the step adaptation.
const int kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
// Paired with kCoef1 by index, in units of 1/256: pair 1 is (512, -256), which is twice the newer
// sample minus the older, a straight line carried on.
const int kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
// Indexed by the unsigned nibble, so 8 to 15 stand for codes -8 to -1. Small codes shrink the step
// (230/256) and large ones widen it, up to threefold (768/256) for -8.
const int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Coding state of one channel. sample1 is the newer decoded sample and sample2 the one before it;
// delta is the current step and must stay above zero because EncodeNibble divides by it.
struct AdpcmState {
    int predictor, delta, sample1, sample2;
};

// One sample coded as the nearest nibble; the state steps on as the decoder's will.
int EncodeNibble(AdpcmState& st, int sample, int64_t* error) {
    // With pair 1 and samples 100 then 90 before it, this gives (51200 - 23040) >> 8 = 110.
    const int prediction = (st.sample1 * kCoef1[st.predictor] + st.sample2 * kCoef2[st.predictor]) >> 8;
    const int diff = sample - prediction;
    // Adding half a step away from zero makes the truncating division round to nearest: with delta
    // 16, a diff of 25 gives 33 / 16 = 2 and -25 gives -2.
    int code = (diff >= 0 ? diff + st.delta / 2 : diff - st.delta / 2) / st.delta;
    code = code < -8 ? -8 : code > 7 ? 7 : code;
    // The history takes this decoded value, not the true sample. Otherwise encoder and decoder
    // would predict from different numbers and their difference would build up through the block.
    int decoded = prediction + code * st.delta;
    decoded = decoded < -32768 ? -32768 : decoded > 32767 ? 32767 : decoded;
    if (error) *error += static_cast<int64_t>(sample - decoded) * (sample - decoded);
    st.sample2 = st.sample1;
    st.sample1 = decoded;
    const int nibble = code & 0x0F;
    // From a step of 16, code 7 gives 614 * 16 >> 8 = 38, while code 0 gives 14, which the floor
    // lifts back to 16.
    const int delta = (kAdapt[nibble] * st.delta) >> 8;
    st.delta = delta < 16 ? 16 : delta > 65535 ? 65535 : delta;
    return nibble;
}

// The block header of one channel for frames[0 .. count): the predictor that codes them with the
// least error, its first step from the opening samples.
AdpcmState BlockStart(const std::vector<int>& frames) {
    // Averages up to four successive differences, starting with frame 2 against frame 1. A ramp
    // rising by 100 a frame sums to 400, so the first step is 100. At least two frames are
    // required, since both go into the state directly.
    int spread = 0;
    for (size_t i = 2; i < frames.size() && i < 6; ++i)
        spread += std::abs(frames[i] - frames[i - 1]);
    const int delta = std::max(16, std::min(65535, spread / 4));
    AdpcmState best{0, delta, frames[1], frames[0]};
    int64_t bestError = -1;
    for (int predictor = 0; predictor < 7; ++predictor) {
        AdpcmState st{predictor, delta, frames[1], frames[0]};
        int64_t error = 0;
        for (size_t i = 2; i < frames.size(); ++i)
            EncodeNibble(st, frames[i], &error);
        // Strictly less, so a tie keeps the lower predictor; silence therefore codes with
        // predictor 0. The negative start value means that nothing has been tried yet.
        if (bestError < 0 || error < bestError) {
            bestError = error;
            // Rebuilt from the opening values because st has by now been moved to the end of the
            // block by the trial run.
            best = AdpcmState{predictor, delta, frames[1], frames[0]};
        }
    }
    return best;
}

}  // namespace

// Builds each frame from its time and copies it to every channel. A kind that is neither "square"
// nor "chime" stays a plain sine.
Pcm Tone(const std::string& kind, double frequency, int milliseconds, int amplitude, int rate, int channels) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    // Multiplied in 64 bits: 100,000 ms at 22,050 Hz is already 2,205,000,000, beyond a 32-bit
    // int.
    const int frames = static_cast<int>(static_cast<int64_t>(milliseconds) * rate / 1000);
    const int edge = rate / 200;  // 5 ms
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double s = std::sin(2 * kPi * frequency * t);
        if (kind == "square") s = s >= 0 ? 0.6 : -0.6;
        // Adds the octave at 0.3 and decays with absolute time, not tone length: after half a
        // second the factor is exp(-2), about 0.14.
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
        // A rest is a chime of zero amplitude, so it takes exactly as many frames as a note. Each
        // call starts at time zero, which restarts the decay for every note.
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
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36.
    AppendLe32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, 1);
    AppendLe16(out, static_cast<uint32_t>(pcm.channels));
    AppendLe32(out, static_cast<uint32_t>(pcm.rate));
    AppendLe32(out, static_cast<uint32_t>(pcm.rate * block));
    AppendLe16(out, static_cast<uint32_t>(block));
    AppendLe16(out, static_cast<uint32_t>(bits));
    PutTag(out, "data");
    AppendLe32(out, dataBytes);
    for (int16_t s : pcm.samples) {
        if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0 and 32767
            // becomes 255.
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            AppendLe16(out, static_cast<uint16_t>(s));
        }
    }
    return out;
}

Pcm Voice(const std::vector<double>& syllables, int syllableMs, int amplitude, int rate) {
    Pcm pcm;
    pcm.channels = 1;
    pcm.rate = rate;
    const int frames = static_cast<int>(static_cast<int64_t>(syllableMs) * rate / 1000);
    // Accumulated over all syllables and never reset. Computing the angle from time and the
    // current pitch would make the wave jump as the pitch glides.
    double phase = 0;
    for (size_t n = 0; n < syllables.size(); ++n) {
        const double pitch = syllables[n];
        // The next syllable's pitch is where this one glides to, as speech falls and rises.
        const double to = n + 1 < syllables.size() ? syllables[n + 1] : pitch * 0.8;
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / frames;
            phase += 2 * kPi * (pitch + (to - pitch) * t) / rate;
            // A few harmonics, strongest near a vowel's first formant, under a rise and fall.
            double s = std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.35 * std::sin(3 * phase) +
                       0.15 * std::sin(5 * phase);
            // Zero at the start of a syllable and full in its middle, so neighbouring syllables
            // join near silence.
            const double envelope = std::sin(kPi * t);
            // 2.1 is the sum of the harmonic weights (1 + 0.6 + 0.35 + 0.15), which keeps the
            // result within the amplitude.
            pcm.samples.push_back(static_cast<int16_t>(std::lround(s / 2.1 * envelope * amplitude)));
        }
    }
    return pcm;
}

std::vector<uint8_t> EncodeAdpcmWav(const Pcm& pcm, int blockAlign) {
    std::vector<uint8_t> out;
    const int nch = pcm.channels;
    // Room for the headers plus one byte a channel means at least four frames a block, enough for
    // BlockStart. A mono block of 512 bytes holds 505 * 2 + 2 = 1012 frames, a stereo one 500.
    if ((nch != 1 && nch != 2) || pcm.rate <= 0 || blockAlign < 7 * nch + nch) return out;
    // Each block: a 7-byte header a channel (its first two frames) and a nibble a sample after them.
    const int perBlock = (blockAlign - 7 * nch) * 2 / nch + 2;
    const size_t frames = pcm.samples.size() / static_cast<size_t>(nch);
    // Rounded up: 2205 mono frames at 1012 a block need three blocks, the last with 181 real
    // frames.
    const size_t blocks = (frames + perBlock - 1) / perBlock;
    std::vector<uint8_t> data;
    for (size_t b = 0; b < blocks; ++b) {
        AdpcmState st[2];
        std::vector<int> channel[2];
        for (int c = 0; c < nch; ++c) {
            for (int i = 0; i < perBlock; ++i) {
                const size_t at = b * perBlock + i;
                // The last block is filled up with silence.
                channel[c].push_back(at < frames ? pcm.samples[at * nch + c] : 0);
            }
            st[c] = BlockStart(channel[c]);
        }
        // Header fields are grouped by field, not by channel. They must be written before the
        // nibble loop, which changes the states they come from.
        for (int c = 0; c < nch; ++c)
            data.push_back(static_cast<uint8_t>(st[c].predictor));
        for (int c = 0; c < nch; ++c)
            AppendLe16(data, static_cast<uint16_t>(st[c].delta));
        for (int c = 0; c < nch; ++c)
            AppendLe16(data, static_cast<uint16_t>(st[c].sample1));
        for (int c = 0; c < nch; ++c)
            AppendLe16(data, static_cast<uint16_t>(st[c].sample2));
        // Nibbles high first: mono two samples a byte, stereo left then right.
        int pending = -1;
        for (int i = 2; i < perBlock; ++i) {
            for (int c = 0; c < nch; ++c) {
                const int nibble = EncodeNibble(st[c], channel[c][i], nullptr);
                if (pending < 0) {
                    pending = nibble;
                } else {
                    data.push_back(static_cast<uint8_t>(pending << 4 | nibble));
                    pending = -1;
                }
            }
        }
        if (pending >= 0) data.push_back(static_cast<uint8_t>(pending << 4));
    }
    // 22,050 Hz mono with 512-byte blocks gives 22050 * 512 / 1012 = 11155 bytes a second.
    const uint32_t avgBytes = static_cast<uint32_t>(static_cast<int64_t>(pcm.rate) * blockAlign / perBlock);
    PutTag(out, "RIFF");
    // "WAVE", the fmt chunk with its header, the whole fact chunk, the data header and the data.
    AppendLe32(out, static_cast<uint32_t>(4 + 8 + 50 + 12 + 8 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    AppendLe32(out, 50);
    AppendLe16(out, 2);
    AppendLe16(out, static_cast<uint32_t>(nch));
    AppendLe32(out, static_cast<uint32_t>(pcm.rate));
    AppendLe32(out, avgBytes);
    AppendLe16(out, static_cast<uint32_t>(blockAlign));
    AppendLe16(out, 4);
    AppendLe16(out, 32);  // the extra bytes: samples a block, the count and the seven pairs
    AppendLe16(out, static_cast<uint32_t>(perBlock));
    AppendLe16(out, 7);
    for (int i = 0; i < 7; ++i) {
        AppendLe16(out, static_cast<uint16_t>(kCoef1[i]));
        AppendLe16(out, static_cast<uint16_t>(kCoef2[i]));
    }
    PutTag(out, "fact");
    AppendLe32(out, 4);
    // The true length before filling, by which a reader can drop the silence at the end of the
    // last block.
    AppendLe32(out, static_cast<uint32_t>(frames));
    PutTag(out, "data");
    AppendLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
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
    // Copies the page at once, as its pointers refer to storage inside the stream that later calls
    // reuse.
    auto writePage = [&]() {
        out.insert(out.end(), page.header, page.header + page.header_len),
            out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing forces the three header packets out now, so that audio begins on a fresh page as
    // Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = frames - at < 1024 ? frames - at : 1024;
        if (chunk == 0) {
            // A count of zero tells the encoder that the input has ended. It then marks its last
            // packet, and the page carrying that mark is what ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                // Splits the interleaved samples into one float array a channel, scaled so that
                // -32768 becomes -1.0.
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate manager hands them out in the loop
            // below.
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
    // Released in reverse order of setup; vi goes last because the analysis state refers to it.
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
    // The close comes first in the test so that it happens even after a short write. Its result
    // counts too, since buffered bytes may only fail to reach the disk at this point.
    return std::fclose(f) == 0 && ok;
}

}  // namespace sound
