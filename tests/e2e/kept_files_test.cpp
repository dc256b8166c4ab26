// The files the player keeps in "Save\", seen as a player would see them: writes that fail under a
// file-size limit or over a folder are said and end the game with a non-zero status, damaged files are
// kept aside, the temporary files of killed writes are removed at the next start, and no kill during
// the shutdown's writes ever leaves a file that does not load.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralKeptFiles", "Zeral kept files");

// One block; the first frame shows a debug message, whose text goes to the log where no box can be
// shown.
const char kScript[] = R"(entry 0
block 0
call 42 "first frame"
end
)";

const int kTimeout = 60000;
const char kFirstFrame[] = "Zeral kept files: first frame\n";

uint32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
    return v;
}

// "Save\Config.dat" as the player reads it: the version, then sections that end exactly at its end.
bool ConfigLoads(const std::string& bytes) {
    if (bytes.size() < 4 || WordAt(bytes, 0) != 100) return false;
    size_t at = 4;
    int sections = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return false;
        uint64_t packed = WordAt(bytes, at + 4);
        if (packed == 0 || packed > bytes.size() - at - 8) return false;
        at += 8 + static_cast<size_t>(packed);
        ++sections;
    }
    return sections >= 2;
}

// "Save\Script.dat": the version, then whole nodes up to its end.
bool ReadMarksLoad(const std::string& bytes) {
    if (bytes.size() < 4 || WordAt(bytes, 0) != 100) return false;
    size_t at = 4;
    while (at < bytes.size()) {
        if (bytes.size() - at < 68) return false;
        uint64_t marks = WordAt(bytes, at + 64);
        at += 68;
        if (marks * 4 + 4 > bytes.size() - at) return false;
        at += static_cast<size_t>(marks) * 4;
        uint64_t choices = WordAt(bytes, at);
        at += 4;
        if (choices * 68 > bytes.size() - at) return false;
        at += static_cast<size_t>(choices) * 68;
    }
    return true;
}

std::vector<std::string> SaveNames(const e2e::GameFolder& folder) {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(folder.file("Save"), entries);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

bool HasTemporaryFile(const e2e::GameFolder& folder) {
    for (const std::string& name : SaveNames(folder)) {
        if (platform::IsTemporaryName(name)) return true;
    }
    return false;
}

// Starts the player, lets its first frame run and ends it with SIGTERM; its exit status.
int RunOnce(const e2e::GameFolder& folder, e2e::Player& player) {
    if (!player.Start(folder)) return -1;
    if (!player.WaitForLog(kFirstFrame, kTimeout)) return -2;
    player.Signal(SIGTERM);
    return player.Wait(kTimeout);
}

TEST(KeptFiles, AFileSizeLimitFailsTheWriteNotTheGame) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    std::string firstLog;
    {
        e2e::Player player;
        ASSERT_EQ(RunOnce(folder, player), 0) << player.Log();
        EXPECT_EQ(player.Log().find("save:"), std::string::npos) << player.Log();
        firstLog = player.Log();
    }
    const std::string config = testsupport::ReadFile(folder.file("Save/Config.dat"));
    ASSERT_TRUE(ConfigLoads(config));
    ASSERT_TRUE(platform::RemoveFile(folder.file("Save/Script.dat")));

    // A limit below the configuration's size but above the read marks' and the log's (no trace), for
    // the player only: it is inherited at the start, with SIGXFSZ at its default, which kills.
    const rlim_t limit = static_cast<rlim_t>(config.size() - 1);
    ASSERT_GT(limit, 300u) << "the log must fit below the limit";
    // The optional archives are there (any archive will do), so that the log names none as missing.
    const std::string anyArchive = testsupport::ReadFile(folder.file("Stand.pac"));
    for (const char* name : {"Voice.pac", "Thumbnail.pac", "Bgm.pac", "Movie.pac"})
        ASSERT_TRUE(testsupport::WriteFile(folder.file(name), anyArchive));
    // And so are the pictures and animations of the player's own that the first run named as not found
    // (the bars, the loading picture, the pointer), so that the log names none of them either.
    const std::string system = folder.file("work/system");
    for (const char* subject : {"picture: \"", "animation: \""}) {
        for (size_t at = firstLog.find(subject); at != std::string::npos;
             at = firstLog.find(subject, at + 1)) {
            const size_t from = at + std::string(subject).size(), to = firstLog.find('"', from);
            const std::string name = firstLog.substr(from, to - from);
            const std::string notFound = "\" is not shown: it is not found in ";
            if (to == std::string::npos || firstLog.compare(to, notFound.size(), notFound) != 0) continue;
            if (subject[0] == 'p')
                ASSERT_TRUE(testsupport::WriteFile(system + "/" + name, e2e::SplitBmp(16, 16)));
            else
                ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/anitool")) + " build " +
                                     e2e::Quote(folder.file("work/SystemAnime.txt")) + " " +
                                     e2e::Quote(system + "/" + name)));
        }
    }
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                         e2e::Quote(folder.file("System.pac")) + " " + e2e::Quote(system) + "/*"));
    e2e::Player player;
    player.environment = {"ZERAL_TRACE="};
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = limit;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool started = player.Start(folder);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(started);
    ASSERT_TRUE(player.WaitForLog(kFirstFrame, kTimeout)) << player.Log();
    player.Signal(SIGTERM);
    EXPECT_EQ(player.Wait(kTimeout), 1) << player.Log();

    const std::string log = player.Log();
    EXPECT_NE(log.find("save: cannot write \"Save\\Config.dat\" at \"" + folder.file("Save/Config.dat") +
                       "\" (File too large); the previous file is kept\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(testsupport::ReadFile(folder.file("Save/Config.dat")), config);
    // The configuration's failure did not keep the read marks from being written.
    EXPECT_TRUE(ReadMarksLoad(testsupport::ReadFile(folder.file("Save/Script.dat"))));
    EXPECT_FALSE(HasTemporaryFile(folder));
}

TEST(KeptFiles, FailuresAreSaidAndEndTheGameWithANonZeroStatus) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    // The read marks cannot replace a folder that holds something.
    ASSERT_TRUE(platform::MakeFolder(folder.file("Save")));
    ASSERT_TRUE(platform::MakeFolder(folder.file("Save/Script.dat")));
    ASSERT_TRUE(testsupport::WriteFile(folder.file("Save/Script.dat/inside"), "x"));
    {
        e2e::Player player;
        EXPECT_EQ(RunOnce(folder, player), 1) << player.Log();
        EXPECT_NE(player.Log().find("save: cannot write \"Save\\Script.dat\""), std::string::npos)
            << player.Log();
        EXPECT_TRUE(ConfigLoads(testsupport::ReadFile(folder.file("Save/Config.dat"))));
        EXPECT_EQ(testsupport::ReadFile(folder.file("Save/Script.dat/inside")), "x");
    }
    ASSERT_EQ(std::system(("rm -r " + e2e::Quote(folder.file("Save/Script.dat"))).c_str()), 0);
    // Start-up failures after their messages: a required archive missing (headless, the question to
    // retry is answered with Cancel), then the game data that cannot be read.
    ASSERT_TRUE(platform::RenameFile(folder.file("Stand.pac"), folder.file("Stand.pac.away")));
    {
        e2e::Player player;
        ASSERT_TRUE(player.Start(folder));
        EXPECT_EQ(player.Wait(kTimeout), 1) << player.Log();
        EXPECT_NE(player.Log().find("An archive is missing"), std::string::npos) << player.Log();
        EXPECT_NE(player.Log().find("step: shutdown: game data"), std::string::npos) << player.Log();
    }
    // The box says only that the settings did not load (which reads as "Save\Config.dat"); the log
    // names the archive as well, absent or damaged.
    const std::string box =
        "Error: "
        "\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE8\xAA\xAD\xE3"
        "\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81"
        "\x97\xE3"
        "\x81\x9F\xE3\x80\x82\n";
    ASSERT_TRUE(platform::RenameFile(folder.file("Config.pac"), folder.file("Config.pac.away")));
    const struct {
        const char* what;
        std::string said;
    } cases[] = {
        {"absent",
         "archives: \"Config.pac\" (nor a folder \"Config\") is not found; the game data cannot be read\n"},
        {"damaged", "archives: \"Config.pac\" is damaged and is not mounted; the game data cannot be read\n"},
    };
    for (const auto& c : cases) {
        if (std::string(c.what) == "damaged") {
            const std::string whole = testsupport::ReadFile(folder.file("Config.pac.away"));
            ASSERT_TRUE(testsupport::WriteFile(folder.file("Config.pac"), whole.substr(0, whole.size() / 2)));
        }
        e2e::Player player;
        ASSERT_TRUE(player.Start(folder));
        EXPECT_EQ(player.Wait(kTimeout), 1) << player.Log();
        const std::string log = player.Log();
        EXPECT_EQ(log.find("step: frame loop"), std::string::npos) << log;
        const size_t at = log.find(c.said);
        EXPECT_NE(at, std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(log.find("archives:", at + 1), std::string::npos) << c.what << ": said once: " << log;
        EXPECT_NE(log.find(box), std::string::npos) << c.what << ": " << log;
    }
}

TEST(KeptFiles, DamagedFilesAreKeptAsideAndStaleTemporaryFilesRemoved) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    ASSERT_TRUE(platform::MakeFolder(folder.file("Save")));
    const std::string config = std::string("\x64\0\0\0", 4) + "not a configuration";
    // One whole node of another script, then a node cut inside its marks.
    std::string marks = std::string("\x64\0\0\0", 4) + "Other.bin" + std::string(55, '\0') +
                        std::string("\x01\0\0\0\x01\0\0\0\0\0\0\0", 12) + "Start.bin" +
                        std::string(55, '\0') + std::string("\x09\0\0\0\x01\0\0\0", 8);
    ASSERT_TRUE(testsupport::WriteFile(folder.file("Save/Config.dat"), config));
    ASSERT_TRUE(testsupport::WriteFile(folder.file("Save/Script.dat"), marks));
    for (const char* name : {".Config.dat.tmp4242-0", ".Script.dat.tmp17-3", "notes.txt", ".Config.dat.keep"})
        ASSERT_TRUE(testsupport::WriteFile(folder.file(std::string("Save/") + name), "x"));

    e2e::Player player;
    EXPECT_EQ(RunOnce(folder, player), 0) << player.Log();
    const std::string log = player.Log();
    EXPECT_NE(log.find("\"Save\\Config.dat\" does not load; kept as \"Save\\Config.dat.bad\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"Save\\Script.dat\" does not load; kept as \"Save\\Script.dat.bad\""),
              std::string::npos)
        << log;
    EXPECT_EQ(testsupport::ReadFile(folder.file("Save/Config.dat.bad")), config);
    EXPECT_EQ(testsupport::ReadFile(folder.file("Save/Script.dat.bad")), marks);
    // The new files load, and the whole node that read stays in the read marks.
    EXPECT_TRUE(ConfigLoads(testsupport::ReadFile(folder.file("Save/Config.dat"))));
    const std::string written = testsupport::ReadFile(folder.file("Save/Script.dat"));
    EXPECT_TRUE(ReadMarksLoad(written));
    EXPECT_EQ(written.substr(0, 4 + 80), marks.substr(0, 4 + 80));
    EXPECT_EQ(SaveNames(folder), (std::vector<std::string>{".Config.dat.keep", "Config.dat", "Config.dat.bad",
                                                           "Script.dat", "Script.dat.bad", "notes.txt"}));
}

TEST(KeptFiles, KillsDuringTheShutdownNeverLeaveAFileThatDoesNotLoad) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    // SIGKILL at a series of moments after SIGTERM, from before the shutdown to after its writes.
    int killedWhileWriting = 0;
    for (int delayMs = 0; delayMs < 40; delayMs += 3) {
        SCOPED_TRACE(delayMs);
        e2e::Player player;
        ASSERT_TRUE(player.Start(folder));
        ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kTimeout)) << player.Log();
        player.Signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        player.Signal(SIGKILL);
        player.Wait(kTimeout);
        const std::string log = player.Log();
        if (log.find("step: shutdown: configuration\n") != std::string::npos &&
            log.find("step: shutdown: backlog\n") == std::string::npos)
            ++killedWhileWriting;
        for (const char* name : {"Save/Config.dat", "Save/Script.dat"}) {
            if (!platform::FileExists(folder.file(name))) continue;  // killed before the first write
            std::string bytes = testsupport::ReadFile(folder.file(name));
            EXPECT_TRUE(name[5] == 'C' ? ConfigLoads(bytes) : ReadMarksLoad(bytes)) << name << "\n" << log;
        }
    }
    // The next start removes what the killed writes left; its own shutdown writes both files whole.
    e2e::Player player;
    EXPECT_EQ(RunOnce(folder, player), 0) << player.Log();
    EXPECT_FALSE(HasTemporaryFile(folder));
    EXPECT_TRUE(ConfigLoads(testsupport::ReadFile(folder.file("Save/Config.dat"))));
    EXPECT_TRUE(ReadMarksLoad(testsupport::ReadFile(folder.file("Save/Script.dat"))));
    EXPECT_FALSE(platform::FileExists(folder.file("Save/Config.dat.bad")));
    EXPECT_FALSE(platform::FileExists(folder.file("Save/Script.dat.bad")));
    RecordProperty("killedWhileWriting", killedWhileWriting);
}

}  // namespace
