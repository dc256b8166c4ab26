// Whole frames of the demo game, headless: the game's update, the composition of the frame and its
// present through the memory back-end, as the frame loop runs them, without the pacing's waits. The
// peer is a plain copy of one frame's pixels, the least any present of a memory frame costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/edition.h"
#include "game/game_data.h"
#include "game/input_poll.h"
#include "game/main.h"
#include "game/zeral.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace {

// The demo game built by demo/build.sh with the build's own tools into a scratch folder, which becomes
// the working folder.
bool BuildDemo(std::string& folder) {
    char pattern[] = "/tmp/zeral-bench-frame-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    const std::string command = std::string("'") + ZERAL_SOURCE_DIR + "/demo/build.sh' '" + ZERAL_BINARY_DIR +
                                "' '" + folder + "' >/dev/null";
    return std::system(command.c_str()) == 0 && platform::SetWorkingFolder(folder);
}

// The demo game started once for all benchmarks of the run.
struct Demo {
    Demo() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::SetCodePage(*GetEdition().codePage);
        ok = BuildDemo(folder) && LoadGameData() && app.Init("");
        // The first script runs to its end, and what it reports is said once.
        if (ok) g_main->Update();
    }
    ~Demo() {
        app.ExitInstance();
        FreeGameData();
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    CZeral app;
    std::string folder;
    bool ok = false;
};

Demo& TheDemo() {
    static Demo demo;
    return demo;
}

void BM_DemoFrame(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.ok) {
        state.SkipWithError("the demo game could not start");
        return;
    }
    for (auto _ : state) {
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
    state.SetItemsProcessed(state.iterations());  // frames per second
    state.counters["width"] = g_system.screenWidth;
    state.counters["height"] = g_system.screenHeight;
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);

// The boss screen: a full-screen picture copied onto the frame with its caret, then presented.
void BM_BossScreenFrame(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.ok) {
        state.SkipWithError("the demo game could not start");
        return;
    }
    g_keyPressed[DIK_F1] = 1;
    g_main->Update();
    g_keyPressed[DIK_F1] = 0;
    for (auto _ : state) {
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
    g_keyPressed[DIK_F1] = 1;
    g_main->Update();
    g_keyPressed[DIK_F1] = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BossScreenFrame)->Unit(benchmark::kMicrosecond);

// The peer: one frame's pixels copied with memcpy.
void BM_FrameCopyPeer(benchmark::State& state) {
    const size_t pixels = 800 * 600;
    std::vector<uint32_t> from(pixels, 0x00203040u), to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCopyPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
