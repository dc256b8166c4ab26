#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/e2e/player.h"

namespace {

std::string GameJson(const std::string& firstScript) {
    return R"({
  "codepage": 932,
  "system": {
    "appName": "ZeralEndToEnd",
    "caption": "Zeral end-to-end",
    "missingArchiveText": "An archive is missing",
    "screenWidth": 640,
    "screenHeight": 480,
    "firstScript": ")" +
           firstScript + R"(",
    "firstEntry": 0
  },
  "tables": {
    "BGM.dat": [{"file": "Bgm01.ogg", "loopPoint": -1, "volumePercent": 100}],
    "Visual.dat": [{"image": "Bg01.bmp"}],
    "Stand.dat": [{}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Button.dat": []
  }
})";
}

const char kScript[] = R"(; the first script of the end-to-end game
entry 0
block 0
call 169 1000
call 42 "text %d", 5
end
)";

// What each wait allows: far more than an idle machine needs, so that load cannot fail the tests.
const int kStartTimeout = 120000;

// The positions of the lines in the log, or -1 for a missing one.
std::vector<long> Positions(const std::string& log, const std::vector<std::string>& lines) {
    std::vector<long> at;
    for (const std::string& line : lines) {
        std::string::size_type p = log.find("step: " + line + "\n");
        at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
    }
    return at;
}

class SignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalTest, ASignalEndsThePlayerThroughItsOrderlyShutdown) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(GameJson("Start.bin"), "Start.bin", kScript));
    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kStartTimeout)) << player.Log();
    // The script runs within each frame's budget, so on a loaded machine its last command may come some
    // frames later: the signal waits for it.
    ASSERT_TRUE(player.WaitForLog("Zeral end-to-end: text 5\n", kStartTimeout)) << player.Log();
    ASSERT_TRUE(player.Signal(GetParam()));
    ASSERT_EQ(player.Wait(kStartTimeout), 0) << player.Log();

    std::string log = player.Log();
    // The script ran: the variable outside was refused and the debug message went to the log.
    EXPECT_NE(log.find("command 169 (CMain::CmdGetVar): argument 0, index 1000"), std::string::npos) << log;
    EXPECT_NE(log.find("Zeral end-to-end: text 5\n"), std::string::npos) << log;
    // The shutdown ran whole and in order, after the frame loop.
    std::vector<long> at = Positions(
        log, {"frame loop", "shutdown: window position", "shutdown: configuration", "shutdown: read marks",
              "shutdown: script", "shutdown: main window", "shutdown: archives", "shutdown: game data"});
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], 0) << i << "\n" << log;
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << i << "\n" << log;
        }
    }
    // Nothing runs after the last step.
    EXPECT_EQ(log.find("step:", static_cast<size_t>(at.back()) + 1), std::string::npos) << log;
    // No question was asked: a headless box would have logged its caption, as the script's debug
    // message has, once.
    EXPECT_EQ(log.find("Zeral end-to-end:"), log.rfind("Zeral end-to-end:")) << log;
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Config.dat")));
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Script.dat")));
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT));

// Scripts that never wait: a loop without any command, and one that jumps to its own file again and
// again. Each costs its frame a bounded share, so frames keep ending and a signal still ends the player
// through its orderly shutdown, which writes the read marks.
struct LoopCase {
    const char* name;
    const char* script;
};

class LoopingScriptTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopingScriptTest, ASignalStillEndsThePlayerInOrder) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(GameJson("Start.bin"), "Start.bin", GetParam().script));
    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kStartTimeout)) << player.Log();
    // The loop runs while frames keep being drawn (the frame loop's reports say so), then the signal.
    ASSERT_TRUE(player.WaitForFrames(2, kStartTimeout)) << player.Log();
    EXPECT_EQ(player.Log().find("step: shutdown"), std::string::npos) << player.Log();
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.Wait(kStartTimeout), 0) << player.Log();
    std::string log = player.Log();
    std::vector<long> at =
        Positions(log, {"frame loop", "shutdown: read marks", "shutdown: script", "shutdown: game data"});
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], 0) << i << "\n" << log;
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << i << "\n" << log;
        }
    }
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Script.dat")));
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopingScriptTest,
    ::testing::Values(LoopCase{"WithoutCommands", "entry 0\nblock 0\nlabel_a 1\ngoto_a 1\n"},
                      LoopCase{"JumpingToItsOwnFile", "entry 0\nblock 0\ncall 180 \"Start.bin\", 0\n"}),
    [](const ::testing::TestParamInfo<LoopCase>& param) { return std::string(param.param.name); });

TEST(EndToEnd, AFirstScriptThatCannotBeLoadedIsNamedOnStderr) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(GameJson("Prologue.bin"), "Start.bin", kScript));
    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kStartTimeout)) << player.Log();
    player.Signal(SIGTERM);
    ASSERT_EQ(player.Wait(kStartTimeout), 0);
    std::string log = player.Log();
    EXPECT_NE(log.find("script: cannot load \"Prologue.bin\"\n"), std::string::npos) << log;
}

// With ZERAL_TRACE set the frame loop says once a second what it did, so pacing can be checked from
// outside: about sixty updates a second, each drawn while drawing keeps up.
TEST(EndToEnd, TheFrameLoopReportsItsCountsEachSecond) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(GameJson("Start.bin"), "Start.bin", kScript));
    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kStartTimeout)) << player.Log();
    ASSERT_TRUE(player.WaitForFrames(3, kStartTimeout)) << player.Log();
    player.Signal(SIGTERM);
    ASSERT_EQ(player.Wait(kStartTimeout), 0) << player.Log();
    const std::string log = player.Log();
    int reports = 0;
    for (size_t at = log.find("frames: "); at != std::string::npos; at = log.find("frames: ", at + 1)) {
        int updates = -1, drawn = -1;
        unsigned gap = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "frames: %d updates, %d drawn, worst gap %u ms", &updates,
                              &drawn, &gap),
                  3)
            << log.substr(at, 80);
        // A loaded machine makes fewer, and a second after a stall holds its catch-up updates too;
        // paced frames never come near twice the rate (an unpaced loop makes thousands).
        EXPECT_GT(updates, 0);
        EXPECT_LE(updates, 120);
        EXPECT_LE(drawn, updates);
        ++reports;
    }
    EXPECT_GE(reports, 3);
}

TEST(EndToEnd, ASecondCopySaysTheGameRunsAndWhereItsLockIs) {
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(GameJson("Start.bin"), "Start.bin", kScript));
    e2e::Player first;
    ASSERT_TRUE(first.Start(folder));
    ASSERT_TRUE(first.WaitForLog("step: frame loop\n", kStartTimeout)) << first.Log();
    // The same game, so the same lock (in the test's folder); the second copy keeps a log of its own,
    // starts nothing, and says in one line why.
    e2e::Player second;
    ASSERT_TRUE(second.Start(folder, "second.log"));
    EXPECT_EQ(second.Wait(kStartTimeout), 1);
    const std::string log = second.Log();
    EXPECT_EQ(log,
              "start: the game already runs (its lock is " + folder.file("zeral-ZeralEndToEnd.lock") + ")\n");
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kStartTimeout), 0);
}

}  // namespace
