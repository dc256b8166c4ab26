#pragma once
// The millisecond clock of the frame loop, sleeping, and the local date and time. Everything goes
// through one replaceable clock so that tests can drive time themselves.

#include <cstdint>

namespace platform {

struct LocalTime {
    int year;       // e.g. 2026
    int month;      // 1..12
    int day;        // 1..31
    int dayOfWeek;  // 0 = Sunday
    int hour, minute, second, milliseconds;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps around at 2^32.
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Sleeps until Milliseconds() reaches deadline (at once when it has, or when the deadline lies more
    // than 2^31 ms ahead, which is a deadline passed). By default one Sleep of the milliseconds left.
    virtual void SleepUntil(uint32_t deadline);
    virtual LocalTime Now() = 0;
};

// Makes every function below use clock; null puts the system clock back.
void SetClock(Clock* clock);

uint32_t TimeMs();
void SleepMs(uint32_t milliseconds);
void SleepUntilMs(uint32_t deadline);
LocalTime GetLocalTime();

}  // namespace platform
