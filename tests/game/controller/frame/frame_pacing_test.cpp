// The frame tick against a fake clock: which ticks update, which draw, and how long they wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/controller/frame_loop.h"
#include "tests/support/fake_clock.h"

namespace {

// The fake clock of the frame tests: a sleep of 0 still lets a millisecond pass, as a real sleep
// gives the time slice away (otherwise the tick's wake-early loop would never see time move).
class FrameClock : public testsupport::ScopedFakeClock {
public:
    explicit FrameClock(uint32_t start) : ScopedFakeClock(start) {}
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        Advance(milliseconds == 0 ? 1 : milliseconds);
    }
};

// Records each tick as one letter: 'D' updated and drawn, 'U' updated without drawing, '.' nothing
// updated, 'M' updated while a movie plays. Updating and drawing cost fake time.
class RecordingHost : public FrameHost {
public:
    explicit RecordingHost(FrameClock* clock) : m_clock(clock) {}

    void PollInput() override {
        ++polls;
        m_updated = m_drawn = false;
    }
    bool MoviePlaying() override { return movie; }
    bool UnlimitedSpeed() override { return f2; }
    bool Suspended() override { return suspended; }
    void Update() override {
        m_updated = true;
        ++updates;
        m_clock->Advance(updateCost);
    }
    bool DrawFrame() override {
        m_drawn = true;
        drawTimes.push_back(m_clock->Milliseconds());
        m_clock->Advance(drawCost);
        return composeEvery > 0 && drawTimes.size() % static_cast<size_t>(composeEvery) == 0;
    }
    char Letter() const { return movie && m_updated ? 'M' : m_drawn ? 'D' : m_updated ? 'U' : '.'; }

    bool movie = false, f2 = false, suspended = false;
    uint32_t updateCost = 0, drawCost = 0;
    int composeEvery = 1;  // DrawFrame composes one frame in so many (0: none)
    int polls = 0, updates = 0;
    std::vector<uint32_t> drawTimes;

private:
    FrameClock* m_clock;
    bool m_updated = false, m_drawn = false;
};

struct PacingCase {
    const char* name;
    uint32_t drawCost;
    bool f2, suspended, movie;
    const char* pattern;  // one letter per tick
};

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override { ResetFramePacing(); }
    void TearDown() override { ResetFramePacing(); }
};

TEST_F(FramePacing, UpdateAndDrawPatterns) {
    const PacingCase cases[] = {
        // On time: every tick waits for its budget and draws.
        {"on time", 0, false, false, false, "DDDDDDDDD"},
        // Drawing takes 40 ms: after each drawn frame the late ticks update without drawing until
        // the budget of the updates made since is no longer used up.
        {"slow drawing", 40, false, false, false, "DUUDUUDUU"},
        {"drawing just over a frame", 20, false, false, false, "DUDUDUD"},
        // Drawing takes 200 ms: five updates without drawing, then a drawn one however late.
        {"catch-up limit", 200, false, false, false, "DUUUUUDUUUUUD"},
        // F2: no budget, so five updates without drawing alternate with one drawn.
        {"F2 held", 0, true, false, false, "UUUUUDUUUUUD"},
        {"F2 with slow drawing", 200, true, false, false, "UUUUUDUUUUUD"},
        // Inactive in the background: nothing runs.
        {"inactive", 0, false, true, false, "......"},
        // A movie: the controller follows it without pacing or drawing.
        {"movie", 0, false, false, true, "MMMMMM"},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFramePacing();
        FrameClock clock(1000);
        RecordingHost host(&clock);
        host.drawCost = c.drawCost;
        host.f2 = c.f2;
        host.suspended = c.suspended;
        host.movie = c.movie;
        uint32_t last = 1000;
        std::string pattern;
        for (size_t i = 0; c.pattern[i]; ++i) {
            RunFrameTick(host, &last);
            pattern += host.Letter();
        }
        EXPECT_EQ(pattern, c.pattern);
        EXPECT_EQ(host.polls, static_cast<int>(pattern.size()));  // input is polled on every tick
    }
}

TEST_F(FramePacing, DrawnFramesFollowTheSixteenSeventeenSeventeenCycle) {
    FrameClock clock(0);
    RecordingHost host(&clock);
    uint32_t last = 0;
    while (clock.Milliseconds() < 1000)
        RunFrameTick(host, &last);
    ASSERT_GE(host.drawTimes.size(), 6u);
    const uint32_t first[] = {16, 33, 50, 66, 83, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(host.drawTimes[i], first[i]) << i;
    // Sixty frames a second, exactly, and never a frame earlier than its budget.
    EXPECT_EQ(host.drawTimes.size(), 60u);
    EXPECT_EQ(host.drawTimes.back(), 1000u);
    EXPECT_EQ(last, 1000u);
}

TEST_F(FramePacing, SlowDrawingKeepsSixtyUpdatesASecond) {
    struct {
        uint32_t drawCost;
        size_t minUpdates, maxUpdates;
    } const cases[] = {
        {0, 600, 600},  // ten seconds, exactly
        // The budget is the updates since the drawn frame times the period of the present phase, so
        // the rate strays by a few percent around sixty while the drawing is late.
        {25, 580, 630},
        {40, 580, 630},
        {70, 580, 630},  // about four updates per drawn frame: still in time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawCost);
        ResetFramePacing();
        FrameClock clock(0);
        RecordingHost host(&clock);
        host.drawCost = c.drawCost;
        uint32_t last = 0;
        while (clock.Milliseconds() < 10000)
            RunFrameTick(host, &last);
        EXPECT_GE(static_cast<size_t>(host.updates), c.minUpdates);
        EXPECT_LE(static_cast<size_t>(host.updates), c.maxUpdates);
    }
    // Past the limit (here 200 ms a frame: six updates per drawn frame) the game slows down.
    ResetFramePacing();
    FrameClock clock(0);
    RecordingHost host(&clock);
    host.drawCost = 200;
    uint32_t last = 0;
    while (clock.Milliseconds() < 10000)
        RunFrameTick(host, &last);
    EXPECT_LT(host.updates, 400);
    EXPECT_NEAR(host.updates, 6 * static_cast<int>(host.drawTimes.size()), 6);
}

TEST_F(FramePacing, WaitsAndBudgets) {
    {
        SCOPED_TRACE("on time: one wait to the deadline");
        FrameClock clock(0);
        RecordingHost host(&clock);
        uint32_t last = 0;
        RunFrameTick(host, &last);
        EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{16}));
        EXPECT_EQ(g_frameBudget, 16);
        EXPECT_EQ(host.drawTimes, (std::vector<uint32_t>{16}));
    }
    {
        SCOPED_TRACE("inactive: one sleep of the budget per tick, the last frame time follows the clock");
        ResetFramePacing();
        FrameClock clock(500);
        RecordingHost host(&clock);
        host.suspended = true;
        uint32_t last = 0;
        for (int i = 0; i < 4; ++i)
            RunFrameTick(host, &last);
        EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{16, 17, 17, 16}));
        EXPECT_EQ(last, 566u);
        EXPECT_EQ(host.updates, 0);
        EXPECT_EQ(g_updatesSinceDraw, 1);
        // Back in front: the next tick is on time, not a burst of catching up.
        host.suspended = false;
        RunFrameTick(host, &last);
        EXPECT_EQ(host.Letter(), 'D');
        EXPECT_EQ(host.drawTimes.back(), 583u);
    }
    {
        SCOPED_TRACE("F2: never a sleep");
        ResetFramePacing();
        FrameClock clock(0);
        RecordingHost host(&clock);
        host.f2 = true;
        uint32_t last = 0;
        for (int i = 0; i < 60; ++i)
            RunFrameTick(host, &last);
        EXPECT_TRUE(clock.sleeps.empty());
        EXPECT_EQ(host.drawTimes.size(), 10u);
        EXPECT_EQ(g_frameBudget, 0);
    }
    {
        SCOPED_TRACE("movie: no sleep, counters and phase untouched");
        ResetFramePacing();
        FrameClock clock(0);
        RecordingHost host(&clock);
        host.movie = true;
        uint32_t last = 0;
        for (int i = 0; i < 5; ++i)
            RunFrameTick(host, &last);
        EXPECT_TRUE(clock.sleeps.empty());
        EXPECT_EQ(g_framePhase, 0);
        EXPECT_EQ(g_updatesSinceDraw, 1);
    }
    {
        SCOPED_TRACE("the clock wraps between two frames");
        ResetFramePacing();
        FrameClock clock(0xFFFFFFF8u);
        RecordingHost host(&clock);
        uint32_t last = 0xFFFFFFF8u;
        RunFrameTick(host, &last);
        EXPECT_EQ(host.Letter(), 'D');
        EXPECT_EQ(last, 8u);
        EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{16}));
    }
}

// The counts reported once a second: what the loop did, seen from outside.
std::vector<FrameCounts> g_reports;
void Record(const FrameCounts& counts) {
    g_reports.push_back(counts);
}

TEST_F(FramePacing, FrameCounterReportsEachSecond) {
    struct Case {
        const char* name;
        uint32_t drawCost;
        bool f2, suspended, movie;
        int updates, drawn;  // of each second
        uint32_t minGap, maxGap;
    } const cases[] = {
        {"on time", 0, false, false, false, 60, 60, 17, 17},
        // Drawing takes 40 ms: three updates to a drawn frame, about 50 ms apart.
        {"slow drawing", 40, false, false, false, 60, 20, 48, 51},
        // F2 with 1 ms to draw and none to update: five updates without drawing to one drawn.
        {"F2 held", 1, true, false, false, 6000, 1000, 1, 1},
        {"inactive", 0, false, true, false, 0, 0, 0, 0},
        // A movie: 5 ms an update, nothing drawn.
        {"movie", 0, false, false, true, 200, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFramePacing();
        g_reports.clear();
        SetFrameReporter(Record);
        FrameClock clock(5000);
        RecordingHost host(&clock);
        host.drawCost = c.drawCost;
        host.updateCost = c.movie ? 5 : 0;
        host.f2 = c.f2;
        host.suspended = c.suspended;
        host.movie = c.movie;
        uint32_t last = 5000;
        while (clock.Milliseconds() < 5000 + 3500)
            RunFrameTick(host, &last);
        SetFrameReporter(nullptr);
        ASSERT_EQ(g_reports.size(), 3u);
        int updates = 0;
        for (size_t i = 0; i < g_reports.size(); ++i) {
            SCOPED_TRACE(i);
            updates += g_reports[i].updates;
            EXPECT_NEAR(g_reports[i].updates, c.updates, c.updates / 20 + 1);  // late drawing strays a little
            EXPECT_NEAR(g_reports[i].drawn, c.drawn, c.drawn / 20 + 1);
            EXPECT_GE(g_reports[i].worstGap, c.minGap);
            EXPECT_LE(g_reports[i].worstGap, c.maxGap);
        }
        EXPECT_LE(updates, host.updates);  // the half second after the last report is not reported yet
    }
}

// The 99th percentile of the gaps since the count began: over three seconds (about 180 gaps), one
// slow frame is the worst gap of its second but not the percentile; three slow frames are both.
TEST_F(FramePacing, FrameCounterReportsThe99thPercentileOfAllGaps) {
    for (int slow : {1, 3}) {
        SCOPED_TRACE(slow);
        ResetFramePacing();
        g_reports.clear();
        SetFrameReporter(Record);
        FrameClock clock(0);
        RecordingHost host(&clock);
        uint32_t last = 0;
        int ticks = 0;
        while (clock.Milliseconds() < 3500) {
            host.drawCost = ticks % 40 == 10 && ticks / 40 < slow ? 40 : 0;
            RunFrameTick(host, &last);
            ++ticks;
        }
        SetFrameReporter(nullptr);
        ASSERT_EQ(g_reports.size(), 3u);
        EXPECT_GE(g_reports[0].worstGap, 40u);
        if (slow == 1)
            EXPECT_EQ(g_reports[2].gap99, 17u);
        else
            EXPECT_GE(g_reports[2].gap99, 40u);
    }
}

// Frames that show what the last one showed are still drawn on time; the report counts apart those
// that were composed.
TEST_F(FramePacing, FrameCounterCountsTheComposedFramesApart) {
    for (int every : {0, 1, 10}) {
        SCOPED_TRACE(every);
        ResetFramePacing();
        g_reports.clear();
        SetFrameReporter(Record);
        FrameClock clock(0);
        RecordingHost host(&clock);
        host.composeEvery = every;
        uint32_t last = 0;
        while (clock.Milliseconds() < 2500)
            RunFrameTick(host, &last);
        SetFrameReporter(nullptr);
        ASSERT_EQ(g_reports.size(), 2u);
        for (const FrameCounts& r : g_reports) {
            EXPECT_NEAR(r.drawn, 60, 1);
            EXPECT_NEAR(r.composed, every ? 60 / every : 0, 1);
            EXPECT_EQ(r.worstGap, 17u);
        }
    }
}

TEST_F(FramePacing, FrameCounterSeesAFrameThatHangs) {
    g_reports.clear();
    SetFrameReporter(Record);
    FrameClock clock(0);
    RecordingHost host(&clock);
    uint32_t last = 0;
    for (int i = 0; i < 30; ++i)
        RunFrameTick(host, &last);
    host.updateCost = 2500;  // one update that takes two and a half seconds
    RunFrameTick(host, &last);
    host.updateCost = 0;
    while (clock.Milliseconds() < 5000)
        RunFrameTick(host, &last);
    SetFrameReporter(nullptr);
    ASSERT_GE(g_reports.size(), 2u);
    uint32_t worst = 0;
    for (const FrameCounts& r : g_reports)
        worst = std::max(worst, r.worstGap);
    EXPECT_GE(worst, 2500u);
    EXPECT_LE(worst, 2517u);
}

}  // namespace
