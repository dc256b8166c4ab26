/*
 * Exercises CFile over disk files, caller memory and owned memory, then the free path functions
 * that split and rebuild file names. The parameterized fixture opens the same ten bytes from disk
 * or from memory, so both modes must pass identical read and seek checks. The write tests open a
 * path for writing and read it back from disk before and after the stream closes, since the close
 * decides whether the old contents are replaced. The path tests run tables of inputs, including
 * Shift-JIS names, through the functions and compare the exact text left in a 260-byte buffer.
 */
#include "engine/file/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "tests/support/test_support.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The digit at offset n is '0' + n, so a byte read back also tells the position it came from. The
// terminating zero makes the array 11 bytes; the fixture uses only the first 10.
const char kBytes[] = "0123456789";

// The same checks over a stream in handle mode and one in memory mode.
class StreamTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFile(dir_.file("ten.bin"), std::string(kBytes, 10)));
        if (GetParam() == CFile::MODE_HANDLE) {
            ASSERT_EQ(stream_.Open(dir_.file("ten.bin").c_str()), 1);
        } else {
            ASSERT_EQ(stream_.OpenMemory(kBytes, 10), 1);
        }
        ASSERT_EQ(stream_.GetMode(), GetParam());
        ASSERT_EQ(stream_.GetSize(), 10u);
    }

    // Members are destroyed in reverse order, so stream_ closes its file before dir_ goes away.
    // Keep this order.
    TempDir dir_;
    CFile stream_;
};

TEST_P(StreamTest, ReadsStopAtTheEnd) {
    char buffer[16] = {};
    ASSERT_EQ(stream_.Seek(6, CFile::SEEK_FROM_START), 1);
    // Four bytes remain after offset 6, so a request for 10 returns the short count 4. The next
    // read returns 0 and leaves the position at 10.
    EXPECT_EQ(stream_.Read(buffer, 10), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream_.Read(buffer, 10), 0u);
    EXPECT_EQ(stream_.Tell(), 10u);
    // Bytes that cannot be read count as 0.
    EXPECT_EQ(stream_.ReadDword(), 0u);
    // Three back from 10 is offset 7. The word takes '7' and '8', low byte first, which leaves
    // only '9' for the dword; its three missing bytes count as 0, giving 0x39.
    stream_.Seek(-3, CFile::SEEK_FROM_END);
    EXPECT_EQ(stream_.ReadWord(), '7' | ('8' << 8));
    EXPECT_EQ(stream_.ReadDword(), '9');
    stream_.Seek(0, CFile::SEEK_FROM_START);
    EXPECT_EQ(stream_.ReadDword(), 0x33323130u);
    // The dword left the position at 4, so two further is offset 6.
    stream_.Seek(2, CFile::SEEK_FROM_CURRENT);
    EXPECT_EQ(stream_.ReadByte(), '6');
}

// Seeks are not clamped, but nothing outside the stream is ever read: before the start, past the end
// (no wrap of end - position), until the stream is sought back.
TEST_P(StreamTest, PositionsOutsideTheStreamReadNothing) {
    struct Case {
        int32_t offset;
        int origin;
    };
    // Offsets from the end are added to 10: -100 gives -90, and 0x7FFFFFFF gives 2147483657, which
    // no longer fits a signed 32-bit position.
    for (Case c : {Case{-1, CFile::SEEK_FROM_START}, Case{-100, CFile::SEEK_FROM_END},
                   Case{11, CFile::SEEK_FROM_START}, Case{1, CFile::SEEK_FROM_END},
                   Case{0x7FFFFFFF, CFile::SEEK_FROM_END}, Case{INT32_MIN, CFile::SEEK_FROM_CURRENT}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        // Rewinding gives the SEEK_FROM_CURRENT case a known start of 0, whatever the previous
        // round left.
        stream_.Seek(0, CFile::SEEK_FROM_START);
        EXPECT_EQ(stream_.Seek(c.offset, c.origin), 1);
        char buffer[16];
        // The fill shows whether a read that reports 0 bytes touched the buffer anyway.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(stream_.Read(buffer, sizeof buffer), 0u);
        EXPECT_EQ(stream_.ReadByte(), 0);
        EXPECT_EQ(buffer[0], '#');
        stream_.Seek(4, CFile::SEEK_FROM_START);
        EXPECT_EQ(stream_.ReadByte(), '4');
    }
}

// The unary plus makes each argument a plain int, the type of the test's parameter.
INSTANTIATE_TEST_SUITE_P(Modes, StreamTest, ::testing::Values(+CFile::MODE_HANDLE, +CFile::MODE_MEMORY));

TEST(CFile, ClosedStreamReportsZero) {
    CFile stream;
    char buffer[4];
    EXPECT_EQ(stream.GetMode(), CFile::MODE_CLOSED);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.Write(buffer, 4), 0u);
    EXPECT_EQ(stream.Seek(0, CFile::SEEK_FROM_START), 0);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.Open("no\\such\\file.bin"), 0);
    EXPECT_EQ(stream.GetMode(), CFile::MODE_CLOSED);
    // Closing a stream that holds nothing counts as success, unlike the other calls here, which
    // report 0.
    EXPECT_EQ(stream.Close(), 1);
}

TEST(CFile, OpensGamePathsWithoutRegardToCase) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("Data.BIN"), "abc"));
    CFile stream;
    // The file on disk is Data.BIN; the request differs in case and joins the folder with a
    // backslash, and must still find it.
    ASSERT_EQ(stream.Open((dir.path() + "\\data.bin").c_str()), 1);
    EXPECT_EQ(stream.GetSize(), 3u);
}

TEST(CFile, SixtyFourBitFileSize) {
    TempDir dir;
    platform::File big;
    ASSERT_TRUE(big.OpenWrite(dir.file("big")));
    // Seeking to 5 GiB and writing one byte makes a huge file without writing its contents. A size
    // cut to 32 bits would come out as 0x40000001.
    ASSERT_TRUE(big.Seek(5ull << 30));
    ASSERT_EQ(big.Write("!", 1), 1);
    big.Close();
    CFile stream;
    ASSERT_EQ(stream.Open(dir.file("big").c_str()), 1);
    EXPECT_EQ(stream.GetSize(), (5ull << 30) + 1);
}

TEST(CFile, WritingCommitsOnClose) {
    TempDir dir;
    std::string path = dir.file("Config.dat");
    ASSERT_TRUE(WriteFile(path, "old"));
    CFile stream;
    // The second argument opens for writing. The stream starts empty whatever the path holds, so
    // its size is 0 and not 3.
    ASSERT_EQ(stream.Open(path.c_str(), 1), 1);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.Write("0123456", 7), 7u);
    // Stored low byte first, this value becomes the text "abcd". The total is then 7 + 4 + 5000 =
    // 5011 bytes.
    EXPECT_EQ(stream.WriteDword(0x64636261), 4u);
    EXPECT_EQ(stream.WriteZeros(5000), 5000u);
    EXPECT_EQ(stream.GetSize(), 5011u);
    EXPECT_EQ(stream.Tell(), 5011u);
    EXPECT_EQ(ReadFile(path), "old");  // nothing is replaced before the close
    EXPECT_EQ(stream.Close(), 1);
    std::string written = ReadFile(path);
    ASSERT_EQ(written.size(), 5011u);
    EXPECT_EQ(written.substr(0, 11), "0123456abcd");
    EXPECT_EQ(written.find_first_not_of('\0', 11), std::string::npos);

    // A destroyed stream closes, and so commits, too.
    {
        CFile scoped;
        ASSERT_EQ(scoped.Open(path.c_str(), 1), 1);
        scoped.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(CFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.file("Save001.dat");
    ASSERT_TRUE(WriteFile(path, "old save"));
    std::string big(8192, 'x');
    {
        testsupport::FileSizeLimit limit(4096);
        CFile stream;
        ASSERT_EQ(stream.Open(path.c_str(), 1), 1);
        EXPECT_EQ(stream.Write(big.data(), 100), 100u);
        // 100 + 8192 bytes would pass the 4096 limit. The failure is sticky: the small write after
        // it also returns 0, and Close reports 0 instead of replacing the file.
        EXPECT_EQ(stream.Write(big.data(), static_cast<uint32_t>(big.size())), 0u);
        EXPECT_EQ(stream.Write("tail", 4), 0u);
        EXPECT_EQ(stream.Close(), 0);
    }
    EXPECT_EQ(ReadFile(path), "old save");
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(dir.path(), entries));
    EXPECT_EQ(entries.size(), 1u);  // no temporary file left behind

    // A folder that does not exist cannot be written into.
    CFile stream;
    EXPECT_EQ(stream.Open(dir.file("none\\x.dat").c_str(), 1), 0);
}

TEST(CFile, MemoryWritesStayInsideTheBlock) {
    // The stream is given 5 of the 6 bytes, so the terminator stays outside its reach and the
    // block can be compared as a string.
    char block[6] = "-----";
    CFile stream;
    ASSERT_EQ(stream.OpenMemory(block, 5), 1);
    EXPECT_EQ(stream.Write("abc", 3), 3u);
    // At position 3 only two bytes fit, so "de" is stored and the count is 2. A full block then
    // takes nothing.
    EXPECT_EQ(stream.Write("defg", 4), 2u);
    EXPECT_EQ(stream.Write("h", 1), 0u);
    EXPECT_STREQ(block, "abcde");
    stream.Seek(-1, CFile::SEEK_FROM_START);
    EXPECT_EQ(stream.Write("z", 1), 0u);
    EXPECT_STREQ(block, "abcde");

    // Size 0 is an unbounded block.
    ASSERT_EQ(stream.OpenMemory(block, 0), 1);
    EXPECT_EQ(stream.GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(stream.ReadByte(), 'a');
}

TEST(CFile, OwnedMemoryIsFreedOnClose) {
    CFile stream;
    uint8_t* block = new uint8_t[3]{1, 2, 3};
    // The stream takes over the array, so the test must not delete it.
    ASSERT_EQ(stream.OpenOwnedMemory(block, 3), 1);
    EXPECT_EQ(stream.ReadByte(), 1);
    EXPECT_EQ(stream.Close(), 1);  // the sanitizer build reports a leak otherwise
}

// Path helpers, with "\x95\x5C" a Shift-JIS character whose trail byte is a backslash.
TEST(PathHelpers, SplitAndJoin) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* directory;
        const char* extension;
    };
    // "a.b." yields "b.", the text after its first dot, while the leading dot of ".bmp" starts no
    // extension.
    const Case cases[] = {
        {"Movie\\op.mpg", "op.mpg", "Movie", "mpg"},
        {"\\only", "\\only", "", ""},  // the first byte is never a separator
        {"name", "name", "", ""},
        {"a.b.", "a.b.", "", "b."},
        {"dir.x\\file", "file", "dir.x", "x\\file"},  // the extension search does not stop at folders
        {"\x95\x5C", "\x95\x5C", "", ""},
        {"d\\\x95\x5C.bmp", "\x95\x5C.bmp", "d", "bmp"},
        {"d\x95\x5C\\e\x95\x5C", "e\x95\x5C", "d\x95\x5C", ""},
        {".bmp", ".bmp", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[260];
        GetFileName(out, c.path);
        EXPECT_STREQ(out, c.fileName);
        GetDirectory(out, c.path);
        EXPECT_STREQ(out, c.directory);
        GetExtension(out, c.path);
        EXPECT_STREQ(out, c.extension);
        // StripFileName edits its argument, so it gets a copy; what it leaves must equal the
        // GetDirectory result.
        std::strcpy(out, c.path);
        StripFileName(out);
        EXPECT_STREQ(out, c.directory);
    }
}

TEST(PathHelpers, Extensions) {
    struct Case {
        const char* path;
        const char* extension;
        const char* added;
        const char* changed;
    };
    // AddExtension appends unless the path already has that extension, ignoring case: "x.TXT"
    // stays, yet "x.bmp" with an empty extension gains a bare dot. ChangeExtension cuts at the dot
    // first, so an empty extension removes the dot too, and "a.b\\c" loses its folder part.
    const Case cases[] = {
        {"x.TXT", "txt", "x.TXT", "x.txt"},
        {"x.bmp", "txt", "x.bmp.txt", "x.txt"},
        {"x.bmp", "", "x.bmp.", "x"},
        {"x", "png", "x.png", "x.png"},
        {"x", "", "x", "x"},
        {"a.b\\c", "d", "a.b\\c.d", "a.d"},
        {"\x95\x5C", "bmp", "\x95\x5C.bmp", "\x95\x5C.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.extension);
        char out[260];
        AddExtension(out, c.path, c.extension);
        EXPECT_STREQ(out, c.added);
        ChangeExtension(out, c.path, c.extension);
        EXPECT_STREQ(out, c.changed);
        std::strcpy(out, c.path);
        ChangeExtensionInPlace(out, c.extension);
        EXPECT_STREQ(out, c.changed);
    }
}

TEST(PathHelpers, AddBackslash) {
    struct Case {
        const char* path;
        const char* result;
    };
    // Paths of fewer than two bytes are left alone, so "a" gains no backslash.
    const Case cases[] = {
        {"a", "a"},
        {"", ""},
        {"ab", "ab\\"},
        {"ab\\", "ab\\"},
        {"\x95\x5C", "\x95\x5C\\"},  // a trail byte is no backslash
        {"d\\\x95\x5C", "d\\\x95\x5C\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[260];
        std::strcpy(out, c.path);
        AddBackslash(out);
        EXPECT_STREQ(out, c.result);
    }
}

TEST(PathHelpers, ResultsAreCutOnACharacterBoundary) {
    std::string path(257, 'a');
    path += "\x95\x5C";  // bytes 257 and 258; ".x" would pass the 259 bytes a destination holds
    char out[260];
    AddExtension(out, path.c_str(), "x");
    EXPECT_EQ(std::strlen(out), 259u);
    EXPECT_EQ(std::string(out).substr(257), "\x95\x5C");
    // 258 + 2 is 260 bytes, one more than fits. The lead byte alone would fit at offset 258, but
    // half a character must not be stored, so the result ends there.
    std::string longer(258, 'b');
    longer += "\x95\x5C";
    GetFileName(out, longer.c_str());
    EXPECT_EQ(std::strlen(out), 258u);  // the double-byte character does not fit whole
}

}  // namespace
