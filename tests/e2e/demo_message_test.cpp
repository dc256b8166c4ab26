// The demo game in a real X server (Xvfb): its first message shows in the message window with the
// speaker's name plate above it; a click goes on to the second message, whose text lies inside the
// window and nowhere else (the name plate has gone with the first message's speaker).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tests/e2e/player.h"

extern char** environ;

namespace {

// The window of the demo's message window and the screen size (demo/game.json).
const int kWindowLeft = 40, kWindowTop = 430, kWindowRight = 760, kWindowBottom = 580;
const int kScreenWidth = 800, kScreenHeight = 600;

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

bool ReadBmp(const std::string& bytes, Shot* out) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    out->width = static_cast<int>(get32(18));
    out->height = static_cast<int>(get32(22));
    const size_t offset = get32(10);
    const int stride = (out->width * 3 + 3) & ~3;
    if (out->width <= 0 || out->height <= 0 ||
        offset + static_cast<size_t>(stride) * static_cast<size_t>(out->height) > bytes.size())
        return false;
    out->pixels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x) {
            const size_t at = offset + static_cast<size_t>((out->height - 1 - y) * stride + x * 3);
            out->pixels[static_cast<size_t>(y * out->width + x)] =
                static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
                (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8) |
                (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16);
        }
    return true;
}

// Text is drawn white (lighter at the top, darker at the bottom of each glyph); nothing else of the
// demo's frame is that light on all three channels.
bool IsText(uint32_t p) {
    return ((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0;
}

struct TextCount {
    int inside = 0, outside = 0;
};

TextCount CountText(const Shot& shot) {
    TextCount c;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (!IsText(shot.pixels[static_cast<size_t>(y * shot.width + x)])) continue;
            const bool in = x >= kWindowLeft && x < kWindowRight && y >= kWindowTop && y < kWindowBottom;
            ++(in ? c.inside : c.outside);
        }
    return c;
}

// An X server of its own on a free display, or none when Xvfb cannot start here.
class VirtualDisplay {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                         "0",    "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int result = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (result != 0) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1) break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(DemoMessages, TheSecondMessageShowsItsTextInsideTheWindowOnly) {
    VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string xdotool = "DISPLAY=" + x.display() + " xdotool";

    e2e::GameFolder folder;
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::SourcePath("demo/build.sh")) + " " +
                         e2e::Quote(testsupport::BuildPath(".")) + " " + e2e::Quote(folder.path())));
    e2e::Player player;
    // The X client libraries keep some memory to the end; those are not the player's leaks.
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0"};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", 60000)) << player.Log();
    const std::string window = "$(" + xdotool + " search --sync --onlyvisible --pid " +
                               std::to_string(player.pid()) + " | head -n 1)";
    ASSERT_TRUE(e2e::Run(xdotool + " windowfocus --sync " + window)) << player.Log();

    // Each screenshot is the frame of that moment, in the next free "Screen%03d.bmp".
    int shots = 0;
    auto screenshot = [&](Shot* shot) {
        char file[32];
        std::snprintf(file, sizeof file, "Screen%03d.bmp", ++shots);
        const std::string name = folder.file(file);
        if (!e2e::Run(xdotool + " keydown F3 sleep 0.15 keyup F3")) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (platform::FileExists(name) && ReadBmp(testsupport::ReadFile(name), shot)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };

    // The first message: text in the window, and the speaker's name on its plate above it.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    Shot first;
    ASSERT_TRUE(screenshot(&first)) << player.Log();
    ASSERT_EQ(first.width, kScreenWidth);
    ASSERT_EQ(first.height, kScreenHeight);
    TextCount one = CountText(first);
    EXPECT_GT(one.inside, 500);
    EXPECT_GT(one.outside, 50);  // the name

    // A click ends the fully shown first message; the second has no name.
    ASSERT_TRUE(e2e::Run(xdotool + " mousemove --window " + window + " 400 300 click 1"));
    TextCount two;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Shot second;
        ASSERT_TRUE(screenshot(&second)) << player.Log();
        two = CountText(second);
        if (two.outside == 0 && two.inside > 500) break;
    }
    EXPECT_GT(two.inside, 500);
    EXPECT_EQ(two.outside, 0);

    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(30000), 0) << player.Log();
}

}  // namespace
