// The real player in a real X server (Xvfb) without a required archive: the box that asks for it is
// shown, and whether Cancel or a termination signal ends it, the start fails with status 1 and the leak
// check at the exit finds nothing (a leak would make the status 23).

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "platform/file.h"
#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralMissingArchive", "Zeral missing archive");

const char kScript[] = R"(entry 0
block 0
end
)";

const int kLimitMs = 120000;

enum class End { kCancel, kSignal };

struct MissingCase {
    const char* name;
    End end;
};

// The case by its name in CTest's listing.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingArchiveTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingArchiveTest, TheBoxEndsTheStartAndLeavesNothingBehind) {
    testsupport::VirtualDisplay x;
    if (!x.Start(kLimitMs)) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    ASSERT_TRUE(platform::RenameFile(folder.file("Stand.pac"), folder.file("Stand.pac.away")));
    e2e::Player player;
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("\"Stand.pac\" is not found", kLimitMs)) << player.Log();
    // The game's window stays hidden at this point of the start: the visible one is the box.
    const std::string box = x.WindowOf(player.pid(), kLimitMs);
    ASSERT_FALSE(box.empty()) << player.Log();
    if (GetParam().end == End::kCancel) {
        // Esc answers Cancel. A box still being mapped may miss the key: it goes again each second
        // until the shutdown has run.
        bool ended = false;
        for (int tries = 0; !ended && tries < kLimitMs / 1000; ++tries) {
            e2e::Run(x.Xdotool() + " windowfocus --sync " + box + " key Escape 2>/dev/null");
            ended = player.WaitForLog("step: shutdown: game data\n", 1000);
        }
        ASSERT_TRUE(ended) << player.Log();
    } else {
        ASSERT_TRUE(player.Signal(SIGTERM));
    }
    EXPECT_EQ(player.Wait(kLimitMs), 1) << player.Log();
    const std::string log = player.Log();
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
    EXPECT_NE(log.find("step: shutdown: game data\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Ends, MissingArchiveTest,
                         ::testing::Values(MissingCase{"Cancel", End::kCancel},
                                           MissingCase{"Signal", End::kSignal}),
                         [](const ::testing::TestParamInfo<MissingCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
