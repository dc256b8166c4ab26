#pragma once
// A clock that tests move by hand: Sleep advances it at once and is recorded, so timing code runs
// without waiting. Install it with platform::SetClock and remove it with SetClock(nullptr).

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace testsupport {

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}

    uint32_t Milliseconds() override { return now_; }
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now_ += milliseconds;
    }
    platform::LocalTime Now() override { return localTime; }

    void Advance(uint32_t milliseconds) { now_ += milliseconds; }
    void Set(uint32_t now) { now_ = now; }

    std::vector<uint32_t> sleeps;
    platform::LocalTime localTime{2026, 1, 2, 5, 3, 4, 5, 6};

private:
    uint32_t now_;
};

// Installs a fake clock for the life of the object.
class ScopedFakeClock : public FakeClock {
public:
    explicit ScopedFakeClock(uint32_t start = 0) : FakeClock(start) { platform::SetClock(this); }
    ~ScopedFakeClock() override { platform::SetClock(nullptr); }
};

}  // namespace testsupport
