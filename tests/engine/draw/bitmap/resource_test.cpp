// Bitmap resources compiled into the program, DIBs adopted from plug-ins, and the seed pictures of the
// fuzz targets.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/draw/bitmap.h"
#include "engine/draw/bitmap_resource.h"
#include "engine/file/file.h"
#include "resources/bitmaps/program_bitmaps.h"
#include "tests/engine/draw/bitmap/bitmap_test_support.h"
#include "tests/support/test_support.h"
#include "tools/bitmaps/bitmaps.h"

using bitmaptest::BmpSpec;
using bitmaptest::MakeBmp;
using bitmaptest::ReadBytes;

namespace {

// Loads pictures into CBitmap from resource tables, plug-ins and seed bytes, and checks what is
// accepted and what is refused. The resource tests install a table, read from it by id and clear
// it at the end, so that later tests do not see it. The plug-in test hands its DIB through globals
// to fake callbacks, and a CImagePluginList chooses a plug-in by the file's first byte. The seed
// tests compare the tool's present output with the checked-in files byte for byte. Rows covers
// stride times height bytes, so row padding is compared too.
std::string Rows(const CBitmap& b) {
    return std::string(reinterpret_cast<const char*>(b.GetBits()),
                       static_cast<size_t>(b.GetStride()) * b.GetHeight());
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on to its next check.
// The null check comes first because the palette comparison reads through GetInfo().
void ExpectSamePicture(const CBitmap& got, const CBitmap& want) {
    ASSERT_NE(got.GetInfo(), nullptr);
    EXPECT_EQ(got.GetWidth(), want.GetWidth());
    EXPECT_EQ(got.GetHeight(), want.GetHeight());
    EXPECT_EQ(got.GetBitCount(), want.GetBitCount());
    ASSERT_EQ(got.GetColourCount(), want.GetColourCount());
    // A palette entry takes 4 bytes, so 256 colours compare 1024 bytes. The equal counts asserted
    // just above keep memcmp within both palettes.
    EXPECT_EQ(std::memcmp(got.GetInfo()->colours, want.GetInfo()->colours, got.GetColourCount() * 4u), 0);
    EXPECT_EQ(Rows(got), Rows(want));
}

// A resource block as a resource compiler stores it: the BMP file without its file header.
std::string Resource(const BmpSpec& spec) {
    // The file header is 14 bytes long, so the block begins at the info header.
    return MakeBmp(spec).substr(14);
}

}  // namespace

TEST(BitmapResource, ProgramResourcesAreTheToolsPictures) {
    RegisterProgramBitmaps();
    // The loop visits only the tool's pictures, so a surplus resource in the program would pass
    // unnoticed without this count.
    ASSERT_EQ(g_programBitmapCount, static_cast<int>(bitmaps::ResourcePictures().size()));
    for (const bitmaps::ResourcePicture& picture : bitmaps::ResourcePictures()) {
        SCOPED_TRACE(picture.file);
        CBitmap drawn;
        ASSERT_EQ(bitmaps::DrawResourcePicture(picture.id, drawn), 1);
        CBitmap resource;
        ASSERT_EQ(resource.ReadResource(picture.id), 1);
        ExpectSamePicture(resource, drawn);
        // The BMP file checked in beside the resources is what the tool draws today.
        CBitmap file;
        ASSERT_EQ(
            file.ReadFile(testsupport::SourcePath(std::string("resources/bitmaps/") + picture.file).c_str()),
            1);
        ExpectSamePicture(file, drawn);
    }
    CBitmap card;
    ASSERT_EQ(card.ReadResource(IDB_CARD), 1);
    EXPECT_EQ(card.GetBitCount(), 8);
    EXPECT_EQ(bitmaptest::Pixel(card, 0, 0), 0xFFFFFFFFu);  // the white frame
    EXPECT_EQ(bitmaptest::Pixel(card, 5, 5), 0xFF000000u);  // the black diagonal
    // A failed read also empties the bitmap: the card loaded above is gone afterwards.
    EXPECT_EQ(card.ReadResource(999), 0);
    EXPECT_EQ(card.GetInfo(), nullptr);
    SetBitmapResources(nullptr, 0);
    EXPECT_EQ(card.ReadResource(IDB_CARD), 0);
}

TEST(BitmapResource, ResourcesAreCheckedLikeFiles) {
    BmpSpec zeroSize;
    zeroSize.width = 5;
    zeroSize.sizeImage = 0;
    BmpSpec manyColours;
    manyColours.bitCount = 8;
    // An 8-bit pixel can index at most 256 colours, so a palette of 300 is refused.
    manyColours.clrUsed = 300;
    manyColours.paletteEntries = 300;
    BmpSpec oldHeader;
    oldHeader.headerSize = 12;
    // Order matters here: block i gets id 10 + i and is judged by expected[i]. The last two blocks
    // are cut short: 60 bytes hold the 40-byte info header and 20 bytes more, while 39 bytes end
    // one short of the header.
    std::string blocks[] = {Resource(BmpSpec()),
                            Resource(zeroSize),
                            Resource(manyColours),
                            Resource(oldHeader),
                            Resource(BmpSpec()).substr(0, 60),
                            Resource(BmpSpec()).substr(0, 39)};
    BitmapResource table[6];
    // The entries point into the strings of blocks, which must therefore stay alive and unchanged
    // while the table is in use.
    for (int i = 0; i < 6; i++)
        table[i] = {10 + i, reinterpret_cast<const uint8_t*>(blocks[i].data()),
                    static_cast<uint32_t>(blocks[i].size())};
    SetBitmapResources(table, 6);
    int expected[6] = {1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 6; i++) {
        CBitmap bitmap;
        EXPECT_EQ(bitmap.ReadResource(10 + i), expected[i]) << i;
    }
    // An image size of 0 stands for the rows' own size (16 bytes a row of five 24-bit pixels).
    CBitmap bitmap;
    // Id 11 is the zeroSize block. Its rows need 5 x 3 = 15 bytes, padded to a multiple of 4, and
    // there are three of them, which gives 48.
    ASSERT_EQ(bitmap.ReadResource(11), 1);
    EXPECT_EQ(bitmap.GetImageSize(), 16 * 3);
    SetBitmapResources(nullptr, 0);
}

namespace {

int g_pluginAsked = 0;
// The fake callbacks are free functions, so the test sets the DIB they return through these
// globals.
std::string g_pluginDib;  // header and palette
std::string g_pluginBits;

// Accepts a file whose first byte is 'P'. An empty file is refused because Read then does not
// return 1.
int FakeIsSupported(const char* name, CFile* file) {
    g_pluginAsked++;
    char first = 0;
    return file->Read(&first, 1) == 1 && first == 'P';
}

// Returns header with palette and rows as two separate new[] buffers with their sizes. It keeps no
// pointer to either, so the receiver has to release them.
int FakeGetPicture(const char* name, int32_t offset, uint32_t flags, uint8_t** info, size_t* infoSize,
                   uint8_t** bits, size_t* bitsSize, int (*)(int, int, void*), void*) {
    // Only a request with offset 0 and no flags gets a picture, so the successful read below also
    // shows that the loader passes zeros.
    if (offset != 0 || flags != 0) return 0;
    *info = new uint8_t[g_pluginDib.size()];
    std::memcpy(*info, g_pluginDib.data(), g_pluginDib.size());
    *infoSize = g_pluginDib.size();
    *bits = new uint8_t[g_pluginBits.size()];
    std::memcpy(*bits, g_pluginBits.data(), g_pluginBits.size());
    *bitsSize = g_pluginBits.size();
    return 1;
}

}  // namespace

TEST(ImagePlugin, PicturesComeFromTheFirstPluginThatAccepts) {
    testsupport::TempDir dir;
    std::string accepted = dir.file("picture.plg");
    std::string other = dir.file("other.plg");
    ASSERT_TRUE(testsupport::WriteFile(accepted, "P..."));
    ASSERT_TRUE(testsupport::WriteFile(other, "Q..."));
    // An 8-bit DIB 3 x 2 with an image size of 0: the rows' size, 4 bytes a row, is what counts.
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = 8;
    spec.clrUsed = 4;
    spec.sizeImage = 0;
    std::string whole = Resource(spec);
    // The info header takes 40 bytes and the four palette entries 4 bytes each, so the rows start
    // at byte 56.
    g_pluginDib = whole.substr(0, 40 + 16);
    g_pluginBits = whole.substr(40 + 16);
    ASSERT_EQ(g_pluginBits.size(), 8u);

    // This plug-in could deliver the same picture but has no function to accept a file. Placed
    // first in the list, it shows that the search passes over it and goes on.
    CImagePlugin refuser(nullptr, FakeGetPicture);
    CImagePlugin plugin(FakeIsSupported, FakeGetPicture);
    CImagePluginList list;
    CBitmap bitmap;
    // An empty list and a null list both end in a plain failure.
    EXPECT_EQ(bitmap.ReadViaPlugins(&list, accepted.c_str()), 0);
    EXPECT_EQ(bitmap.ReadViaPlugins(nullptr, accepted.c_str()), 0);
    list.AddTail(&refuser);
    list.AddTail(&plugin);
    EXPECT_EQ(list.Find(other.c_str()), nullptr);
    EXPECT_EQ(list.Find(dir.file("missing.plg").c_str()), nullptr);
    EXPECT_EQ(list.Find(accepted.c_str()), &plugin);
    ASSERT_EQ(bitmap.ReadViaPlugins(&list, accepted.c_str()), 1);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetColourCount(), 4);
    // The header still says 0; the 8 comes from two rows of 3 bytes, each padded to 4.
    EXPECT_EQ(bitmap.GetImageSize(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap.GetBits()), 8), g_pluginBits);
    EXPECT_EQ(bitmap.ReadViaPlugins(&list, other.c_str()), 0);

    // A plug-in that hands back fewer bits than the rows need is refused.
    g_pluginBits.resize(7);
    // This goes straight to one plug-in, without the list's search. One byte is missing from the 8
    // that the rows need, and the refusal leaves the bitmap without bits.
    EXPECT_EQ(bitmap.ReadViaPlugin(&plugin, accepted.c_str()), 0);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    // A header length of 39 is one byte short of the info header. The next call has a complete
    // header but no rows at all.
    EXPECT_EQ(bitmap.AdoptDib(g_pluginDib.data(), 39, g_pluginBits.data(), 7), 0);
    EXPECT_EQ(bitmap.AdoptDib(g_pluginDib.data(), g_pluginDib.size(), nullptr, 0), 0);
}

// The drawing-geometry target's seeds are checked in as the tool writes them.
TEST(FuzzSeeds, GeometrySeedsAreCheckedIn) {
    const std::vector<bitmaps::Seed> seeds = bitmaps::GeometrySeeds();
    // Without a minimum, an empty seed list would skip the loop and pass.
    EXPECT_GE(seeds.size(), 5u);
    for (const bitmaps::Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        EXPECT_EQ(
            testsupport::ReadFile(testsupport::SourcePath("fuzz/seeds/fuzz_draw_geometry/" + seed.name)),
            seed.bytes);
    }
}

TEST(FuzzSeeds, EverySeedIsAPictureOfItsFormat) {
    struct Family {
        std::vector<bitmaps::Seed> seeds;
    } families[] = {
        {bitmaps::BmpSeeds()}, {bitmaps::PngSeeds()}, {bitmaps::JpegSeeds()}, {bitmaps::GifSeeds()}};
    for (const Family& family : families) {
        for (const bitmaps::Seed& seed : family.seeds) {
            // The directory is chosen by the extension within the seed's name: ".jpg" leads to
            // fuzz_bitmap_jpeg, and a name with none of the three tested extensions goes to
            // fuzz_bitmap_gif.
            SCOPED_TRACE(seed.name);
            CBitmap bitmap;
            EXPECT_EQ(ReadBytes(bitmap, seed.bytes), 1);
            // The checked-in copy is the same file.
            std::string target = seed.name.find(".bmp") != std::string::npos   ? "bmp"
                                 : seed.name.find(".png") != std::string::npos ? "png"
                                 : seed.name.find(".jpg") != std::string::npos ? "jpeg"
                                                                               : "gif";
            EXPECT_EQ(testsupport::ReadFile(
                          testsupport::SourcePath("fuzz/seeds/fuzz_bitmap_" + target + "/" + seed.name)),
                      seed.bytes);
        }
    }
}
