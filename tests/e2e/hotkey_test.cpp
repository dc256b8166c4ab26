// The real player in a real X server (Xvfb): real key presses through xdotool reach the game through
// SDL, the input devices and the frame's update. F1 brings up the boss screen and F3 saves the frame.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tests/e2e/player.h"

extern char** environ;

namespace {

const char kGameJson[] = R"({
  "codepage": 932,
  "system": {
    "appName": "ZeralHotKeys",
    "caption": "Zeral hot keys",
    "missingArchiveText": "An archive is missing",
    "screenWidth": 320,
    "screenHeight": 240,
    "firstScript": "Start.bin",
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

const char kScript[] = R"(entry 0
block 0
end
)";

// A 24-bit BMP: the left half red, the right half blue.
std::string SplitBmp(int width, int height) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(stride * height);
    std::string out(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40);
    put32(18, static_cast<uint32_t>(width)), put32(22, static_cast<uint32_t>(height));
    out[26] = 1, out[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[54 + y * stride + x * 3 + (x < width / 2 ? 2 : 0)] = '\xFF';
    return out;
}

// The colour (0x00RRGGBB) at (x, y) of a 24-bit bottom-up BMP file's bytes; 0xFFFFFFFF when outside.
uint32_t PixelOf(const std::string& bmp, int x, int y) {
    if (bmp.size() < 54) return 0xFFFFFFFFu;
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bmp[at + i]);
        return v;
    };
    const int width = static_cast<int>(get32(18)), height = static_cast<int>(get32(22));
    const int stride = (width * 3 + 3) & ~3;
    const size_t at = get32(10) + static_cast<size_t>((height - 1 - y) * stride + x * 3);
    if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bmp.size()) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16);
}

// What each wait allows: far more than an idle machine needs, so that load cannot fail the test.
const int kLimitMs = 120000;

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
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1) break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) return false;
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

// Waits until the file holds the whole picture its header declares.
bool WaitForFile(const std::string& path, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::FileExists(path)) {
            const std::string bytes = testsupport::ReadFile(path);
            if (bytes.size() >= 54) {
                uint32_t declared = 0;
                for (int i = 5; i >= 2; --i)
                    declared = (declared << 8) | static_cast<uint8_t>(bytes[i]);
                if (bytes.size() >= declared) return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(HotKeys, F1AndF3InARealWindowSaveTheBossScreen) {
    VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string xdotool = "env DISPLAY=" + x.display() + " xdotool";

    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    // The boss screen's picture joins the system archive's members.
    ASSERT_TRUE(testsupport::WriteFile(folder.file("work/system/Fake.bmp"), SplitBmp(320, 240)));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                         e2e::Quote(folder.file("System.pac")) + " " +
                         e2e::Quote(folder.file("work/system")) + "/*"));

    e2e::Player player;
    // The X client libraries and the GL driver that SDL loads at run time keep some memory to the end;
    // those are not the player's leaks (the headless tests keep the leak check).
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0"};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kLimitMs)) << player.Log();

    // The game's window (SDL names it with the process id) gets the keyboard focus. Each key goes down
    // and up, and the test then waits for whole seconds of drawn frames (the frame loop's reports), so
    // that the game has seen the key and drawn what it does before the next one, however slow the frames.
    const std::string limit = "timeout " + std::to_string(kLimitMs / 1000) + " ";
    const std::string window = "$(" + limit + xdotool + " search --sync --onlyvisible --pid " +
                               std::to_string(player.pid()) + " | head -n 1)";
    ASSERT_TRUE(e2e::Run(limit + xdotool + " windowfocus --sync " + window)) << player.Log();
    auto press = [&](const char* key) {
        return e2e::Run(limit + xdotool + " keydown " + key + " keyup " + key) &&
               player.WaitForFrames(2, kLimitMs);
    };
    ASSERT_TRUE(press("F1")) << player.Log();
    ASSERT_TRUE(press("F3")) << player.Log();
    ASSERT_TRUE(WaitForFile(folder.file("Screen001.bmp"), kLimitMs)) << player.Log();

    const std::string shot = testsupport::ReadFile(folder.file("Screen001.bmp"));
    EXPECT_EQ(static_cast<uint8_t>(shot[28]), 24);  // bits per pixel
    EXPECT_EQ(PixelOf(shot, 10, 10), 0xFF0000u);
    EXPECT_EQ(PixelOf(shot, 159, 200), 0xFF0000u);
    EXPECT_EQ(PixelOf(shot, 160, 10), 0x0000FFu);
    EXPECT_EQ(PixelOf(shot, 319, 239), 0x0000FFu);
    EXPECT_EQ(PixelOf(shot, 320, 0), 0xFFFFFFFFu);  // 320 x 240, the game's size
    // The caret at x 3 is black in the first 32 frames of the boss screen, else the picture shows.
    const uint32_t caret = PixelOf(shot, 3, 50);
    EXPECT_TRUE(caret == 0u || caret == 0xFF0000u) << std::hex << caret;

    // A second F3 takes the next number.
    ASSERT_TRUE(press("F3")) << player.Log();
    EXPECT_TRUE(WaitForFile(folder.file("Screen002.bmp"), kLimitMs)) << player.Log();

    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
}

}  // namespace
