#pragma once
// CPack: an index of named members drawn from .pac archives, loose files and whole folders, looked up by
// name without regard to case. Filled once, then only read.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

class CHuffman;
class CSlide;
class CZlib;

// One registered member. The name and the holding path belong to the index: an archive's names stay in
// its decoded directory and all its members share one path.
struct PackEntry {
    const char* name;  // at most 63 bytes
    const char* path;  // holding file: the archive, or the loose file itself (a game path, < 260 bytes)
    uint32_t offset;
    uint32_t size;
    uint32_t packedSize;
    int32_t mode;             // 0 stored, 1 LZSS, 2 Huffman, 3 zlib
    PackEntry* nextInBucket;  // the next entry of the same HashName, in registration order
};

int HashName(const char* name);  // bucket 0..1023

class CPack {
public:
    enum { BUCKETS = 1024 };
    // The most bytes a member of one repeated byte value may have: a Huffman stream of a one-leaf tree
    // holds any length in two bytes, so its size is bounded by what such a member can be (an alpha mask
    // of the largest picture), not by its packed size.
    enum : uint32_t { MAX_RUN_MEMBER = 1u << 25 };

    CPack();
    virtual ~CPack();
    CPack(const CPack&) = delete;
    CPack& operator=(const CPack&) = delete;

    int Init();
    void Clear();
    int AddArchive(const char* path);
    int AddDirectory(const char* path);
    int AddFile(const char* path);
    PackEntry* Find(const char* name);
    int GetPath(char* dest, const char* name);
    // Reads and decodes a member into a buffer of at least its size. 0 when the member cannot be read
    // or its size is more than its packed bytes can hold in its storage mode.
    int ReadEntry(PackEntry* entry, uint8_t* buffer);
    // False when the member says more bytes than its packed bytes can hold in its storage mode: such a
    // member is registered (its archive's other members stay readable) but never read.
    static bool SizeFitsPacked(const PackEntry& entry);
    // ReadEntry from the entry's holding file, opened by the caller (a tool that reads every member).
    int ReadEntryFrom(platform::File& file, PackEntry* entry, uint8_t* buffer);
    // A read handle at a stored member's first byte; 0 for another mode or a size past its bytes.
    int OpenDirect(PackEntry* entry, platform::File& handle);

    // Every entry in registration order.
    const std::vector<PackEntry*>& GetEntries() const { return m_entries; }

    // The archives, folders and loose files registered by the Add operations, each by the path it was
    // given, in registration order: where a name is looked for.
    const std::vector<std::string>& GetSources() const { return m_sources; }
    // 1 when an archive or folder of that file name ("Se.pac", A-Z equal to a-z) is registered.
    int IsMounted(const char* fileName) const;
    // The path, as it was given, of the archive or loose file that holds an entry of this index; NULL
    // for another entry.
    const char* GetHolder(const PackEntry* entry) const;

private:
    // One archive's decoded directory (records of 76 bytes, names terminated in place) and its entries.
    struct Archive {
        std::string path;
        std::string given;
        std::unique_ptr<uint8_t[]> records;
        std::unique_ptr<PackEntry[]> entries;
    };
    struct LooseFile {
        std::string name;
        std::string path;
        std::string given;
        PackEntry entry;
    };

    bool DecodeDirectory(Archive& archive, const uint8_t* packed, uint32_t packedLength, uint32_t count,
                         int32_t mode, uint64_t fileSize);
    // AddFile and AddDirectory without naming the path as a source (a folder's own files and folders).
    int AddLooseFile(const char* path);
    int AddFolder(const char* path);
    void GrowTable(size_t more);
    void Register(PackEntry* entry);

    bool m_ready = false;
    std::vector<PackEntry*> m_entries;
    PackEntry* m_bucketFirst[BUCKETS] = {};
    PackEntry* m_bucketLast[BUCKETS] = {};
    // The first entry registered under each name (the one every bucket walk would find), so that a
    // lookup costs one probe however the names crowd the buckets: open addressing, a power of two in
    // size, at most half full.
    std::vector<PackEntry*> m_first;
    size_t m_firstCount = 0;
    std::deque<Archive> m_archives;
    std::deque<LooseFile> m_looseFiles;
    std::vector<std::string> m_sources;
    std::unique_ptr<CSlide> m_slide;
    std::unique_ptr<CHuffman> m_huffman;
    std::unique_ptr<CZlib> m_zlib;
};
