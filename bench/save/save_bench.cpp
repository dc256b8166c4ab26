// One save of an 800 x 600 game (the scene's thumbnail, the Huffman coding of the state and three
// snapshots, the durable write), beside its peer in the same run: a plain writer that codes the same
// bytes (the header with its thumbnail, the state, the snapshots) with Huffman-only deflate and writes
// them durably (a temporary file, write, fsync, rename, fsync of the folder); it prints x_PEER (the
// save's time over the peer's). The floor, a plain write of the save's bytes with fsync, stays. And one
// load of that save to the first frame drawn from the rebuilt scene (the whole file read and decoded,
// the state checked, every scene element made again, the fade-in's capture, the frame drawn), beside
// its floor: a plain read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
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
    benchpeer::PassClock clock(benchpeer::Clock::kWall);
    for (auto _ : state) {
        platform::File file;
        if (!file.OpenWrite("Save/plain.dat") ||
            file.Write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) || !file.Sync()) {
            state.SkipWithError("the plain write failed");
            return;
        }
    }
    benchpeer::RecordPeer(state, clock, "plain_write_fsync");
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

// The peer's durable write with POSIX calls alone.
bool WritePlainDurably(const char* path, const std::vector<uint8_t>& data) {
    const std::string temporary = std::string(path) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == data.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path) == 0;
    const int folder = open("Save", O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ok = fsync(folder) == 0 && ok;
        close(folder);
    }
    return ok;
}

// The peer: the save's content (its header with the thumbnail, the state and the snapshots) as plain
// bytes, coded with Huffman-only deflate and written durably.
void BM_PlainCodedDurablePeer(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.main) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> built;
    if (!game.main->BuildSave(0, *header, built)) {
        state.SkipWithError("the save could not be built");
        return;
    }
    std::vector<uint8_t> content;
    auto append = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        content.insert(content.end(), b, b + n);
    };
    append(header.get(), sizeof *header);
    append(&g_gameState, sizeof g_gameState);
    for (void* p = g_snapshotList ? g_snapshotList->GetFirst() : nullptr; p; p = g_snapshotList->GetNext())
        append(p, sizeof(GameState));
    std::vector<uint8_t> coded(compressBound(static_cast<uLong>(content.size())));
    benchpeer::PassClock clock(benchpeer::Clock::kWall);
    for (auto _ : state) {
        z_stream z = {};
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY);
        z.next_in = content.data();
        z.avail_in = static_cast<uInt>(content.size());
        z.next_out = coded.data();
        z.avail_out = static_cast<uInt>(coded.size());
        deflate(&z, Z_FINISH);
        const std::vector<uint8_t> out(coded.begin(), coded.begin() + static_cast<long>(z.total_out));
        deflateEnd(&z);
        if (!WritePlainDurably("Save/peer.dat", out)) {
            state.SkipWithError("the plain durable write failed");
            return;
        }
    }
    benchpeer::RecordPeer(state, clock, "plain_coded_durable");
    state.counters["content_bytes"] = static_cast<double>(content.size());
}
BENCHMARK(BM_PlainCodedDurablePeer)->Unit(benchmark::kMillisecond);

void BM_SaveGame(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.main) {
        state.SkipWithError("no scratch folder");
        return;
    }
    benchpeer::PassClock clock(benchpeer::Clock::kWall);
    for (auto _ : state) {
        if (!game.main->SaveGame(0)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    benchpeer::ReportRatio(state, clock, "plain_coded_durable");
    benchpeer::ReportRatio(state, clock, "plain_write_fsync");
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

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
