// One save of an 800 x 600 game (the scene's thumbnail, the Huffman coding of the state and three
// snapshots, the durable write), beside its floor: a plain write of the same bytes with fsync. And one
// load of that save to the first frame drawn from the rebuilt scene (the whole file read and decoded,
// the state checked, every scene element made again, the fade-in's capture, the frame drawn), beside
// its floor: a plain read of the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/controller/main.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "platform/file.h"
#include "scene/core/object_manager.h"

namespace {

// A scratch game folder with "Save\", the scene's managers and a state that looks played: text in the
// backlog, variables, a few script objects, three snapshots.
struct Game {
    std::string folder;
    std::unique_ptr<CMain> main;

    Game() {
        char name[] = "/tmp/zeral-bench-save-XXXXXX";
        if (!mkdtemp(name)) return;
        folder = name;
        if (chdir(name) != 0) return;
        platform::MakeFolder("Save");
        g_system.screenWidth = 800;
        g_system.screenHeight = 600;
        g_tableRecords[TABLE_CHAR] = 4;
        g_surfaceManager = new CMemorySurfaceManager;
        g_surfaceManager->Init();
        g_objectManager = new CObjectManager(g_surfaceManager, 800, 600);
        ResetGameStateBlock(g_gameState);
        std::strcpy(g_gameState.scriptName, "start.bin");
        std::strcpy(g_gameState.messageText, "The quick brown fox jumps over the lazy dog.");
        for (int i = 0; i < GS_VARS; ++i)
            g_gameState.vars[i] = i % 17 == 0 ? i : 0;
        // Forty colour panels over the screen, half of them translucent.
        for (int i = 0; i < 40; ++i) {
            ScriptObjectState& o = g_gameState.objects[i];
            o.flags = 1;
            o.x = (i % 8) * 100 << 8;
            o.y = (i / 8) * 120 << 8;
            o.width = 100;
            o.height = 80;
            o.fillColour = 0x102030 * (i + 1) & 0xFFFFFF;
            o.zoomX = o.zoomY = 256;
            o.drawMode = i % 2 ? DM_BLEND : DM_COPY;
            o.alpha = i % 2 ? 160 : 256;
        }
        g_frameSurface = g_surfaceManager->Create(800, 600, SK_TEXTURE);
        g_backlogList = new CList;
        for (int i = 0; i < 60; ++i) {
            BacklogRecord* r = new BacklogRecord();
            r->speaker = i % 4;
            r->stand = -1;
            std::snprintf(r->text, sizeof r->text, "Line %d of the story, said by someone to someone else.",
                          i);
            g_backlogList->AddTail(r);
        }
        for (int i = 0; i < 3; ++i) {
            g_gameState.vars[1] = i;
            PushHistory(&g_gameState);
        }
        main.reset(new CMain);
    }
    ~Game() {
        if (g_frameSurface && g_surfaceManager) g_surfaceManager->Release(g_frameSurface);
        g_frameSurface = nullptr;
        main.reset();  // its shutdown writes the settings into the folder
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

void BM_SaveGame(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.main) {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (auto _ : state) {
        if (!game.main->SaveGame(0)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

// Only the making of the bytes: thumbnail and coding.
void BM_BuildSave(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.main) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (!game.main->BuildSave(0, *header, bytes)) {
            state.SkipWithError("the save could not be built");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BuildSave)->Unit(benchmark::kMillisecond);

// The floor: the same bytes written over one file with fsync.
void BM_PlainWriteFsync(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.main) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> bytes;
    if (!game.main->BuildSave(0, *header, bytes)) {
        state.SkipWithError("the save could not be built");
        return;
    }
    for (auto _ : state) {
        platform::File file;
        if (!file.OpenWrite("Save/plain.dat") ||
            file.Write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) || !file.Sync()) {
            state.SkipWithError("the plain write failed");
            return;
        }
    }
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

// The save that the loads read, written once.
bool LoadSource(Game& game) {
    static const bool written = game.main && game.main->SaveGame(1);
    return written;
}

void BM_LoadGame(benchmark::State& state) {
    Game& game = TheGame();
    if (!LoadSource(game) || !g_frameSurface) {
        state.SkipWithError("no save to load");
        return;
    }
    for (auto _ : state) {
        if (!game.main->LoadGame(1, nullptr)) {
            state.SkipWithError("the load failed");
            return;
        }
        // The rebuilt objects join their layers; the first frame is drawn from them.
        g_objectManager->FlushPending();
        g_objectManager->DrawAll(g_frameSurface);
        benchmark::DoNotOptimize(g_frameSurface->GetPixel(400, 300));
        state.PauseTiming();
        game.main->ClearScene(0);
        game.main->KillTransition();
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read whole from the file.
void BM_PlainRead(benchmark::State& state) {
    Game& game = TheGame();
    if (!LoadSource(game)) {
        state.SkipWithError("no save to read");
        return;
    }
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        platform::File file;
        if (!file.OpenRead("Save/Save002.dat")) {
            state.SkipWithError("the plain read failed");
            return;
        }
        bytes.resize(static_cast<size_t>(file.Size()));
        if (file.Read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
            state.SkipWithError("the plain read failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
