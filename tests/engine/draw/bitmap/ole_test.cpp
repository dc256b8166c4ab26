// The reader for data that is neither BMP nor PNG: JPEG and GIF pictures written with libjpeg and
// giflib (the picture tools' encoders), decoded into bottom-up 24-bit DIBs of their own pixel size.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/draw/bitmap.h"
#include "tests/engine/draw/bitmap/bitmap_test_support.h"
#include "tools/bitmaps/bitmaps.h"

using bitmaps::EncodeGif;
using bitmaps::GifFrame;
using bitmaptest::Pixel;
using bitmaptest::ReadBytes;

namespace {

// ---- JPEG, written (through the picture tools) and read back by libjpeg itself

// At quality 90.
std::string EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive,
                       const std::vector<uint8_t>& pixels) {
    return bitmaps::EncodeJpeg(width, height, components, space, progressive, 90, pixels);
}

// Each pixel as 0xFFRRGGBB, top-down.
std::vector<uint32_t> DecodeJpegRgb(const std::string& bytes, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    // The standard error manager has to be in place before the decompressor is created, because
    // creation can already report errors. Its fatal handler ends the process, so this helper suits
    // only streams that libjpeg can decode.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header chooses a default output space, so the override has to come after it and
    // before jpeg_start_decompress. With RGB forced, a grey picture also yields three bytes per
    // pixel, which the row buffer and the packing below rely on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    std::vector<uint32_t> pixels;
    // Each read of one row advances output_scanline, which ends the loop. jpeg_finish_decompress
    // reports an error if rows are still unread, so the loop has to run to the last one.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        for (int x = 0; x < width; x++)
            pixels.push_back(0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// Component 0 rises with x, component 1 with y, and component 2 is the sum of both, cut to a byte.
// In a 37 x 23 picture the last pixel has 36 * 255 / 37 = 248 and 22 * 255 / 23 = 243, so its
// third component is 491 - 256 = 235. Swapped channels, mirrored rows or shifted columns therefore
// show up as wrong pixels.
std::vector<uint8_t> Gradient(int width, int height, int components) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < components; c++)
                pixels.push_back(
                    static_cast<uint8_t>(x * 255 / width * (c != 1) + y * 255 / height * (c != 0)));
    return pixels;
}

// The comparison is exact, although JPEG is lossy: both sides decode the same coded bytes, so the
// loss is already in them. The sizes are asserted first, because the loop indexes the expected
// pixels by them.
void ExpectMatchesLibjpeg(const std::string& jpeg) {
    int width = 0, height = 0;
    std::vector<uint32_t> expected = DecodeJpegRgb(jpeg, width, height);
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, jpeg), 1);
    ASSERT_EQ(bitmap.GetBitCount(), 24);
    ASSERT_EQ(bitmap.GetWidth(), width);
    ASSERT_EQ(bitmap.GetHeight(), height);
    // Mismatches are counted instead of asserted one by one, so a wholly wrong picture gives one
    // failure and not thousands.
    int wrong = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            wrong += Pixel(bitmap, x, y) != expected[static_cast<size_t>(y) * width + x];
    EXPECT_EQ(wrong, 0);
}

// The offset of the frame header's height field (SOF0 or SOF2).
size_t FrameSizeAt(const std::string& jpeg) {
    // The scan starts after the two-byte start marker. From a marker at i, the length takes i + 2
    // and i + 3, the precision i + 4, the height i + 5 and i + 6, and the width i + 7 and i + 8;
    // the loop bound keeps all of these inside the data.
    for (size_t i = 2; i + 9 < jpeg.size(); i++) {
        auto b = static_cast<uint8_t>(jpeg[i + 1]);
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (b == 0xC0 || b == 0xC2)) return i + 5;
    }
    // Zero can stand for "not found" because a real offset is at least 7. Callers assert on it
    // before they write there.
    return 0;
}

// ---- GIF, written by giflib (through the picture tools)

GifFrame Frame(int left, int top, int width, int height, int colours) {
    GifFrame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    // The row number shifts the pattern from row to row. With 8 columns and 8 colours, row 0
    // starts 0, 7, 6 and row 1 starts 1, 0, 7; without the shift the rows would be equal and a
    // swapped row would go unnoticed. The modulo keeps every index inside a table of that many
    // colours.
    for (int i = 0; i < width * height; i++)
        f.indices.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    return f;
}

// What the first frame must leave on a black canvas, each pixel 0xFFRRGGBB.
std::vector<uint32_t> Expected(int width, int height, const std::vector<uint32_t>& global,
                               const GifFrame& f) {
    std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0xFF000000u);
    // A local colour table replaces the global one entirely; the two are never mixed.
    const std::vector<uint32_t>& map = f.localColours.empty() ? global : f.localColours;
    for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++) {
            int index = f.indices[static_cast<size_t>(y) * f.width + x];
            int cx = f.left + x, cy = f.top + y;
            // Pixels past the right or bottom edge are dropped, and transparent ones leave the
            // black canvas showing. An 8 x 6 frame at 12,9 on a 16 x 12 canvas thus keeps only
            // columns 12 to 15 of rows 9 to 11. The interlace flag plays no part here, since the
            // indices are held in picture order.
            if (cx < width && cy < height && index != f.transparent)
                canvas[static_cast<size_t>(cy) * width + cx] = 0xFF000000u | map[index];
        }
    return canvas;
}

// Unlike the JPEG comparison, this stops at the first wrong pixel and names its position.
void ExpectPicture(const CBitmap& bitmap, int width, int height, const std::vector<uint32_t>& expected) {
    ASSERT_EQ(bitmap.GetBitCount(), 24);
    ASSERT_EQ(bitmap.GetWidth(), width);
    ASSERT_EQ(bitmap.GetHeight(), height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ASSERT_EQ(Pixel(bitmap, x, y), expected[static_cast<size_t>(y) * width + x]) << x << "," << y;
}

// The entries carry no top byte; Expected adds the 0xFF. The GIF tests below compute file offsets
// from a table of eight colours, so a change in the number of entries has to be carried over to
// them.
const std::vector<uint32_t> kGlobal = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF,
                                       0xFFFFFF, 0x808080, 0x123456, 0xFEDCBA};

}  // namespace

TEST(JpegReader, DecodesAsLibjpegDoes) {
    {
        // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only
        // partly used, and each row of 37 * 3 = 111 bytes needs one byte of DIB padding.
        SCOPED_TRACE("baseline colour");
        ExpectMatchesLibjpeg(EncodeJpeg(37, 23, 3, JCS_RGB, false, Gradient(37, 23, 3)));
    }
    {
        SCOPED_TRACE("progressive colour");
        ExpectMatchesLibjpeg(EncodeJpeg(64, 48, 3, JCS_RGB, true, Gradient(64, 48, 3)));
    }
    {
        SCOPED_TRACE("grey");
        ExpectMatchesLibjpeg(EncodeJpeg(16, 9, 1, JCS_GRAYSCALE, false, Gradient(16, 9, 1)));
    }
}

TEST(JpegReader, CmykInkBecomesColour) {
    // Adobe's inverted CMYK: 0 is full ink. Full cyan ink and nothing else is cyan; no ink is white.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 16; i++) {
        // The colour changes at column 8, on the edge of an 8-pixel block, and the columns tested,
        // 2 and 13, lie well to either side of it.
        bool cyan = (i % 16) < 8;
        uint8_t ink[4] = {static_cast<uint8_t>(cyan ? 0 : 255), 255, 255, 255};
        pixels.insert(pixels.end(), ink, ink + 4);
    }
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, EncodeJpeg(16, 16, 4, JCS_CMYK, false, pixels)), 1);
    ASSERT_EQ(bitmap.GetBitCount(), 24);
    // JPEG loss and the ink conversion rule out an exact match, so each of the three colour bytes
    // may be off by up to 12. The top byte is not compared.
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
                12)
                return false;
        return true;
    };
    EXPECT_TRUE(near(Pixel(bitmap, 2, 5), 0x00FFFF)) << std::hex << Pixel(bitmap, 2, 5);
    EXPECT_TRUE(near(Pixel(bitmap, 13, 5), 0xFFFFFF)) << std::hex << Pixel(bitmap, 13, 5);
}

TEST(JpegReader, MissingEndMarkerAfterTheLastRowIsAccepted) {
    const std::string good = EncodeJpeg(40, 30, 3, JCS_RGB, false, Gradient(40, 30, 3));
    ASSERT_EQ(good.substr(good.size() - 2), "\xFF\xD9");
    CBitmap whole, cut;
    ASSERT_EQ(ReadBytes(whole, good), 1);
    ASSERT_EQ(ReadBytes(cut, good.substr(0, good.size() - 2)), 1);
    // The whole pixel buffers are compared, so the shortened file has to give the same last rows
    // as the complete one, not merely be accepted.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.GetBits()), cut.GetImageSize()),
              std::string(reinterpret_cast<const char*>(whole.GetBits()), whole.GetImageSize()));
}

TEST(JpegReader, DamagedOrOversizedPicturesAreRefused) {
    const std::string good = EncodeJpeg(40, 30, 3, JCS_RGB, false, Gradient(40, 30, 3));
    size_t sizeAt = FrameSizeAt(good);
    ASSERT_NE(sizeAt, 0u);
    auto withSize = [&](int width, int height) {
        std::string s = good;
        // JPEG stores sizes high byte first, the height before the width: 16,385 is 0x4001 and
        // becomes 40 01. Only the header changes; the coded data stay those of a 40 x 30 picture.
        s[sizeAt] = static_cast<char>(height >> 8), s[sizeAt + 1] = static_cast<char>(height);
        s[sizeAt + 2] = static_cast<char>(width >> 8), s[sizeAt + 3] = static_cast<char>(width);
        return s;
    };
    // The first three bytes still identify a JPEG, so the refusal has to come from the search for
    // a frame and not from format detection.
    std::string garbage = good.substr(0, 3) + std::string(200, '\x5A');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut after the headers", good.substr(0, sizeAt + 20)},
        {"no frame after the start marker", garbage},
        {"width 16,385", withSize(16385, 30)},
        {"65,500 x 65,500", withSize(65500, 65500)},
        {"width 0", withSize(0, 30)},
        // Valid headers claiming more pixels than the data holds: the data runs into the end marker,
        // or could never have carried so many pixels.
        {"four times as wide as its data", withSize(160, 30)},
        {"16,384 x 16,384 from a few bytes", withSize(16384, 16384)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bitmap for each case means that the null check below concerns this read alone: a
        // refusal may not leave a partly decoded picture behind.
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, c.bytes), 0);
        EXPECT_EQ(bitmap.GetBits(), nullptr);
    }
}

// A header that claims far more pixels than its coded data could carry costs nothing before it is
// refused, however much comment or application data pads the file.
TEST(JpegReader, PaddingDoesNotPayForPixels) {
    const std::string good = EncodeJpeg(40, 30, 3, JCS_RGB, false, Gradient(40, 30, 3));
    // The segment length FF FF is 65,535 and counts its own two bytes, which leaves 65,533 for the
    // text: the longest comment that one segment can hold.
    std::string comment = "\xFF\xFE\xFF\xFF" + std::string(65533, 'c');
    std::string padded = good.substr(0, 2) + comment + good.substr(2);
    // The offset is looked up again because the comment moves the frame header 65,537 bytes
    // further into the file.
    size_t sizeAt = FrameSizeAt(padded);
    ASSERT_NE(sizeAt, 0u);
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, padded), 1);  // the comment itself is harmless
    // At 24 bits these pixels would need 75,000,000 bytes, far above the 16 MiB allowed below, so
    // allocating the picture before refusing it would fail the test.
    const int width = 5000, height = 5000;    // 25 million pixels: within the area a picture may have
    padded[sizeAt] = static_cast<char>(height >> 8), padded[sizeAt + 1] = static_cast<char>(height);
    padded[sizeAt + 2] = static_cast<char>(width >> 8), padded[sizeAt + 3] = static_cast<char>(width);
    int result = -1;
    const long peak = bitmaptest::ReadBytesPeakKb(padded, &result);
    EXPECT_EQ(result, 0);
    // A negative peak would slip under the upper bound, so it is ruled out first.
    ASSERT_GE(peak, 0);
    EXPECT_LT(peak, 16 * 1024) << "kilobytes touched for a refused picture";
}

TEST(GifReader, FirstImageLandsOnABlackCanvas) {
    struct Case {
        const char* what;
        int width, height;
        GifFrame frame;
    };
    GifFrame local = Frame(3, 2, 10, 5, 4);
    local.localColours = {0xAA0000, 0x00AA00, 0x0000AA, 0xAAAAAA};
    // Row 0 of this frame has the indices 0, 3, 2, 1, so its fourth pixel, at 6,2 on the canvas,
    // has to stay black.
    local.transparent = 1;
    // Nineteen rows split unevenly over the four GIF interlace passes, into 3, 2, 5 and 9 rows, so
    // a wrong start or step in a pass misplaces rows.
    GifFrame interlaced = Frame(0, 0, 9, 19, 8);
    interlaced.interlace = true;
    GifFrame clipped = Frame(12, 9, 8, 6, 8);
    Case cases[] = {
        {"whole canvas", 20, 10, Frame(0, 0, 20, 10, 8)},
        {"offset frame, local colours, transparency", 16, 12, local},
        {"interlaced", 9, 19, interlaced},
        {"frame reaching past the canvas", 16, 12, clipped},
        {"a small frame on a canvas of a million pixels", 1000, 1000, Frame(500, 400, 30, 20, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string gif = EncodeGif(c.width, c.height, kGlobal, {c.frame});
        CBitmap bitmap;
        ASSERT_EQ(ReadBytes(bitmap, gif), 1);
        ExpectPicture(bitmap, c.width, c.height, Expected(c.width, c.height, kGlobal, c.frame));
    }
    // Later frames are not drawn.
    GifFrame first = Frame(0, 0, 6, 6, 8);
    // Same size and position as the first frame but other indices (pixel 1 has 1 instead of 7), so
    // drawing it would change the result.
    GifFrame second = Frame(0, 0, 6, 6, 2);
    std::string animated = EncodeGif(6, 6, kGlobal, {first, second});
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, animated), 1);
    ExpectPicture(bitmap, 6, 6, Expected(6, 6, kGlobal, first));
}

TEST(GifReader, DamagedPicturesAreRefused) {
    const std::string good = EncodeGif(20, 10, kGlobal, {Frame(0, 0, 20, 10, 8)});
    std::string zeroCanvas = good;
    // The canvas width follows the six signature bytes, low byte first.
    zeroCanvas[6] = zeroCanvas[7] = 0;
    std::string wideCanvas = good;
    wideCanvas[6] = static_cast<char>(16385 & 0xFF), wideCanvas[7] = static_cast<char>(16385 >> 8);
    // The cuts at 13 + 8 * 3 = 37 bytes fall after the signature, the screen descriptor and the
    // eight global colours, just where the first image would begin. The ";" added to one of them
    // is the GIF trailer.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside the pixels", good.substr(0, good.size() - 20)},
        {"cut after the screen", good.substr(0, 13 + 8 * 3)},
        {"no image before the end", good.substr(0, 13 + 8 * 3) + ";"},
        {"no colours at all", EncodeGif(8, 8, {}, {Frame(0, 0, 8, 8, 2)})},
        {"canvas 0 x 10", zeroCanvas},
        {"canvas 16,385 wide", wideCanvas},
        {"signature only", "GIF89a"},
        // A canvas is about the size of the frame it holds, and never more than 32 million pixels.
        {"canvas 16,384 x 16,384 around one pixel", EncodeGif(16384, 16384, kGlobal, {Frame(0, 0, 1, 1, 8)})},
        {"canvas 4,096 x 4,096 around 16 x 16", EncodeGif(4096, 4096, kGlobal, {Frame(0, 0, 16, 16, 8)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, c.bytes), 0);
        EXPECT_EQ(bitmap.GetBits(), nullptr);
    }
}

// A frame that claims more pixels than its data could code costs nothing before it is refused.
TEST(GifReader, FrameSizeIsBoundedByItsData) {
    std::string gif = EncodeGif(20, 10, kGlobal, {Frame(0, 0, 20, 10, 8)});
    const size_t descriptor = 13 + 8 * 3;
    ASSERT_EQ(gif[descriptor], ',');
    auto put16 = [&](size_t at, int value) {
        gif[at] = static_cast<char>(value & 0xFF), gif[at + 1] = static_cast<char>(value >> 8);
    };
    // The canvas and the frame grow together to 32,000,000 pixels, within both the side limit and
    // the area limit, so only the shortage of coded data is left as a reason to refuse.
    put16(6, 16000), put16(8, 2000);                            // the canvas
    put16(descriptor + 5, 16000), put16(descriptor + 7, 2000);  // the frame
    int result = -1;
    const long peak = bitmaptest::ReadBytesPeakKb(gif, &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(peak, 0);
    EXPECT_LT(peak, 16 * 1024) << "kilobytes touched for a refused picture";
}

TEST(PictureReader, DataOfNoKnownFormatIsRefused) {
    // The inputs include beginnings of real signatures that stop too early or go on wrongly, so a
    // reader that looks at too few bytes, or past the end of short data, is put to the test as
    // well.
    for (const std::string& bytes : {std::string(), std::string("B"), std::string("BX and more text"),
                                     std::string(100, '\0'), std::string("\xFF\xD8"), std::string("GIF87")}) {
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, bytes), 0);
        EXPECT_EQ(bitmap.GetInfo(), nullptr);
    }
}
