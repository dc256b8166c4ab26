#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

void Clock::SleepUntil(uint32_t deadline) {
    const uint32_t left = deadline - Milliseconds();
    if (left != 0 && left < 0x80000000u) Sleep(left);
}

namespace {

class RealClock : public Clock {
public:
    uint32_t Milliseconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }

    void Sleep(uint32_t milliseconds) override {
        timespec want;
        want.tv_sec = static_cast<time_t>(milliseconds / 1000u);
        want.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
        // A signal cuts the sleep short; the rest is slept so that pacing stays right.
        while (nanosleep(&want, &want) != 0 && errno == EINTR) {
        }
    }

    // The millisecond count reaches the deadline at a whole millisecond of the monotonic clock: one
    // absolute wait to it, which neither wakes early nor loses the part of a millisecond already gone.
    void SleepUntil(uint32_t deadline) override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const uint64_t ms =
            static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        const uint32_t left = deadline - static_cast<uint32_t>(ms);
        if (left == 0 || left >= 0x80000000u) return;
        const uint64_t at = ms + left;
        timespec until;
        until.tv_sec = static_cast<time_t>(at / 1000u);
        until.tv_nsec = static_cast<long>(at % 1000u) * 1000000L;
        int result;
        while ((result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) == EINTR) {
        }
    }

    LocalTime Now() override {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        time_t seconds = ts.tv_sec;
        tm parts{};
        localtime_r(&seconds, &parts);
        LocalTime t;
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.day = parts.tm_mday;
        t.dayOfWeek = parts.tm_wday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second reads as :59
        t.milliseconds = static_cast<int>(ts.tv_nsec / 1000000L);
        return t;
    }
};

RealClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

void SetClock(Clock* clock) {
    g_clock = clock ? clock : &g_systemClock;
}

uint32_t TimeMs() {
    return g_clock->Milliseconds();
}

void SleepMs(uint32_t milliseconds) {
    g_clock->Sleep(milliseconds);
}

void SleepUntilMs(uint32_t deadline) {
    g_clock->SleepUntil(deadline);
}

LocalTime GetLocalTime() {
    return g_clock->Now();
}

}  // namespace platform
