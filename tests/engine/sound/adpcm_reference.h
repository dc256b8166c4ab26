/*
 * Turns a complete RIFF/WAVE image held in memory into 16-bit samples. It makes one pass: the
 * format chunk fills in the parameters and coefficient lists, and the data chunk is then decoded
 * with them, so the format has to come first in the file. The pass ends at the first data chunk.
 * Samples are appended to the caller's struct, so that struct must start out fresh.
 */
#pragma once
// A plain MS-ADPCM decoder to test against, written from the format's description and sharing nothing
// with the engine's: it walks the file's chunks, takes the coefficient pairs the file lists and
// decodes block by block. Prediction and step adaptation are arithmetic shifts right by 8, as the
// format defines them (a division would round negative predictions toward zero instead).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

struct AdpcmReference {
    int channels = 0;
    int rate = 0;
    // Counted per channel, including the two samples held in the block header.
    int samplesPerBlock = 0;
    std::vector<int16_t> samples;  // interleaved
};

inline bool DecodeAdpcmReference(const std::vector<uint8_t>& file, AdpcmReference* out) {
    auto u16 = [&](size_t at) { return static_cast<int>(file[at] | (file[at + 1] << 8)); };
    auto s16 = [&](size_t at) { return static_cast<int>(static_cast<int16_t>(u16(at))); };
    // The upper half is made unsigned before the shift, so a set top bit cannot overflow a signed
    // int.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    if (file.size() < 12 || std::string(file.begin(), file.begin() + 4) != "RIFF") return false;
    std::vector<int> coef1, coef2;
    int blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string id(file.begin() + at, file.begin() + at + 4);
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > file.size()) return false;
        if (id == "fmt ") {
            if (u16(body) != 2) return false;
            out->channels = u16(body + 2);
            out->rate = static_cast<int>(u32(body + 4));
            blockAlign = u16(body + 12);
            out->samplesPerBlock = u16(body + 18);
            for (int i = 0; i < u16(body + 20); ++i) {
                coef1.push_back(s16(body + 22 + 4 * i));
                coef2.push_back(s16(body + 24 + 4 * i));
            }
        } else if (id == "data") {
            if (coef1.empty() || blockAlign == 0) return false;
            const int n = out->channels;
            static const int adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
            // A block header takes 7 bytes a channel: 1 for the predictor, 2 for the delta and 4
            // for two samples. A remainder too short for a header is dropped.
            for (size_t block = body; block + 7 * n <= body + size; block += blockAlign) {
                const size_t end = std::min(block + blockAlign, body + size);
                int predictor[2], delta[2], s1[2], s2[2];
                for (int c = 0; c < n; ++c) {
                    predictor[c] = file[block + c];
                    // An index past the listed pairs ends the decoding, but the blocks before it
                    // still count as a success.
                    if (predictor[c] >= static_cast<int>(coef1.size())) return true;
                    delta[c] = u16(block + n + 2 * c);
                    s1[c] = s16(block + 3 * n + 2 * c);
                    s2[c] = s16(block + 5 * n + 2 * c);
                }
                for (int c = 0; c < n; ++c)
                    out->samples.push_back(static_cast<int16_t>(s2[c]));
                for (int c = 0; c < n; ++c)
                    out->samples.push_back(static_cast<int16_t>(s1[c]));
                int c = 0;
                int produced = 2 * n;
                for (size_t b = block + 7 * n; b < end && produced < out->samplesPerBlock * n; ++b) {
                    // The high nibble comes first; in stereo it belongs to the left channel and
                    // the low one to the right.
                    for (int nibble : {file[b] >> 4, file[b] & 15}) {
                        if (produced == out->samplesPerBlock * n) break;
                        // The nibble is a signed 4-bit number: 7 stays 7, 8 becomes -8 and 15
                        // becomes -1.
                        const int code = nibble >= 8 ? nibble - 16 : nibble;
                        int sample = ((s1[c] * coef1[predictor[c]] + s2[c] * coef2[predictor[c]]) >> 8) +
                                     code * delta[c];
                        sample = sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
                        s2[c] = s1[c];
                        s1[c] = sample;
                        delta[c] = (adapt[nibble] * delta[c]) >> 8;
                        // Small codes shrink the step: 16 * 230 >> 8 is 14, raised back to 16.
                        // Without the floor it could sink to 0, and codes would then change
                        // nothing.
                        if (delta[c] < 16) delta[c] = 16;
                        out->samples.push_back(static_cast<int16_t>(sample));
                        ++produced;
                        c = (c + 1) % n;
                    }
                }
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace soundtest
