// The demo game as the user first hears it: the real player on the demo built by demo/build.sh, its
// sound device SDL's disk driver, whose file holds what the mixer put out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/player.h"
#include "tests/support/demo_folder.h"
#include "tests/support/test_support.h"

namespace {

const int kRate = 44100;

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The loudest sample of the output between two times (seconds) after start.
int Peak(const std::vector<int16_t>& out, size_t start, double from, double to) {
    size_t a = start + static_cast<size_t>(from * kRate) * 2;
    size_t b = std::min(out.size(), start + static_cast<size_t>(to * kRate) * 2);
    int peak = 0;
    for (size_t i = a; i < b; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    return peak;
}

TEST(DemoSound, TheMusicLoopsAtItsLoopPointAndTheChimeSoundsOnce) {
    e2e::GameFolder folder;
    ASSERT_TRUE(testsupport::MakeDemo(folder.path()));
    const std::string raw = folder.file("out.raw");
    e2e::Player player;
    player.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", 60000)) << player.Log();
    // Seven seconds of output after the first frame: past the end of the four-second tune, so that the
    // loop has come round. (The device plays silence from its opening on, while start-up goes on.)
    const long long begun = std::max(0LL, FileSize(raw));
    for (int i = 0; i < 1200 && FileSize(raw) < begun + 8LL * kRate * 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.Wait(60000), 0) << player.Log();

    std::string bytes = testsupport::ReadFile(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    size_t start = 0;
    while (start < out.size() && std::abs(static_cast<int>(out[start])) < 100)
        ++start;
    start &= ~static_cast<size_t>(1);
    ASSERT_GT(out.size(), start + 7u * kRate * 2) << "the music never started";
    // Every half second has its note, past the tune's end as well (it loops from its fifth note).
    for (double t = 0; t < 6.5; t += 0.5)
        EXPECT_GT(Peak(out, start, t, t + 0.5), 2000) << "at " << t << " s";
    // The chime sounds with the first note only.
    EXPECT_GT(Peak(out, start, 0, 0.4), Peak(out, start, 2.0, 2.4) * 3 / 2);
}

}  // namespace
