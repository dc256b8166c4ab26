// The archive reader on arbitrary files: the input becomes an archive on disk, is indexed, and every
// member is read and decoded, directly and through the byte stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/file/file.h"
#include "engine/file/pack.h"

namespace {

const std::string& ArchivePath() {
    static const std::string path = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm) + "/zeral-fuzz-pack-" + std::to_string(getpid()) + ".pac";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ArchivePath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    bool written = std::fwrite(data, 1, size, out) == size;
    written = std::fclose(out) == 0 && written;
    if (!written) return 0;

    CPack pack;
    if (pack.AddArchive(path.c_str())) {
        // Every member, whatever it claims: one whose size is more than its packed bytes can hold is
        // registered but refused before anything is read or allocated for it.
        for (PackEntry* entry : pack.GetEntries()) {
            if (entry->mode < 0 || entry->mode > 3) continue;  // registered, never read
            if (!CPack::SizeFitsPacked(*entry)) {
                uint8_t none[1];
                if (pack.ReadEntry(entry, none)) std::abort();
                CFile stream;
                if (pack.Find(entry->name) == entry && stream.OpenPack(&pack, entry->name)) std::abort();
                continue;
            }
            std::unique_ptr<uint8_t[]> buffer(new uint8_t[entry->size + 1ull]);
            pack.ReadEntry(entry, buffer.get());
            if (pack.Find(entry->name) != entry) continue;  // a later duplicate: the stream opens the first
            CFile stream;
            if (stream.OpenPack(&pack, entry->name)) {
                uint8_t chunk[256];
                while (stream.Read(chunk, sizeof chunk) > 0) {
                }
                stream.Seek(-1, CFile::SEEK_FROM_END);
                stream.ReadDword();
            }
        }
    }
    unlink(path.c_str());
    return 0;
}
