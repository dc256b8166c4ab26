// CPack::Find over an index of 20,000 members (one archive), beside a hash map of the same lower-cased
// names measured in the same run. The names are those of a game's content: pictures, voices, scripts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/file/pack.h"
#include "tools/pac/pac_writer.h"

namespace {

const int kMembers = 20000;

std::vector<std::string> MakeNames() {
    static const char* const kFormats[] = {"bg%04d.bmp", "ev%04d_a.png", "v_%05d.ogg", "se%04d.wav",
                                           "s%04d.bin"};
    std::vector<std::string> names;
    for (int i = 0; i < kMembers; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, kFormats[i % 5], i / 5);
        names.push_back(name);
    }
    return names;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

// The index, built once from an archive written to a temporary folder.
struct Index {
    std::vector<std::string> names;
    std::vector<std::string> upper;  // the same names as a script might spell them
    std::vector<std::string> missing;
    CPack pack;
    std::unordered_map<std::string, int> map;

    Index() : names(MakeNames()) {
        char folder[] = "/tmp/zeral-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        std::vector<pac::Member> members;
        for (const std::string& name : names)
            members.push_back({name, {1, 2, 3}});
        std::string archive = std::string(folder) + "/bench.pac";
        std::string error;
        bool written = pac::WriteArchive(archive, members, pac::Options(), &error);
        if (written) pack.AddArchive(archive.c_str());
        std::filesystem::remove_all(folder);
        for (size_t i = 0; i < names.size(); ++i) {
            upper.push_back(Upper(names[i]));
            missing.push_back("zz" + names[i]);
            map.emplace(Lower(names[i]), static_cast<int>(i));
        }
    }
};

Index& TheIndex() {
    static Index index;
    return index;
}

// Names are asked in a scattered order, as a game asks for its content.
size_t Next(size_t i) {
    return (i + 7919) % kMembers;
}

void BM_PackFind(benchmark::State& state) {
    Index& index = TheIndex();
    if (index.pack.GetEntries().size() != static_cast<size_t>(kMembers)) {
        state.SkipWithError("the index was not built");
        return;
    }
    const std::vector<std::string>& asked = state.range(0) == 0   ? index.names
                                            : state.range(0) == 1 ? index.upper
                                                                  : index.missing;
    size_t i = 0;
    size_t found = 0;
    for (auto _ : state) {
        PackEntry* entry = index.pack.Find(asked[i].c_str());
        found += entry != nullptr;
        benchmark::DoNotOptimize(entry);
        i = Next(i);
    }
    if (state.range(0) != 2 && found != static_cast<size_t>(state.iterations()))
        state.SkipWithError("not found");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel(state.range(0) == 0 ? "as registered" : state.range(0) == 1 ? "other case" : "missing");
}
BENCHMARK(BM_PackFind)->Arg(0)->Arg(1)->Arg(2);

// The peer: a hash map of lower-cased names, lower-casing each asked name as a case-blind lookup must.
void BM_HashMapFind(benchmark::State& state) {
    Index& index = TheIndex();
    const std::vector<std::string>& asked = state.range(0) == 0   ? index.names
                                            : state.range(0) == 1 ? index.upper
                                                                  : index.missing;
    size_t i = 0;
    for (auto _ : state) {
        auto it = index.map.find(Lower(asked[i]));
        benchmark::DoNotOptimize(it);
        i = Next(i);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel(state.range(0) == 0 ? "as registered" : state.range(0) == 1 ? "other case" : "missing");
}
BENCHMARK(BM_HashMapFind)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
