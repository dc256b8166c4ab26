#pragma once
// The frame tick: one call of the application's idle operation. It polls the input, paces the game to
// 60 updates per second on a 16, 17, 17 millisecond cycle measured from the last drawn frame (one wait
// to each frame's deadline), catches
// up by updating without drawing (at most five times in a row) and otherwise updates, draws and
// presents. The timing runs on platform/clock.h, so tests drive it with a fake clock.

#include <cstdint>

extern int g_framePeriod;            // milliseconds per frame before the 16/17/17 correction
extern int g_minUpdatesPerDraw;      // fewer updates since the last drawn frame: update without drawing
extern int g_maxUpdatesWithoutDraw;  // updates without drawing allowed in a row when late
extern int g_updatesSinceDraw;       // counting the coming one
extern int g_framePhase;             // 0, 1, 2 in turn
extern int g_frameBudget;            // time allowed since the last drawn frame

// What one tick does besides timing; the application forwards each to the game controller.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    virtual void PollInput() = 0;
    virtual bool MoviePlaying() = 0;
    // F2 held: no waiting, five updates without drawing to one drawn.
    virtual bool UnlimitedSpeed() = 0;
    // The window is inactive and the game is not to run in the background: the game stands still.
    virtual bool Suspended() = 0;
    virtual void Update() = 0;
    // Draws the frame and presents it; false when the frame was the one already shown, which was
    // neither composed nor presented again.
    virtual bool DrawFrame() = 0;
};

// The frame counters and the three timing constants back to their start values.
void ResetFramePacing();

// What the frame loop did in one second of its clock, so that the pacing can be checked from outside:
// updates, drawn frames (those that reached their deadline and show the current picture, whether
// composed again or not) and the longest time between two drawn frames in that second, the time that
// 99 % of the times between drawn frames since the count began stay within (ms; 255 stands for
// longer), and how many of the drawn frames were composed and presented.
struct FrameCounts {
    int updates;
    int drawn;
    uint32_t worstGap;
    uint32_t gap99;
    int composed;
};
// Called once a second with the counts of that second. By default, while ZERAL_TRACE is set, they go
// to stderr as "frames: 60 updates, 60 drawn, worst gap 17 ms, 99% of all gaps within 17 ms, 60
// composed"; null reports nothing.
using FrameReporter = void (*)(const FrameCounts& counts);
void SetFrameReporter(FrameReporter reporter);
// The reporter a fresh process starts with: the trace when ZERAL_TRACE is set, else none.
void ResetFrameReporter();
void TraceFrameCounts(const FrameCounts& counts);

// One tick. lastFrameTime is the clock at the last drawn frame (the application's own field).
void RunFrameTick(FrameHost& host, uint32_t* lastFrameTime);
