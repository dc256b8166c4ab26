/*
 * Checks the byte-order reads, writes and appends against values worked out by multiplying and
 * dividing, so the expected results depend neither on shifts nor on the byte order of the machine.
 * Reads are tried at several offsets and at the limits of the signed types. The writers are
 * compared byte by byte, and one result is read back.
 */
#include "engine/util/endian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes with the high bit set in every position, so that a byte promoted to int and shifted into the
// sign bit, or sign-extended on the way, shows.
const uint8_t kBytes[] = {0x00, 0x81, 0x92, 0xA3, 0xF4, 0x05, 0xE6, 0xB7, 0xC8, 0xFF};

TEST(Endian, ReadsAtEveryOffset) {
    // Every start offset, so that odd alignment is read as well as even.
    for (int at = 0; at + 8 <= static_cast<int>(sizeof kBytes); ++at) {
        SCOPED_TRACE(at);
        const uint8_t* p = kBytes + at;
        const uint32_t le16 = p[0] + p[1] * 0x100u;
        const uint32_t le32 = le16 + p[2] * 0x10000u + p[3] * 0x1000000u;
        uint64_t be64 = 0;
        // The first byte ends up highest, since each step moves the earlier ones up by a factor of
        // 256.
        for (int i = 0; i < 8; ++i)
            be64 = be64 * 256 + p[i];
        EXPECT_EQ(ReadLe16(p), le16);
        EXPECT_EQ(ReadLe32(p), le32);
        EXPECT_EQ(ReadBe64(p), be64);
        // Values from 0x8000 up stand for negative numbers: the bytes 00 81 read as 0x8100, or
        // 33024, and less 65536 that is -32512.
        EXPECT_EQ(ReadLeInt16(p), static_cast<int>(le16) - (le16 >= 0x8000 ? 0x10000 : 0));
        // Worked in 64 bits, because 0x100000000 does not fit in 32.
        EXPECT_EQ(ReadLeInt32(p), static_cast<int64_t>(le32) - (le32 >= 0x80000000u ? 0x100000000ll : 0));
    }
}

TEST(Endian, SignedReadsAtTheEdges) {
    // Both reads start at the same byte, so a row tests two widths: 00 80 00 00 is 32768 as 32
    // bits but -32768 as 16.
    const struct {
        uint8_t bytes[4];
        int32_t int32;
        int16_t int16;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1, -1},
        {{0x00, 0x00, 0x00, 0x80}, INT32_MIN, 0},
        {{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX, -1},
        {{0x00, 0x80, 0x00, 0x00}, 0x8000, INT16_MIN},
        {{0xFF, 0x7F, 0xFF, 0xFF}, -0x8001, INT16_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadLeInt32(c.bytes), c.int32);
        EXPECT_EQ(ReadLeInt16(c.bytes), c.int16);
    }
}

TEST(Endian, WritesAndAppendsTheSameBytes) {
    const uint32_t values[] = {0,      1,      0x7F,       0x80,        0xFF,       0x1234,
                               0x8000, 0xFFFF, 0x12345678, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t v : values) {
        SCOPED_TRACE(v);
        const uint8_t expected[4] = {uint8_t(v % 256), uint8_t(v / 0x100 % 256), uint8_t(v / 0x10000 % 256),
                                     uint8_t(v / 0x1000000)};
        // The filler 0xAA in front shows whether a write touches the byte before its address.
        uint8_t buffer[7] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        WriteLe32(buffer + 1, v);  // an odd address
        WriteLe16(buffer + 5, static_cast<uint16_t>(v));
        EXPECT_EQ(buffer[0], 0xAA);
        EXPECT_EQ(std::vector<uint8_t>(buffer + 1, buffer + 5), std::vector<uint8_t>(expected, expected + 4));
        EXPECT_EQ(std::vector<uint8_t>(buffer + 5, buffer + 7), std::vector<uint8_t>(expected, expected + 2));
        EXPECT_EQ(ReadLe32(buffer + 1), v);

        // Starts with a byte already there, which the appends have to keep.
        std::vector<uint8_t> bytes = {0x55};
        AppendLe32(bytes, v);
        AppendLe16(bytes, static_cast<uint16_t>(v));
        EXPECT_EQ(bytes, (std::vector<uint8_t>{0x55, expected[0], expected[1], expected[2], expected[3],
                                               expected[0], expected[1]}));
        std::string text = "x";
        AppendLe32(text, v);
        AppendLe16(text, static_cast<uint16_t>(v));
        // The string must receive the same six bytes, zero bytes included; the first element is
        // skipped because it is the 0x55 put there beforehand.
        EXPECT_EQ(text, "x" + std::string(bytes.begin() + 1, bytes.end()));
    }
}

}  // namespace
