#include "game/controller/frame_loop.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

int g_framePeriod = 16;
int g_minUpdatesPerDraw = 1;
int g_maxUpdatesWithoutDraw = 5;
int g_updatesSinceDraw = 1;
int g_framePhase = 0;
int g_frameBudget = 0;

namespace {

FrameReporter DefaultReporter() {
    const char* trace = std::getenv("ZERAL_TRACE");
    return trace && *trace ? TraceFrameCounts : nullptr;
}

FrameReporter g_frameReporter = DefaultReporter();

// Every gap between drawn frames since the count began, by milliseconds (the last bucket holds the
// longer ones), for the 99th percentile of the whole run.
const int kGapBuckets = 256;

struct FrameCounter {
    bool started = false;
    uint32_t since = 0;  // start of the second being counted
    FrameCounts counts = {0, 0, 0, 0, 0};
    bool drawnBefore = false;
    uint32_t lastDraw = 0;
    uint64_t gapCount = 0;
    uint64_t gaps[kGapBuckets] = {};
};

// The gap that 99 % of the gaps so far do not exceed (the nearest rank), in milliseconds.
uint32_t Percentile99(const FrameCounter& c) {
    if (c.gapCount == 0) return 0;
    const uint64_t rank = (c.gapCount * 99 + 99) / 100;
    uint64_t seen = 0;
    for (int ms = 0; ms < kGapBuckets; ++ms) {
        seen += c.gaps[ms];
        if (seen >= rank) return static_cast<uint32_t>(ms);
    }
    return kGapBuckets - 1;
}

FrameCounter g_frameCounter;

// Counts one tick (a drawn frame at its end, composed and presented again or still showing); once a
// second has passed since the count began, reports it and starts the next.
void CountTick(int updates, bool drawn, bool composed = false) {
    if (!g_frameReporter) return;
    FrameCounter& c = g_frameCounter;
    const uint32_t now = platform::TimeMs();
    if (!c.started) {
        c.started = true;
        c.since = now;
    }
    c.counts.updates += updates;
    if (composed) ++c.counts.composed;
    if (drawn) {
        ++c.counts.drawn;
        if (c.drawnBefore) {
            const uint32_t gap = now - c.lastDraw;
            if (gap > c.counts.worstGap) c.counts.worstGap = gap;
            ++c.gaps[gap < kGapBuckets ? gap : kGapBuckets - 1];
            ++c.gapCount;
        }
        c.drawnBefore = true;
        c.lastDraw = now;
    }
    if (now - c.since >= 1000) {
        c.counts.gap99 = Percentile99(c);
        g_frameReporter(c.counts);
        c.counts = {0, 0, 0, 0, 0};
        c.since = now;
    }
}

}  // namespace

void SetFrameReporter(FrameReporter reporter) {
    g_frameReporter = reporter;
    g_frameCounter = FrameCounter();
}

void ResetFrameReporter() {
    SetFrameReporter(DefaultReporter());
}

void TraceFrameCounts(const FrameCounts& counts) {
    std::fprintf(
        stderr, "frames: %d updates, %d drawn, worst gap %u ms, 99%% of all gaps within %u ms, %d composed\n",
        counts.updates, counts.drawn, static_cast<unsigned>(counts.worstGap),
        static_cast<unsigned>(counts.gap99), counts.composed);
}

void ResetFramePacing() {
    g_framePeriod = 16;
    g_minUpdatesPerDraw = 1;
    g_maxUpdatesWithoutDraw = 5;
    g_updatesSinceDraw = 1;
    g_framePhase = 0;
    g_frameBudget = 0;
    g_frameCounter = FrameCounter();
}

void RunFrameTick(FrameHost& host, uint32_t* lastFrameTime) {
    uint32_t now = platform::TimeMs();
    host.PollInput();

    // A movie shows itself; the game only follows it.
    if (host.MoviePlaying()) {
        host.Update();
        CountTick(1, false);
        return;
    }

    const int k = g_updatesSinceDraw;
    const int period = g_framePhase == 0 ? g_framePeriod : g_framePeriod + 1;
    uint32_t budget = host.UnlimitedSpeed() ? 0u : static_cast<uint32_t>(k) * static_cast<uint32_t>(period);
    g_frameBudget = static_cast<int>(budget);

    if (host.Suspended()) {
        platform::SleepMs(budget);
        *lastFrameTime = platform::TimeMs();
        CountTick(0, false);
    } else if (k < g_minUpdatesPerDraw || (now - *lastFrameTime >= budget && k <= g_maxUpdatesWithoutDraw)) {
        // Late: the game logic keeps its pace, the drawing is what falls behind.
        host.Update();
        ++g_updatesSinceDraw;
        CountTick(1, false);
    } else {
        // One wait to the deadline; a clock that wakes early is looked at again.
        while (now - *lastFrameTime < budget) {
            platform::SleepUntilMs(*lastFrameTime + budget);
            now = platform::TimeMs();
        }
        *lastFrameTime = now;
        host.Update();
        const bool composed = host.DrawFrame();
        g_updatesSinceDraw = 1;
        CountTick(1, true, composed);
    }
    g_framePhase = (g_framePhase + 1) % 3;
}
