// The BMP reader and writer: the fixtures against SDL2's BMP loader, the palette and image-size rules,
// and the headers and fields that are refused.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/bitmap.h"
#include "engine/draw/memory_surface.h"
#include "tests/engine/draw/bitmap/bitmap_test_support.h"
#include "tests/support/test_support.h"

using bitmaptest::BmpSpec;
using bitmaptest::MakeBmp;
using bitmaptest::Pattern;
using bitmaptest::Pixel;
using bitmaptest::ReadBytes;

namespace {

// The picture as SDL2 decodes it, each pixel 0xFFRRGGBB (SDL ignores palette alpha).
struct SdlPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

bool SdlLoad(const std::string& path, SdlPicture& out) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    out.width = argb->w;
    out.height = argb->h;
    for (int y = 0; y < argb->h; y++) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; x++)
            out.pixels.push_back(row[x] | 0xFF000000u);
    }
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace

// The 40-byte header (sample.bmp, icon.bmp) and the longer ones: button.bmp has 8 bits with the
// 108-byte header, axis.bmp 32 bits with the 124-byte header and colour masks in R, G, B, A byte order
// (not the B, G, R, A of a plain 32-bit DIB).
TEST(BmpReader, FixturesMatchSdl) {
    struct Case {
        const char* name;
        int bitCount;
        int colours;
    } cases[] = {{"sample.bmp", 8, 253}, {"icon.bmp", 4, 3}, {"button.bmp", 8, 256}, {"axis.bmp", 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = testsupport::FixturePath(std::string("bmp/") + c.name);
        SdlPicture expected;
        ASSERT_TRUE(SdlLoad(path, expected)) << SDL_GetError();
        CBitmap bitmap;
        ASSERT_EQ(bitmap.ReadFile(path.c_str()), 1) << bitmap.GetRefusal();
        EXPECT_EQ(bitmap.GetBitCount(), c.bitCount);
        EXPECT_EQ(bitmap.GetColourCount(), c.colours);
        EXPECT_EQ(bitmap.GetInfo()->header.size, 40u);
        ASSERT_EQ(bitmap.GetWidth(), expected.width);
        ASSERT_EQ(bitmap.GetHeight(), expected.height);
        int wrong = 0;
        for (int y = 0; y < expected.height; y++)
            for (int x = 0; x < expected.width; x++)
                wrong += (Pixel(bitmap, x, y) | 0xFF000000u) !=
                         expected.pixels[static_cast<size_t>(y) * expected.width + x];
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// The pixels of an ImageMagick pixel enumeration ("x,y: (r,g,b)" or "(r,g,b,a)" lines), top-down, as
// 0xAARRGGBB (alpha 0xFF when the file has none).
std::vector<uint32_t> EnumeratedPixels(const std::string& text, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    size_t at = 0;
    while ((at = text.find('\n', at)) != std::string::npos) {
        ++at;
        int x, y, r, g, b, a = 255;
        int fields = std::sscanf(text.c_str() + at, "%d,%d: (%d,%d,%d,%d)", &x, &y, &r, &g, &b, &a);
        if (fields < 5 || x < 0 || x >= width || y < 0 || y >= height) continue;
        pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(a) << 24 | r << 16 | g << 8 | b;
    }
    return pixels;
}

// The default BMP of the builder with the fields change sets.
template <typename Change>
std::string Made(Change change) {
    BmpSpec spec;
    change(spec);
    return MakeBmp(spec);
}

uint32_t Le32At(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

void PutLe32At(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// The same BMP with its rows in the other order and the height negated: the same picture top-down.
std::string TopDown(const std::string& bmp) {
    std::string out = bmp;
    const uint32_t offset = Le32At(bmp, 10);
    const int32_t width = static_cast<int32_t>(Le32At(bmp, 18));
    const int32_t height = static_cast<int32_t>(Le32At(bmp, 22));
    const int bitCount = static_cast<uint8_t>(bmp[28]) | static_cast<uint8_t>(bmp[29]) << 8;
    const size_t stride = static_cast<size_t>(CBitmap::RowStride(width, bitCount));
    for (int32_t r = 0; r < height; r++)
        out.replace(offset + r * stride, stride, bmp, offset + (height - 1 - r) * stride, stride);
    PutLe32At(out, 22, static_cast<uint32_t>(-height));
    return out;
}

// The same BMP with another offset of its bits in its file header.
std::string WithOffset(std::string bmp, uint32_t at) {
    PutLe32At(bmp, 10, at);
    return bmp;
}

// The same BMP with gap bytes of 0xEE between its header (and palette) and its bits, the offset moved.
std::string WithGap(const std::string& bmp, size_t gap) {
    std::string out = bmp;
    const uint32_t offset = Le32At(bmp, 10);
    out.insert(offset, gap, '\xEE');
    PutLe32At(out, 10, offset + static_cast<uint32_t>(gap));
    PutLe32At(out, 2, static_cast<uint32_t>(out.size()));
    return out;
}

}  // namespace

// ImageMagick's BMP layouts of two 5 x 3 pictures of known colours (see fixtures/bmp-layouts): the
// 40-byte header, the 108-byte V4 and the 124-byte V5, at 24 bits and at 32 bits with alpha (colour
// masks in the V4 and V5 files), each as written (bottom-up), top-down, and with its bits further on.
TEST(BmpReader, ImageMagickLayoutsGiveTheirPixels) {
    const std::string dir = testsupport::FixturePath("bmp-layouts/");
    const std::vector<uint32_t> rgb = EnumeratedPixels(testsupport::ReadFile(dir + "rgb.txt"), 5, 3);
    const std::vector<uint32_t> rgba = EnumeratedPixels(testsupport::ReadFile(dir + "rgba.txt"), 5, 3);
    ASSERT_EQ(rgb[7], 0xFFFF00FFu);
    ASSERT_EQ(rgba[1], 0x8000FF00u);
    struct Case {
        const char* file;
        uint32_t headerSize;
        int bitCount;
        const std::vector<uint32_t>& pixels;
    } cases[] = {
        {"rgb24-v3.bmp", 40, 24, rgb},   {"rgb24-v4.bmp", 108, 24, rgb},   {"rgb24-v5.bmp", 124, 24, rgb},
        {"rgba32-v3.bmp", 40, 32, rgba}, {"rgba32-v4.bmp", 108, 32, rgba}, {"rgba32-v5.bmp", 124, 32, rgba},
    };
    for (const Case& c : cases) {
        const std::string file = testsupport::ReadFile(dir + c.file);
        ASSERT_EQ(Le32At(file, 14), c.headerSize) << c.file;
        struct Variant {
            const char* what;
            std::string bytes;
        } variants[] = {
            {"bottom-up", file}, {"top-down", TopDown(file)}, {"bits further on", WithGap(file, 20)}};
        for (const Variant& v : variants) {
            SCOPED_TRACE(testing::Message() << c.file << ", " << v.what);
            CBitmap bitmap;
            ASSERT_EQ(ReadBytes(bitmap, v.bytes), 1) << bitmap.GetRefusal();
            ASSERT_EQ(bitmap.GetWidth(), 5);
            ASSERT_EQ(bitmap.GetHeight(), 3);
            EXPECT_EQ(bitmap.GetBitCount(), c.bitCount);
            EXPECT_EQ(bitmap.GetInfo()->header.size, 40u);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 5; x++)
                    EXPECT_EQ(Pixel(bitmap, x, y), c.pixels[y * 5 + x]) << x << "," << y;
            // And on a surface: alpha as the file gives it, black transparent at 24 bits.
            CMemorySurface surface;
            ASSERT_EQ(
                surface.CreateFromDib(bitmap.GetInfo(), bitmap.GetBits(), bitmap.GetImageSize(), SK_TEXTURE),
                1);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 5; x++) {
                    uint32_t want = c.pixels[y * 5 + x];
                    if (c.bitCount == 24 && (want & 0xFFFFFF) == 0) want = 0;
                    EXPECT_EQ(surface.GetPixels()[y * surface.GetBufferWidth() + x], want) << x << "," << y;
                }
        }
    }
}

// A 40-byte header's bits begin where the file header says when that lies past the palette and inside
// the file: after a gap (ImageMagick's 24-bit picture, an 8-bit one), or after a palette stored whole
// of which fewer colours are used. An offset inside the header or the palette, or at or past the end,
// is not the bits': they are read right after the palette.
TEST(BmpReader, FortyByteHeadersFollowAnOffsetPastThePalette) {
    const std::string dir = testsupport::FixturePath("bmp-layouts/");
    const std::string rgb24 = testsupport::ReadFile(dir + "rgb24-v3.bmp");
    ASSERT_EQ(Le32At(rgb24, 14), 40u);
    const std::vector<uint32_t> rgb = EnumeratedPixels(testsupport::ReadFile(dir + "rgb.txt"), 5, 3);
    const std::string sixteen = Made([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 16; });
    const std::string wholePalette =
        Made([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 16, s.paletteEntries = 256; });
    ASSERT_EQ(Le32At(wholePalette, 10), 14u + 40u + 1024u);
    struct Case {
        const char* what;
        std::string bmp;
        bool imageMagick;  // else the builder's 8-bit picture of 16 colours, its bits the pattern
    } cases[] = {
        {"24 bits after a gap", WithGap(rgb24, 20), true},
        {"24 bits after a gap of one byte", WithGap(rgb24, 1), true},
        {"8 bits after a gap", WithGap(sixteen, 36), false},
        {"a whole palette, 16 colours used", wholePalette, false},
        {"24 bits, an offset inside the header", WithOffset(rgb24, 30), true},
        {"24 bits, an offset of 0", WithOffset(rgb24, 0), true},
        {"8 bits, an offset inside the palette", WithOffset(sixteen, 14 + 40 + 32), false},
        {"24 bits, an offset at the end", WithOffset(rgb24, static_cast<uint32_t>(rgb24.size())), true},
        {"24 bits, an offset past the end", WithOffset(rgb24, static_cast<uint32_t>(rgb24.size()) + 100),
         true},
        {"8 bits, an offset at 4 GiB - 1", WithOffset(sixteen, 0xFFFFFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap bitmap;
        ASSERT_EQ(ReadBytes(bitmap, c.bmp), 1) << bitmap.GetRefusal();
        if (c.imageMagick) {
            ASSERT_EQ(bitmap.GetWidth(), 5);
            ASSERT_EQ(bitmap.GetHeight(), 3);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 5; x++)
                    EXPECT_EQ(Pixel(bitmap, x, y), rgb[y * 5 + x]) << x << "," << y;
        } else {
            EXPECT_EQ(bitmap.GetColourCount(), 16);
            int wrong = 0;
            for (int i = 0; i < bitmap.GetStride() * bitmap.GetHeight(); i++)
                wrong += bitmap.GetBits()[i] != Pattern(i);
            EXPECT_EQ(wrong, 0);
        }
    }
    // Past the palette and inside the file, but with too few rows after it: as a longer header's.
    CBitmap bitmap;
    EXPECT_EQ(ReadBytes(bitmap, WithOffset(rgb24, static_cast<uint32_t>(rgb24.size()) - 8)), 0);
    EXPECT_EQ(bitmap.GetRefusal(), "it is damaged (a BMP that ends in its rows)");
}

// Sixteen bits with colour masks in the V5 header: ImageMagick's 4-4-4-4 with alpha and 5-5-5, against
// SDL's reading of the same files.
TEST(BmpReader, SixteenBitMasksOfTheHeaderMatchSdl) {
    for (const char* name : {"argb4444-v5.bmp", "rgb555-v5.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = testsupport::FixturePath(std::string("bmp-layouts/") + name);
        SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        const bool alpha = loaded->format->Amask != 0;
        SDL_FreeSurface(loaded);
        ASSERT_NE(argb, nullptr);
        CBitmap bitmap;
        ASSERT_EQ(bitmap.ReadFile(path.c_str()), 1) << bitmap.GetRefusal();
        ASSERT_EQ(bitmap.GetBitCount(), 32);
        ASSERT_EQ(bitmap.GetWidth(), argb->w);
        ASSERT_EQ(bitmap.GetHeight(), argb->h);
        for (int y = 0; y < argb->h; y++)
            for (int x = 0; x < argb->w; x++) {
                uint32_t want = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                  y * argb->pitch)[x];
                // Without an alpha mask, black is transparent and every other colour opaque.
                if (!alpha) want = (want & 0xFFFFFF) ? want | 0xFF000000u : 0;
                EXPECT_EQ(Pixel(bitmap, x, y), want) << x << "," << y;
            }
        SDL_FreeSurface(argb);
    }
}

// The masks and the offset of a longer header are file data: masks that are missing, shared, broken or
// outside the pixel, and bits said to begin inside the header or past the end, are refused as damaged.
TEST(BmpReader, BadMasksAndOffsetsOfLongerHeadersAreRefused) {
    const std::string v5 = testsupport::ReadFile(testsupport::FixturePath("bmp-layouts/rgba32-v5.bmp"));
    const std::string v5short = testsupport::ReadFile(testsupport::FixturePath("bmp-layouts/rgb555-v5.bmp"));
    auto masks = [](std::string bmp, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        PutLe32At(bmp, 54, r);
        PutLe32At(bmp, 58, g);
        PutLe32At(bmp, 62, b);
        PutLe32At(bmp, 66, a);
        return bmp;
    };
    struct Case {
        const char* what;
        std::string bmp;
    } cases[] = {
        {"no red mask", masks(v5, 0, 0xFF00, 0xFF, 0xFF000000)},
        {"no green mask", masks(v5, 0xFF0000, 0, 0xFF, 0xFF000000)},
        {"no blue mask", masks(v5, 0xFF0000, 0xFF00, 0, 0xFF000000)},
        {"red and green share a bit", masks(v5, 0xFF8000, 0xFF00, 0xFF, 0xFF000000)},
        {"alpha and blue share a bit", masks(v5, 0xFF0000, 0xFF00, 0xFF, 0xFF000001)},
        {"a mask of two runs", masks(v5, 0xF00F0000, 0xFF00, 0xFF, 0)},
        {"all of the pixel for red", masks(v5, 0xFFFFFFFF, 0xFF00, 0xFF, 0)},
        {"16 bits, a mask past them", masks(v5short, 0x7C00, 0x03E0, 0x001F, 0x10000)},
        {"bits inside the header", WithOffset(v5, 100)},
        {"bits past the end", WithOffset(v5, static_cast<uint32_t>(v5.size()) + 1)},
        {"bits at 4 GiB - 1", WithOffset(v5, 0xFFFFFFFF)},
        {"too few rows after the offset", WithOffset(v5, static_cast<uint32_t>(v5.size()) - 8)},
        {"header cut short", v5.substr(0, 14 + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, c.bmp), 0);
        EXPECT_EQ(bitmap.GetInfo(), nullptr);
        EXPECT_EQ(bitmap.GetBits(), nullptr);
        EXPECT_EQ(bitmap.GetRefusal().rfind("it is damaged (", 0), 0u) << bitmap.GetRefusal();
    }
    // A mask of one bit and a mask of the top bits are fine.
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, masks(v5, 0xFF000000, 0xFF0000, 0xFF00, 0x80)), 1) << bitmap.GetRefusal();
    EXPECT_EQ(ReadBytes(bitmap, masks(v5, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x80000000)), 1);
}

TEST(BmpReader, PaletteSizeFollowsColoursUsed) {
    struct Case {
        uint16_t bitCount;
        uint32_t clrUsed;
        int expectColours;
    } cases[] = {{8, 0, 256}, {8, 16, 16}, {4, 0, 16}, {1, 0, 2},
                 {4, 3, 3},   {24, 0, 0},  {24, 2, 2}, {8, 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, colours used " << c.clrUsed);
        BmpSpec spec;
        spec.width = 13;
        spec.height = 5;
        spec.bitCount = c.bitCount;
        spec.clrUsed = c.clrUsed;
        std::string bmp = MakeBmp(spec);
        CBitmap bitmap;
        ASSERT_EQ(ReadBytes(bitmap, bmp), 1);
        EXPECT_EQ(bitmap.GetColourCount(), c.expectColours);
        EXPECT_EQ(bitmap.GetInfo()->header.clrUsed, static_cast<uint32_t>(c.expectColours));
        for (int i = 0; i < c.expectColours; i++) {
            const DibColour& e = bitmap.GetInfo()->colours[i];
            ASSERT_EQ(e.blue, i & 0xFF);
            ASSERT_EQ(e.green, (255 - i) & 0xFF);
        }
        // The bits start right after the palette.
        for (int i = 0; i < bitmap.GetStride() * 5; i++)
            ASSERT_EQ(bitmap.GetBits()[i], Pattern(i)) << i;
    }
}

TEST(BmpReader, ImageSizeOfZeroComesFromTheFileHeader) {
    BmpSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.sizeImage = 0;
    spec.bitsWritten = 6 * 3 * 4 + 4 * 2 + 20;  // rows of 18 bytes padded to 20, and 20 bytes more
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, MakeBmp(spec)), 1);
    EXPECT_EQ(bitmap.GetImageSize(), 100);
    EXPECT_EQ(bitmap.GetStride(), 20);
    // A file-size field that leaves too little for the rows falls back on nothing: refused.
    spec.fileSizeField = 54 + 60;
    EXPECT_EQ(ReadBytes(bitmap, MakeBmp(spec)), 0);
}

TEST(BmpReader, TopDownRowsAreTurnedBottomUp) {
    BmpSpec spec;
    spec.width = 3;
    spec.height = -4;
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, MakeBmp(spec)), 1);
    EXPECT_EQ(bitmap.GetHeight(), 4);
    EXPECT_EQ(bitmap.GetInfo()->header.height, 4);
    // File row 0 is the top row; it is now the last row of the bits.
    int stride = bitmap.GetStride();
    for (int row = 0; row < 4; row++)
        for (int i = 0; i < stride; i++)
            ASSERT_EQ(bitmap.GetBits()[(3 - row) * stride + i], Pattern(row * stride + i));
}

TEST(BmpReader, ColourMasksAreKept) {
    BmpSpec spec;
    spec.bitCount = 16;
    spec.compression = DIB_BITFIELDS;
    spec.masks = {0xF800, 0x07E0, 0x001F};
    CBitmap bitmap;
    ASSERT_EQ(ReadBytes(bitmap, MakeBmp(spec)), 1);
    EXPECT_EQ(bitmap.GetRedMask(), 0xF800u);
    EXPECT_EQ(bitmap.GetGreenMask(), 0x07E0u);
    EXPECT_EQ(bitmap.GetBlueMask(), 0x001Fu);
    EXPECT_EQ(bitmap.GetBits()[0], Pattern(0));
}

TEST(BmpReader, BadHeadersAndShortDataAreRefused) {
    struct Case {
        const char* what;
        std::string bmp;
    } cases[] = {
        {"colours used 257",
         Made([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 257, s.paletteEntries = 257; })},
        {"colours used 0xFFFFFFFF",
         Made([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 0xFFFFFFFF, s.paletteEntries = 0; })},
        {"image size below stride x height", Made([](BmpSpec& s) { s.sizeImage = 12 * 3 - 1; })},
        {"rows cut short", Made([](BmpSpec& s) { s.bitsWritten = 12 * 3 - 1; })},
        {"palette cut short",
         Made([](BmpSpec& s) { s.bitCount = 8, s.paletteEntries = 10, s.bitsWritten = 0; })},
        {"width 0", Made([](BmpSpec& s) { s.width = 0; })},
        {"negative width", Made([](BmpSpec& s) { s.width = -4; })},
        {"height 0", Made([](BmpSpec& s) { s.height = 0; })},
        {"width 16,385", Made([](BmpSpec& s) { s.width = 16385, s.height = 1; })},
        {"height 16,385", Made([](BmpSpec& s) { s.width = 1, s.height = 16385; })},
        {"height -16,385", Made([](BmpSpec& s) { s.width = 1, s.height = -16385; })},
        {"most negative height", Made([](BmpSpec& s) { s.height = INT32_MIN, s.bitsWritten = 0; })},
        {"more than 32 million pixels",
         Made([](BmpSpec& s) { s.width = 8192, s.height = 4097, s.bitCount = 1; })},
        {"huge sizes, tiny file",
         Made([](BmpSpec& s) { s.width = 16384, s.height = 16384, s.bitCount = 32, s.bitsWritten = 64; })},
        {"7 bits", Made([](BmpSpec& s) { s.bitCount = 7; })},
        {"run-length coded", Made([](BmpSpec& s) { s.bitCount = 8, s.compression = 1; })},
        {"bit fields at 24 bits", Made([](BmpSpec& s) {
             s.compression = DIB_BITFIELDS, s.masks = {1, 2, 3};
         })},
        {"bit fields without masks",
         Made([](BmpSpec& s) { s.bitCount = 32, s.compression = DIB_BITFIELDS, s.bitsWritten = 0; })},
        {"12-byte header", Made([](BmpSpec& s) { s.headerSize = 12; })},
        {"52-byte header", Made([](BmpSpec& s) { s.headerSize = 52; })},
        {"64-byte header", Made([](BmpSpec& s) { s.headerSize = 64; })},
        {"file header only", MakeBmp(BmpSpec()).substr(0, 14)},
        {"header cut short", MakeBmp(BmpSpec()).substr(0, 40)},
        {"just BM", "BM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, c.bmp), 0);
        EXPECT_EQ(bitmap.GetInfo(), nullptr);
        EXPECT_EQ(bitmap.GetBits(), nullptr);
    }
    // The largest sizes themselves are fine.
    CBitmap bitmap;
    EXPECT_EQ(ReadBytes(bitmap, Made([](BmpSpec& s) { s.width = 16384, s.height = 1; })), 1);
    EXPECT_EQ(ReadBytes(bitmap, Made([](BmpSpec& s) { s.width = 1, s.height = -16384, s.bitCount = 8; })), 1);
    EXPECT_EQ(ReadBytes(bitmap, Made([](BmpSpec& s) { s.width = 8192, s.height = 4096, s.bitCount = 1; })),
              1);
}

// Each refusal says what is wrong, in the words a game's maker reads on stderr; a read that succeeds
// afterwards says nothing.
TEST(BmpReader, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::string bmp;
        const char* why;
    } cases[] = {
        {"width 0", Made([](BmpSpec& s) { s.width = 0; }), "it is damaged (a BMP of 0 x 3 pixels)"},
        {"height 0", Made([](BmpSpec& s) { s.height = 0; }), "it is damaged (a BMP of 4 x 0 pixels)"},
        {"too wide", Made([](BmpSpec& s) { s.width = 16385, s.height = 1; }),
         "it is larger than the player reads (16385 x 1 pixels; at most 16384 on a side and 33554432 in "
         "all)"},
        {"7 bits", Made([](BmpSpec& s) { s.bitCount = 7; }), "it is damaged (a BMP of 7 bits a pixel)"},
        {"RLE8", Made([](BmpSpec& s) { s.bitCount = 8, s.compression = 1; }),
         "it is a run-length coded BMP, which the player does not read"},
        {"RLE4", Made([](BmpSpec& s) { s.bitCount = 4, s.compression = 2; }),
         "it is a run-length coded BMP, which the player does not read"},
        {"JPEG inside", Made([](BmpSpec& s) { s.compression = 4; }),
         "it is a BMP of compression 4, which the player does not read"},
        {"52-byte header", Made([](BmpSpec& s) { s.headerSize = 52; }),
         "it is a BMP with a header of 52 bytes, which the player does not read"},
        {"rows cut short", Made([](BmpSpec& s) { s.bitsWritten = 12 * 3 - 1; }),
         "it is damaged (a BMP that ends in its rows)"},
        {"ImageMagick's RLE8", testsupport::ReadFile(testsupport::FixturePath("bmp-layouts/rle8.bmp")),
         "it is a run-length coded BMP, which the player does not read"},
        {"no picture", "just a text, no picture at all",
         "it is no picture the player reads (BMP, PNG, JPEG or GIF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, c.bmp), 0);
        EXPECT_EQ(bitmap.GetRefusal(), c.why);
        ASSERT_EQ(ReadBytes(bitmap, MakeBmp(BmpSpec())), 1);
        EXPECT_EQ(bitmap.GetRefusal(), "");
    }
}

// 32 million pixels in all, whatever each side: for a created bitmap and for a surface made from one.
TEST(BmpWriter, PicturesHoldAtMost32MillionPixels) {
    CBitmap bitmap;
    EXPECT_EQ(bitmap.Create(8192, 4097, 1), 0);
    EXPECT_EQ(bitmap.Create(16384, 16384, 24), 0);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    ASSERT_EQ(bitmap.Create(4097, 8192, 1), 0);
    ASSERT_EQ(bitmap.Create(4096, 8192, 1), 1);
    CMemorySurface surface;
    EXPECT_EQ(surface.CreateFromDib(bitmap.GetInfo(), bitmap.GetBits(), bitmap.GetImageSize(), SK_TEXTURE),
              1);
    EXPECT_EQ(surface.GetWidth(), 4096);
    surface.Release();
    DibInfo info = *bitmap.GetInfo();
    info.header.width = 4097;  // one column more, with bits to back it
    std::vector<uint8_t> bits(static_cast<size_t>(CBitmap::RowStride(4097, 1)) * 8192);
    EXPECT_EQ(surface.CreateFromDib(&info, bits.data(), static_cast<uint32_t>(bits.size()), SK_TEXTURE), 0);
    EXPECT_EQ(surface.Create(8192, 4097, SK_TEXTURE), 0);
    EXPECT_EQ(surface.GetPixels(), nullptr);
}

TEST(BmpWriter, CreatedBitmapIsBlackAndSizedAsTheClassicFormula) {
    CBitmap bitmap;
    ASSERT_EQ(bitmap.Create(133, 100, 24), 1);
    EXPECT_EQ(bitmap.GetStride(), 400);
    EXPECT_EQ(bitmap.GetImageSize(), 40800);
    for (int i = 0; i < bitmap.GetImageSize(); i++)
        ASSERT_EQ(bitmap.GetBits()[i], 0);
    testsupport::TempDir dir;
    std::string path = dir.file("black.bmp");
    ASSERT_EQ(bitmap.SaveBmp(path.c_str()), 1);
    std::string file = testsupport::ReadFile(path);
    ASSERT_EQ(file.size(), 54u + 40800u);
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8 |
            static_cast<uint8_t>(file[at + 2]) << 16 | static_cast<uint8_t>(file[at + 3]) << 24);
    };
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(le32(2), 40854u);
    EXPECT_EQ(le32(6), 0u);
    EXPECT_EQ(le32(10), 54u);
    EXPECT_EQ(le32(14), 40u);
    SdlPicture sdl;
    ASSERT_TRUE(SdlLoad(path, sdl)) << SDL_GetError();
    EXPECT_EQ(sdl.width, 133);
    EXPECT_EQ(sdl.height, 100);
    for (uint32_t p : sdl.pixels)
        ASSERT_EQ(p, 0xFF000000u);
}

TEST(BmpWriter, SavedPicturesReadBackInSdlAndHere) {
    testsupport::TempDir dir;
    // 24 bits: bottom-up rows of a pattern.
    CBitmap bitmap;
    ASSERT_EQ(bitmap.Create(7, 5, 24), 1);
    for (int i = 0; i < bitmap.GetImageSize(); i++)
        bitmap.GetBits()[i] = Pattern(i);
    std::string path = dir.file("pattern.bmp");
    ASSERT_EQ(bitmap.SaveBmp(path.c_str()), 1);
    SdlPicture sdl;
    ASSERT_TRUE(SdlLoad(path, sdl));
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            ASSERT_EQ(sdl.pixels[y * 7 + x], Pixel(bitmap, x, y)) << x << "," << y;
    CBitmap again;
    ASSERT_EQ(again.ReadFile(path.c_str()), 1);
    EXPECT_EQ(again.GetImageSize(), bitmap.GetImageSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetBits()), again.GetImageSize()),
              std::string(reinterpret_cast<const char*>(bitmap.GetBits()), bitmap.GetImageSize()));

    // A palette picture keeps its palette.
    CBitmap sample;
    ASSERT_EQ(sample.ReadFile(testsupport::FixturePath("bmp/sample.bmp").c_str()), 1);
    std::string copy = dir.file("sample.bmp");
    ASSERT_EQ(sample.SaveBmp(copy.c_str()), 1);
    EXPECT_EQ(testsupport::ReadFile(copy), testsupport::ReadFile(testsupport::FixturePath("bmp/sample.bmp")));

    // Nothing to write, or nowhere to write it.
    CBitmap empty;
    EXPECT_EQ(empty.SaveBmp(dir.file("empty.bmp").c_str()), 0);
    EXPECT_EQ(bitmap.SaveBmp(dir.file("no/such/folder/x.bmp").c_str()), 0);
}
