#pragma once
// A benchmark's ratio to its peer in the same run: the peer, registered first, records the seconds a
// pass took; the benchmark compared with it prints "x_PEER", its own time a pass over the peer's
// (above 1 it is slower than the peer).

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace benchpeer {

inline std::map<std::string, double>& PeerSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

class PassClock {
public:
    PassClock() : m_start(std::chrono::steady_clock::now()) {}
    double SecondsPerPass(const benchmark::State& state) const {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_start;
        return state.iterations() ? spent.count() / static_cast<double>(state.iterations()) : 0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

inline void RecordPeer(const benchmark::State& state, const PassClock& clock, const char* name) {
    PeerSeconds()[name] = clock.SecondsPerPass(state);
}

inline void ReportRatio(benchmark::State& state, const PassClock& clock, const char* peer) {
    auto found = PeerSeconds().find(peer);
    if (found == PeerSeconds().end() || found->second <= 0) return;
    state.counters[std::string("x_") + peer] = clock.SecondsPerPass(state) / found->second;
}

}  // namespace benchpeer
