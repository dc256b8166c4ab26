/*
 * Checks the platform layer's clock, random numbers, events and threads. The clock is faked within
 * one scope and real after it, and the random sequence is replayed by seeding again. Events are
 * first tried on one thread with short timeouts, then between two threads that signal each other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "platform/clock.h"
#include "platform/random.h"
#include "platform/thread.h"
#include "tests/support/fake_clock.h"

namespace {

TEST(Clock, FakeClockReplacesTheSystemClockAndWraps) {
    {
        testsupport::ScopedFakeClock clock(0xFFFFFFF0u);
        EXPECT_EQ(platform::TimeMs(), 0xFFFFFFF0u);
        platform::SleepMs(0x20);
        // The millisecond count wraps; differences taken in uint32 stay right across the wrap.
        EXPECT_EQ(platform::TimeMs(), 0x10u);
        EXPECT_EQ(static_cast<uint32_t>(platform::TimeMs() - 0xFFFFFFF0u), 0x20u);
        EXPECT_EQ(clock.sleeps, std::vector<uint32_t>({0x20}));
        EXPECT_EQ(platform::GetLocalTime().year, 2026);
    }
    // Removing the fake brings the real clock back: it moves forward and sleeps for real.
    uint32_t before = platform::TimeMs();
    platform::SleepMs(5);
    EXPECT_GE(static_cast<uint32_t>(platform::TimeMs() - before), 5u);
    platform::LocalTime now = platform::GetLocalTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
}

TEST(Random, StaysInRangeAndRepeatsForASeed) {
    platform::SeedRandom(1);
    // The classic generator's first numbers for seed 1.
    EXPECT_EQ(platform::Random(), 41);
    EXPECT_EQ(platform::Random(), 18467);
    EXPECT_EQ(platform::Random(), 6334);
    platform::SeedRandom(12345);
    std::vector<int> first;
    std::set<int> distinct;
    for (int i = 0; i < 10000; ++i) {
        int r = platform::Random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        if (i < 8) first.push_back(r);
        distinct.insert(r);
    }
    // Even draws would give about 8600 distinct values out of 32768, so 7000 leaves room while
    // still catching a short cycle.
    EXPECT_GT(distinct.size(), 7000u);
    platform::SeedRandom(12345);
    for (int r : first)
        EXPECT_EQ(platform::Random(), r);
}

TEST(Event, AutoAndManualReset) {
    platform::Event automatic;
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));  // taken by the first wait

    // The constructor's true selects manual reset: a wait leaves the event set until Reset.
    platform::Event manual(true);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(10));
}

TEST(Event, WaitAnyReportsTheEventSetByAnotherThread) {
    platform::Event a, b, done(true);
    platform::Thread thread;
    // The thread stays blocked on `done` after setting b, so it is still running during both
    // WaitAny calls.
    ASSERT_TRUE(thread.Start([&] {
        b.Set();
        done.Wait();
    }));
    platform::Event* events[] = {&a, &b};
    EXPECT_EQ(platform::Event::WaitAny(events, 2, 5000), 1);
    // The first call consumed b, which resets automatically, so a wait of 0 finds nothing and
    // returns -1.
    EXPECT_EQ(platform::Event::WaitAny(events, 2, 0), -1);
    // This must come before Join, which would otherwise wait forever for the blocked thread.
    done.Set();
    thread.Join();
    EXPECT_FALSE(thread.Joinable());
}

}  // namespace
