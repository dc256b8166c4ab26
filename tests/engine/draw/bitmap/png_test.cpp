// The PNG reader against the PngSuite: every colour type, depth and interlace ends as a bottom-up 24-
// or 32-bit DIB whose pixels are those of the file's .sng description; damaged files fail cleanly.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "engine/draw/bitmap.h"
#include "engine/file/file.h"
#include "tests/engine/draw/bitmap/bitmap_test_support.h"
#include "tests/support/test_support.h"
#include "tools/bitmaps/bitmaps.h"

using bitmaptest::Pixel;
using bitmaptest::ReadBytes;

namespace {

std::vector<std::string> SuiteNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixturePath("pngsuite"))) {
        if (entry.path().extension() == ".png") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Suite(const std::string& name) {
    return testsupport::ReadFile(testsupport::FixturePath("pngsuite/" + name + ".png"));
}

void Put32Be(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Rewrites the IHDR width and height of a PNG and its CRC, so only the sizes are wrong.
std::string WithSize(std::string png, uint32_t width, uint32_t height) {
    Put32Be(png, 16, width);
    Put32Be(png, 20, height);
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    Put32Be(png, 29, crc);
    return png;
}

// A PNG written by libpng's own encoder (through the picture tools).
std::string EncodePng(int width, int height, uint32_t format) {
    std::vector<uint8_t> pixels(bitmaps::PngImageBytes(width, height, format));
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<uint8_t>(i * 13 + 5);
    return bitmaps::EncodePng(width, height, format, pixels);
}

// One chunk: its length, type, data and CRC (the right one unless another is given).
std::string Chunk(const std::string& type, const std::string& data, const uint32_t* crc = nullptr) {
    std::string out(4, '\0');
    Put32Be(out, 0, static_cast<uint32_t>(data.size()));
    out += type + data;
    std::string tail(4, '\0');
    Put32Be(tail, 0,
            crc ? *crc
                : static_cast<uint32_t>(crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4),
                                              reinterpret_cast<const Bytef*>(data.data()),
                                              static_cast<uInt>(data.size()))));
    return out + tail;
}

// A chunk header whose length says far more than follows it, and a few of its bytes.
std::string HugeChunkStart(const std::string& type, uint32_t length) {
    std::string out(4, '\0');
    Put32Be(out, 0, length);
    return out + type + std::string("big\0\x08", 5) + std::string(20, '\0');
}

// The largest block that the address sanitizer saw allocated while the bytes were read, or 0 in a build
// without it (where nothing can watch the allocations).
#if defined(__SANITIZE_ADDRESS__)
#define ZERAL_WATCHES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZERAL_WATCHES_ALLOCATIONS 1
#endif
#endif
#ifdef ZERAL_WATCHES_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
void OnMalloc(const volatile void*, size_t size) {
    if (g_watching.load() && size > g_largest.load()) g_largest.store(size);
}
void OnFree(const volatile void*) {}
#endif

size_t LargestAllocation(const std::string& bytes, int* result) {
#ifdef ZERAL_WATCHES_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (!installed) return 0;
    g_largest = 0;
    g_watching = true;
    CBitmap bitmap;
    *result = ReadBytes(bitmap, bytes);
    g_watching = false;
    return g_largest;
#else
    CBitmap bitmap;
    *result = ReadBytes(bitmap, bytes);
    return 0;
#endif
}

}  // namespace

TEST(PngReader, EveryPngSuiteFileMatchesItsDescription) {
    std::vector<std::string> names = SuiteNames();
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        bitmaptest::SngImage expected;
        std::string error;
        ASSERT_TRUE(bitmaptest::ParseSng(
            testsupport::ReadFile(testsupport::FixturePath("pngsuite/" + name + ".sng")), expected, error))
            << error;
        CBitmap bitmap;
        ASSERT_EQ(ReadBytes(bitmap, Suite(name)), 1);
        ASSERT_EQ(bitmap.GetWidth(), expected.width);
        ASSERT_EQ(bitmap.GetHeight(), expected.height);
        ASSERT_EQ(bitmap.GetBitCount(), expected.alpha ? 32 : 24);
        EXPECT_EQ(bitmap.GetInfo()->header.compression, static_cast<uint32_t>(DIB_RGB));
        int channels = expected.alpha ? 4 : 3;
        EXPECT_EQ(bitmap.GetStride(), (channels * 8 * expected.width + 31) / 32 * 4);
        EXPECT_EQ(bitmap.GetImageSize(), (expected.width + 3) / 4 * expected.height * channels * 4);
        int wrong = 0;
        for (int y = 0; y < expected.height; y++) {
            for (int x = 0; x < expected.width; x++) {
                uint32_t want = expected.pixels[static_cast<size_t>(y) * expected.width + x];
                uint32_t got = Pixel(bitmap, x, y);
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " != " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngReader, FirstPngRowIsTheLastDibRow) {
    // basn2c08's top row is white fading in blue; its bottom row is dark.
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, Suite("basn2c08")), 1);
    const uint8_t* lastDibRow = bitmap.GetBits() + (bitmap.GetHeight() - 1) * bitmap.GetStride();
    EXPECT_EQ(lastDibRow[0], 0xFF);  // B, G, R of the top-left pixel
    EXPECT_EQ(lastDibRow[1], 0xFF);
    EXPECT_EQ(lastDibRow[2], 0xFF);
}

TEST(PngReader, ReadsThroughFileAndReusesTheBitmap) {
    CBitmap bitmap;
    ASSERT_EQ(bitmap.ReadFile(testsupport::FixturePath("pngsuite/basn6a08.png").c_str()), 1);
    EXPECT_EQ(bitmap.GetBitCount(), 32);
    ASSERT_EQ(bitmap.ReadFile(testsupport::FixturePath("pngsuite/basn3p01.png").c_str()), 1);
    EXPECT_EQ(bitmap.GetBitCount(), 24);
    EXPECT_EQ(bitmap.ReadFile(testsupport::FixturePath("pngsuite/no-such-file.png").c_str()), 0);
    EXPECT_EQ(bitmap.GetInfo(), nullptr);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
}

TEST(PngReader, DamagedFilesFailWithoutAborting) {
    const std::string good = Suite("basn6a08");
    // Every cut of the file fails, except cuts inside the trailing chunk after the pixels are whole.
    size_t iend = good.size() - 12;
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        CBitmap bitmap;
        int result = ReadBytes(bitmap, good.substr(0, cut));
        if (cut < iend - 4) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(bitmap.GetBits(), nullptr);
        }
    }
    {
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, good.substr(0, iend)), 1) << "no IEND, but every row is there";
    }
    // A changed byte in the image data breaks its CRC.
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    CBitmap bitmap;
    EXPECT_EQ(ReadBytes(bitmap, flipped), 0);
    // An IHDR whose own CRC is wrong.
    std::string badHeader = good;
    badHeader[18] ^= 1;
    EXPECT_EQ(ReadBytes(bitmap, badHeader), 0);
    // The signature with nothing after it.
    EXPECT_EQ(ReadBytes(bitmap, good.substr(0, 8)), 0);
}

TEST(PngReader, SizesAboveTheLimitAreRefused) {
    std::string wide = EncodePng(CBitmap::MAX_DIMENSION, 1, PNG_FORMAT_RGB);
    ASSERT_FALSE(wide.empty());
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, wide), 1);
    EXPECT_EQ(bitmap.GetWidth(), CBitmap::MAX_DIMENSION);
    EXPECT_EQ(bitmap.GetBitCount(), 24);

    std::string tall = EncodePng(1, CBitmap::MAX_DIMENSION + 1, PNG_FORMAT_GA);
    ASSERT_FALSE(tall.empty());
    EXPECT_EQ(ReadBytes(bitmap, tall), 0);
    EXPECT_EQ(ReadBytes(bitmap, EncodePng(CBitmap::MAX_DIMENSION + 1, 1, PNG_FORMAT_RGBA)), 0);
    // Sizes that would overflow 32-bit products, with valid CRCs but no pixels to back them.
    const std::string small = Suite("basn0g08");
    EXPECT_EQ(ReadBytes(bitmap, WithSize(small, 0x7FFFFFFF, 0x7FFFFFFF)), 0);
    EXPECT_EQ(ReadBytes(bitmap, WithSize(small, 65536, 65536)), 0);
    EXPECT_EQ(ReadBytes(bitmap, WithSize(small, 0, 32)), 0);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
}

TEST(PngReader, GreyWithAlphaBecomesColourWithAlpha) {
    // Written by libpng as grey + alpha: pixel bytes alternate grey and alpha.
    std::string png = EncodePng(5, 2, PNG_FORMAT_GA);
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, png), 1);
    ASSERT_EQ(bitmap.GetBitCount(), 32);
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 5; x++) {
            size_t i = static_cast<size_t>(y * 5 + x) * 2;
            uint32_t grey = static_cast<uint8_t>(i * 13 + 5);
            uint32_t alpha = static_cast<uint8_t>((i + 1) * 13 + 5);
            EXPECT_EQ(Pixel(bitmap, x, y), (alpha << 24) | (grey << 16) | (grey << 8) | grey);
        }
    }
}

// A chunk longer than the reader's chunk bound (8 MiB) ends the reading at its header: nothing of its
// length is allocated and the picture is refused.
TEST(PngReader, AChunkPastTheChunkBoundIsRefusedUnallocated) {
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::string header(13, '\0');
    Put32Be(header, 0, 8);
    Put32Be(header, 4, 8);
    header[8] = 8;  // bit depth
    header[9] = 3;  // palette
    const uint32_t badCrc = 0x12345678;
    // 79 bytes: an 8 x 8 palette header, an sRGB chunk with a bad CRC, then an sPLT chunk of 0x64676A70
    // bytes.
    const std::string palette = signature + Chunk("IHDR", header) +
                                Chunk("sRGB", std::string(1, '\0'), &badCrc) +
                                HugeChunkStart("sPLT", 0x64676A70);
    ASSERT_EQ(palette.size(), 79u);
    // A whole picture with a text chunk of 1 GiB after its header.
    std::string whole = Suite("basn2c08");
    const std::string text = whole.substr(0, 33) + HugeChunkStart("tEXt", 0x40000000) + whole.substr(33);
    for (const std::string* bytes : {&palette, &text}) {
        SCOPED_TRACE(bytes == &palette ? "sPLT" : "tEXt");
        int result = -1;
        EXPECT_LE(LargestAllocation(*bytes, &result), size_t{8} << 20);
        EXPECT_EQ(result, 0);
    }
}

namespace {

// An 8-bit RGB (3 channels) or RGBA (4) picture written by libpng with one row filter for every row.
std::string EncodeFiltered(int width, int height, int channels, int filter) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, filter);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    for (int y = 0; y < height; y++) {
        // Values that make every predictor of Paeth win somewhere, and wrap in the sums.
        for (size_t i = 0; i < row.size(); i++)
            row[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(y) * 101) ^ (i * y * 7));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// The common pictures (8-bit RGB and RGBA, not interlaced) under every row filter and at widths that
// pad their DIB rows differently read to the same DIB as libpng's own reader gives.
TEST(PngReader, EveryRowFilterOfColourPicturesMatchesLibpng) {
    for (int channels : {3, 4})
        for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS})
            for (int width : {1, 2, 3, 5, 33}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, filter " << filter << ", width " << width);
                const int height = 7;
                const std::string file = EncodeFiltered(width, height, channels, filter);
                png_image image = {};
                image.version = PNG_IMAGE_VERSION;
                ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
                image.format = channels == 3 ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
                const int stride = (channels * 8 * width + 31) / 32 * 4;
                std::vector<uint8_t> want(static_cast<size_t>(stride) * height, 0);
                // Bottom-up rows, as a DIB holds them.
                ASSERT_TRUE(png_image_finish_read(&image, nullptr, want.data(), -stride, nullptr));
                CBitmap bitmap;
                ASSERT_EQ(ReadBytes(bitmap, file), 1);
                ASSERT_EQ(bitmap.GetBitCount(), channels * 8);
                ASSERT_EQ(bitmap.GetStride(), stride);
                EXPECT_EQ(std::vector<uint8_t>(bitmap.GetBits(), bitmap.GetBits() + want.size()), want);
            }
}

// A colour picture whose image data inflate to a row more, or a row less, than the picture has, or
// whose row carries a filter byte past the four filters, is judged as libpng judges it: one row short
// fails, a row too many is left unread, a bad filter fails.
TEST(PngReader, ColourPicturesWithWrongImageDataAreJudgedAsLibpngJudgesThem) {
    const int width = 4, height = 3;
    std::string header(13, '\0');
    Put32Be(header, 0, width);
    Put32Be(header, 4, height);
    header[8] = 8;
    header[9] = 2;  // RGB
    auto picture = [&](const std::string& rows) {
        uLongf size = compressBound(static_cast<uLong>(rows.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(rows.data()),
                 static_cast<uLong>(rows.size()));
        packed.resize(size);
        return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", packed) +
               Chunk("IEND", "");
    };
    const std::string row = std::string(1, '\0') + std::string(width * 3, '\x40');
    CBitmap bitmap;
    EXPECT_EQ(ReadBytes(bitmap, picture(row + row + row)), 1);
    EXPECT_EQ(Pixel(bitmap, 3, 2) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(ReadBytes(bitmap, picture(row + row)), 0);
    std::string badFilter = row + row + row;
    badFilter[row.size()] = 5;
    EXPECT_EQ(ReadBytes(bitmap, picture(badFilter)), 0);
    // A row too many: libpng takes the picture's rows and leaves the rest.
    EXPECT_EQ(ReadBytes(bitmap, picture(row + row + row + row)), 1);
}

namespace {

// Where the first IDAT chunk of a PNG starts (its length field), or npos.
size_t FirstImageData(const std::string& png) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = static_cast<uint8_t>(png[at]) << 24 |
                                static_cast<uint8_t>(png[at + 1]) << 16 |
                                static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0) return at;
        at += size_t(length) + 12;
    }
    return std::string::npos;
}

}  // namespace

// Each damaged PNG says what is wrong, whichever reader it meets: an 8-bit colour picture (which the
// whole-file reader tries first) and a palette picture (which only libpng reads), each cut inside its
// image data, with a changed byte there, cut after its header, with a width of 0 (its header's checksum
// made right), with a wrong header checksum; a read that succeeds afterwards says nothing.
TEST(PngReader, RefusalsSayWhatIsWrong) {
    for (const char* name : {"basn2c08", "basn3p08"}) {
        const std::string good = Suite(name);
        const size_t data = FirstImageData(good);
        ASSERT_NE(data, std::string::npos) << name;
        std::string changed = good;
        changed[data + 8 + 20] ^= 0x55;
        std::string badHeader = good;
        badHeader[18] ^= 1;
        struct Case {
            const char* what;
            std::string png;
            const char* why;
        } cases[] = {
            {"cut inside its image data", good.substr(0, data + 8 + 40),
             "it is damaged (a PNG that ends in its image data)"},
            {"a changed image data byte", changed,
             "it is damaged (a PNG whose image data fail their checksum)"},
            {"signature and header only", good.substr(0, 33),
             "it is damaged (a PNG that ends after its IHDR chunk)"},
            {"signature only", good.substr(0, 8), "it is damaged (a PNG that ends after its signature)"},
            {"width 0", WithSize(good, 0, 32), "it is damaged (a PNG of 0 x 32 pixels)"},
            {"a wrong header checksum", badHeader,
             "it is damaged (a PNG whose IHDR chunk fails its checksum)"},
            {"too large", WithSize(good, 16385, 32),
             "it is larger than the player reads (a PNG of 16385 x 32 pixels; at most 16384 on a side and "
             "33554432 in all)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ", " << c.what);
            CBitmap bitmap;
            EXPECT_EQ(ReadBytes(bitmap, c.png), 0);
            EXPECT_EQ(bitmap.GetRefusal(), c.why);
            ASSERT_EQ(ReadBytes(bitmap, good), 1);
            EXPECT_EQ(bitmap.GetRefusal(), "");
        }
    }
}
