// Mounting an archive of 20,000 members (CPack::AddArchive: the header, the directory read, decoded,
// checked and indexed) beside the floor measured in the same run: a plain read of the same directory
// bytes from the same file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

void BM_PackMount(benchmark::State& state) {
    Archive& archive = TheArchive();
    if (!archive.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    for (auto _ : state) {
        CPack pack;
        if (!pack.AddArchive(archive.path.c_str()) || pack.GetEntries().size() != kMembers) {
            state.SkipWithError("the archive did not mount");
            return;
        }
        benchmark::DoNotOptimize(pack.Find("v_01234.ogg"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_PackMount)->Unit(benchmark::kMillisecond);

// The floor: open the file, read its directory length and the directory itself, nothing more.
void BM_DirectoryRead(benchmark::State& state) {
    Archive& archive = TheArchive();
    if (!archive.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    std::vector<uint8_t> bytes;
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
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_DirectoryRead)->Unit(benchmark::kMillisecond);

}  // namespace
