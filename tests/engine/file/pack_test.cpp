#include "engine/file/pack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/huffman.h"
#include "platform/codepage.h"
#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Content that each coder has something to do with: runs, repeats and every byte value.
std::vector<uint8_t> Sample(size_t size, unsigned seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = (i / 97) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("script"[i % 6]);
    }
    return out;
}

std::string Write(const TempDir& dir, const std::string& name, const std::vector<pac::Member>& members,
                  int mode = 0, pac::Fault fault = pac::FAULT_NONE) {
    pac::Options options;
    options.mode = mode;
    options.fault = fault;
    std::string error;
    std::string path = dir.file(name);
    EXPECT_TRUE(pac::WriteArchive(path, members, options, &error)) << error;
    return path;
}

std::vector<uint8_t> ReadMember(CPack& pack, const char* name) {
    CFile stream;
    if (!stream.OpenPack(&pack, name)) return {};
    std::vector<uint8_t> out(stream.GetSize());
    EXPECT_EQ(stream.Read(out.data(), static_cast<uint32_t>(out.size())), out.size());
    return out;
}

TEST(HashName, FoldsCaseIntoMultiplesOfEight) {
    EXPECT_EQ(HashName("A"), 776);
    EXPECT_EQ(HashName("a"), 776);
    EXPECT_EQ(HashName(""), 0);
    EXPECT_EQ(HashName("BG001.BMP"), HashName("bg001.bmp"));
    // Bytes are taken signed: 0x95 * 8 = -856, which XORed into 0 keeps its low ten bits.
    EXPECT_EQ(HashName("\x95"), (-107 * 8) & 0x3FF);
    for (const char* name : {"x", "Save001.dat", "\x95\x5C.ogg", "zz top", "~"})
        EXPECT_EQ(HashName(name) % 8, 0);
}

// Every storage mode reads back byte-exact through the index and the stream.
TEST(CPack, ReadsEveryModeByteExact) {
    TempDir dir;
    std::vector<pac::Member> members = {
        {"bg001.bmp", Sample(20000, 1)}, {"empty.txt", {}}, {"one.bin", {7}}, {"voice.ogg", Sample(4099, 2)}};
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        std::string path = Write(dir, "m" + std::to_string(mode) + ".pac", members, mode);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        ASSERT_EQ(static_cast<int>(pack.GetEntries().size()), 4);
        for (const pac::Member& member : members) {
            SCOPED_TRACE(member.name);
            PackEntry* entry = pack.Find(member.name.c_str());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->mode, mode);
            EXPECT_EQ(entry->size, member.data.size());
            EXPECT_EQ(ReadMember(pack, member.name.c_str()), member.data);
            std::vector<uint8_t> direct(member.data.size() + 1, 0xCC);
            ASSERT_EQ(pack.ReadEntry(entry, direct.data()), 1);
            direct.pop_back();
            EXPECT_EQ(direct, member.data);
        }
        CFile stream;
        EXPECT_EQ(stream.OpenPack(&pack, "bg001.bmp"), 1);
        EXPECT_EQ(stream.GetMode(), mode == 0 ? CFile::MODE_HANDLE : CFile::MODE_MEMORY);
        EXPECT_EQ(stream.OpenPack(&pack, "missing.bmp"), 0);
    }
}

// A stored member read in place is a file of its own: position 0 is its first byte, the end is its last.
TEST(CPack, StoredMemberReadInPlaceIsBoundedByTheMember) {
    TempDir dir;
    std::string path = Write(dir, "a.pac", {{"first", Bytes("ABCDE")}, {"second", Bytes("fghij")}});
    CPack pack;
    ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
    CFile stream;
    ASSERT_EQ(stream.OpenPack(&pack, "SECOND"), 1);
    EXPECT_EQ(stream.GetMode(), CFile::MODE_HANDLE);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.GetSize(), 5u);
    stream.Seek(0, CFile::SEEK_FROM_END);
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_EQ(stream.ReadByte(), 0);  // not the directory behind it
    stream.Seek(-2, CFile::SEEK_FROM_END);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 2u);
    EXPECT_STREQ(buffer, "ij");
    stream.Seek(-1, CFile::SEEK_FROM_START);  // the last byte of "first" is outside this stream
    EXPECT_EQ(stream.Read(buffer, 8), 0u);

    PackEntry* entry = pack.Find("first");
    platform::File handle;
    ASSERT_EQ(pack.OpenDirect(entry, handle), 1);
    EXPECT_EQ(handle.Tell(), static_cast<int64_t>(entry->offset));
    EXPECT_EQ(entry->offset, 12u);
}

TEST(CPack, FirstRegisteredWinsAndLookupIgnoresCase) {
    TempDir dir;
    std::string update = Write(dir, "Update.pac", {{"bg001.bmp", Bytes("new")}});
    std::string base = Write(dir, "Base.pac", {{"BG001.BMP", Bytes("old")}, {"bg002.bmp", Bytes("base")}}, 3);
    CPack pack;
    ASSERT_EQ(pack.AddArchive(update.c_str()), 1);
    ASSERT_EQ(pack.AddArchive(base.c_str()), 1);
    EXPECT_EQ(ReadMember(pack, "Bg001.Bmp"), Bytes("new"));
    EXPECT_EQ(ReadMember(pack, "BG002.BMP"), Bytes("base"));
    EXPECT_EQ(pack.Find("bg003.bmp"), nullptr);
    EXPECT_EQ(pack.Find("bg001.bm"), nullptr);

    // GetPath skips compressed entries: a zlib member has no path of its own, a stored one has its archive's.
    char out[260];
    EXPECT_EQ(pack.GetPath(out, "bg002.bmp"), 0);
    ASSERT_EQ(pack.GetPath(out, "BG001.bmp"), 1);
    char full[260];
    ASSERT_TRUE(platform::FullPath(update.c_str(), full, sizeof full));
    EXPECT_STREQ(out, full);
    EXPECT_EQ(platform::HostPath(out), update);

    pack.Clear();
    EXPECT_EQ(pack.Find("bg001.bmp"), nullptr);
    EXPECT_EQ(pack.AddArchive(update.c_str()), 0);  // a cleared index takes nothing until Init
    ASSERT_EQ(pack.Init(), 1);
    EXPECT_EQ(pack.AddArchive(update.c_str()), 1);
}

// Bad archives are refused whole; the limits are exact.
TEST(CPack, RejectsArchivesThatDoNotFitTheirFile) {
    TempDir dir;
    std::vector<pac::Member> members = {{"a.txt", Bytes("alpha")}, {"b.txt", Bytes("bravo")}};
    struct Case {
        pac::Fault fault;
        int mode;
        int accepted;
    };
    const Case cases[] = {
        {pac::FAULT_NONE, 0, 1},
        {pac::FAULT_ODD_FOURTH_BYTE, 0, 1},
        {pac::FAULT_BAD_MAGIC, 0, 0},
        {pac::FAULT_TOO_SHORT, 0, 0},
        {pac::FAULT_DIRECTORY_LENGTH, 0, 0},
        {pac::FAULT_COUNT_TOO_LARGE, 0, 0},
        {pac::FAULT_MEMBER_PAST_END, 0, 0},
        {pac::FAULT_MEMBER_PAST_END, 2, 0},
        // A size beyond what the packed bytes can hold in the mode is the member's fault, not the
        // archive's (see below).
        {pac::FAULT_OVERSIZED_MEMBER, 0, 1},
        {pac::FAULT_OVERSIZED_MEMBER, 1, 1},
        {pac::FAULT_OVERSIZED_MEMBER, 3, 1},
        // Records that need more bits than the directory holds.
        {pac::FAULT_COUNT_ONE_MORE, 0, 0},
        {pac::FAULT_COUNT_ONE_MORE, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fault " << c.fault << " mode " << c.mode);
        std::string path = Write(dir, "bad.pac", members, c.mode, c.fault);
        CPack pack;
        EXPECT_EQ(pack.AddArchive(path.c_str()), c.accepted);
        EXPECT_EQ(static_cast<int>(pack.GetEntries().size()), c.accepted ? 2 : 0);
    }
    CPack pack;
    EXPECT_EQ(pack.AddArchive(dir.file("missing.pac").c_str()), 0);
    EXPECT_EQ(pack.AddArchive(dir.path().c_str()), 0);  // a folder
    ASSERT_TRUE(WriteFile(dir.file("empty.pac"), ""));
    EXPECT_EQ(pack.AddArchive(dir.file("empty.pac").c_str()), 0);

    // The limits are exact: a member that ends at the end of the file, and a directory that fills the
    // whole file after the header (an archive without members), are inside it.
    for (int mode : {0, 1}) {
        std::string path = Write(dir, "end.pac", members, mode, pac::FAULT_MEMBER_AT_END);
        EXPECT_EQ(pack.AddArchive(path.c_str()), 1);
    }
    std::string none = Write(dir, "none.pac", {});
    EXPECT_EQ(pack.AddArchive(none.c_str()), 1);
    EXPECT_EQ(static_cast<int>(pack.GetEntries().size()), 4);
}

// A member whose size is beyond what its packed bytes can hold in its mode (stored 0xFFFFFF from 3
// bytes, LZSS more than 144 bytes a 17, zlib more than 1,032 a byte) is registered with that size and
// refused whenever it is asked for; the members after it are read as ever.
TEST(CPack, AMemberPastItsPackedBytesIsRefusedAlone) {
    TempDir dir;
    std::vector<pac::Member> members = {
        {"bad.bin", Bytes("xyz")}, {"b.txt", Bytes("bravo")}, {"c.txt", Sample(3000, 4)}};
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        std::string path = Write(dir, "one-bad.pac", members, mode, pac::FAULT_OVERSIZED_MEMBER);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        ASSERT_EQ(pack.GetEntries().size(), 3u);
        EXPECT_EQ(ReadMember(pack, "b.txt"), members[1].data);
        EXPECT_EQ(ReadMember(pack, "c.txt"), members[2].data);

        PackEntry* bad = pack.Find("bad.bin");
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->size, 0xFFFFFFu);
        EXPECT_FALSE(CPack::SizeFitsPacked(*bad));
        CFile stream;
        EXPECT_EQ(stream.OpenPack(&pack, "bad.bin"), 0);
        platform::File handle;
        EXPECT_EQ(pack.OpenDirect(bad, handle), 0);
        // Refused before a byte is written: the buffer is far smaller than the size it says.
        uint8_t small[4] = {};
        EXPECT_EQ(pack.ReadEntry(bad, small), 0);
    }
}

// Members at the most their coders can expand are read; one byte more than a Huffman stream's own tree
// can hold is refused when it is read.
TEST(CPack, MemberSizesAreBoundedByTheirCoders) {
    TempDir dir;
    std::vector<uint8_t> pairs(300000);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = "ab"[i % 2];
    std::vector<pac::Member> members = {{"zeros", std::vector<uint8_t>(2000000, 0)}, {"pairs", pairs}};
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        std::string path = Write(dir, "full" + std::to_string(mode) + ".pac", members, mode);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        for (const pac::Member& member : members)
            EXPECT_EQ(ReadMember(pack, member.name.c_str()), member.data) << member.name;
    }
    // LZSS of zeros is all 18-byte references: as close to the bound as data gets.
    CPack lzss;
    ASSERT_EQ(lzss.AddArchive(dir.file("full1.pac").c_str()), 1);
    EXPECT_GT(lzss.Find("zeros")->size * 17, lzss.Find("zeros")->packedSize * 143ull);

    // Huffman: the stream's bits after its tree, over its shortest code, and not one byte more.
    const std::vector<uint8_t> alpha = pac::EncodeMember(pac::MODE_HUFFMAN, Bytes("alpha"));
    const uint64_t bound = CHuffman().DecodeBound(alpha.data(), static_cast<uint32_t>(alpha.size()));
    ASSERT_GE(bound, 5u);
    ASSERT_LT(bound, 100u);
    std::string path = Write(dir, "huge2.pac", {{"a.txt", Bytes("alpha")}}, 2, pac::FAULT_OVERSIZED_MEMBER);
    CPack pack;
    ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
    PackEntry* entry = pack.Find("a.txt");
    ASSERT_EQ(entry->size, 0xFFFFFFu);
    std::vector<uint8_t> out(entry->size);
    EXPECT_EQ(pack.ReadEntry(entry, out.data()), 0);
    CFile stream;
    EXPECT_EQ(stream.OpenPack(&pack, "a.txt"), 0);
    entry->size = static_cast<uint32_t>(bound);
    EXPECT_EQ(pack.ReadEntry(entry, out.data()), 1);
    entry->size = static_cast<uint32_t>(bound + 1);
    EXPECT_EQ(pack.ReadEntry(entry, out.data()), 0);

    // One repeated byte codes without bits: any length up to MAX_RUN_MEMBER.
    path = Write(dir, "run2.pac", {{"run", Bytes("zzz")}}, 2);
    CPack runs;
    ASSERT_EQ(runs.AddArchive(path.c_str()), 1);
    entry = runs.Find("run");
    entry->size = 100000;
    out.assign(entry->size, 0);
    ASSERT_EQ(runs.ReadEntry(entry, out.data()), 1);
    EXPECT_EQ(out, std::vector<uint8_t>(100000, 'z'));
    entry->size = CPack::MAX_RUN_MEMBER + 1;
    EXPECT_EQ(runs.ReadEntry(entry, out.data()), 0);
}

// Kilobytes of memory that AddArchive touches at most on the file (in a child process, so that no other
// test's peak counts), and its result; -1 when the child fails.
long AddArchivePeakKb(const std::string& path, int* result) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        rusage before = {}, after = {};
        getrusage(RUSAGE_SELF, &before);
        long answer[2];
        {
            CPack pack;
            answer[1] = pack.AddArchive(path.c_str());
            getrusage(RUSAGE_SELF, &after);
        }
        answer[0] = after.ru_maxrss - before.ru_maxrss;
        _exit(write(channel[1], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    close(channel[1]);
    long answer[2] = {-1, 0};
    ssize_t got = read(channel[0], answer, sizeof answer);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof answer) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    *result = static_cast<int>(answer[1]);
    return answer[0];
}

// A directory is checked as it is decoded: one whose second record is garbage costs about its own
// bytes, not the eight times as many that its member count asks for.
TEST(CPack, DamagedDirectoryIsRefusedAsItIsDecoded) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pac::BuildArchive({{"a", Bytes("x")}}, pac::Options(), bytes, nullptr));
    const uint32_t length = bytes[bytes.size() - 4] | (bytes[bytes.size() - 3] << 8);
    // The directory's stream goes on into 4 MB of noise, and the count claims all it could hold.
    bytes.resize(bytes.size() - 4);
    std::vector<uint8_t> noise = Sample(4 << 20, 9);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    const uint64_t directory = length + noise.size();
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(directory >> (8 * i)));
    const uint32_t count = static_cast<uint32_t>(directory * 8 / 76);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    ASSERT_TRUE(WriteFile(dir.file("noise.pac"), std::string(bytes.begin(), bytes.end())));
    int result = -1;
    const long peak = AddArchivePeakKb(dir.file("noise.pac"), &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(peak, 0);
    EXPECT_LT(peak, 24 * 1024) << "kilobytes touched for a refused directory";
}

TEST(CPack, NameWithoutTerminatorIsCutAt63Bytes) {
    TempDir dir;
    std::string path =
        Write(dir, "n.pac", {{"long", Bytes("x")}, {"b", Bytes("y")}}, 0, pac::FAULT_NAME_WITHOUT_NUL);
    CPack pack;
    ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
    std::string expected = "long" + std::string(59, '_');
    PackEntry* entry = pack.Find(expected.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::strlen(entry->name), 63u);
    EXPECT_EQ(ReadMember(pack, "b"), Bytes("y"));  // the next record is read where it belongs
}

TEST(CPack, DamagedMembers) {
    TempDir dir;
    std::vector<uint8_t> data = Sample(3000, 3);
    std::vector<pac::Member> members = {{"data.bin", data}};

    // LZSS: a short stream yields what it holds, the rest zeroed, and success.
    {
        std::string path = Write(dir, "lzss.pac", members, 1, pac::FAULT_TRUNCATED_MEMBER);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        PackEntry* entry = pack.Find("data.bin");
        std::vector<uint8_t> out(entry->size, 0xCC);
        ASSERT_EQ(pack.ReadEntry(entry, out.data()), 1);
        size_t good = 0;
        while (good < out.size() && out[good] == data[good])
            ++good;
        EXPECT_GT(good, 0u);
        EXPECT_LT(good, out.size());
        for (size_t i = good; i < out.size(); ++i)
            ASSERT_TRUE(out[i] == 0 || out[i] == data[i]) << i;
        EXPECT_EQ(out.back(), 0);
    }
    // zlib: a member that fails to inflate fails to read.
    for (pac::Fault fault : {pac::FAULT_TRUNCATED_MEMBER, pac::FAULT_CORRUPT_MEMBER}) {
        SCOPED_TRACE(fault);
        std::string path = Write(dir, "zlib.pac", members, 3, fault);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        std::vector<uint8_t> out(data.size());
        EXPECT_EQ(pack.ReadEntry(pack.Find("data.bin"), out.data()), 0);
        CFile stream;
        EXPECT_EQ(stream.OpenPack(&pack, "data.bin"), 0);
        EXPECT_EQ(stream.GetMode(), CFile::MODE_CLOSED);
    }
    // An archive truncated after it was indexed: the short read fails.
    {
        std::string path = Write(dir, "cut.pac", members, 0);
        CPack pack;
        ASSERT_EQ(pack.AddArchive(path.c_str()), 1);
        ASSERT_EQ(truncate(path.c_str(), 100), 0);
        std::vector<uint8_t> out(data.size());
        EXPECT_EQ(pack.ReadEntry(pack.Find("data.bin"), out.data()), 0);
    }
    // An unknown storage mode registers but does not read.
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(pac::BuildArchive(members, pac::Options(), bytes, nullptr));
        bytes[8] = 9;
        ASSERT_TRUE(WriteFile(dir.file("mode9.pac"), std::string(bytes.begin(), bytes.end())));
        CPack pack;
        ASSERT_EQ(pack.AddArchive(dir.file("mode9.pac").c_str()), 1);
        std::vector<uint8_t> out(data.size());
        EXPECT_EQ(pack.ReadEntry(pack.Find("data.bin"), out.data()), 0);
        platform::File handle;
        EXPECT_EQ(pack.OpenDirect(pack.Find("data.bin"), handle), 0);
        CFile stream;  // nothing is allocated for a member that cannot be read
        EXPECT_EQ(stream.OpenPack(&pack, "data.bin"), 0);
    }
}

TEST(CPack, LooseFilesAndFolders) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolder(dir.file("Movie")));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Movie/a")));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Movie/b")));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Movie/.hidden")));
    ASSERT_TRUE(WriteFile(dir.file("Movie/b/op.mpg"), "from b"));
    ASSERT_TRUE(WriteFile(dir.file("Movie/a/OP.MPG"), "from a"));
    ASSERT_TRUE(WriteFile(dir.file("Movie/.hidden/ed.mpg"), "hidden"));
    ASSERT_TRUE(WriteFile(dir.file("Movie/ed.mpg"), "ending"));
    ASSERT_TRUE(WriteFile(dir.file("Movie/a/\xE8\xA1\xA8.bmp"), "sjis"));  // U+8868: "\x95\x5C" in CP932
    ASSERT_EQ(symlink(dir.file("Movie").c_str(), dir.file("Movie/b/loop").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("Movie/b/pipe").c_str(), 0600), 0);  // must not stall the scan

    CPack pack;
    ASSERT_EQ(pack.AddDirectory((dir.path() + "\\movie").c_str()), 1);
    // Sorted listing: "a" before "b", so a's file wins on every machine; ".hidden" is skipped and the
    // link back up is not followed.
    EXPECT_EQ(ReadMember(pack, "op.mpg"), Bytes("from a"));
    EXPECT_EQ(ReadMember(pack, "ed.mpg"), Bytes("ending"));
    EXPECT_EQ(ReadMember(pack, "\x95\x5C.BMP"), Bytes("sjis"));
    EXPECT_EQ(static_cast<int>(pack.GetEntries().size()), 4);

    char out[260];
    ASSERT_EQ(pack.GetPath(out, "OP.mpg"), 1);
    EXPECT_EQ(platform::HostPath(out), dir.file("Movie/a/OP.MPG"));
    PackEntry* entry = pack.Find("op.mpg");
    EXPECT_STREQ(entry->name, "OP.MPG");
    EXPECT_EQ(entry->size, 6u);
    EXPECT_EQ(entry->mode, 0);

    EXPECT_EQ(pack.AddDirectory(dir.file("none").c_str()), 0);
    EXPECT_EQ(pack.AddFile(dir.file("none.bin").c_str()), 0);
    EXPECT_EQ(pack.AddFile(dir.file("Movie").c_str()), 0);  // a folder is no file
    EXPECT_EQ(pack.AddFile((dir.path() + "\\MOVIE\\ED.MPG").c_str()), 1);
    EXPECT_EQ(static_cast<int>(pack.GetEntries().size()), 5);
}

}  // namespace
