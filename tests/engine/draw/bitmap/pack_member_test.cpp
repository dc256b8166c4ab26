// Pictures read from archive members: stored members are read in place (the reader's seek back to the
// start must land on the member's first byte, not the archive's), the others from memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/bitmap.h"
#include "engine/file/pack.h"
#include "tests/engine/draw/bitmap/bitmap_test_support.h"
#include "tests/support/test_support.h"
#include "tools/bitmaps/bitmaps.h"
#include "tools/pac/pac_writer.h"

namespace {

// An archive of the members in one storage mode, in dir, indexed into pack.
void IndexArchive(const testsupport::TempDir& dir, const std::vector<pac::Member>& members, int mode,
                  CPack& pack) {
    const std::string path = dir.file("pictures" + std::to_string(mode) + ".pac");
    pac::Options options;
    options.mode = mode;
    std::string error;
    ASSERT_TRUE(pac::WriteArchive(path, members, options, &error)) << error;
    ASSERT_EQ(pack.Init(), 1);
    ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
}

}  // namespace

TEST(BitmapPackMember, EveryFormatReadsFromStoredAndPackedMembers) {
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<pac::Member> members = {
        {"first.txt", bytes("a member before the pictures, so none of them starts the archive")},
        {"sample.bmp", bytes(testsupport::ReadFile(testsupport::FixturePath("bmp/sample.bmp")))},
        {"alpha.png", bytes(testsupport::ReadFile(testsupport::FixturePath("pngsuite/basn6a08.png")))},
        {"photo.jpg", bytes(bitmaps::JpegSeeds()[0].bytes)},
        {"anim.gif", bytes(bitmaps::GifSeeds()[1].bytes)},
    };
    testsupport::TempDir dir;
    for (int mode : {pac::MODE_STORED, pac::MODE_ZLIB, pac::MODE_HUFFMAN}) {
        SCOPED_TRACE(mode);
        CPack pack;
        ASSERT_NO_FATAL_FAILURE(IndexArchive(dir, members, mode, pack));
        for (size_t i = 1; i < members.size(); i++) {
            SCOPED_TRACE(members[i].name);
            CBitmap fromPack;
            ASSERT_EQ(fromPack.ReadPackMember(&pack, members[i].name.c_str()), 1);
            CBitmap fromMemory;
            ASSERT_EQ(bitmaptest::ReadBytes(fromMemory,
                                            std::string(members[i].data.begin(), members[i].data.end())),
                      1);
            EXPECT_EQ(fromPack.GetBitCount(), fromMemory.GetBitCount());
            ASSERT_EQ(fromPack.GetImageSize(), fromMemory.GetImageSize());
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(fromPack.GetBits()), fromPack.GetImageSize()),
                std::string(reinterpret_cast<const char*>(fromMemory.GetBits()), fromMemory.GetImageSize()));
        }
        CBitmap bitmap;
        EXPECT_EQ(bitmap.ReadPackMember(&pack, "missing.png"), 0);
        EXPECT_EQ(bitmap.ReadPackMember(&pack, "first.txt"), 0);
    }
}

// A picture of no bytes says that it is empty, from an archive in every storage mode and as a loose
// file; a picture of a few bytes that is none says what it is not.
TEST(BitmapPackMember, AnEmptyPictureSaysItIsEmpty) {
    testsupport::TempDir dir;
    const std::vector<pac::Member> members = {{"empty.png", {}}, {"short.png", {'P', 'N', 'G'}}};
    for (int mode : {pac::MODE_STORED, pac::MODE_LZSS, pac::MODE_HUFFMAN, pac::MODE_ZLIB}) {
        SCOPED_TRACE(mode);
        CPack pack;
        ASSERT_NO_FATAL_FAILURE(IndexArchive(dir, members, mode, pack));
        CBitmap bitmap;
        EXPECT_EQ(bitmap.ReadPackMember(&pack, "empty.png"), 0);
        EXPECT_EQ(bitmap.GetRefusal(), "it is empty");
        EXPECT_EQ(bitmap.ReadPackMember(&pack, "short.png"), 0);
        EXPECT_EQ(bitmap.GetRefusal(), "it is no picture the player reads (BMP, PNG, JPEG or GIF)");
    }
    const std::string loose = dir.file("empty.bmp");
    ASSERT_TRUE(testsupport::WriteFile(loose, ""));
    CBitmap bitmap;
    EXPECT_EQ(bitmap.ReadFile(loose.c_str()), 0);
    EXPECT_EQ(bitmap.GetRefusal(), "it is empty");
}
