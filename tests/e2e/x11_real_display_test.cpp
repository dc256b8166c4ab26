// The real player in a real X server (Xvfb): it ends cleanly under the address sanitizer, its window
// comes back where the player left it, and a server that goes away ends it at once, its files written.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralRealDisplay", "Zeral real display");

const char kScript[] = R"(entry 0
block 0
end
)";

const int kTimeout = 60000;
// For an end that takes a fraction of a second: far more than a loaded machine needs.
const int kEndTimeout = 30000;

// The player on the display, with the sanitizer's own checks but not its leak report: the X client
// libraries and the drivers SDL loads keep some memory to the end.
void StartOn(const testsupport::VirtualDisplay& x, const e2e::GameFolder& folder, e2e::Player& player,
             const std::string& log) {
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()};
    ASSERT_TRUE(player.Start(folder, log));
    ASSERT_TRUE(x.AnswerNotice(player, kTimeout)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kTimeout)) << player.Log();
}

void EndByTerm(e2e::Player& player) {
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.Wait(kTimeout), 0) << player.Log();
    const std::string log = player.Log();
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

TEST(RealDisplay, ThePlayerEndsCleanlyWithTheBackEndTakenDownBeforeItsWindow) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    StartOn(x, folder, player, "stderr.log");
    ASSERT_FALSE(x.WindowOf(player.pid(), kTimeout).empty()) << player.Log();
    EndByTerm(player);
    // The renderer and its texture go with the window: the back-end lets them go first.
    const std::string log = player.Log();
    const size_t drawing = log.find("step: shutdown: drawing\n");
    const size_t window = log.find("step: shutdown: main window\n");
    ASSERT_NE(drawing, std::string::npos) << log;
    ASSERT_NE(window, std::string::npos) << log;
    EXPECT_LT(drawing, window) << log;
    EXPECT_NE(log.find("step: shutdown: game data\n"), std::string::npos) << log;
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Config.dat")));
}

TEST(RealDisplay, TheWindowComesBackWhereThePlayerLeftIt) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));

    // First run: the window opens centred, and the player moves it.
    {
        e2e::Player player;
        StartOn(x, folder, player, "first.log");
        const std::string window = x.WindowOf(player.pid(), kTimeout);
        ASSERT_FALSE(window.empty()) << player.Log();
        int wx = -1, wy = -1;
        ASSERT_TRUE(x.Position(window, wx, wy));
        EXPECT_EQ(wx, (1024 - 320) / 2);
        EXPECT_EQ(wy, (768 - 240) / 2);
        ASSERT_TRUE(e2e::Run(x.Xdotool() + " windowmove " + window + " 100 80"));
        // The frame loop sees the move among its events.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               !(x.Position(window, wx, wy) && wx == 100 && wy == 80))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(wx, 100);
        ASSERT_EQ(wy, 80);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EndByTerm(player);
    }

    // Second run: the saved place, once the window is shown (waited for generously).
    e2e::Player player;
    StartOn(x, folder, player, "second.log");
    int wx = -1, wy = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string window = x.WindowOf(player.pid(), 1000);
        if (!window.empty() && x.Position(window, wx, wy) && wx == 100 && wy == 80) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(wx, 100) << player.Log();
    EXPECT_EQ(wy, 80) << player.Log();
    EndByTerm(player);
}

// The game's window destroyed by another client of the display: what the player then asks of that
// window the server refuses, error by error. Each is said and the game goes on; it ends in order.
TEST(RealDisplay, ErrorsTheDisplayReportsAreSaidAndTheGameGoesOn) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    StartOn(x, folder, player, "stderr.log");
    const std::string window = x.WindowOf(player.pid(), kTimeout);
    ASSERT_FALSE(window.empty()) << player.Log();
    ASSERT_TRUE(x.DestroyWindow(window));
    ASSERT_TRUE(player.WaitForLog("display: X error", kTimeout)) << player.Log();
    // The frame loop still reports its seconds (the game rests: its window, gone, is not active).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeout);
    auto reportsAfterError = [&player] {
        const std::string log = player.Log();
        const size_t error = log.find("display: X error");
        return error != std::string::npos && log.find("frames: ", error) != std::string::npos;
    };
    while (!reportsAfterError() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(reportsAfterError()) << player.Log();
    EndByTerm(player);
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Script.dat")));
}

// The script of a game in play: it never rests, and a quake that does not end makes every frame
// composed and shown anew.
const char kPlayScript[] = R"(entry 0
block 0
call 145 0, 8, 0, 0
label_a 1
goto_a 1
)";

std::vector<std::string> SaveFolder(const e2e::GameFolder& folder) {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(folder.file("Save"), entries);
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : entries)
        names.push_back(e.name);
    return names;
}

// The display goes away at rest, in play and during the shutdown (with SIGTERM at once before or
// after, as a desktop's logout sends it), with the software drawing and with OpenGL. Each time the
// player ends with status 1, having written its settings and read marks whole (they were removed
// after the start, and the next start loads them without a word), and leaves no temporary file.
TEST(RealDisplay, ADisplayThatGoesAwayEndsThePlayerWithItsFilesWritten) {
    struct Case {
        const char* name;
        const char* script;
        bool accelerated;
        enum { DISPLAY_ONLY, DISPLAY_THEN_TERM, TERM_THEN_DISPLAY } order;
        int serverSignal;
        bool atNotice;  // while the start's notice waits for its answer: no read marks exist yet
    };
    // OpenGL first: a start that finds no OpenGL keeps the software drawing in the settings.
    const Case cases[] = {
        {"the notice open", kScript, true, Case::DISPLAY_ONLY, SIGKILL, true},
        {"in play, drawing with OpenGL", kPlayScript, true, Case::DISPLAY_ONLY, SIGKILL, false},
        {"SIGTERM, then the display, drawing with OpenGL", kScript, true, Case::TERM_THEN_DISPLAY, SIGTERM,
         false},
        {"at rest", kScript, false, Case::DISPLAY_ONLY, SIGKILL, false},
        {"in play, then SIGTERM", kPlayScript, false, Case::DISPLAY_THEN_TERM, SIGTERM, false},
        {"SIGTERM, then the display", kPlayScript, false, Case::TERM_THEN_DISPLAY, SIGKILL, false},
    };
    // One folder for all: each start loads the files that the last loss left.
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::VirtualDisplay x;
        if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(testsupport::WriteFile(folder.file("work/Start.bin.s"), c.script));
        ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/scriptasm")) + " asm " +
                             e2e::Quote(folder.file("work/Start.bin.s")) + " " +
                             e2e::Quote(folder.file("work/script/Start.bin"))));
        ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                             e2e::Quote(folder.file("Script.pac")) + " " +
                             e2e::Quote(folder.file("work/script/Start.bin"))));
        e2e::Player player;
        player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(),
                              c.accelerated ? "ZERAL_ACCEPT_SOFTWARE_GL=1" : "ZERAL_ACCEPT_SOFTWARE_GL="};
        ASSERT_TRUE(player.Start(folder, std::string("stderr ") + c.name + ".log"));
        if (c.atNotice) {
            // While the drawing is set up the game's window is hidden: a visible one is the notice,
            // whose box waits on a thread of its own.
            ASSERT_TRUE(player.WaitForLog("step: drawing\n", kTimeout)) << player.Log();
            ASSERT_FALSE(x.WindowOf(player.pid(), kTimeout).empty()) << player.Log();
            ASSERT_EQ(player.Log().find("step: managers\n"), std::string::npos) << player.Log();
        } else {
            ASSERT_TRUE(x.AnswerNotice(player, kTimeout)) << player.Log();
            ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kTimeout)) << player.Log();
            ASSERT_TRUE(player.WaitForFrames(1, kTimeout)) << player.Log();
        }
        EXPECT_EQ(player.Log().find("save:"), std::string::npos) << player.Log();
        if (c.accelerated && !c.atNotice) {
            EXPECT_NE(player.Log().find("drawing: OpenGL on"), std::string::npos) << player.Log();
            EXPECT_EQ(player.Log().find("drawing in software"), std::string::npos) << player.Log();
        }
        ASSERT_TRUE(platform::RemoveFile(folder.file("Save/Config.dat")));
        platform::RemoveFile(folder.file("Save/Script.dat"));

        // The player is held while the server ends after its SIGTERM, so that however the machine
        // schedules them the display is gone before the shutdown can end (it usually meets the loss
        // on its way; a player held within a call to the display meets it there).
        if (c.order == Case::TERM_THEN_DISPLAY) {
            ASSERT_TRUE(player.Signal(SIGSTOP));
            ASSERT_TRUE(player.Signal(SIGTERM));
        }
        ASSERT_TRUE(x.Stop(c.serverSignal));
        if (c.order == Case::DISPLAY_THEN_TERM) {
            ASSERT_TRUE(player.Signal(SIGTERM));
        }
        if (c.order == Case::TERM_THEN_DISPLAY) {
            ASSERT_TRUE(player.Signal(SIGCONT));
        }
        // It takes a fraction of a second; one that waits on the dead connection never ends.
        EXPECT_EQ(player.Wait(kEndTimeout), 1) << player.Log();
        const std::string log = player.Log();
        EXPECT_NE(log.find("display: the connection to the display is lost"), std::string::npos) << log;
        EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
        EXPECT_TRUE(platform::FileExists(folder.file("Save/Config.dat"))) << log;
        EXPECT_EQ(platform::FileExists(folder.file("Save/Script.dat")), !c.atNotice) << log;
        for (const std::string& name : SaveFolder(folder))
            EXPECT_FALSE(platform::IsTemporaryName(name)) << name;
        if (::testing::Test::HasFailure()) return;
    }
    // The last files load too.
    e2e::Player player;
    ASSERT_TRUE(player.Start(folder, "stderr last.log"));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kTimeout)) << player.Log();
    ASSERT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(kTimeout), 0) << player.Log();
    EXPECT_EQ(player.Log().find("save:"), std::string::npos) << player.Log();
    for (const std::string& name : SaveFolder(folder))
        EXPECT_EQ(name.find(".bad"), std::string::npos) << name;
}

}  // namespace
