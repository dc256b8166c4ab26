// The BMP reader and writer: the fixtures against SDL2's BMP loader, the palette and image-size rules,
// and the headers and fields that are refused.

#include <SDL.h>
#include <gtest/gtest.h>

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

TEST(BmpReader, FixturesMatchSdl) {
    struct Case {
        const char* name;
        int bitCount;
        int colours;
    } cases[] = {{"sample.bmp", 8, 253}, {"icon.bmp", 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = testsupport::FixturePath(std::string("bmp/") + c.name);
        SdlPicture expected;
        ASSERT_TRUE(SdlLoad(path, expected)) << SDL_GetError();
        CBitmap bitmap;
        ASSERT_EQ(bitmap.ReadFile(path.c_str()), 1);
        EXPECT_EQ(bitmap.GetBitCount(), c.bitCount);
        EXPECT_EQ(bitmap.GetColourCount(), c.colours);
        ASSERT_EQ(bitmap.GetWidth(), expected.width);
        ASSERT_EQ(bitmap.GetHeight(), expected.height);
        int wrong = 0;
        for (int y = 0; y < expected.height; y++)
            for (int x = 0; x < expected.width; x++)
                wrong += Pixel(bitmap, x, y) != expected.pixels[static_cast<size_t>(y) * expected.width + x];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BmpReader, LongerHeadersAreRefused) {
    // button.bmp has the 108-byte header and axis.bmp the 124-byte one; SDL reads both, this reader
    // understands only the 40-byte header.
    for (const char* name : {"button.bmp", "axis.bmp"}) {
        SCOPED_TRACE(name);
        std::string path = testsupport::FixturePath(std::string("bmp/") + name);
        SdlPicture sdl;
        ASSERT_TRUE(SdlLoad(path, sdl));
        CBitmap bitmap;
        EXPECT_EQ(bitmap.ReadFile(path.c_str()), 0);
        EXPECT_EQ(bitmap.GetInfo(), nullptr);
    }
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
    auto make = [](auto change) {
        BmpSpec spec;
        change(spec);
        return MakeBmp(spec);
    };
    struct Case {
        const char* what;
        std::string bmp;
    } cases[] = {
        {"colours used 257",
         make([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 257, s.paletteEntries = 257; })},
        {"colours used 0xFFFFFFFF",
         make([](BmpSpec& s) { s.bitCount = 8, s.clrUsed = 0xFFFFFFFF, s.paletteEntries = 0; })},
        {"image size below stride x height", make([](BmpSpec& s) { s.sizeImage = 12 * 3 - 1; })},
        {"rows cut short", make([](BmpSpec& s) { s.bitsWritten = 12 * 3 - 1; })},
        {"palette cut short",
         make([](BmpSpec& s) { s.bitCount = 8, s.paletteEntries = 10, s.bitsWritten = 0; })},
        {"width 0", make([](BmpSpec& s) { s.width = 0; })},
        {"negative width", make([](BmpSpec& s) { s.width = -4; })},
        {"height 0", make([](BmpSpec& s) { s.height = 0; })},
        {"width 16,385", make([](BmpSpec& s) { s.width = 16385, s.height = 1; })},
        {"height 16,385", make([](BmpSpec& s) { s.width = 1, s.height = 16385; })},
        {"height -16,385", make([](BmpSpec& s) { s.width = 1, s.height = -16385; })},
        {"most negative height", make([](BmpSpec& s) { s.height = INT32_MIN, s.bitsWritten = 0; })},
        {"more than 32 million pixels",
         make([](BmpSpec& s) { s.width = 8192, s.height = 4097, s.bitCount = 1; })},
        {"huge sizes, tiny file",
         make([](BmpSpec& s) { s.width = 16384, s.height = 16384, s.bitCount = 32, s.bitsWritten = 64; })},
        {"7 bits", make([](BmpSpec& s) { s.bitCount = 7; })},
        {"run-length coded", make([](BmpSpec& s) { s.bitCount = 8, s.compression = 1; })},
        {"bit fields at 24 bits", make([](BmpSpec& s) {
             s.compression = DIB_BITFIELDS, s.masks = {1, 2, 3};
         })},
        {"bit fields without masks",
         make([](BmpSpec& s) { s.bitCount = 32, s.compression = DIB_BITFIELDS, s.bitsWritten = 0; })},
        {"12-byte header", make([](BmpSpec& s) { s.headerSize = 12; })},
        {"108-byte header", make([](BmpSpec& s) { s.headerSize = 108; })},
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
    EXPECT_EQ(ReadBytes(bitmap, make([](BmpSpec& s) { s.width = 16384, s.height = 1; })), 1);
    EXPECT_EQ(ReadBytes(bitmap, make([](BmpSpec& s) { s.width = 1, s.height = -16384, s.bitCount = 8; })), 1);
    EXPECT_EQ(ReadBytes(bitmap, make([](BmpSpec& s) { s.width = 8192, s.height = 4096, s.bitCount = 1; })),
              1);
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
