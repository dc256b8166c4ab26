/*
 * Runs a virtual body on a platform thread, held back by a go event and ended through a stop
 * event.
 */
#include "engine/app/thread.h"

CThread::CThread() = default;

CThread::~CThread() {
    Terminate();
}

int CThread::Start(int suspended) {
    Terminate();
    m_stop.Reset();
    if (suspended) {
        m_go.Reset();
    } else {
        m_go.Set();
    }
    m_thread = new platform::Thread;
    // Set before the thread starts, so a body that ends at once is not marked running afterwards.
    m_running = 1;
    bool started = m_thread->Start([this] {
        platform::Event* events[2] = {&m_go, &m_stop};
        if (platform::Event::WaitAny(events, 2) == 0) m_exitCode = Run();
        m_running = 0;
    });
    if (!started) {
        m_running = 0;
        delete m_thread;
        m_thread = nullptr;
        return 0;
    }
    return 1;
}

void CThread::Resume() {
    m_go.Set();
}

void CThread::Terminate() {
    if (!m_thread) return;
    m_stop.Set();
    m_thread->Join();
    delete m_thread;
    m_thread = nullptr;
}
