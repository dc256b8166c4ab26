/*
 * Implements events and joinable threads on the standard library. Set raises an event's flag under
 * the shared lock and wakes the waiters, and each of them scans its own list again and takes what
 * it finds through TakeLocked. A Thread wraps one std::thread and must be joined before it can be
 * started again, even when its body has returned.
 */
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Events are few and rarely touched, so one lock and one condition serve them all; this is what lets a
// thread wait for any of several events.
std::mutex& EventLock() {
    static std::mutex lock;
    return lock;
}

std::condition_variable& EventChanged() {
    static std::condition_variable changed;
    return changed;
}

}  // namespace

Event::Event(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
    {
        std::lock_guard<std::mutex> guard(EventLock());
        m_set = true;
    }
    // Wakes all waiters, because those of different events share the condition and a single wake
    // could reach one waiting for something else.
    EventChanged().notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> guard(EventLock());
    m_set = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> guard(EventLock());
    return m_set;
}

// An auto-reset event is cleared under the same lock that tested it, so two waiters cannot both
// take it.
bool Event::TakeLocked() {
    if (!m_set) return false;
    if (!m_manualReset) m_set = false;
    return true;
}

bool Event::Wait(uint32_t timeout) {
    Event* self = this;
    return WaitAny(&self, 1, timeout) == 0;
}

int Event::WaitAny(Event* const* events, int count, uint32_t timeout) {
    if (!events || count <= 0) return -1;
    std::unique_lock<std::mutex> lock(EventLock());
    // One fixed end time, so wakes meant for other events do not extend the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        for (int i = 0; i < count; ++i) {
            if (events[i] && events[i]->TakeLocked()) return i;
        }
        if (timeout == WAIT_FOREVER) {
            EventChanged().wait(lock);
        } else if (EventChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
            // An event set just as the time ran out is still taken rather than reported as a
            // timeout.
            for (int i = 0; i < count; ++i) {
                if (events[i] && events[i]->TakeLocked()) return i;
            }
            return -1;
        }
    }
}

struct Thread::Impl {
    std::thread thread;
};

Thread::Thread() : m_impl(new Impl) {}

Thread::~Thread() {
    Join();
}

bool Thread::Start(std::function<void()> body) {
    if (m_impl->thread.joinable()) return false;
    try {
        m_impl->thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Join() {
    // A thread joining itself would wait for its own end, so that call does nothing.
    if (m_impl->thread.joinable() && m_impl->thread.get_id() != std::this_thread::get_id()) {
        m_impl->thread.join();
    }
}

bool Thread::Joinable() const {
    return m_impl->thread.joinable();
}

}  // namespace platform
