/*
 * Loads one small compiled script through each route a machine accepts: a plain file, a pack
 * member, a memory image and an open stream. Successful loads are checked by command or string
 * counts, or by running the script up to its recorded call. Failed loads that follow a good one
 * check that the earlier script is gone as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/pack.h"
#include "game/script/decode.h"
#include "tests/game/script/script_image.h"
#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

namespace {

using scripttest::Image;
using scripttest::Packed;
using scripttest::RecordingMachine;

// Packed(21, 1) puts the argument count in the high half and the id in the low: 1 << 16 | 21 =
// 65557. The image takes 4 + 5 * 8 + 4 + 6 = 54 bytes.
const std::string kScript =
    Image({{OP_ENTRY, 3}, {OP_LOAD, 0}, {OP_PUSH_ARG, 1}, {OP_CALL, Packed(21, 1)}, {OP_END, 0}}, {"hello"});

TEST(DecodeFileTest, LoadsAPlainFileAndAPackMember) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir.file("first.bin"), kScript));
    RecordingMachine m;
    ASSERT_TRUE(m.Load(dir.file("first.bin").c_str(), nullptr));
    EXPECT_TRUE(m.SeekEntry(3));
    EXPECT_EQ(m.Run(), 1);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].texts[0], "hello");

    for (int mode : {pac::MODE_STORED, pac::MODE_LZSS, pac::MODE_HUFFMAN, pac::MODE_ZLIB}) {
        pac::Options options;
        options.mode = mode;
        std::vector<pac::Member> members = {
            {"Start.bin", std::vector<uint8_t>(kScript.begin(), kScript.end())}};
        std::string error;
        ASSERT_TRUE(pac::WriteArchive(dir.file("Script.pac"), members, options, &error)) << error;
        CPack pack;
        ASSERT_TRUE(pack.Init());
        ASSERT_TRUE(pack.AddArchive(dir.file("Script.pac").c_str()));
        RecordingMachine p;
        ASSERT_TRUE(p.Load("start.bin", &pack)) << "mode " << mode;  // any case
        EXPECT_EQ(p.GetStringCount(), 1);
        // p still holds the script loaded above, so this also checks that a failed load drops it.
        EXPECT_FALSE(p.Load("missing.bin", &pack));
        EXPECT_FALSE(p.IsLoaded());
    }
}

TEST(DecodeFileTest, MissingOrTruncatedFilesLeaveTheMachineEmpty) {
    testsupport::TempDir dir;
    RecordingMachine m;
    // Loaded first so that the failure below has something to clear; an empty machine would pass
    // regardless.
    ASSERT_TRUE(m.LoadImage(kScript.data(), kScript.size()));
    EXPECT_FALSE(m.Load(dir.file("missing.bin").c_str(), nullptr));
    EXPECT_FALSE(m.IsLoaded());
    EXPECT_EQ(m.Run(), 0);
    EXPECT_FALSE(m.Load(static_cast<const char*>(nullptr), nullptr));

    // The byte cut off is the zero that ends "hello", so the counts and commands are intact and
    // only the last string is unterminated.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("cut.bin"), kScript.substr(0, kScript.size() - 1)));
    EXPECT_FALSE(m.Load(dir.file("cut.bin").c_str(), nullptr));
    EXPECT_FALSE(m.IsLoaded());
}

TEST(DecodeFileTest, LoadsFromAStreamPosition) {
    // A script after a four-byte prefix, read from the stream's position to its end.
    std::string block = "HEAD" + kScript;
    CFile file;
    ASSERT_TRUE(file.OpenMemory(block.data(), block.size()));
    // A read of zero bytes must leave the position alone, or the prefix read next would start
    // late.
    ASSERT_EQ(file.Read(nullptr, 0), 0u);
    char head[4];
    ASSERT_EQ(file.Read(head, 4), 4u);
    RecordingMachine m;
    EXPECT_TRUE(m.Load(&file));
    EXPECT_EQ(m.GetCommandCount(), 5);
    // An unbounded memory stream is refused rather than read for ever.
    CFile unbounded;
    ASSERT_TRUE(unbounded.OpenMemory(block.data(), 0));
    EXPECT_FALSE(m.Load(&unbounded));
    CFile closed;
    EXPECT_FALSE(m.Load(&closed));
}

}  // namespace
