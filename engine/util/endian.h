#pragma once
// Fields of file records in their byte order, read from and written to byte buffers one byte at a
// time: any alignment and any host order give the same values, and an optimising compiler still makes
// one load or store of each. The signed readers take the same bytes as two's complement.

#include <cstdint>

inline uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int16_t ReadLeInt16(const uint8_t* p) {
    return static_cast<int16_t>(ReadLe16(p));
}

inline int32_t ReadLeInt32(const uint8_t* p) {
    return static_cast<int32_t>(ReadLe32(p));
}

// Most significant byte first, as the Huffman coder's bit reader takes its input.
inline uint64_t ReadBe64(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 0; i < 8; i++)
        value = value << 8 | p[i];
    return value;
}

inline void WriteLe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLe32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Appends to a growing record: a std::vector<uint8_t> or a std::string.
template <class Bytes>
void AppendLe16(Bytes& out, uint16_t value) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>(value >> 8));
}

template <class Bytes>
void AppendLe32(Bytes& out, uint32_t value) {
    AppendLe16(out, static_cast<uint16_t>(value));
    AppendLe16(out, static_cast<uint16_t>(value >> 16));
}
