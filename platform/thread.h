#pragma once
// Threads and events. A thread is never killed from outside: whoever wants it gone signals it (an
// event its body watches) and then joins it.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

enum : uint32_t { WAIT_FOREVER = 0xFFFFFFFFu };

// A signal one thread sets and others wait for. An auto-reset event wakes one wait and clears itself;
// a manual-reset event stays set until Reset.
class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set within timeout milliseconds (WAIT_FOREVER waits without end).
    bool Wait(uint32_t timeout = WAIT_FOREVER);
    // Waits until one of count events is set: its index (the lowest set one), or -1 on timeout.
    static int WaitAny(Event* const* events, int count, uint32_t timeout = WAIT_FOREVER);

private:
    bool TakeLocked();  // the process-wide event lock is held
    bool m_manualReset;
    bool m_set;
};

// One thread running a body. Join waits for the body to return; the destructor joins as well.
class Thread {
public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Start(std::function<void()> body);
    void Join();
    bool Joinable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
