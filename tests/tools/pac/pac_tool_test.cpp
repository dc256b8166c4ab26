/*
 * Tests the archive writer, lister and extractor, both as library calls and through the built
 * pactool program. A fixture writes three sample files into a temporary folder; the tests pack
 * them, list them and compare what comes out byte for byte. Other tests have WriteArchive make
 * archives with bad names or false sizes, and check that extraction refuses them and what it
 * leaves on disk. Command tests also pin the exit status and the number of error lines.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Blocks of 64 bytes alternate between a repeated six-letter text and noise: bytes 0 to 63 are
// text, 64 to 127 the high bytes of x. The content therefore has parts that pack well and parts
// that do not. The same size and seed give the same bytes in each run.
std::string Sample(size_t size, unsigned seed) {
    std::string out(size, '\0');
    uint32_t x = seed + 7;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = (i / 64) % 2 ? static_cast<char>(x >> 24) : "abcabd"[i % 6];
    }
    return out;
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the built pactool with its output and errors captured.
ToolRun Pactool(const TempDir& dir, const std::string& arguments) {
    // The shell splits the arguments at spaces and truncates both capture files, so a run never
    // sees the output of the one before.
    std::string command = testsupport::BuildPath("tools/pactool") + " " + arguments + " >" +
                          dir.file("stdout") + " 2>" + dir.file("stderr");
    int raw = std::system(command.c_str());
    ToolRun run;
    // A tool ended by a signal gives -1, which no check for status 0 or 1 accepts.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir.file("stdout"));
    run.err = ReadFile(dir.file("stderr"));
    return run;
}

// Counts newlines, so text after the last one is not counted, and a message without its newline
// gives 0.
size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Keeps the names and contents in files_ and the matching paths in paths_, in one order, which is
// also the order expected in an archive's directory. The middle file is empty, so that a member of
// no bytes is part of each round trip.
class PacToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WriteFile does not make folders, so this one must exist first.
        ASSERT_TRUE(platform::MakeFolder(dir_.file("in")));
        files_ = {{"BG001.bmp", Sample(30000, 1)}, {"empty.txt", ""}, {"voice.ogg", Sample(777, 2)}};
        for (const auto& f : files_) {
            ASSERT_TRUE(WriteFile(dir_.file("in/" + f.first), f.second));
            paths_.push_back(dir_.file("in/" + f.first));
        }
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<std::string> paths_;
};

// Archives written in every mode list in directory order and extract byte-exact.
TEST_F(PacToolTest, EveryModeListsAndExtractsByteExact) {
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        std::string archive = dir_.file("m" + std::to_string(mode) + ".pac");
        std::string error;
        ASSERT_TRUE(pac::CreateFromFiles(archive, paths_, mode, &error)) << error;

        std::vector<std::string> lines;
        ASSERT_TRUE(pac::ListArchive(archive, lines, &error)) << error;
        ASSERT_EQ(lines.size(), files_.size());
        // The first member's data begins at byte 12 and the others follow without gaps. Stored,
        // BG001.bmp is at 12, empty.txt at 12 + 30000 = 30012, and voice.ogg at 30012 too, since
        // the empty member takes no room.
        uint64_t offset = 12;
        for (size_t i = 0; i < files_.size(); ++i) {
            std::string prefix = files_[i].first + " " + std::to_string(offset) + " " +
                                 std::to_string(files_[i].second.size()) + " ";
            ASSERT_EQ(lines[i].compare(0, prefix.size(), prefix), 0) << lines[i];
            // What follows the prefix is the packed size. It depends on the mode, so it is read
            // from the listing and moves the offset expected for the next member.
            uint64_t packed = std::stoull(lines[i].substr(prefix.size()));
            if (mode == 0) {
                EXPECT_EQ(packed, files_[i].second.size());
            }
            offset += packed;
        }

        // A folder for each mode, so that files from an earlier mode cannot satisfy the
        // comparison.
        std::string out = dir_.file("out" + std::to_string(mode));
        ASSERT_TRUE(pac::ExtractArchive(archive, out, &error)) << error;
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(platform::ListFolder(out, entries));
        EXPECT_EQ(entries.size(), files_.size());
        for (const auto& f : files_)
            EXPECT_EQ(ReadFile(out + "/" + f.first), f.second) << f.first;
    }
    // The compressing modes do compress this content.
    EXPECT_LT(ReadFile(dir_.file("m1.pac")).size(), ReadFile(dir_.file("m0.pac")).size());
    // Mode 3 is measured against mode 2, not against the stored archive.
    EXPECT_LT(ReadFile(dir_.file("m3.pac")).size(), ReadFile(dir_.file("m2.pac")).size());
}

TEST_F(PacToolTest, RefusesWhatCannotBeStoredOrWritten) {
    std::string error;
    // 64 bytes is one more than the longest name allowed, and the message has to state the limit
    // of 63.
    std::string longName = dir_.file("in/" + std::string(64, 'n'));
    ASSERT_TRUE(WriteFile(longName, "x"));
    EXPECT_FALSE(pac::CreateFromFiles(dir_.file("a.pac"), {longName}, 0, &error));
    EXPECT_NE(error.find("63"), std::string::npos);
    EXPECT_FALSE(pac::CreateFromFiles(dir_.file("a.pac"), {dir_.file("in/missing")}, 0, &error));
    // One past the last mode, 3.
    EXPECT_FALSE(pac::CreateFromFiles(dir_.file("a.pac"), paths_, 4, &error));
    // None of the three refusals above may leave an archive behind.
    EXPECT_FALSE(platform::FileExists(dir_.file("a.pac")));
    // The folder is missing and is not created for the caller.
    EXPECT_FALSE(pac::CreateFromFiles(dir_.file("no/a.pac"), paths_, 0, &error));
}

// A member whose name would leave the folder is refused; of two members with one name the first is
// extracted, as the game would find it.
TEST_F(PacToolTest, ExtractWritesOnlyPlainNamesOnce) {
    std::string error;
    for (const char* bad : {"..", "sub\\x.txt", "a/b", "."}) {
        SCOPED_TRACE(bad);
        // WriteArchive stores the name as given, so the refusal has to come from the extraction.
        // Its target lies two folders deep, which keeps a file that climbed out of it within the
        // temporary folder, where the checks look.
        ASSERT_TRUE(pac::WriteArchive(dir_.file("bad.pac"), {{bad, {'x'}}}, pac::Options(), &error)) << error;
        EXPECT_FALSE(pac::ExtractArchive(dir_.file("bad.pac"), dir_.file("out/deep"), &error));
        EXPECT_FALSE(platform::FileExists(dir_.file("out/x.txt")));
        EXPECT_FALSE(platform::FileExists(dir_.file("out/b")));
    }
    // The names differ only in case and count as one, so the second is skipped with a notice, and
    // the extraction as a whole still succeeds.
    ASSERT_TRUE(pac::WriteArchive(dir_.file("dup.pac"), {{"Same.txt", {'1'}}, {"same.TXT", {'2'}}},
                                  pac::Options(), &error));
    std::vector<std::string> notices;
    ASSERT_TRUE(pac::ExtractArchive(dir_.file("dup.pac"), dir_.file("dup"), &error, &notices)) << error;
    EXPECT_EQ(ReadFile(dir_.file("dup/Same.txt")), "1");
    EXPECT_FALSE(platform::FileExists(dir_.file("dup/same.TXT")));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("same.TXT"), std::string::npos) << notices[0];
}

// Names are checked as they reach the host: one that does not convert to UTF-8 and back exactly is
// refused before anything is written (an invalid pair would turn into U+FFFD and a separator). A member
// that claims more than its packed bytes can hold is not written either.
TEST_F(PacToolTest, ExtractRefusesNamesThatDoNotConvertExactly) {
    struct Case {
        const char* name;
        const char* expected;  // in the message
    };
    // The last name does convert, so there it is the separator that must be refused, with its own
    // message.
    const Case cases[] = {
        {"x\x81/y", "convert"},
        {"a\x81", "convert"},
        {"\x82\x01.txt", "convert"},
        {"sub/\x82\xA0", "not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The good member comes first on purpose: were names checked one at a time while writing,
        // first.txt would already be in the folder when the bad name is met.
        ASSERT_TRUE(pac::WriteArchive(dir_.file("odd.pac"), {{"first.txt", {'1'}}, {c.name, {'x'}}},
                                      pac::Options(), &error));
        EXPECT_FALSE(pac::ExtractArchive(dir_.file("odd.pac"), dir_.file("odd"), &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(platform::ListFolder(dir_.file("odd"), entries));
        EXPECT_TRUE(entries.empty());
        EXPECT_FALSE(platform::FileExists(dir_.file("y")));
    }
    // A 4-byte LZSS member that says it is 16 MiB long.
    std::string error;
    std::vector<pac::Member> members = {{"big.bin", {'x', 'y', 'z'}}};
    ASSERT_TRUE(pac::WriteArchive(dir_.file("big.pac"), members,
                                  pac::Options{pac::MODE_LZSS, pac::FAULT_OVERSIZED_MEMBER}, &error));
    // Run as a command, because the exit status and the single error line are part of what is
    // checked.
    ToolRun run = Pactool(dir_, "extract " + dir_.file("big.pac") + " " + dir_.file("big"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_FALSE(platform::FileExists(dir_.file("big/big.bin")));
}

// One member that says more than its packed bytes can hold: it is listed with the size it says, every
// other member is extracted, and it alone is refused with one line and status 1.
TEST_F(PacToolTest, ADamagedMemberIsRefusedAloneAndTheOthersExtracted) {
    const std::vector<pac::Member> members = {
        {"bad.bin", {'x', 'y', 'z'}}, {"good.txt", {'g', 'o', 'o', 'd'}}, {"also.txt", {'a', 'l', 's', 'o'}}};
    // Each mode needs its own pass, since a size that the packed bytes cannot hold must be noticed
    // for stored data as well as for both kinds of compressed data.
    for (int mode : {pac::MODE_STORED, pac::MODE_LZSS, pac::MODE_ZLIB}) {
        SCOPED_TRACE(mode);
        std::string error;
        ASSERT_TRUE(pac::WriteArchive(dir_.file("one-bad.pac"), members,
                                      pac::Options{mode, pac::FAULT_OVERSIZED_MEMBER}, &error));
        ToolRun list = Pactool(dir_, "list " + dir_.file("one-bad.pac"));
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(Lines(list.out), 3u) << list.out;
        // The claimed size is 16777215, or 2^24 - 1, for a member of three bytes. The comparison
        // stops after 20 characters, before the packed size, which may differ between modes.
        EXPECT_EQ(list.out.compare(0, 20, "bad.bin 12 16777215 "), 0) << list.out;

        const std::string out = dir_.file("one-bad-" + std::to_string(mode));
        ToolRun extract = Pactool(dir_, "extract " + dir_.file("one-bad.pac") + " " + out);
        // The status reports the one failure even though the other two members are written.
        EXPECT_EQ(extract.status, 1);
        EXPECT_EQ(Lines(extract.err), 1u) << extract.err;
        EXPECT_NE(extract.err.find("bad.bin"), std::string::npos) << extract.err;
        EXPECT_FALSE(platform::FileExists(out + "/bad.bin"));
        EXPECT_EQ(ReadFile(out + "/good.txt"), "good");
        EXPECT_EQ(ReadFile(out + "/also.txt"), "also");
    }
}

TEST_F(PacToolTest, CommandCreatesListsAndExtracts) {
    std::string files;
    for (const std::string& p : paths_)
        files += " " + p;
    ToolRun create = Pactool(dir_, "create --mode 1 " + dir_.file("cmd.pac") + files);
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_EQ(create.err, "");

    ToolRun list = Pactool(dir_, "list " + dir_.file("cmd.pac"));
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::string> lines;
    std::string error;
    // The library's listing serves as the expected output: the command must print the same lines,
    // each ended by a newline.
    ASSERT_TRUE(pac::ListArchive(dir_.file("cmd.pac"), lines, &error));
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(list.out, expected);
    // Sixteen characters reach only into the unpacked size, 30000; the packed size after it
    // depends on the compression.
    EXPECT_EQ(list.out.compare(0, 16, "BG001.bmp 12 300"), 0) << list.out;

    ToolRun extract = Pactool(dir_, "extract " + dir_.file("cmd.pac") + " " + dir_.file("cmdout"));
    ASSERT_EQ(extract.status, 0) << extract.err;
    for (const auto& f : files_)
        EXPECT_EQ(ReadFile(dir_.file("cmdout/" + f.first)), f.second);

    // Stored is the default mode.
    ASSERT_EQ(Pactool(dir_, "create " + dir_.file("plain.pac") + files).status, 0);
    // lines still holds the previous listing. The check of its first line, and the later one that
    // it is empty, need ListArchive to replace the contents rather than add to them.
    ASSERT_TRUE(pac::ListArchive(dir_.file("plain.pac"), lines, &error));
    // Equal sizes, 30000 and 30000, show that the member was stored.
    EXPECT_EQ(lines[0], "BG001.bmp 12 30000 30000");

    // Without files, an archive without members (a game's required archive that it has nothing for).
    ToolRun empty = Pactool(dir_, "create " + dir_.file("empty.pac"));
    ASSERT_EQ(empty.status, 0) << empty.err;
    ASSERT_TRUE(pac::ListArchive(dir_.file("empty.pac"), lines, &error)) << error;
    EXPECT_TRUE(lines.empty());
}

TEST_F(PacToolTest, CommandErrorsAreOneLineAndStatusOne) {
    ASSERT_TRUE(WriteFile(dir_.file("junk.pac"), "PAK this is not an archive at all"));
    std::string error;
    // Writing succeeds with the fault in place; the list case below has to refuse the archive.
    ASSERT_TRUE(pac::WriteArchive(dir_.file("past.pac"), {{"a", {'1', '2'}}},
                                  pac::Options{pac::MODE_STORED, pac::FAULT_MEMBER_PAST_END}, &error));
    const std::string cases[] = {
        "",
        "frobnicate",
        "list",
        "list " + dir_.file("junk.pac"),
        "list " + dir_.file("past.pac"),
        "list " + dir_.file("missing.pac"),
        "extract " + dir_.file("junk.pac") + " " + dir_.file("x"),
        "create --mode 7 " + dir_.file("o.pac") + " " + paths_[0],
        "create --mode",
        "create " + dir_.file("o.pac") + " " + dir_.file("in/missing"),
    };
    // An error belongs on the error stream alone, so standard output must stay empty even for
    // commands that normally print.
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        ToolRun run = Pactool(dir_, arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A failed create leaves no archive, whether the mode or an input file was wrong, and a failed
    // extract does not even make its target folder.
    EXPECT_FALSE(platform::FileExists(dir_.file("o.pac")));
    EXPECT_FALSE(platform::FolderExists(dir_.file("x")));
}

}  // namespace
