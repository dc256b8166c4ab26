// Whole frames of the demo game, headless: the game's update, the composition of the frame and its
// present through the memory back-end, as the frame loop runs them, without the pacing's waits. The
// peer is a plain copy of one frame's pixels, the least any present of a memory frame costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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
#include "tools/game_data/gamedata_tool.h"
#include "tools/pac/pac_writer.h"
#include "tools/script/script_asm.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo game built from demo/ with the tools' libraries into a scratch folder, which becomes the
// working folder.
bool BuildDemo(std::string& folder) {
    char pattern[] = "/tmp/zeral-bench-frame-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    const std::string demo = std::string(ZERAL_SOURCE_DIR) + "/demo";
    std::string error;

    gamedata::Members data;
    if (!gamedata::BuildMembers(ReadText(demo + "/game.json"), data, error)) return false;
    std::vector<pac::Member> config;
    for (const auto& m : data)
        config.push_back({m.first, std::vector<uint8_t>(m.second.begin(), m.second.end())});
    if (!pac::WriteArchive(folder + "/Config.pac", config, pac::Options(), &error)) return false;

    std::vector<platform::FolderEntry> entries;
    std::vector<std::string> scripts;
    if (!platform::ListFolder(demo + "/scripts", entries)) return false;
    for (const auto& e : entries) {
        if (e.name.size() < 2 || e.name.compare(e.name.size() - 2, 2, ".s") != 0) continue;
        std::string out = folder + "/" + e.name.substr(0, e.name.size() - 2) + ".bin";
        if (!scriptasm::AssembleFile(demo + "/scripts/" + e.name, out, scriptasm::FAULT_NONE, &error))
            return false;
        scripts.push_back(out);
    }
    if (!pac::CreateFromFiles(folder + "/Script.pac", scripts, pac::MODE_STORED, &error)) return false;

    if (!platform::ListFolder(demo + "/content", entries)) return false;
    for (const auto& archive : entries) {
        std::vector<platform::FolderEntry> files;
        std::vector<std::string> paths;
        if (!archive.isFolder || !platform::ListFolder(demo + "/content/" + archive.name, files)) continue;
        for (const auto& f : files)
            paths.push_back(demo + "/content/" + archive.name + "/" + f.name);
        if (!pac::CreateFromFiles(folder + "/" + archive.name + ".pac", paths, pac::MODE_STORED, &error))
            return false;
    }
    return platform::SetWorkingFolder(folder);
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
