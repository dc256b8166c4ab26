// Start-up of the player headless on the demo game with a voice archive of 20,000 members: the real
// player started as a process, up to its loading picture (the first frame it presents) and up to its
// frame loop; and the same start-up inside this process, warm, up to the frame loop's first presented
// frame. The peer is the floor under any mount of that archive: a plain read of its directory's bytes.
// Each start-up also reports the milliseconds of its costly steps, from the start-up's step trace. The
// player's process start-up runs twice: on SDL's dummy video, and in a real window of an X server of
// the benchmark's own (Xvfb), where making the window and its renderer costs what it costs a player.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "tests/support/display/virtual_display.h"
#include "tools/pac/pac_writer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const int kVoiceMembers = 20000;

// The demo game made by demo/build.sh into a scratch folder, with a "Voice.pac" of many small members
// beside it; the folder becomes the working folder.
bool BuildGame(std::string& folder) {
    char pattern[] = "/tmp/zeral-bench-startup-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    const std::string command = std::string("'") + ZERAL_SOURCE_DIR + "/demo/build.sh' '" + ZERAL_BINARY_DIR +
                                "' '" + folder + "' >/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    std::vector<pac::Member> voices;
    voices.reserve(kVoiceMembers);
    for (int i = 0; i < kVoiceMembers; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "v%02d_%05d.ogg", i % 40, i);
        voices.push_back({name, std::vector<uint8_t>(16, static_cast<uint8_t>(i))});
    }
    std::string error;
    if (!pac::WriteArchive(folder + "/Voice.pac", voices, pac::Options(), &error)) return false;
    // Software drawing, set as the start-up settings tool sets it: the accelerated back-end's first
    // start waits for its notice to be answered.
    const std::string settings =
        std::string("'") + ZERAL_BINARY_DIR + "/tools/configtool' '" + folder + "' software";
    if (std::system(settings.c_str()) != 0) return false;
    // Another build of the player may be measured on the same game (ZERAL_BENCH_PLAYER=path).
    if (const char* player = std::getenv("ZERAL_BENCH_PLAYER")) {
        const std::string link = "ln -sfn '" + std::string(player) + "' '" + folder + "/game'";
        if (*player && std::system(link.c_str()) != 0) return false;
    }
    return platform::SetWorkingFolder(folder);
}

struct Game {
    Game() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::SetCodePage(*GetEdition().codePage);
        ok = BuildGame(folder);
    }
    ~Game() {
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
    bool ok = false;
};

Game& TheGame() {
    static Game game;
    return game;
}

// The time of each start-up step, from its trace line to the next one.
Clock::time_point g_stepStart;
std::string g_step;
std::map<std::string, double> g_stepTotals;

void RecordStep(const char* name) {
    Clock::time_point now = Clock::now();
    if (!g_step.empty())
        g_stepTotals[g_step] += std::chrono::duration<double, std::milli>(now - g_stepStart).count();
    g_step = name;
    g_stepStart = now;
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.ok) {
        state.SkipWithError("the game could not be made");
        return;
    }
    g_stepTotals.clear();
    SetStepRecorder(RecordStep);
    for (auto _ : state) {
        Clock::time_point begin = Clock::now();
        g_step.clear();
        RecordStep("game data");
        CZeral app;
        bool started = LoadGameData() && app.Init("");
        if (started) {
            // The frame loop's first pass that draws: the update, the composition and the present.
            RecordStep("first frame");
            g_main->Update();
            g_main->Draw();
            g_main->Present();
        }
        RecordStep("");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        app.ExitInstance();
        FreeGameData();
        if (!started) {
            state.SkipWithError("the game did not start");
            break;
        }
    }
    SetStepRecorder(nullptr);
    const double n = static_cast<double>(state.iterations());
    auto counter = [&](const char* label, std::initializer_list<const char*> steps) {
        double total = 0;
        for (const char* step : steps)
            total += g_stepTotals[step];
        state.counters[label] = n > 0 ? total / n : 0;
    };
    // Milliseconds per start-up.
    counter("ms_game_data", {"game data"});
    counter("ms_rotation", {"rotation tables"});
    counter("ms_archives", {"archives"});
    counter("ms_drawing", {"drawing"});
    counter("ms_managers", {"managers", "sound cache"});
    counter("ms_sound", {"sound", "system sounds"});
    counter("ms_font_list", {"font list"});
    counter("ms_first_frame", {"first frame"});
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

// The player as a process, its step trace read from a pipe as it comes. One start-up: the time from the
// spawn to the trace line of each step; the player then gets SIGTERM and ends through its shutdown
// outside the measured time.
bool StartPlayer(const std::string& folder, std::map<std::string, double>& stepAt) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("ZERAL_TRACE=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("ZERAL_TRACE=1");
    env.push_back("XDG_RUNTIME_DIR=" + folder);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = folder + "/game";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Clock::time_point begin = Clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string pending;
    bool reached = false;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (line.rfind("step: ", 0) == 0 && !stepAt.count(line.substr(6))) stepAt[line.substr(6)] = at;
        }
        if (stepAt.count("frame loop")) {
            reached = true;
            break;
        }
    }
    kill(pid, SIGTERM);
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return reached && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Argument: 1 in a window of the benchmark's X server, 0 on SDL's dummy video.
void BM_PlayerProcessStartUp(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.ok) {
        state.SkipWithError("the game could not be made");
        return;
    }
    if (state.range(0)) {
        // Ended at exit, after the last start-up.
        static testsupport::VirtualDisplay display;
        static const bool started = display.Start(60000, "1920x1080x24");
        if (!started) {
            state.SkipWithError("Xvfb cannot start");
            return;
        }
        display.UseInThisProcess();
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    state.SetLabel(state.range(0) ? "Xvfb" : "dummy video");
    std::map<std::string, double> sums;
    for (auto _ : state) {
        std::map<std::string, double> stepAt;
        if (!StartPlayer(game.folder, stepAt)) {
            state.SkipWithError("the player did not reach its frame loop");
            break;
        }
        // The loading picture is presented within its step, which ends where the lists begin.
        state.SetIterationTime(stepAt["lists"] / 1000.0);
        for (const auto& step : stepAt)
            sums[step.first] += step.second;
    }
    const double n = static_cast<double>(state.iterations());
    auto at = [&](const char* step) { return n > 0 ? sums[step] / n : 0; };
    // Milliseconds from the spawn: to the first step (the process and its game data), to the loading
    // picture presented and to the frame loop; and the costly steps between.
    state.counters["ms_to_first_step"] = at("timer and random");
    state.counters["ms_to_loading_picture"] = at("lists");
    state.counters["ms_to_frame_loop"] = at("frame loop");
    state.counters["ms_window"] = at("rotation tables") - at("main window");
    state.counters["ms_rotation"] = at("archives") - at("rotation tables");
    state.counters["ms_archives"] = at("input") - at("archives");
    state.counters["ms_drawing"] = at("managers") - at("drawing");
    state.counters["ms_managers"] = at("show window") - at("managers");
    state.counters["ms_font_list"] = at("frame loop") - at("font list");
}
BENCHMARK(BM_PlayerProcessStartUp)
    ->ArgName("xvfb")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

// The peer: the voice archive's directory read whole, as the mount must read it at least.
void BM_ReadDirectoryPeer(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.ok) {
        state.SkipWithError("the game could not be made");
        return;
    }
    const std::string path = game.folder + "/Voice.pac";
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("Voice.pac cannot be opened");
            break;
        }
        off_t size = lseek(fd, 0, SEEK_END);
        uint32_t length = 0;
        bool ok = size >= 4 && pread(fd, &length, 4, size - 4) == 4 && length <= size - 4;
        if (ok) {
            bytes.resize(length);
            ok = pread(fd, bytes.data(), length, size - 4 - length) == static_cast<ssize_t>(length);
        }
        close(fd);
        if (!ok) {
            state.SkipWithError("Voice.pac has no directory");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["directory_bytes"] = static_cast<double>(bytes.size());
    state.counters["members"] = kVoiceMembers;
}
BENCHMARK(BM_ReadDirectoryPeer)->Unit(benchmark::kMillisecond);

}  // namespace
