#pragma once
// CPack: an index of named members drawn from .pac archives, loose files and whole folders, looked up by
// name without regard to case. Filled once, then only read.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/util/list.h"
#include "platform/file.h"

class CHuffman;
class CSlide;
class CZlib;

struct PackEntry {
    char name[64];
    char path[260];  // holding file: the archive, or the loose file itself (a game path)
    uint32_t offset;
    uint32_t size;
    uint32_t packedSize;
    int32_t mode;  // 0 stored, 1 LZSS, 2 Huffman, 3 zlib
};

int HashName(const char* name);  // bucket 0..1023

class CPack {
public:
    enum { BUCKETS = 1024 };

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
    int ReadEntry(PackEntry* entry, uint8_t* buffer);
    int OpenDirect(PackEntry* entry, platform::File& handle);

    CList* GetEntries() { return m_entries; }

private:
    // Names compared with A-Z equal to a-z, as Find compares them.
    struct FoldedHash {
        size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    void Register(PackEntry* entry);

    CList* m_entries = nullptr;
    CList* m_buckets = nullptr;  // BUCKETS lists
    CSlide* m_slide = nullptr;
    CHuffman* m_huffman = nullptr;
    CZlib* m_zlib = nullptr;
    // The first entry registered under each name (the one every bucket walk would find), so that a
    // lookup costs one hash probe however the names crowd the buckets; keyed by the entries' own names.
    std::unordered_map<std::string_view, PackEntry*, FoldedHash, FoldedEqual> m_first;
};
