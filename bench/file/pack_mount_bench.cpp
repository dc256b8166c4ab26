// Mounting an archive of 20,000 members (CPack::AddArchive: the header, the directory read, decoded,
// checked and indexed) beside its peer in the same run: the same directory bytes read from the same
// file and the members' names indexed in a hash map (each name lower-cased, with its offset and size),
// the least any case-blind index of the archive does. The floor, the read alone, is a second row. Each
// prints x_PEER (the mount's time over the peer's).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/file/pack.h"
#include "engine/util/endian.h"
#include "platform/file.h"
#include "tools/pac/pac_writer.h"

namespace {

const int kMembers = 20000;

// One archive in a temporary folder, removed when the run ends.
struct Archive {
    std::string folder;
    std::string path;
    std::vector<std::string> names;
    bool written = false;

    Archive() {
        char name[] = "/tmp/zeral-bench-mount-XXXXXX";
        if (!mkdtemp(name)) return;
        folder = name;
        path = folder + "/bench.pac";
        static const char* const kFormats[] = {"bg%04d.bmp", "ev%04d_a.png", "v_%05d.ogg", "se%04d.wav",
                                               "s%04d.bin"};
        std::vector<pac::Member> members;
        for (int i = 0; i < kMembers; ++i) {
            char member[64];
            std::snprintf(member, sizeof member, kFormats[i % 5], i / 5);
            members.push_back({member, {static_cast<uint8_t>(i), 2, 3}});
            names.push_back(member);
        }
        std::string error;
        written = pac::WriteArchive(path, members, pac::Options(), &error);
    }
    ~Archive() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

Archive& TheArchive() {
    static Archive archive;
    return archive;
}

// The floor: open the file, read its directory length and the directory itself, nothing more.
// The directory's bytes read from the archive; false when it cannot be read.
bool ReadDirectory(const Archive& archive, std::vector<uint8_t>& bytes) {
    platform::File file;
    uint8_t tail[4];
    if (!file.OpenRead(archive.path) || !file.Seek(static_cast<uint64_t>(file.Size()) - 4) ||
        file.Read(tail, 4) != 4)
        return false;
    const uint64_t length = ReadLe32(tail);
    bytes.resize(length);
    return file.Seek(static_cast<uint64_t>(file.Size()) - 4 - length) &&
           file.Read(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

struct IndexEntry {
    uint32_t offset, size;
};

// The peer: the directory read, then every member's name lower-cased into a hash map with its place.
void BM_ReadAndIndexPeer(benchmark::State& state) {
    Archive& archive = TheArchive();
    if (!archive.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    std::vector<uint8_t> bytes;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        if (!ReadDirectory(archive, bytes)) {
            state.SkipWithError("cannot read the directory");
            return;
        }
        std::unordered_map<std::string, IndexEntry> index;
        index.reserve(archive.names.size());
        uint32_t offset = 0;
        for (const std::string& name : archive.names) {
            std::string lower = name;
            for (char& c : lower)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            index.emplace(std::move(lower), IndexEntry{offset, 3});
            offset += 3;
        }
        benchmark::DoNotOptimize(index.find("v_01234.ogg"));
    }
    benchpeer::RecordPeer(state, clock, "read_and_index");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_ReadAndIndexPeer)->Unit(benchmark::kMillisecond);

void BM_DirectoryRead(benchmark::State& state) {
    Archive& archive = TheArchive();
    if (!archive.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    std::vector<uint8_t> bytes;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        platform::File file;
        uint8_t tail[4];
        if (!file.OpenRead(archive.path) || !file.Seek(static_cast<uint64_t>(file.Size()) - 4) ||
            file.Read(tail, 4) != 4) {
            state.SkipWithError("cannot read the archive");
            return;
        }
        const uint64_t length = ReadLe32(tail);
        bytes.resize(length);
        if (!file.Seek(static_cast<uint64_t>(file.Size()) - 4 - length) ||
            file.Read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
            state.SkipWithError("cannot read the directory");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    benchpeer::RecordPeer(state, clock, "read");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_DirectoryRead)->Unit(benchmark::kMillisecond);

void BM_PackMount(benchmark::State& state) {
    Archive& archive = TheArchive();
    if (!archive.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    benchpeer::PassClock clock;
    for (auto _ : state) {
        CPack pack;
        if (!pack.AddArchive(archive.path.c_str()) || pack.GetEntries().size() != kMembers) {
            state.SkipWithError("the archive did not mount");
            return;
        }
        benchmark::DoNotOptimize(pack.Find("v_01234.ogg"));
    }
    benchpeer::ReportRatio(state, clock, "read_and_index");
    benchpeer::ReportRatio(state, clock, "read");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_PackMount)->Unit(benchmark::kMillisecond);

}  // namespace
