#include "engine/file/huffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/coder_samples.h"

namespace {

using coder_samples::Bytes;

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, uint32_t capacity) {
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> out(capacity + 1, 0xAA);
    const uint32_t stored =
        coder->Encode(out.data(), capacity, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_LE(stored, capacity);
    EXPECT_EQ(out[capacity], 0xAA) << "wrote past the capacity";
    out.resize(stored);
    return out;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) {
    return Encode(data, CHuffman::EncodeCapacity(static_cast<uint32_t>(data.size())));
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, uint32_t length) {
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> out(length, 0xAA);
    EXPECT_EQ(coder->Decode(out.data(), length, stream.data(), static_cast<uint32_t>(stream.size())), length);
    return out;
}

// An independent reading of the stream format, one bit at a time: the reference the fast decoder must
// match on any input, well formed or not.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& stream, uint32_t length) {
    size_t bit = 0;
    auto next = [&]() -> int {
        const size_t byte = bit / 8;
        const int value = byte < stream.size() ? (stream[byte] >> (7 - bit % 8)) & 1 : 1;
        bit++;
        return value;
    };
    std::vector<int> left(511), right(511);
    int nextNode = 256;
    std::function<int()> readTree = [&]() -> int {
        if (!next()) {
            int value = 0;
            for (int i = 0; i < 8; i++)
                value = (value << 1) | next();
            return value;
        }
        if (nextNode > 510) return 0xFFFF;
        const int node = nextNode++;
        left[node] = readTree();
        right[node] = readTree();
        return node;
    };
    const int root = readTree();
    std::vector<uint8_t> out(length);
    for (auto& b : out) {
        int node = root;
        while (node >= 256 && node != 0xFFFF)
            node = next() ? right[node] : left[node];
        b = static_cast<uint8_t>(node);
    }
    return out;
}

// Writes bits most significant first, as the coder's streams hold them.
class BitWriter {
public:
    void Put(int count, uint32_t value) {
        for (int i = count - 1; i >= 0; i--) {
            if (m_used % 8 == 0) m_bytes.push_back(0);
            if ((value >> i) & 1) m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_used % 8));
            m_used++;
        }
    }
    void Ones(int count) {
        for (int i = 0; i < count; i++)
            Put(1, 1);
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_used = 0;
};

TEST(CHuffman, EncodesTheKnownStreams) {
    struct Case {
        std::string data;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"abc", Bytes({0x98, 0xA6, 0x13, 0x1C, 0xC0})},
        {"aab", Bytes({0x98, 0x8C, 0x38})},
        {"", Bytes({0x00, 0x00})},
        {"a", Bytes({0x30, 0x80})},
        {"aaaa", Bytes({0x30, 0x80})},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data(c.data.begin(), c.data.end());
        EXPECT_EQ(Encode(data), c.stream) << '"' << c.data << '"';
        EXPECT_EQ(Decode(c.stream, static_cast<uint32_t>(data.size())), data) << '"' << c.data << '"';
    }
}

TEST(CHuffman, SingleLeafStreamDecodesToAnyLength) {
    const std::vector<uint8_t> stream = Bytes({0x30, 0x80});
    for (uint32_t length : {0u, 1u, 5u, 63u, 64u, 1000u})
        EXPECT_EQ(Decode(stream, length), std::vector<uint8_t>(length, 'a'));
}

TEST(CHuffman, LongerDecodeRunsIntoPaddingAndOnes) {
    // "abc" then the closing zero bits read as 'b' (code 0), then the 0xFF padding as 'c' (code 11).
    const std::vector<uint8_t> out = Decode(Bytes({0x98, 0xA6, 0x13, 0x1C, 0xC0}), 12);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcbbbbbbccc");
}

TEST(CHuffman, SmallCapacityCutsTheStream) {
    auto coder = std::make_unique<CHuffman>();
    uint8_t out[3] = {0, 0, 0xEE};
    EXPECT_EQ(coder->Encode(out, 2, reinterpret_cast<const uint8_t*>("abc"), 3), 2u);
    EXPECT_EQ(out[0], 0x98);
    EXPECT_EQ(out[1], 0xA6);
    EXPECT_EQ(out[2], 0xEE);
    // The object is reusable after a cut.
    EXPECT_EQ(Encode(Bytes({'a', 'a', 'b'})), Bytes({0x98, 0x8C, 0x38}));
}

TEST(CHuffman, RoundTripsEveryKindOfData) {
    const std::vector<uint8_t> picture = coder_samples::Picture(400, 300);
    for (uint32_t length : {0u, 1u, 17u, 18u, 19u, 4096u, 4097u, 100000u}) {
        const std::vector<std::vector<uint8_t>> samples = {
            coder_samples::Noise(length, length), coder_samples::Text(length, length),
            std::vector<uint8_t>(picture.begin(), picture.begin() + length)};
        for (const auto& data : samples) {
            const std::vector<uint8_t> stream = Encode(data);
            EXPECT_EQ(Decode(stream, length), data) << "length " << length;
        }
    }
}

TEST(CHuffman, CapacityHoldsTheWorstCase) {
    EXPECT_EQ(CHuffman::EncodeCapacity(0), 320u);
    EXPECT_EQ(CHuffman::EncodeCapacity(1000), 1320u);
    EXPECT_EQ(CHuffman::EncodeCapacity(UINT32_MAX - 10), UINT32_MAX);

    // Every byte value once: the full tree (2,559 bits) and 8 bits a byte fill the capacity exactly.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; i++)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Encode(all, 100000).size(), CHuffman::EncodeCapacity(256));

    // Fibonacci frequencies give the deepest trees data of this size can make: codes of 30 bits and
    // more for the rare values, with every byte value present.
    std::vector<uint8_t> skewed(all);
    uint32_t a = 1, b = 1;
    for (int value = 0; value < 31; value++) {
        skewed.insert(skewed.end(), a, static_cast<uint8_t>(value));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    std::shuffle(skewed.begin(), skewed.end(), std::mt19937(7));
    const std::vector<uint8_t> stream = Encode(skewed, static_cast<uint32_t>(skewed.size()) * 2);
    EXPECT_LE(stream.size(), CHuffman::EncodeCapacity(static_cast<uint32_t>(skewed.size())));
    EXPECT_EQ(Decode(stream, static_cast<uint32_t>(skewed.size())), skewed);

    // Short inputs with many distinct values, the other case where the tree dominates.
    std::mt19937 random(3);
    for (int round = 0; round < 200; round++) {
        std::vector<uint8_t> data(random() % 600);
        for (auto& byte : data)
            byte = static_cast<uint8_t>(random() % (1 + round % 256));
        const uint32_t capacity = CHuffman::EncodeCapacity(static_cast<uint32_t>(data.size()));
        const std::vector<uint8_t> roomy = Encode(data, capacity + 1000);
        EXPECT_LE(roomy.size(), capacity);
        EXPECT_EQ(Decode(roomy, static_cast<uint32_t>(data.size())), data);
    }
}

// A tree of 255 internal nodes, each with a leaf on its left: leaf i has the code of i ones and a
// zero, and the last two leaves have codes of 255 bits.
BitWriter DeepTree(bool overflowLast) {
    BitWriter w;
    for (int i = 0; i < 255; i++) {
        w.Put(1, 1);
        w.Put(9, i);  // 0 bit, then the leaf's byte
    }
    if (overflowLast)
        w.Put(1, 1);  // a 256th internal node: taken as the byte 0xFF, its subtrees never read
    else
        w.Put(9, 255);
    return w;
}

TEST(CHuffman, DecodesCodesOf255Bits) {
    for (bool overflow : {false, true}) {
        BitWriter w = DeepTree(overflow);
        const std::vector<uint8_t> data = {254, 0, 255, 3, 254, 255, 1};
        for (uint8_t value : data) {
            if (value == 255) {
                w.Ones(255);
            } else {
                w.Ones(value);
                w.Put(1, 0);
            }
        }
        w.Put(7, 0);
        // The walk (short) and the table (long) decoders, and a length that runs into the padding.
        EXPECT_EQ(Decode(w.bytes(), static_cast<uint32_t>(data.size())), data);
        std::vector<uint8_t> longer = Decode(w.bytes(), 200);
        EXPECT_EQ(std::vector<uint8_t>(longer.begin(), longer.begin() + 7), data);
        EXPECT_EQ(longer, ReferenceDecode(w.bytes(), 200));
    }
}

TEST(CHuffman, TooManyInternalNodesEndTheTree) {
    // Nothing but 1 bits: 255 internal nodes, then every further one is the byte 0xFF.
    for (uint32_t length : {1u, 10u, 1000u}) {
        EXPECT_EQ(Decode({}, length), std::vector<uint8_t>(length, 0xFF));
        EXPECT_EQ(Decode(std::vector<uint8_t>(100, 0xFF), length), std::vector<uint8_t>(length, 0xFF));
    }
    auto coder = std::make_unique<CHuffman>();
    EXPECT_EQ(coder->Decode(nullptr, 0, nullptr, 0), 0u);
}

TEST(CHuffman, FastDecoderMatchesTheBitWalk) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; round++) {
        const uint32_t length = random() % 5000;
        std::vector<uint8_t> data = round % 3 == 0   ? coder_samples::Noise(length, round)
                                    : round % 3 == 1 ? coder_samples::Text(length, round)
                                                     : std::vector<uint8_t>(length);
        for (size_t i = 0; round % 3 == 2 && i < data.size(); i++)
            data[i] = static_cast<uint8_t>(random() % (1 + random() % 40) * (1 + round % 7));
        std::vector<uint8_t> stream = Encode(data);

        // Whole streams, asked for fewer, the same or more bytes than they hold.
        for (uint32_t want : {length / 2, length, length + 100})
            ASSERT_EQ(Decode(stream, want), ReferenceDecode(stream, want)) << "round " << round;
        // Truncated streams.
        stream.resize(random() % (stream.size() + 1));
        ASSERT_EQ(Decode(stream, length), ReferenceDecode(stream, length)) << "round " << round;
        // Garbage.
        const std::vector<uint8_t> garbage = coder_samples::Noise(random() % 2000, round + 1000);
        ASSERT_EQ(Decode(garbage, length), ReferenceDecode(garbage, length)) << "round " << round;
    }
}

// The stream at the very end of its own allocation: a refill that read one byte too many would be
// seen by the address sanitizer, at every length and every truncation.
TEST(CHuffman, ReadsNothingPastTheStream) {
    const std::vector<uint8_t> data = coder_samples::Text(3000, 9);
    const std::vector<uint8_t> whole = Encode(data);
    for (size_t cut = 0; cut <= whole.size(); cut += cut < 64 ? 1 : 37) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[cut ? cut : 1]);
        std::copy(whole.begin(), whole.begin() + cut, exact.get());
        const std::vector<uint8_t> stream(whole.begin(), whole.begin() + cut);
        for (uint32_t length : {1u, 63u, 64u, 65u, 3000u, 3100u}) {
            auto coder = std::make_unique<CHuffman>();
            std::vector<uint8_t> out(length);
            coder->Decode(out.data(), length, exact.get(), static_cast<uint32_t>(cut));
            ASSERT_EQ(out, ReferenceDecode(stream, length)) << "cut " << cut << " length " << length;
        }
    }
}

// Decoding in pieces gives the bytes of one decode, and says when the stream has run out.
TEST(CHuffman, DecodesInPiecesAndSeesTheEndOfTheStream) {
    const std::vector<uint8_t> data = coder_samples::Text(10000, 4);
    const std::vector<uint8_t> stream = Encode(data);
    auto coder = std::make_unique<CHuffman>();
    for (uint32_t piece : {1u, 7u, 76u, 4096u}) {
        coder->BeginDecode(stream.data(), static_cast<uint32_t>(stream.size()));
        std::vector<uint8_t> out(data.size());
        for (uint32_t at = 0; at < out.size(); at += piece) {
            coder->DecodeMore(out.data() + at,
                              std::min<uint32_t>(piece, static_cast<uint32_t>(out.size()) - at));
            ASSERT_FALSE(coder->RanPastInput()) << piece << " at " << at;
        }
        EXPECT_EQ(out, data) << piece;
        // The closing zero bits decode too; a byte more than the stream's bits runs past it.
        std::vector<uint8_t> more(64);
        bool ran = false;
        for (size_t i = 0; i < more.size() && !ran; i++) {
            coder->DecodeMore(&more[i], 1);
            ran = coder->RanPastInput();
        }
        EXPECT_TRUE(ran) << piece;
    }
    // The bit walk of a short one-shot decode sees it too.
    const std::vector<uint8_t> abc = Bytes({0x98, 0xA6, 0x13, 0x1C, 0xC0});
    uint8_t out[12];
    coder->Decode(out, 3, abc.data(), 5);
    EXPECT_FALSE(coder->RanPastInput());
    coder->Decode(out, 12, abc.data(), 5);
    EXPECT_TRUE(coder->RanPastInput());
    // A one-leaf tree never needs a bit.
    const std::vector<uint8_t> run = Bytes({0x30, 0x80});
    coder->BeginDecode(run.data(), 2);
    std::vector<uint8_t> many(1000);
    coder->DecodeMore(many.data(), 1000);
    EXPECT_FALSE(coder->RanPastInput());
    EXPECT_EQ(many, std::vector<uint8_t>(1000, 'a'));
}

TEST(CHuffman, BoundIsTheBitsAfterTheTreeOverTheShortestCode) {
    struct Case {
        std::vector<uint8_t> stream;
        uint64_t bound;
    };
    const Case cases[] = {
        // "abc": a tree of 29 bits in 40, 'b' coded in one bit.
        {Bytes({0x98, 0xA6, 0x13, 0x1C, 0xC0}), 11},
        // "aab": a tree of 19 bits in 24.
        {Bytes({0x98, 0x8C, 0x38}), 5},
        // One leaf: any length.
        {Bytes({0x30, 0x80}), UINT64_MAX},
        // A tree cut short holds nothing.
        {Bytes({0x98}), 0},
    };
    auto coder = std::make_unique<CHuffman>();
    for (const Case& c : cases)
        EXPECT_EQ(coder->DecodeBound(c.stream.data(), static_cast<uint32_t>(c.stream.size())), c.bound);
    // The deepest tree: its shortest code is one bit.
    BitWriter w = DeepTree(false);
    w.Put(7, 0);
    const uint64_t treeBits = 255 + 256 * 9;
    EXPECT_EQ(coder->DecodeBound(w.bytes().data(), static_cast<uint32_t>(w.bytes().size())),
              w.bytes().size() * 8 - treeBits);
}

}  // namespace
