/*
 * Checks the platform file layer against a real file system: game paths with backslashes turned
 * into host paths, folder listings, plain file handles, and durable writes that replace a file in
 * one step. The tests build their files in a temporary folder, act through the platform calls,
 * then read contents and listings back, so leftovers show up as extra names. A durable write goes
 * from Begin through Write to an optional Prepare and then Commit, and its data stays under a
 * temporary name until Commit. The working folder, PATH and the program path belong to the whole
 * process, so tests that change them set them back at the end.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/machine_skip.h"
#include "tests/support/test_support.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// "\x95\x5C" is a Shift-JIS character whose trail byte is a backslash.
const char kTrailBackslash[] = "\x95\x5C";

// Gives the names in the order ListFolder delivered them, so comparing with a literal list also
// checks the sorting. Folders get a trailing slash, which lets one string comparison check the
// type as well. The expectation does not stop the test: a failed listing is reported and the
// function still returns.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<platform::FolderEntry> entries;
    EXPECT_TRUE(platform::ListFolder(folder, entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name + (e.isFolder ? "/" : ""));
    return names;
}

TEST(HostPath, MatchesEachExistingComponentWithoutRegardToCase) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
    ASSERT_TRUE(WriteFile(dir.file("Save/Config.dat"), "x"));

    // Both the folder and the file differ from the disk in case, so each component has to be
    // looked up separately: SAVE finds Save, then config.DAT finds Config.dat inside it.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\SAVE\\config.DAT").c_str()), dir.file("Save/Config.dat"));
    // Components that do not exist yet are taken as they stand, after the ones that do.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\save\\New\\Save001.dat").c_str()),
              dir.file("Save/New/Save001.dat"));
    // An exact match wins over a name that differs only in case.
    ASSERT_TRUE(WriteFile(dir.file("Save/config.dat"), "y"));
    // Config.dat and config.dat now lie side by side, which needs a file system that tells case
    // apart.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\Save\\config.dat").c_str()), dir.file("Save/config.dat"));
    // Several candidates in other cases: the first in sorted order, on every machine.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\Save\\CONFIG.dat").c_str()), dir.file("Save/Config.dat"));
}

TEST(HostPath, RelativePathsResolveInTheWorkingFolder) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolder(dir.file("Movie")));
    ASSERT_TRUE(WriteFile(dir.file("Movie/op.mpg"), "m"));
    // The working folder is shared by the whole process, so the old one is kept here and set again
    // at the end, before the temporary folder goes out of scope.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
    // A relative path stays relative: the matched names come back without the working folder in
    // front.
    EXPECT_EQ(platform::HostPath("movie\\OP.MPG"), "Movie/op.mpg");
    EXPECT_EQ(platform::HostPath("Missing\\a.txt"), "Missing/a.txt");
    EXPECT_TRUE(platform::FileExists(platform::HostPath("MOVIE\\op.mpg")));
    ASSERT_TRUE(platform::SetWorkingFolder(old));
}

TEST(HostPath, TrailByteBackslashIsNoSeparatorAndNamesBecomeUtf8) {
    TempDir dir;
    // The name is the bytes 61 95 5C 62. Cutting at every 5C would make two components of it,
    // while the folder on disk is a single one with a UTF-8 name.
    std::string gameFolder = std::string("a") + kTrailBackslash + "b";
    std::string hostFolder = platform::ToUtf8(gameFolder);
    ASSERT_EQ(hostFolder,
              "a\xE8\xA1\xA8"
              "b");  // U+8868
    ASSERT_TRUE(platform::MakeFolder(dir.file(hostFolder)));
    ASSERT_TRUE(WriteFile(dir.file(hostFolder + "/Pic.bmp"), "p"));

    // The case-blind match also has to work below the converted folder, where pic.BMP finds
    // Pic.bmp.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\" + gameFolder + "\\pic.BMP").c_str()),
              dir.file(hostFolder + "/Pic.bmp"));
    // A path ending in the double-byte character keeps it whole.
    EXPECT_EQ(platform::HostPath((dir.path() + "\\A" + kTrailBackslash).c_str()), dir.file("A\xE8\xA1\xA8"));
}

TEST(FullPath, JoinsTheWorkingFolderAndFoldsDots) {
    TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
    // The folder is asked for again instead of using dir.path(), because getcwd returns a path
    // with symbolic links resolved and the temporary path may contain some.
    char real[4096];
    ASSERT_NE(getcwd(real, sizeof real), nullptr);
    std::string gameCwd = real;
    for (char& c : gameCwd)
        c = c == '/' ? '\\' : c;

    char out[260];
    // The dot is dropped and the double dot takes x away, so Save, ., x, .., Config.dat folds to
    // Save\Config.dat behind the working folder. Neither Save nor x exists here, so the folding
    // works on the text alone.
    ASSERT_TRUE(platform::FullPath("Save\\.\\x\\..\\Config.dat", out, sizeof out));
    EXPECT_EQ(std::string(out), gameCwd + "\\Save\\Config.dat");
    // A leading backslash makes the path absolute, so the working folder is not put in front.
    ASSERT_TRUE(platform::FullPath("\\usr\\.\\lib\\..\\bin", out, sizeof out));
    EXPECT_EQ(std::string(out), "\\usr\\bin");
    // The trail byte of a double-byte name does not split it.
    std::string sjis = std::string("\\d") + kTrailBackslash + "\\..\\e";
    ASSERT_TRUE(platform::FullPath(sjis.c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), "\\e");
    // A result of capacity - 1 bytes fits with its terminator; one of exactly capacity bytes does not,
    // and nothing is written past the capacity.
    struct Case {
        const char* path;
        bool fits;
    };
    // The paths are 9, 8 and 7 bytes long against a capacity of 8. Only the last leaves room for
    // the terminator: 7 + 1 = 8.
    const Case cases[] = {{"\\abcdefgh", false}, {"\\abcdefg", false}, {"\\abcdef", true}};
    for (const Case& c : cases) {
        // The buffer is twice the capacity passed in, so bytes 8 to 15 act as a guard zone whose Z
        // filling reveals a write past the end.
        char buffer[16];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(platform::FullPath(c.path, buffer, 8), c.fits) << c.path;
        for (size_t i = 8; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'Z') << c.path << " " << i;
        if (c.fits) {
            EXPECT_STREQ(buffer, c.path);
        }
    }
    ASSERT_TRUE(platform::SetWorkingFolder(old));
}

TEST(ListFolder, SortedByNameAndSymlinksAreNotFollowed) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("b.txt"), "b"));
    ASSERT_TRUE(WriteFile(dir.file("a.txt"), "a"));
    ASSERT_TRUE(WriteFile(dir.file("C.txt"), "c"));
    ASSERT_TRUE(platform::MakeFolder(dir.file("sub")));
    ASSERT_TRUE(WriteFile(dir.file("sub/inner.txt"), "i"));
    ASSERT_EQ(symlink(dir.path().c_str(), dir.file("loop").c_str()), 0);          // a link back up
    ASSERT_EQ(symlink(dir.file("sub").c_str(), dir.file("linkdir").c_str()), 0);  // a link to a folder

    // The order is by byte value, so the capital C (0x43) comes before a (0x61). Links carry no
    // slash even when they point to a folder, so a recursive walk that trusts isFolder cannot
    // circle through loop.
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"C.txt", "a.txt", "b.txt", "linkdir", "loop", "sub/"}));
    std::vector<platform::FolderEntry> entries;
    EXPECT_FALSE(platform::ListFolder(dir.file("missing"), entries));
    EXPECT_FALSE(platform::ListFolder(dir.file("a.txt"), entries));
}

TEST(File, ReadWriteSeekWithSixtyFourBitSizes) {
    TempDir dir;
    platform::File file;
    EXPECT_FALSE(file.OpenRead(dir.file("missing")));
    EXPECT_FALSE(file.OpenRead(dir.path()));  // a folder is not a file
    // Reading without an open file gives -1, which callers can tell from the 0 that means the end
    // of the file.
    EXPECT_EQ(file.Read(nullptr, 0), -1);

    ASSERT_TRUE(file.OpenWrite(dir.file("big")));
    // The offset is 5368709127, too large for 32 bits, so a truncated offset anywhere would show
    // in Tell or Size. Seeking past the end leaves a hole, so the file needs little disk space.
    const uint64_t far = (5ull << 30) + 7;  // past 4 GiB, sparse
    ASSERT_TRUE(file.Seek(far));
    EXPECT_EQ(file.Tell(), static_cast<int64_t>(far));
    EXPECT_EQ(file.Write("xyz", 3), 3);
    EXPECT_EQ(file.Size(), static_cast<int64_t>(far + 3));
    EXPECT_TRUE(file.Sync());
    file.Close();

    ASSERT_TRUE(file.OpenRead(dir.file("big")));
    EXPECT_EQ(file.Size(), static_cast<int64_t>(far + 3));
    ASSERT_TRUE(file.Seek(far + 1));
    char buffer[8] = {};
    // The file ends at far + 3 and reading starts at far + 1, so only y and z remain of the 8
    // bytes asked for. The zeroed buffer supplies the terminator for the comparison below.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2);  // short only at the end
    EXPECT_EQ(std::string(buffer), "yz");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);

    // The move hands over the open handle, and the source must report itself closed, or two
    // objects would both own the same descriptor.
    platform::File moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
}

TEST(Folders, MakeRenameRemoveCopy) {
    TempDir dir;
    EXPECT_TRUE(platform::MakeFolder(dir.file("Save")));
    EXPECT_TRUE(platform::MakeFolder(dir.file("Save")));  // exists already
    EXPECT_TRUE(platform::FolderExists(dir.file("Save")));
    ASSERT_TRUE(WriteFile(dir.file("f"), "data"));
    EXPECT_FALSE(platform::MakeFolder(dir.file("f")));
    // Only one level is made per call: a missing parent is a failure and is not created on the
    // way.
    EXPECT_FALSE(platform::MakeFolder(dir.file("none/deeper")));

    EXPECT_TRUE(platform::CopyFile(dir.file("f"), dir.file("Save/g")));
    EXPECT_EQ(ReadFile(dir.file("Save/g")), "data");
    // A failed copy must not leave an empty target behind, which the next line checks.
    EXPECT_FALSE(platform::CopyFile(dir.file("nothing"), dir.file("Save/h")));
    EXPECT_FALSE(platform::FileExists(dir.file("Save/h")));

    EXPECT_TRUE(platform::RenameFile(dir.file("Save/g"), dir.file("Save/h")));
    EXPECT_FALSE(platform::FileExists(dir.file("Save/g")));
    EXPECT_TRUE(platform::RemoveFile(dir.file("Save/h")));
    EXPECT_FALSE(platform::RemoveFile(dir.file("Save/h")));
    EXPECT_FALSE(platform::FileExists(dir.file("Save")));  // a folder is not a file
    // Opening a pipe for reading normally blocks until a writer appears. No writer ever comes
    // here, so an ordinary blocking open would hang the test.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(platform::FileExists(dir.file("pipe")));
    platform::File pipe;
    EXPECT_FALSE(pipe.OpenRead(dir.file("pipe")));  // refused at once, not waiting for a writer
}

TEST(DurableWrite, ReplacesTheFileAndLeavesNothingBehind) {
    TempDir dir;
    ASSERT_TRUE(platform::WriteFileDurably(dir.file("Config.dat"), "first", 5));
    ASSERT_TRUE(platform::WriteFileDurably(dir.file("Config.dat"), "second", 6));
    EXPECT_EQ(ReadFile(dir.file("Config.dat")), "second");
    // A null pointer is accepted when the size is zero, and the result is an existing empty file.
    ASSERT_TRUE(platform::WriteFileDurably(dir.file("Empty.dat"), nullptr, 0));
    EXPECT_EQ(ReadFile(dir.file("Empty.dat")), "");

    platform::DurableWriter writer;
    ASSERT_TRUE(writer.Begin(dir.file("Config.dat")));
    EXPECT_TRUE(writer.Active());
    EXPECT_TRUE(writer.Write("piece", 5));
    EXPECT_TRUE(writer.Write("s", 1));
    EXPECT_EQ(writer.Written(), 6u);
    EXPECT_EQ(ReadFile(dir.file("Config.dat")), "second");  // nothing changes before the commit
    EXPECT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.Active());
    EXPECT_EQ(ReadFile(dir.file("Config.dat")), "pieces");
    // ListFolder also reports names that begin with a dot, so a leftover temporary file would
    // appear in this list.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Config.dat", "Empty.dat"}));
}

// A prepared write is on disk under its temporary name only; the target changes at the commit, and a
// writer given up after preparing takes its temporary file away.
TEST(DurableWrite, PreparedWriteAppearsOnlyAtTheCommit) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("Save100.dat"), "old"));
    {
        platform::DurableWriter writer;
        ASSERT_TRUE(writer.Begin(dir.file("Save100.dat")));
        ASSERT_TRUE(writer.Write("new", 3));
        ASSERT_TRUE(writer.Prepare());
        EXPECT_TRUE(writer.Prepared());
        EXPECT_EQ(ReadFile(dir.file("Save100.dat")), "old");
        // The two names are the old target and the prepared temporary file.
        EXPECT_EQ(Names(dir.path()).size(), 2u);
        // Other files may move meanwhile; the new one appears last.
        ASSERT_TRUE(platform::RenameFile(dir.file("Save100.dat"), dir.file("Save101.dat")));
        // The target name is free by now, since the old file has moved to Save101.dat. Commit puts
        // the new data under Save100.dat, so both versions exist afterwards.
        ASSERT_TRUE(writer.Commit());
        EXPECT_FALSE(writer.Prepared());
    }
    EXPECT_EQ(ReadFile(dir.file("Save100.dat")), "new");
    EXPECT_EQ(ReadFile(dir.file("Save101.dat")), "old");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Save100.dat", "Save101.dat"}));
    {
        // The inner block ends without a commit, so the destructor runs before the checks below
        // and has to remove the prepared file.
        platform::DurableWriter writer;
        ASSERT_TRUE(writer.Begin(dir.file("Save100.dat")));
        ASSERT_TRUE(writer.Write("newer", 5));
        ASSERT_TRUE(writer.Prepare());
    }
    EXPECT_EQ(ReadFile(dir.file("Save100.dat")), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Save100.dat", "Save101.dat"}));
}

// Every way a durable write can fail leaves the old file whole and no temporary file beside it.
TEST(DurableWrite, FailureLeavesTheOldFileWhole) {
    enum Failure { kWriteFails, kAbandoned, kDestroyedUncommitted, kTargetIsFolder, kMissingFolder };
    for (Failure failure :
         {kWriteFails, kAbandoned, kDestroyedUncommitted, kTargetIsFolder, kMissingFolder}) {
        SCOPED_TRACE(failure);
        TempDir dir;
        ASSERT_TRUE(WriteFile(dir.file("Save001.dat"), "old save"));
        std::string target = dir.file("Save001.dat");
        if (failure == kTargetIsFolder) {
            target = dir.file("Folder");
            ASSERT_TRUE(platform::MakeFolder(target));
            // The file inside shows whether a refused replacement left the folder's contents
            // alone.
            ASSERT_TRUE(WriteFile(target + "/inside", "kept"));
        }
        if (failure == kMissingFolder) target = dir.file("none/Save001.dat");

        std::string big(4096, 'n');
        // Starts as true so that a case which forgets to store its result fails the check after
        // the switch.
        bool committed = true;
        switch (failure) {
            case kWriteFails: {
                // The 4096 bytes cannot fit under a limit of 1000. The limit is declared before
                // the writer, so it still holds while the writer is destroyed.
                testsupport::FileSizeLimit limit(1000);
                platform::DurableWriter writer;
                ASSERT_TRUE(writer.Begin(target));
                EXPECT_FALSE(writer.Write(big.data(), big.size()));
                EXPECT_TRUE(writer.Failed());
                // Even a single byte is refused after a failure, so a file with a gap in it can
                // never be completed and committed.
                EXPECT_FALSE(writer.Write("x", 1));  // once failed, always failed
                committed = writer.Commit();
                EXPECT_FALSE(platform::WriteFileDurably(target, big.data(), big.size()));
                break;
            }
            case kAbandoned: {
                platform::DurableWriter writer;
                ASSERT_TRUE(writer.Begin(target));
                ASSERT_TRUE(writer.Write(big.data(), big.size()));
                writer.Abandon();
                // After Abandon there is nothing to commit, and Commit has to say so by returning
                // false.
                committed = writer.Commit();
                break;
            }
            case kDestroyedUncommitted: {
                platform::DurableWriter writer;
                ASSERT_TRUE(writer.Begin(target));
                ASSERT_TRUE(writer.Write(big.data(), big.size()));
                // Commit is not called at all. Leaving the block destroys the writer, and the
                // checks after the switch see what it left.
                committed = false;
                break;
            }
            case kTargetIsFolder:
            case kMissingFolder:
                committed = platform::WriteFileDurably(target, big.data(), big.size());
                break;
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(ReadFile(dir.file("Save001.dat")), "old save");
        if (failure == kTargetIsFolder) {
            EXPECT_EQ(ReadFile(target + "/inside"), "kept");
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Folder/", "Save001.dat"}));
        } else {
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Save001.dat"}));
        }
    }
}

TEST(DurableWrite, AKillDuringAWriteLeavesATemporaryFileThatTheNextStartRemoves) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("Config.dat"), "old"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::DurableWriter writer;
        // SIGKILL cannot be caught, so no destructor runs and the half-written file stays. The
        // _exit below is reached only if Begin or Write failed, and it leaves without running the
        // test program's exit handlers in the child.
        if (writer.Begin(dir.file("Config.dat")) && writer.Write("half", 4)) raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> names = Names(dir.path());
    // The dot (0x2E) sorts before C (0x43), so the temporary file is names[0] and Config.dat is
    // names[1].
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(platform::IsTemporaryName(names[0])) << names[0];
    // Searching backwards from position 0 makes rfind a prefix test. For a child with process id
    // 4321 the name must begin with .Config.dat.tmp4321- and the rest is left open.
    EXPECT_EQ(names[0].rfind(".Config.dat.tmp" + std::to_string(child) + "-", 0), 0u) << names[0];
    EXPECT_EQ(ReadFile(dir.file("Config.dat")), "old");

    // Only the writer's own names go; everything else in the folder stays.
    const std::vector<std::string> kept = {".hidden",
                                           "Config.dat",
                                           "Save001.dat.bad",
                                           "x.tmp1-2",
                                           ".tmp1-2",
                                           ".Save001.dat.tmp12-",
                                           ".Save001.dat.tmp-3",
                                           ".Save001.dat.tmpab-1",
                                           ".Save001.dat.tmp1-2x",
                                           ".Save001.dat.tmp1-2.bak"};
    // These have the full shape: a dot, a name, .tmp, digits, a dash, digits. The names kept above
    // each miss a part or add one, such as no leading dot, no name, no second number, or text
    // after it. In .a.tmp.tmp1-2 the name itself contains .tmp, so the last one counts.
    const std::vector<std::string> stale = {".Script.dat.tmp4242-0", ".Save001.dat.tmp7-12", ".a.tmp.tmp1-2"};
    for (const std::string& name : kept)
        ASSERT_TRUE(name == "Config.dat" || WriteFile(dir.file(name), "x"));
    for (const std::string& name : stale) {
        EXPECT_TRUE(platform::IsTemporaryName(name)) << name;
        ASSERT_TRUE(WriteFile(dir.file(name), "x"));
    }
    // A folder stays even when its name matches, because only files are removed.
    ASSERT_TRUE(platform::MakeFolder(dir.file(".Folder.tmp1-2")));
    // The count is 3 planted files plus the one the killed child left, 4 in all.
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles(dir.path()), static_cast<int>(stale.size()) + 1);
    std::vector<std::string> expected = kept;
    expected.push_back(".Folder.tmp1-2/");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path()), expected);
    EXPECT_EQ(ReadFile(dir.file("Config.dat")), "old");
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles(dir.file("none")), 0);
}

TEST(DurableWrite, ReadOnlyFolderRefusesAndKeepsTheFile) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolder(dir.file("ro")));
    ASSERT_TRUE(WriteFile(dir.file("ro/Config.dat"), "old"));
    // Creating or renaming an entry needs write permission on the folder, not on the file.
    // Config.dat itself remains writable, so this refusal comes from going through a temporary
    // file.
    ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
    // A user such as root passes this check in spite of the mode, and the write would then
    // succeed. The mode is put back before skipping so that the folder can be emptied again.
    if (access(dir.file("ro").c_str(), W_OK) == 0) {
        chmod(dir.file("ro").c_str(), 0755);
        ZERAL_SKIP_FOR_MACHINE() << "permissions do not bind this user";
    }
    EXPECT_FALSE(platform::WriteFileDurably(dir.file("ro/Config.dat"), "new", 3));
    EXPECT_EQ(ReadFile(dir.file("ro/Config.dat")), "old");
    chmod(dir.file("ro").c_str(), 0755);
    EXPECT_EQ(Names(dir.file("ro")), (std::vector<std::string>{"Config.dat"}));
}

TEST(ProgramFolder, IsTheFolderOfTheInvocationNotOfTheLinkTarget) {
    std::string real = platform::ProgramFolder();  // /proc/self/exe before any SetProgramPath
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink does not write a terminator, which is why one byte of the buffer was held back.
    exe[n] = '\0';
    std::string exePath = exe;
    EXPECT_EQ(real, exePath.substr(0, exePath.rfind('/')));

    TempDir dir;
    ASSERT_TRUE(platform::MakeFolder(dir.file("game")));
    ASSERT_EQ(symlink(exe, dir.file("game/player").c_str()), 0);
    char resolved[4096];
    // The temporary path may itself run through links, so the expected folder is resolved. The
    // player link is left out of this, since resolving it would lead to the test program's own
    // folder.
    ASSERT_NE(realpath(dir.file("game").c_str(), resolved), nullptr);

    platform::SetProgramPath(dir.file("game/player").c_str());
    EXPECT_EQ(platform::ProgramFolder(), resolved);

    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_TRUE(platform::SetWorkingFolder(dir.file("game")));
    platform::SetProgramPath("./player");
    ASSERT_TRUE(platform::SetWorkingFolder(old));
    EXPECT_EQ(platform::ProgramFolder(), resolved);  // taken at the time it was set

    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // A bare name is searched for along PATH. The first entry does not exist, so the search has to
    // go on to the second.
    setenv("PATH", (std::string("/nonexistent:") + resolved).c_str(), 1);
    platform::SetProgramPath("player");
    // PATH is restored before the folder is asked for, so the answer can only come from a search
    // made when the path was set.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(platform::ProgramFolder(), resolved);

    // Null drops the stored path and brings back the answer from before the first SetProgramPath,
    // which also leaves the process as this test found it.
    platform::SetProgramPath(nullptr);
    EXPECT_EQ(platform::ProgramFolder(), real);
}

}  // namespace
