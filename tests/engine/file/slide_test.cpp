/*
 * Checks the CSlide decoder and SlideEncode against each other and against streams written out by
 * hand. The hand-made streams pin down the byte format itself, since a round trip would still pass
 * if both halves shared the same mistake. The Decode helper returns the whole buffer, so the
 * comparisons cover the zeroed tail as well as the decoded bytes. It makes a new CSlide per call,
 * which is why the reuse test calls the object directly.
 */
#include "engine/file/slide.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/coder_samples.h"

namespace {

using coder_samples::Bytes;

// Decodes into a buffer of the given capacity that starts out full of 0xAA, with a guard byte after it.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, uint32_t capacity,
                            uint32_t* stored = nullptr) {
    auto slide = std::make_unique<CSlide>();
    // With this fill, a byte the decoder never touched shows up as 0xAA where a test expects data
    // or zeros.
    std::vector<uint8_t> out(capacity + 1, 0xAA);
    const uint32_t n =
        slide->Decode(out.data(), capacity, stream.data(), static_cast<uint32_t>(stream.size()));
    EXPECT_EQ(out[capacity], 0xAA) << "wrote past the capacity";
    out.resize(capacity);
    if (stored) *stored = n;
    return out;
}

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length, 0);
    return bytes;
}

TEST(CSlide, DecodesTheKnownStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> decoded;
        uint32_t capacity = 32;
    };
    // Flag bits are taken lowest first: 1 is a literal, 0 a two-byte reference whose last low
    // nibble plus 3 is its length. In 01 'A' EE F2 the literal is followed by 2 + 3 = 5 bytes from
    // ring position 0xFEE, the slot 'A' was just written to, so the copy feeds on its own output
    // and six 'A's result.
    const Case cases[] = {
        {"eight literals", Bytes({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"a run copying its own output", Bytes({0x01, 'A', 0xEE, 0xF2}), std::vector<uint8_t>(6, 'A')},
        {"a reference into the unwritten ring", Bytes({0x00, 0x00, 0xF0}), Bytes({0, 0, 0})},
        {"a flag byte announcing more than follows", Bytes({0xFF, 'a', 'b'}), Bytes({'a', 'b'})},
        {"a reference missing its second byte", Bytes({0x01, 'x', 0x00}), Bytes({'x'})},
        {"a second flag byte with nothing after it", Bytes({0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}),
         Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"nothing at all", {}, {}},
        {"a run that crosses the capacity", Bytes({0x01, 'A', 0xEE, 0xF2}), Bytes({'A', 'A', 'A'}), 3},
    };
    for (const Case& c : cases) {
        // The decoded bytes, then zeros where the stream ran out; never a byte past the capacity.
        uint32_t stored = 0;
        EXPECT_EQ(Decode(c.stream, c.capacity, &stored), Padded(c.decoded, c.capacity)) << c.what;
        // The count excludes the zero fill. For the unwritten-ring case it is the only proof that
        // the reference was followed, as padding alone would give the same zeros.
        EXPECT_EQ(stored, c.decoded.size()) << c.what;
    }
}

TEST(CSlide, FullOutputStopsTheDecode) {
    std::vector<uint8_t> data(100);
    // 7 shares no factor with 256, so the 100 values all differ and a shifted or repeated byte
    // cannot pass unnoticed.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> stream = SlideEncode(data.data(), 100);
    uint32_t stored = 0;
    EXPECT_EQ(Decode(stream, 10, &stored), std::vector<uint8_t>(data.begin(), data.begin() + 10));
    EXPECT_EQ(stored, 10u);
    EXPECT_EQ(Decode(stream, 0, &stored), std::vector<uint8_t>());
    EXPECT_EQ(stored, 0u);
}

TEST(CSlide, ReusedObjectStartsFromAZeroRing) {
    auto slide = std::make_unique<CSlide>();
    uint8_t out[6];
    const std::vector<uint8_t> first = Bytes({0x01, 'A', 0xEE, 0xF2});
    EXPECT_EQ(slide->Decode(out, 6, first.data(), 4), 6u);
    // Reads three bytes from 0xFEE, where the first decode put its 'A's, so a ring kept between
    // calls would give 'A' again. The last three zeros show that the tail of out, still holding
    // 'A's, is cleared too.
    const std::vector<uint8_t> second = Bytes({0x00, 0xEE, 0xF0});
    EXPECT_EQ(slide->Decode(out, 6, second.data(), 3), 3u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), Bytes({0, 0, 0, 0, 0, 0}));
}

TEST(SlideEncode, RoundTripsEveryKindOfData) {
    const std::vector<uint8_t> picture = coder_samples::Picture(400, 300);
    std::vector<uint8_t> repeated = coder_samples::Noise(4096, 5);
    repeated.insert(repeated.end(), repeated.begin(), repeated.end());  // matches exactly 4,096 back
    std::vector<uint8_t> farther = coder_samples::Noise(4097, 6);
    farther.insert(farther.end(), farther.begin(), farther.end());  // one byte out of reach
    // 17 to 19 straddle the longest reference, 15 + 3 = 18 bytes, and 4096 and 4097 straddle the
    // ring size. The picture must hold at least 100,000 bytes for the slices below.
    for (uint32_t length : {0u, 1u, 17u, 18u, 19u, 4096u, 4097u, 100000u}) {
        const std::vector<std::vector<uint8_t>> samples = {
            coder_samples::Noise(length, length),
            coder_samples::Text(length, length),
            std::vector<uint8_t>(picture.begin(), picture.begin() + length),
            std::vector<uint8_t>(length, 0),
            std::vector<uint8_t>(length, 'z'),
        };
        for (size_t s = 0; s < samples.size(); s++) {
            const std::vector<uint8_t>& data = samples[s];
            const std::vector<uint8_t> stream = SlideEncode(data.data(), length);
            uint32_t stored = 0;
            EXPECT_EQ(Decode(stream, length, &stored), data) << "length " << length << " sample " << s;
            // Needed for the all-zero sample, which would compare equal even if the stream ended
            // early.
            EXPECT_EQ(stored, length);
        }
    }
    for (const auto* data : {&repeated, &farther}) {
        const std::vector<uint8_t> stream = SlideEncode(data->data(), static_cast<uint32_t>(data->size()));
        EXPECT_EQ(Decode(stream, static_cast<uint32_t>(data->size())), *data);
    }
    // The first 4,096 noise bytes cost about 9/8 each as literals, 4,608 in all. The repeat needs
    // 228 references of up to 18 bytes, 456 bytes plus 29 of flags, which fits in the 700 allowed.
    EXPECT_LT(SlideEncode(repeated.data(), 8192).size(), 4096u * 9 / 8 + 700);
}

TEST(SlideEncode, CompressesRealData) {
    const std::vector<uint8_t> text = coder_samples::Text(100000, 1);
    const std::vector<uint8_t> picture = coder_samples::Picture(800, 600);
    EXPECT_LT(SlideEncode(text.data(), 100000).size(), 100000u / 2);
    EXPECT_LT(SlideEncode(picture.data(), static_cast<uint32_t>(picture.size())).size(), picture.size() / 6);
    // Zeros at the start are references into the ring's unwritten part: 18 bytes per 2-byte item.
    const std::vector<uint8_t> zeros(18 * 64, 0);
    // 64 references take 128 bytes, and one flag byte per eight items adds 8: 136 in all.
    EXPECT_EQ(SlideEncode(zeros.data(), static_cast<uint32_t>(zeros.size())).size(), 64u * 2 + 8);
    EXPECT_TRUE(SlideEncode(nullptr, 0).empty());
}

}  // namespace
