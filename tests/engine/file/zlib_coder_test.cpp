/*
 * Checks that ZlibCompress and CZlib::Uncompress round-trip, and what the caller gets when a
 * stream is cut, corrupt, or larger or smaller than the buffer. The local Uncompress helper
 * gathers the buffer, the byte count and the ok flag into one Result. The tests compare all three,
 * because none of them alone tells how a call ended.
 */
#include "engine/file/zlib_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/coder_samples.h"

namespace {

// produced and ok are independent: a full buffer can come with ok false, and a partly filled one
// with ok true.
struct Result {
    std::vector<uint8_t> bytes;
    uint32_t produced;
    bool ok;
};

Result Uncompress(const std::vector<uint8_t>& stream, uint32_t length) {
    auto zlib = std::make_unique<CZlib>();
    // The extra byte is a guard against writes past length, and the 0xAA fill exposes bytes that
    // were neither inflated nor zeroed.
    Result r{std::vector<uint8_t>(length + 1, 0xAA), 0, false};
    r.produced =
        zlib->Uncompress(r.bytes.data(), length, stream.data(), static_cast<uint32_t>(stream.size()), &r.ok);
    EXPECT_EQ(r.bytes[length], 0xAA) << "wrote past the length";
    r.bytes.resize(length);
    return r;
}

TEST(CZlib, RoundTrips) {
    for (uint32_t length : {0u, 1u, 17u, 4097u, 100000u}) {
        const std::vector<uint8_t> data = coder_samples::Text(length, length);
        const std::vector<uint8_t> stream = ZlibCompress(data.data(), length);
        // Even empty input gives a stream, since the zlib format carries a header and a checksum.
        ASSERT_FALSE(stream.empty());
        const Result r = Uncompress(stream, length);
        EXPECT_TRUE(r.ok) << length;
        EXPECT_EQ(r.produced, length);
        EXPECT_EQ(r.bytes, data);
    }
    // The ok flag is optional.
    const std::vector<uint8_t> stream = ZlibCompress(reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t out[3];
    EXPECT_EQ(CZlib().Uncompress(out, 3, stream.data(), static_cast<uint32_t>(stream.size())), 3u);
}

TEST(CZlib, FailureReportsAndZeroesTheRest) {
    // Noise hardly compresses, so half of the stream holds a good part of the data but not all of
    // it, as the bounds on cut.produced require.
    const std::vector<uint8_t> data = coder_samples::Noise(50000, 9);
    const std::vector<uint8_t> stream = ZlibCompress(data.data(), 50000);

    // Truncated: the bytes inflated so far, then zeros.
    const Result cut =
        Uncompress(std::vector<uint8_t>(stream.begin(), stream.begin() + stream.size() / 2), 50000);
    EXPECT_FALSE(cut.ok);
    EXPECT_GT(cut.produced, 0u);
    EXPECT_LT(cut.produced, 50000u);
    EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.begin() + cut.produced, data.begin()));
    EXPECT_EQ(std::vector<uint8_t>(cut.bytes.begin() + cut.produced, cut.bytes.end()),
              std::vector<uint8_t>(50000 - cut.produced, 0));

    // Corrupt header, garbage, nothing at all: no bytes, all zeros.
    std::vector<uint8_t> corrupt = stream;
    // The low nibble of a zlib stream's first byte names the method, 8 for deflate. Flipping every
    // bit turns it into 7, so inflating fails before the first output byte.
    corrupt[0] ^= 0xFF;
    for (const auto& bad : {corrupt, coder_samples::Noise(300, 1), std::vector<uint8_t>()}) {
        const Result r = Uncompress(bad, 1000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.produced, 0u);
        EXPECT_EQ(r.bytes, std::vector<uint8_t>(1000, 0));
    }

    // A stream holding more than the buffer fills it but is not whole.
    const Result small = Uncompress(stream, 100);
    // The end of the stream was not reached, so ok stays false although all 100 bytes are right.
    EXPECT_FALSE(small.ok);
    EXPECT_EQ(small.produced, 100u);
    EXPECT_EQ(small.bytes, std::vector<uint8_t>(data.begin(), data.begin() + 100));

    // A stream holding less than the buffer is whole; the rest of the buffer is zeroed all the same.
    const Result big = Uncompress(stream, 60000);
    EXPECT_TRUE(big.ok);
    // Only produced tells where the data ends, as the 10,000 zeros after it could be data as well.
    EXPECT_EQ(big.produced, 50000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), big.bytes.begin()));
    EXPECT_EQ(std::vector<uint8_t>(big.bytes.begin() + 50000, big.bytes.end()),
              std::vector<uint8_t>(10000, 0));
}

}  // namespace
