#pragma once
// A benchmark's ratio to its peer in the same run: the peer, registered first, records the seconds a
// pass took; the benchmark compared with it prints "x_PEER", its own time a pass over the peer's
// (above 1 it is slower than the peer). MeasureBeside times both in the same iterations instead.
// Passes are timed on this thread's processor time unless asked otherwise: on a machine shared with
// other work, wall time counts their turns too. Work that waits (a durable write) is timed on the wall
// clock, work that runs threads of its own on the whole process's processor time.

#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <string>

namespace benchpeer {

inline std::map<std::string, double>& PeerSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

enum class Clock { kThread, kProcess, kWall };

inline double Seconds(Clock clock) {
    timespec t;
    clock_gettime(clock == Clock::kThread    ? CLOCK_THREAD_CPUTIME_ID
                  : clock == Clock::kProcess ? CLOCK_PROCESS_CPUTIME_ID
                                             : CLOCK_MONOTONIC,
                  &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class PassClock {
public:
    explicit PassClock(Clock clock = Clock::kThread) : m_clock(clock), m_start(Seconds(clock)) {}
    double SecondsPerPass(const benchmark::State& state) const {
        const double spent = Seconds(m_clock) - m_start;
        return state.iterations() ? spent / static_cast<double>(state.iterations()) : 0;
    }

private:
    Clock m_clock;
    double m_start;
};

inline void RecordPeer(const benchmark::State& state, const PassClock& clock, const char* name) {
    PeerSeconds()[name] = clock.SecondsPerPass(state);
}

inline void ReportRatio(benchmark::State& state, const PassClock& clock, const char* peer) {
    auto found = PeerSeconds().find(peer);
    if (found == PeerSeconds().end() || found->second <= 0) return;
    state.counters[std::string("x_") + peer] = clock.SecondsPerPass(state) / found->second;
}

// The processor time of this thread in milliseconds: on a machine shared with other work, wall time
// would count their turns too.
inline double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The ratio measured in the same iterations: each runs ours and then, outside the benchmark's clock,
// the peer's, both on this thread's processor time, so that a loaded machine slows both alike. The
// counters: ms (ours a pass), PEER_ms, x_PEER (ours over the peer's; above 1 it is slower) and
// goal_ms when a goal is given.
template <class Ours, class Theirs>
void MeasureBeside(benchmark::State& state, const char* peer, double goalMs, Ours ours, Theirs theirs) {
    double oursMs = 0, theirsMs = 0;
    for (auto _ : state) {
        const double begin = ThreadMs();
        ours();
        benchmark::ClobberMemory();
        const double middle = ThreadMs();
        state.PauseTiming();
        const double peerBegin = ThreadMs();
        theirs();
        benchmark::ClobberMemory();
        theirsMs += ThreadMs() - peerBegin;
        oursMs += middle - begin;
        state.ResumeTiming();
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1;
    state.counters["ms"] = oursMs / n;
    state.counters[std::string(peer) + "_ms"] = theirsMs / n;
    state.counters[std::string("x_") + peer] = theirsMs > 0 ? oursMs / theirsMs : 0;
    if (goalMs > 0) state.counters["goal_ms"] = goalMs;
}

}  // namespace benchpeer
