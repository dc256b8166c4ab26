// Full screen in a real X server (Xvfb) of another shape than the game's, with a window manager
// (openbox), without one, and after one has ended (killed: the root still names its check window,
// which has gone with it), with the software drawing and with OpenGL: F4 shows the whole frame
// letterboxed over the whole screen, never a cropped corner of it, and F4 again gives back the game's
// window with the frame at its own size. Without a window manager the game's window, a top-level
// window, has no owner.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralFullScreen", "Zeral full screen");

const char kScript[] = R"(entry 0
block 0
end
)";

const int kLimitMs = 120000;

// 16:9 for a 4:3 game of 320 x 240: full screen scales the frame by 3 to 960 x 720, with black bars
// of 160 at the left and the right.
const char kScreen[] = "1280x720x24";
const int kScreenWidth = 1280, kScreenHeight = 720;

const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's place on the screen and its size (xwininfo); false when it cannot be read.
bool GeometryOf(const testsupport::VirtualDisplay& x, const std::string& window, Geometry& g) {
    std::istringstream in(x.Output("xwininfo -id " + window));
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        found += std::sscanf(line.c_str(), " Absolute upper-left X: %d", &g.x) == 1;
        found += std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &g.y) == 1;
        found += std::sscanf(line.c_str(), " Width: %d", &g.width) == 1;
        found += std::sscanf(line.c_str(), " Height: %d", &g.height) == 1;
    }
    return found == 4;
}

struct Probe {
    int x, y;
    uint32_t colour;
};

// What differs from the probes on the screen now; empty when the screen shows them all.
std::string Mismatches(const testsupport::VirtualDisplay& x, const std::vector<Probe>& probes) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x.Capture(pixels, width, height)) return "the screen cannot be read";
    std::string out;
    for (const Probe& p : probes) {
        const uint32_t seen =
            p.x >= 0 && p.y >= 0 && p.x < width && p.y < height
                ? pixels[static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)]
                : 0xFFFFFFFFu;
        if (seen == p.colour) continue;
        char text[80];
        std::snprintf(text, sizeof text, "(%d, %d) is %06X, not %06X\n", p.x, p.y, seen, p.colour);
        out += text;
    }
    return out;
}

// Waits until the screen shows the probes; what still differs after the limit.
std::string WaitForScreen(const testsupport::VirtualDisplay& x, const std::vector<Probe>& probes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    std::string left = Mismatches(x, probes);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        left = Mismatches(x, probes);
    }
    return left;
}

// The boss screen's picture (red left half, blue right half) as a window of w x h at (left, top)
// shows it, away from the halves' border and the caret in its top left corner.
std::vector<Probe> PictureProbes(int left, int top, int w, int h) {
    std::vector<Probe> probes;
    for (int row : {h / 100 + 1, h / 2, h - h / 100 - 2}) {
        for (int k : {25, 35, 45})
            probes.push_back({left + w * k / 100, top + row, kRed});
        for (int k : {55, 75, 97})
            probes.push_back({left + w * k / 100, top + row, kBlue});
    }
    return probes;
}

// The desktop the game starts on: no window manager, openbox, or openbox killed before the game
// starts.
enum Desktop { BARE, OPENBOX, OPENBOX_KILLED };

struct Case {
    const char* name;
    Desktop desktop;
    bool accelerated;
};
// A case prints as its name, in the test's messages and in CTest's list of tests; gtest would print
// its bytes, a pointer among them.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The window a root property of type WINDOW names ("... window id # 0x400001"); empty for none.
std::string RootNames(const testsupport::VirtualDisplay& x, const char* property) {
    const std::string out = x.Output(std::string("xprop -root ") + property);
    const std::string mark = "window id # ";
    const size_t at = out.find(mark);
    if (at == std::string::npos) return "";
    const size_t from = at + mark.size();
    return out.substr(from, out.find_first_of(" ,\n", from) - from);
}

class FullScreenTest : public ::testing::TestWithParam<Case> {};

TEST_P(FullScreenTest, F4ShowsTheWholeFrameLetterboxedOverTheScreenAndF4AgainTheWindow) {
    const Case& c = GetParam();
    testsupport::VirtualDisplay x;
    if (!x.Start(kLimitMs, kScreen)) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::WindowManager openbox;
    if (c.desktop != BARE) {
        ASSERT_TRUE(openbox.Start(x)) << "openbox does not start (scripts/packages.txt installs it)";
    }
    // Another client keeps the server from resetting as openbox, its last client, goes.
    testsupport::DisplayClient client(x);
    if (c.desktop == OPENBOX_KILLED) {
        ASSERT_TRUE(client.connected());
        const std::string check = RootNames(x, "_NET_SUPPORTING_WM_CHECK");
        ASSERT_FALSE(check.empty()) << "openbox names its check window on the root";
        ASSERT_TRUE(openbox.Stop(SIGKILL));
        // The server destroys a client's windows once it has seen the client go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (!x.Output("xwininfo -id " + check).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(x.Output("xwininfo -id " + check), "") << "openbox's check window outlived it";
        ASSERT_EQ(RootNames(x, "_NET_SUPPORTING_WM_CHECK"), check) << "the root still names it";
    }
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    // The boss screen's picture joins the system archive's members.
    ASSERT_TRUE(testsupport::WriteFile(folder.file("work/system/Fake.bmp"), e2e::SplitBmp(320, 240)));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                         e2e::Quote(folder.file("System.pac")) + " " +
                         e2e::Quote(folder.file("work/system")) + "/*"));

    e2e::Player player;
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(),
                          c.accelerated ? "ZERAL_ACCEPT_SOFTWARE_GL=1" : "ZERAL_ACCEPT_SOFTWARE_GL="};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(x.AnswerNotice(player, kLimitMs)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kLimitMs)) << player.Log();
    EXPECT_EQ(player.Log().find("drawing in software") == std::string::npos, c.accelerated) << player.Log();
    const std::string window = x.WindowOf(player.pid(), kLimitMs);
    ASSERT_FALSE(window.empty()) << player.Log();
    // A top-level window: owned by nobody, the root window included.
    const std::string owner = "xprop -id " + window + " WM_TRANSIENT_FOR";
    EXPECT_NE(x.Output(owner).find("not found"), std::string::npos) << x.Output(owner);

    // Each key stays down for a second of frames, so that however slowly they run the game sees it.
    ASSERT_TRUE(e2e::Run(
        x.Xdotool() + (c.desktop == OPENBOX ? " windowactivate --sync " : " windowfocus --sync ") + window));
    auto press = [&](const char* key) {
        return e2e::Run(x.Xdotool() + " keydown " + key) && player.WaitForFrames(1, kLimitMs) &&
               e2e::Run(x.Xdotool() + " keyup " + key) && player.WaitForFrames(1, kLimitMs);
    };
    ASSERT_TRUE(press("F1")) << player.Log();
    Geometry before;
    ASSERT_TRUE(GeometryOf(x, window, before));
    EXPECT_EQ(WaitForScreen(x, PictureProbes(before.x, before.y, 320, 240)), "");

    ASSERT_TRUE(press("F4")) << player.Log();
    std::vector<Probe> full = PictureProbes(160, 0, 960, kScreenHeight);
    for (int row : {1, kScreenHeight / 2, kScreenHeight - 2})
        for (int column : {1, 150, 1130, kScreenWidth - 2})
            full.push_back({column, row, kBlack});
    EXPECT_EQ(WaitForScreen(x, full), "");
    Geometry covering;
    ASSERT_TRUE(GeometryOf(x, window, covering));
    EXPECT_EQ(covering.width, kScreenWidth);
    EXPECT_EQ(covering.height, kScreenHeight);

    // Back: the window of the game's size, the picture at that size in it.
    ASSERT_TRUE(press("F4")) << player.Log();
    Geometry after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (std::chrono::steady_clock::now() < deadline &&
           !(GeometryOf(x, window, after) && after.width == 320 && after.height == 240))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.height, 240);
    EXPECT_EQ(WaitForScreen(x, PictureProbes(after.x, after.y, 320, 240)), "");

    EXPECT_NE(x.Output(owner).find("not found"), std::string::npos) << x.Output(owner);

    ASSERT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullScreenTest,
                         ::testing::Values(Case{"WithoutWindowManager", BARE, false},
                                           Case{"WithoutWindowManagerWithOpenGL", BARE, true},
                                           Case{"WithOpenbox", OPENBOX, false},
                                           Case{"WithOpenboxWithOpenGL", OPENBOX, true},
                                           Case{"AfterOpenboxWasKilled", OPENBOX_KILLED, false}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
