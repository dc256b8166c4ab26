#pragma once
// CThread: a thread whose body is a virtual operation. Terminate asks the body to end (its stop event)
// and waits until it has; a body that runs long watches GetStopEvent.
// A class that overrides Run calls Terminate in its own destructor, before its members go.

#include <atomic>

#include "engine/util/base.h"
#include "platform/thread.h"

class CThread : public CBase {
public:
    CThread();
    ~CThread() override;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual int Run() { return 0; }

    // A thread the object still has is ended first. With suspended 1 the body waits for Resume.
    int Start(int suspended);
    void Resume();
    void Terminate();

    int IsRunning() const { return m_running.load(); }
    platform::Event* GetStopEvent() { return &m_stop; }
    int GetExitCode() const { return m_exitCode.load(); }

private:
    platform::Event m_stop{true, false};
    platform::Event m_go{true, false};
    platform::Thread* m_thread = nullptr;
    std::atomic<int> m_running{0};
    std::atomic<int> m_exitCode{0};
};
