// Whole frames of the demo game, and the present path that shows them, in a real window of an X server
// of the bench's own (Xvfb, a desktop without a graphics device: OpenGL is Mesa's software rasteriser).
//
// The present path side by side: SDL's OpenGL renderer and its software renderer, each showing every
// frame or only frames whose pixels changed, for a still picture and a moving one, at the game's size
// and scaled to a full-screen output. Times are the whole process's processor time (the OpenGL
// rasteriser runs threads of its own). The peer is a plain copy of one frame's pixels, the least any
// present of a memory frame costs.
//
// The demo game is the one demo/build.sh makes (built beside this benchmark): its frames run as the
// frame loop runs them (update, composition, present), without the pacing's waits, at named scenes of
// its script, each its own row and in the script's order: the middle of the cross-fade through the
// radial mask, the middle of the ripple, the first message shown whole and waiting for its click, and
// the choice of two; and the longest frame while the control bar slides in and while a help chip opens
// (each against a frame's budget at 60 frames a second), and the longest frame of a scroll step of the
// picture gallery. A running transition is held at its middle (its
// counter set back before each frame), so that every frame of a row draws the same picture. The peer is a
// plain copy of a frame.
// Each scene runs on both drawing back-ends side by side (accelerated 0: software, 1: the accelerated
// back-end on the display's OpenGL, here Mesa's rasteriser under GLX, which ZERAL_ACCEPT_SOFTWARE_GL=1
// lets count as the device); the accelerated rows count the
// bytes a frame uploads to the device's textures ("uploaded_bytes"), which a still frame keeps to the
// glyphs that changed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/draw/d3d_draw.h"
#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/file/pack.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "menu/control_bar.h"
#include "menu/scroll_bar.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/string.h"
#include "scene/transition/transition.h"
#include "tests/support/demo_title.h"
#include "tests/support/display/virtual_display.h"
#include "tools/ani/ani_writer.h"

extern char** environ;

namespace {

// The X server that the windows and the players of the run use, from the first call to the end of the
// run; false when Xvfb cannot start here.
bool DisplayStarted() {
    static testsupport::VirtualDisplay display;
    static const bool started = [] {
        if (!display.Start(60000, "1920x1080x24")) return false;
        display.UseInThisProcess();
        return true;
    }();
    return started;
}

// --- The present path ----------------------------------------------------------------------------

const int kFrameWidth = 800, kFrameHeight = 600;

// A window with its frame output, kept for the whole run (an OpenGL renderer costs a while to start)
// and never taken down: the video system ends at exit, before static objects would.
struct PresentTarget {
    platform::Window window;
    platform::FrameOutput output;
    bool ok = false;
};

PresentTarget* Target(platform::RendererKind kind, bool scaled) {
    static auto* targets = new std::map<int, std::unique_ptr<PresentTarget>>;
    std::unique_ptr<PresentTarget>& target = (*targets)[kind * 2 + (scaled ? 1 : 0)];
    if (!target) {
        target.reset(new PresentTarget);
        const int width = scaled ? 1920 : kFrameWidth, height = scaled ? 1080 : kFrameHeight;
        target->ok = target->window.Create("bench", width, height);
        if (target->ok) target->window.Show(true);
        target->ok = target->ok && target->output.Open(&target->window, kFrameWidth, kFrameHeight, kind);
    }
    return target->ok ? target.get() : nullptr;
}

// The frame: a dark picture with a light square that moves four pixels a frame when it moves.
void PaintFrame(std::vector<uint32_t>& frame, int step) {
    frame.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF203040u);
    const int x0 = (step * 4) % (kFrameWidth - 100), y0 = 250;
    for (int y = y0; y < y0 + 100; ++y)
        for (int x = x0; x < x0 + 100; ++x)
            frame[static_cast<size_t>(y) * kFrameWidth + x] = 0xFFE0D0C0u;
}

// Arguments: renderer (1 software, 2 OpenGL), only changed frames (0/1), moving picture (0/1), scaled
// to 1920 x 1080 (0/1).
void BM_Present(benchmark::State& state) {
    if (!DisplayStarted()) {
        state.SkipWithError("Xvfb cannot start");
        return;
    }
    const auto kind = static_cast<platform::RendererKind>(state.range(0));
    const bool skip = state.range(1) != 0, moving = state.range(2) != 0, scaled = state.range(3) != 0;
    PresentTarget* target = Target(kind, scaled);
    if (!target) {
        state.SkipWithError("the window or its renderer could not be made");
        return;
    }
    state.SetLabel(target->output.RendererName());
    target->output.SetSkipUnchanged(skip);
    std::vector<uint32_t> frame;
    PaintFrame(frame, 0);
    int step = 0;
    const unsigned long shownBefore = target->output.ShownCount();
    for (auto _ : state) {
        if (moving) PaintFrame(frame, ++step);
        target->output.Present(frame.data(), kFrameWidth, kFrameWidth, kFrameHeight, 0, 0, kFrameWidth,
                               kFrameHeight, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["shown"] =
        benchmark::Counter(static_cast<double>(target->output.ShownCount() - shownBefore) /
                           static_cast<double>(state.iterations()));
}
void PresentArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"renderer", "changed_only", "moving", "scaled"});
    for (int kind : {platform::RENDERER_OPENGL, platform::RENDERER_SOFTWARE, platform::RENDERER_CHOSEN}) {
        for (int skip : {0, 1})
            for (int moving : {0, 1})
                b->Args({kind, skip, moving, 0});
        b->Args({kind, 1, 1, 1});  // full screen: the frame scaled to 1440 x 1080
    }
}
BENCHMARK(BM_Present)
    ->Apply(PresentArgs)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The peer: one frame's pixels copied with memcpy.
void BM_FrameCopyPeer(benchmark::State& state) {
    const size_t pixels = static_cast<size_t>(kFrameWidth) * kFrameHeight;
    std::vector<uint32_t> from(pixels, 0x00203040u), to(pixels);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    benchpeer::RecordPeer(state, clock, "memcpy");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCopyPeer)->Unit(benchmark::kMicrosecond);

// --- Whole frames of the demo game ---------------------------------------------------------------

// The demo game, copied into a scratch folder (the player keeps "Save\" in its folder), which becomes
// the working folder, started once for the rows of one back-end in a row.
struct Demo {
    explicit Demo(bool accelerated_) : accelerated(accelerated_) {
        if (!DisplayStarted()) {
            error = "Xvfb cannot start";
            return;
        }
        char pattern[] = "/tmp/zeral-bench-frame-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no scratch folder";
            return;
        }
        folder = pattern;
        const std::string copy = "cp -R '" + std::string(ZERAL_BENCH_DEMO_DIR) + "/.' '" + folder + "/'";
        if (std::system(copy.c_str()) != 0 || !platform::SetWorkingFolder(folder)) {
            error = "the demo game (" ZERAL_BENCH_DEMO_DIR ") cannot be copied";
            return;
        }
        // The back-end through the game's start-up settings; the accelerated one's notice is answered.
        const std::string settings =
            "'" ZERAL_BENCH_CONFIGTOOL "' '" + folder + "' " + (accelerated ? "accelerated" : "software");
        if (std::system(settings.c_str()) != 0) {
            error = "the start-up settings cannot be written";
            return;
        }
        // Mesa's rasteriser counts as the device here: the accelerated rows measure it where the machine
        // has no graphics card.
        if (accelerated)
            setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
        else
            unsetenv("ZERAL_ACCEPT_SOFTWARE_GL");
        platform::SetBoxHook([](const platform::BoxRequest& request) { return request.defaultAnswer; });
        platform::SetCodePage(*GetEdition().codePage);
        if (!LoadGameData()) {
            error = "the demo's game data do not load";
            return;
        }
        if (!app.Init("")) {
            error = "the demo game does not start (see its messages above)";
            return;
        }
        if (accelerated && !dynamic_cast<CD3DDraw*>(g_draw)) {
            error = "no accelerated drawing on this display";
            return;
        }
        // The title's new game: the story runs to where it first waits.
        if (!testsupport::ChooseNewGame([](int trigger) {
                g_trigger = trigger;
                g_main->Update();
                g_trigger = 0;
                g_main->Draw();
                g_main->Present();
            })) {
            error = "the demo's title does not start the story";
            return;
        }
        ok = true;
    }
    ~Demo() {
        app.ExitInstance();
        FreeGameData();
        platform::SetBoxHook(nullptr);
        platform::SetWorkingFolder("/tmp");  // the folder goes
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    bool accelerated;
    CZeral app;
    std::string folder;
    std::string error;
    bool ok = false;
};

// The demo on the asked back-end, started anew when the last row ran on the other.
Demo& TheDemoOn(bool accelerated) {
    static std::unique_ptr<Demo> demo;
    if (!demo || demo->accelerated != accelerated) {
        demo.reset();
        demo.reset(new Demo(accelerated));
    }
    return *demo;
}

// The back-end of the row's argument (accelerated 0 or 1).
Demo& TheDemo(const benchmark::State& state) {
    return TheDemoOn(state.range(0) != 0);
}

// The rows measured on the software back-end only.
Demo& TheDemo() {
    return TheDemoOn(false);
}

unsigned long ShownPresents() {
    if (auto* accelerated = dynamic_cast<CD3DDraw*>(g_draw)) return accelerated->PresentedCount();
    auto* draw = dynamic_cast<CDIBDraw*>(g_draw);
    return draw ? draw->GetOutput()->ShownCount() : 0;
}
uint64_t UploadedBytes() {
    auto* accelerated = dynamic_cast<CD3DDraw*>(g_draw);
    return accelerated ? accelerated->GetDevice()->UploadedBytes() : 0;
}
uint64_t ReadBytes() {
    auto* accelerated = dynamic_cast<CD3DDraw*>(g_draw);
    return accelerated ? accelerated->GetDevice()->ReadBytes() : 0;
}
// The counters of a row of demo frames: presents shown and bytes uploaded per frame, and the back-end.
void FrameCounters(benchmark::State& state, unsigned long shownBefore, uint64_t uploadedBefore,
                   uint64_t readBefore) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["read_bytes"] = benchmark::Counter(static_cast<double>(ReadBytes() - readBefore) / frames);
    state.counters["shown"] = benchmark::Counter(static_cast<double>(ShownPresents() - shownBefore) / frames);
    state.counters["uploaded_bytes"] =
        benchmark::Counter(static_cast<double>(UploadedBytes() - uploadedBefore) / frames);
    if (auto* accelerated = dynamic_cast<CD3DDraw*>(g_draw))
        state.SetLabel("accelerated: " + accelerated->GetDevice()->RendererName());
    else if (auto* draw = dynamic_cast<CDIBDraw*>(g_draw))
        state.SetLabel(std::string("software: ") + draw->GetOutput()->RendererName());
}

void RunFrames(benchmark::State& state) {
    const unsigned long shownBefore = ShownPresents();
    const uint64_t uploadedBefore = UploadedBytes(), readBefore = ReadBytes();
    benchpeer::PassClock clock(benchpeer::Clock::kProcess);
    for (auto _ : state) {
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
    benchpeer::ReportRatio(state, clock, "memcpy");
    state.SetItemsProcessed(state.iterations());  // frames per second
    FrameCounters(state, shownBefore, uploadedBefore, readBefore);
}

// Runs frames (a click where a message waits and the scene is not yet reached) until reached() holds;
// false when it does not within a minute of the game's frames.
template <class Reached>
bool RunTo(Reached reached, bool clickMessages) {
    for (int frame = 0; frame < 3600; ++frame) {
        if (reached()) return true;
        const bool click = clickMessages && (g_wait & SWAIT_CLICK) != 0 && frame % 2 == 0;
        if (click) g_mouseLeft = MOUSE_PRESSED;
        g_main->Update();
        g_mouseLeft = 0;
        g_main->Draw();
        g_main->Present();
    }
    return reached();
}

template <class T>
T* RunningTransition() {
    return dynamic_cast<T*>(static_cast<CTransition*>(g_transition));
}

// A transition's frames with its counter held at the middle.
template <class T>
void BM_DemoTransition(benchmark::State& state) {
    Demo& demo = TheDemo(state);
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    if (!RunTo(
            [] {
                return RunningTransition<T>() &&
                       RunningTransition<T>()->value * 2 >= RunningTransition<T>()->frames;
            },
            false)) {
        state.SkipWithError("the demo does not reach the transition");
        return;
    }
    T* t = RunningTransition<T>();
    const int middle = t->value;
    const unsigned long shownBefore = ShownPresents();
    const uint64_t uploadedBefore = UploadedBytes(), readBefore = ReadBytes();
    benchpeer::PassClock clock(benchpeer::Clock::kProcess);
    for (auto _ : state) {
        t->value = middle;
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
    benchpeer::ReportRatio(state, clock, "memcpy");
    state.SetItemsProcessed(state.iterations());
    FrameCounters(state, shownBefore, uploadedBefore, readBefore);
}
BENCHMARK_TEMPLATE(BM_DemoTransition, CFilterCrossFade)
    ->Name("BM_DemoFrame/mid_cross_fade")
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DemoTransition, CWaveFade)
    ->Name("BM_DemoFrame/mid_ripple")
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The first message shown whole, waiting for its click.
void BM_DemoStillMessage(benchmark::State& state) {
    Demo& demo = TheDemo(state);
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    auto shown = [] {
        const CString* text = dynamic_cast<const CString*>(g_messageText);
        return g_wait == SWAIT_CLICK && text && text->IsRevealDone();
    };
    if (!RunTo(shown, false)) {
        state.SkipWithError("the demo does not reach its first message");
        return;
    }
    RunFrames(state);
}
BENCHMARK(BM_DemoStillMessage)
    ->Name("BM_DemoFrame/still_message")
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The longest frame while something opens: frames with the pointer at (px, py) until done() holds
// (at most limit), each timed from its update to its present. The frames before the opening (the
// reset) are not timed.
struct FrameTimes {
    double longest = 0, total = 0;
    long frames = 0;
    std::vector<double> longestOfEach;  // the longest frame of each opening
};

template <class Done>
void TimedFrames(FrameTimes& times, int px, int py, Done done, int limit) {
    times.longestOfEach.push_back(0);
    for (int i = 0; i < limit && !done(); ++i) {
        g_mouseX = px;
        g_mouseY = py;
        const auto start = std::chrono::steady_clock::now();
        g_main->Update();
        g_main->Draw();
        g_main->Present();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        times.longest = std::max(times.longest, spent.count());
        times.longestOfEach.back() = std::max(times.longestOfEach.back(), spent.count());
        times.total += spent.count();
        ++times.frames;
    }
}

void UntimedFrames(int n, int px, int py) {
    for (int i = 0; i < n; ++i) {
        g_mouseX = px;
        g_mouseY = py;
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
}

void ReportOpening(benchmark::State& state, FrameTimes& times) {
    // The peer: the longest frame over one plain copy of a frame.
    const auto peer = benchpeer::PeerSeconds().find("memcpy");
    if (peer != benchpeer::PeerSeconds().end() && peer->second > 0)
        state.counters["longest_x_memcpy"] = times.longest * 1e-6 / peer->second;
    state.counters["longest_frame_us"] = times.longest;
    // The median opening's longest frame: what an opening costs apart from the machine's hiccups.
    std::vector<double>& each = times.longestOfEach;
    if (!each.empty()) {
        std::nth_element(each.begin(), each.begin() + each.size() / 2, each.end());
        state.counters["median_longest_us"] = each[each.size() / 2];
    }
    state.counters["mean_frame_us"] = times.frames ? times.total / static_cast<double>(times.frames) : 0;
    // Above 1 the opening would cost a frame at 60 frames a second.
    state.counters["longest_x_60fps"] = times.longest / (1e6 / 60);
    state.counters["frames"] = static_cast<double>(times.frames) / static_cast<double>(state.iterations());
}

bool AtStillMessage(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return false;
    }
    auto shown = [] {
        const CString* text = dynamic_cast<const CString*>(g_messageText);
        return g_wait == SWAIT_CLICK && text && text->IsRevealDone();
    };
    if (!RunTo(shown, false) || !g_controlBar) {
        state.SkipWithError("the demo does not reach its first message with its control bar");
        return false;
    }
    return true;
}

// The control bar sliding in from below as the pointer nears the bottom edge, over the first message:
// one iteration is one whole slide (the bar let go first and lowered, untimed).
void BM_DemoControlBarSlidesIn(benchmark::State& state) {
    if (!AtStillMessage(state)) return;
    const int pinned = g_config.controlBarPinned;
    g_config.controlBarPinned = 0;
    const int shownLine = g_system.screenHeight - g_system.barSize;
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        UntimedFrames(20, 400, 300);
        state.ResumeTiming();
        TimedFrames(
            times, 300, g_system.screenHeight - 5, [&] { return g_controlBar->y <= shownLine; }, 60);
    }
    ReportOpening(state, times);
    g_config.controlBarPinned = pinned;
}
BENCHMARK(BM_DemoControlBarSlidesIn)
    ->Name("BM_DemoFrame/control_bar_slides_in")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A help chip opening as the pointer comes onto a control-bar button (the auto button): the frame
// that gives the focus and makes the chip, and the frames of its fade-in.
void BM_DemoHelpChipOpens(benchmark::State& state) {
    if (!AtStillMessage(state)) return;
    const int pinned = g_config.controlBarPinned;
    g_config.controlBarPinned = 1;
    UntimedFrames(20, 400, 300);  // the pinned bar up
    CObject* button = g_buttonObjects ? g_buttonObjects[6] : nullptr;
    if (!button) {
        state.SkipWithError("the demo's control bar has no auto button");
        return;
    }
    const int px = button->GetX() + 20, py = button->GetY() + 20;
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        UntimedFrames(20, 400, 300);  // off the bar: the chip closes and fades away
        state.ResumeTiming();
        int frames = 0;
        TimedFrames(
            times, px, py, [&] { return ++frames > 12; }, 12);
    }
    ReportOpening(state, times);
    // Off the bar again, so that the next scene's clicks reach the story, not the button.
    UntimedFrames(20, 400, 300);
    g_main->ClearFocus();
    g_config.controlBarPinned = pinned;
}
BENCHMARK(BM_DemoHelpChipOpens)
    ->Name("BM_DemoFrame/help_chip_opens")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The choice of two, open and waiting for the answer.
void BM_DemoChoice(benchmark::State& state) {
    Demo& demo = TheDemo(state);
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    if (!RunTo([] { return (g_wait & SWAIT_CHOICE_MENU) != 0; }, true)) {
        state.SkipWithError("the demo does not reach its choice");
        return;
    }
    // The choice's window opens over a few frames first.
    for (int i = 0; i < 60; ++i) {
        g_main->Update();
        g_main->Draw();
        g_main->Present();
    }
    RunFrames(state);
}
BENCHMARK(BM_DemoChoice)
    ->Name("BM_DemoFrame/choice")
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The boss screen: a full-screen picture copied onto the frame with its blinking caret, then presented.
void BM_BossScreenFrame(benchmark::State& state) {
    Demo& demo = TheDemo(state);
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    g_keyPressed[DIK_F1] = 1;
    g_main->Update();
    g_keyPressed[DIK_F1] = 0;
    RunFrames(state);
    g_keyPressed[DIK_F1] = 1;
    g_main->Update();
    g_keyPressed[DIK_F1] = 0;
}
BENCHMARK(BM_BossScreenFrame)
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A scene change: a new background and two new standing pictures shown with a cross-fade of half a
// second, as a script does it (the background, the stands without waiting, the cross-fade). One
// iteration is the whole change, from the commands to the end of the cross-fade; its time is the
// longest frame of the change (update, composition and present, wall time), which must stay within a
// sixtieth of a second (goal_ms) for the change to miss no frame. The background alternates between
// the demo's two, so that each change reads its picture anew.
void BM_SceneChange(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const int kSlots[2] = {13, 19};
    int record = 0, frames = 0, changes = 0;
    double longestOfAll = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int slot : kSlots)
            g_main->CmdRemoveStand(slot, 0, 0, 1);
        for (int i = 0; i < 3; ++i) {
            g_main->Update();
            g_main->Draw();
            g_main->Present();
        }
        state.ResumeTiming();
        double longest = 0;
        const Clock::time_point begin = Clock::now();
        g_main->CmdShowVisual(record, 0, 0, 0, 0);
        for (int slot : kSlots)
            g_main->CmdShowStand(0, slot, 0, 0, 1);
        g_main->CmdCrossFade(50, 1);
        Clock::time_point frameStart = begin;
        for (int frame = 0; frame < 600 && (frame == 0 || g_transition); ++frame) {
            g_main->Update();
            g_main->Draw();
            g_main->Present();
            const Clock::time_point now = Clock::now();
            // The first frame holds the commands as well, as the frame that runs them does.
            longest = std::max(longest, std::chrono::duration<double>(now - frameStart).count());
            frameStart = now;
            ++frames;
        }
        total += std::chrono::duration<double>(frameStart - begin).count();
        state.SetIterationTime(longest);
        longestOfAll = std::max(longestOfAll, longest);
        record ^= 1;
        ++changes;
    }
    state.counters["longest_frame_ms"] = longestOfAll * 1e3;
    state.counters["frames_a_change"] = changes ? static_cast<double>(frames) / changes : 0;
    state.counters["mean_frame_ms"] = frames ? total * 1e3 / frames : 0;
    state.counters["goal_ms"] = 1000.0 / 60;
}
BENCHMARK(BM_SceneChange)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A scroll step of the picture gallery, a row at a time as the wheel moves it: the cells that stay on
// the screen show the pictures of their neighbours, which are in the cache already, and only a row's
// worth is read anew. The gallery is the demo's extra mode with a table of 60 groups, each of its own
// small picture (144 x 108 PNG, in a folder the thumbnail index reads beside the demo's archive), all
// seen. One iteration is one step, down to the end and back up; its time is the longest frame of the
// step (the wheel's update with the refill, its composition and present, and the two frames after),
// against the sixtieth of a second (goal_ms) that no frame may miss.
void BM_GalleryScrollStep(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.ok) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    const int kGroups = 60;
    const std::string thumbs = demo.folder + "/BenchThumbs";
    static std::vector<VisualRecord> visuals(kGroups);
    static std::vector<CgModeRecord> groups(kGroups);
    static std::vector<int32_t> seen(kGroups, 1);
    if (!platform::MakeFolder(thumbs)) {
        state.SkipWithError("no folder for the small pictures");
        return;
    }
    for (int g = 0; g < kGroups; ++g) {
        ani::Picture picture;
        picture.width = 144;
        picture.height = 108;
        picture.pixels.resize(size_t(144) * 108);
        // A picture of its own, with detail enough that it does not pack to nothing.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = 0xFF000000u | uint32_t((i * 2654435761u + uint32_t(g) * 40503u) & 0xFFFFFF);
        std::vector<uint8_t> png;
        std::string error;
        char name[32];
        std::snprintf(name, sizeof name, "T_Bench%02d.png", g);
        FILE* out =
            ani::EncodePng(picture, png, &error) ? std::fopen((thumbs + "/" + name).c_str(), "wb") : nullptr;
        const bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
        if (out) std::fclose(out);
        if (!written) {
            state.SkipWithError("the small pictures cannot be written");
            return;
        }
        visuals[size_t(g)] = VisualRecord{};
        std::snprintf(visuals[size_t(g)].image, sizeof visuals[size_t(g)].image, "Bench%02d.png", g);
        for (int32_t& v : groups[size_t(g)].visual)
            v = -1;
        groups[size_t(g)].visual[0] = g;
    }
    if (!g_thumbnailPack || !g_thumbnailPack->AddDirectory("BenchThumbs")) {
        state.SkipWithError("the small pictures' folder cannot be read");
        return;
    }
    // The gallery's tables in place of the demo's for the time of the row.
    VisualRecord* visualTable = g_visualTable;
    CgModeRecord* cgTable = g_cgModeTable;
    int32_t* cgSeen = g_cgSeen;
    const int visualRecords = g_tableRecords[TABLE_VISUAL], cgRecords = g_tableRecords[TABLE_CGMODE];
    const int visualCount = g_system.visualCount, cgCount = g_system.cgModeCount,
              page = g_config.cgGalleryPage;
    g_visualTable = visuals.data();
    g_cgModeTable = groups.data();
    g_cgSeen = seen.data();
    g_tableRecords[TABLE_VISUAL] = g_tableRecords[TABLE_CGMODE] = kGroups;
    g_system.visualCount = g_system.cgModeCount = kGroups;
    g_config.cgGalleryPage = 0;
    const int mode = g_mode;
    g_main->OpenExtraMode(GMODE_CG_GALLERY);
    UntimedFrames(60, 400, 300);
    if (!g_scrollBar || g_mode != GMODE_CG_GALLERY) {
        state.SkipWithError("the gallery does not open");
    } else {
        using Clock = std::chrono::steady_clock;
        const int last = (kGroups + 4) / 5 - 4;
        int direction = 1, steps = 0, moved = 0;
        double longestOfAll = 0, total = 0;
        for (auto _ : state) {
            const int before = g_scrollBar->position;
            if (g_scrollBar->position + direction < 0 || g_scrollBar->position + direction > last)
                direction = -direction;
            double longest = 0;
            for (int frame = 0; frame < 3; ++frame) {
                if (frame == 0) g_wheelRaw = -direction * 120;
                const Clock::time_point start = Clock::now();
                g_main->Update();
                g_main->Draw();
                g_main->Present();
                const double spent = std::chrono::duration<double>(Clock::now() - start).count();
                g_wheelRaw = 0;
                longest = std::max(longest, spent);
                total += spent;
            }
            state.SetIterationTime(longest);
            longestOfAll = std::max(longestOfAll, longest);
            ++steps;
            moved += g_scrollBar && g_scrollBar->position != before;
        }
        if (moved < steps) state.SkipWithError("a wheel step did not scroll the gallery");
        state.counters["longest_frame_ms"] = longestOfAll * 1e3;
        state.counters["mean_frame_ms"] = steps ? total * 1e3 / (3.0 * steps) : 0;
        state.counters["goal_ms"] = 1000.0 / 60;
        state.counters["longest_x_60fps"] = longestOfAll * 60;
        if (g_extraMode) g_extraMode->Close();
        UntimedFrames(60, 400, 300);
    }
    g_mode = mode;
    g_visualTable = visualTable;
    g_cgModeTable = cgTable;
    g_cgSeen = cgSeen;
    g_tableRecords[TABLE_VISUAL] = visualRecords;
    g_tableRecords[TABLE_CGMODE] = cgRecords;
    g_system.visualCount = visualCount;
    g_system.cgModeCount = cgCount;
    g_config.cgGalleryPage = page;
}
BENCHMARK(BM_GalleryScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
