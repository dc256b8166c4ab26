#pragma once
// Small RIFF WAVE files made in the test, whole or deliberately damaged.

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
inline std::string Chunk(const char* id, const std::string& body, uint32_t declared = 0xFFFFFFFFu) {
    std::string s(id, 4);
    Put32(s, declared == 0xFFFFFFFFu ? static_cast<uint32_t>(body.size()) : declared);
    return s + body;
}
inline std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}
// A "fmt " body: tag, channels, rate, byte rate, block, bits (16 bytes), and extra bytes after it.
inline std::string Fmt(int tag, int channels, uint32_t rate, uint32_t byteRate, int block, int bits,
                       const std::string& extra = "") {
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, byteRate);
    Put16(s, block);
    Put16(s, bits);
    return s + extra;
}
inline std::string PcmFmt(int channels, uint32_t rate, int bits) {
    int block = channels * bits / 8;
    return Fmt(1, channels, rate, rate * block, block, bits);
}
// The MS-ADPCM extra part: its size, samples per block, the seven standard coefficient pairs.
inline std::string AdpcmFmt(int channels, uint32_t rate, int samplesPerBlock) {
    static const int c1[7] = {256, 512, 0, 192, 240, 460, 392};
    static const int c2[7] = {0, -256, 0, 64, 0, -208, -232};
    int block = 7 * channels + ((samplesPerBlock - 2) * channels + 1) / 2;
    std::string extra;
    Put16(extra, 32);
    Put16(extra, samplesPerBlock);
    Put16(extra, 7);
    for (int i = 0; i < 7; ++i) {
        Put16(extra, static_cast<uint16_t>(c1[i]));
        Put16(extra, static_cast<uint16_t>(c2[i]));
    }
    return Fmt(2, channels, rate, rate * block / samplesPerBlock, block, 4, extra);
}
// One mono MS-ADPCM block: predictor, delta, sample 1, sample 2, then the nibble bytes.
inline std::string AdpcmMonoBlock(int predictor, int delta, int s1, int s2, const std::string& nibbles) {
    std::string s;
    s += static_cast<char>(predictor);
    Put16(s, static_cast<uint16_t>(delta));
    Put16(s, static_cast<uint16_t>(s1));
    Put16(s, static_cast<uint16_t>(s2));
    return s + nibbles;
}

}  // namespace soundtest
