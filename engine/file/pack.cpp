#include "engine/file/pack.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/huffman.h"
#include "engine/file/slide.h"
#include "engine/file/zlib_coder.h"
#include "platform/codepage.h"

namespace {

const size_t kHeaderSize = 12;
const size_t kRecordSize = 76;
const size_t kNameSize = 64;

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// Reads exactly count bytes, or fails.
bool ReadExactly(platform::File& file, void* buffer, size_t count) {
    return file.Read(buffer, count) == static_cast<int64_t>(count);
}

}  // namespace

int HashName(const char* name) {
    uint16_t value = 0;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        value = static_cast<uint16_t>(value ^ static_cast<uint16_t>(static_cast<int8_t>(c) * 8));
    }
    return value & 0x3FF;
}

size_t CPack::FoldedHash::operator()(std::string_view name) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(Fold(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool CPack::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

CPack::CPack() {
    Init();
}

CPack::~CPack() {
    Clear();
}

int CPack::Init() {
    Clear();
    m_slide = new CSlide;
    m_huffman = new CHuffman;
    m_zlib = new CZlib;
    m_buckets = new CList[BUCKETS];
    m_entries = new CList;
    return 1;
}

void CPack::Clear() {
    m_first.clear();
    if (m_entries) {
        for (void* p = m_entries->GetFirst(); p; p = m_entries->GetNext())
            delete static_cast<PackEntry*>(p);
        delete m_entries;
        m_entries = nullptr;
    }
    delete[] m_buckets;
    m_buckets = nullptr;
    delete m_slide;
    m_slide = nullptr;
    delete m_huffman;
    m_huffman = nullptr;
    delete m_zlib;
    m_zlib = nullptr;
}

void CPack::Register(PackEntry* entry) {
    m_entries->AddTail(entry);
    m_buckets[HashName(entry->name)].AddTail(entry);
    m_first.emplace(std::string_view(entry->name), entry);  // an earlier entry of the name stays
}

int CPack::AddArchive(const char* path) {
    if (!m_entries || !path) return 0;
    platform::File file;
    if (!file.OpenRead(platform::HostPath(path))) return 0;
    PackEntry proto = {};
    if (!platform::FullPath(path, proto.path, sizeof proto.path)) return 0;
    int64_t signedSize = file.Size();
    if (signedSize < static_cast<int64_t>(kHeaderSize + 4)) return 0;
    const uint64_t fileSize = static_cast<uint64_t>(signedSize);

    uint8_t header[kHeaderSize];
    if (!ReadExactly(file, header, sizeof header)) return 0;
    if (std::memcmp(header, "PAC", 3) != 0) return 0;
    const uint32_t count = ReadLe32(header + 4);
    proto.mode = static_cast<int32_t>(ReadLe32(header + 8));

    uint8_t tail[4];
    if (!file.Seek(fileSize - 4) || !ReadExactly(file, tail, 4)) return 0;
    const uint64_t dirLength = ReadLe32(tail);
    // The directory lies between the header and its length word.
    if (dirLength > fileSize - kHeaderSize - 4) return 0;
    // Every decoded byte costs the Huffman stream at least one bit, so D bytes hold at most 8 D bytes
    // of records (a one-symbol tree would say otherwise, but then every record is the same byte run).
    const uint64_t recordBytes = static_cast<uint64_t>(count) * kRecordSize;
    if (recordBytes > dirLength * 8 || recordBytes > 0xFFFFFFFFu) return 0;

    // A damaged directory can still ask for a lot of memory; running out rejects the archive.
    std::vector<PackEntry> found;
    try {
        std::vector<uint8_t> packed(static_cast<size_t>(dirLength));
        if (!file.Seek(fileSize - 4 - dirLength) || !ReadExactly(file, packed.data(), packed.size()))
            return 0;
        for (uint8_t& b : packed)
            b = static_cast<uint8_t>(~b);
        std::vector<uint8_t> records(static_cast<size_t>(recordBytes));
        if (count > 0) {
            m_huffman->Decode(records.data(), static_cast<uint32_t>(recordBytes), packed.data(),
                              static_cast<uint32_t>(packed.size()));
        }

        // Checked whole before anything is registered: a bad record rejects the archive.
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = records.data() + static_cast<size_t>(i) * kRecordSize;
            PackEntry entry = proto;
            char name[kNameSize + 1];
            std::memcpy(name, record, kNameSize);
            name[kNameSize] = '\0';
            platform::CopyText(entry.name, sizeof entry.name, name);
            entry.offset = ReadLe32(record + 64);
            entry.size = ReadLe32(record + 68);
            entry.packedSize = ReadLe32(record + 72);
            uint64_t extent = entry.packedSize;
            if (entry.mode == 0 && entry.size > extent)
                extent = entry.size;  // stored members are read size long
            if (static_cast<uint64_t>(entry.offset) + extent > fileSize) return 0;
            found.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const PackEntry& entry : found)
        Register(new PackEntry(entry));
    return 1;
}

int CPack::AddFile(const char* path) {
    if (!m_entries || !path) return 0;
    std::string host = platform::HostPath(path);
    platform::File file;
    if (!platform::FileExists(host) || !file.OpenRead(host)) return 0;
    int64_t size = file.Size();
    if (size < 0) return 0;
    PackEntry* entry = new PackEntry();
    if (!platform::FullPath(path, entry->path, sizeof entry->path)) {
        delete entry;
        return 0;
    }
    char name[260];
    GetFileName(name, entry->path);
    platform::CopyText(entry->name, sizeof entry->name, name);
    entry->offset = 0;
    // The record is 32-bit: a larger file is served as its first 4 GiB - 1 bytes.
    entry->size = size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    entry->packedSize = entry->size;
    entry->mode = 0;
    Register(entry);
    return 1;
}

int CPack::AddDirectory(const char* path) {
    if (!m_entries || !path) return 0;
    std::vector<platform::FolderEntry> listing;
    if (!platform::ListFolder(platform::HostPath(path), listing)) return 0;
    char folder[260];
    platform::CopyText(folder, sizeof folder, path);
    AddBackslash(folder);
    for (const platform::FolderEntry& item : listing) {
        std::string name;
        // A name that the code page cannot spell cannot be asked for by the game either.
        if (!platform::FromUtf8Exact(item.name, name)) continue;
        std::string child = std::string(folder) + name;
        if (child.size() >= 260) continue;
        if (item.isFolder) {
            if (name[0] != '.') AddDirectory(child.c_str());
        } else {
            AddFile(child.c_str());
        }
    }
    return 1;
}

PackEntry* CPack::Find(const char* name) {
    if (!m_buckets || !name) return nullptr;
    auto found = m_first.find(std::string_view(name));
    return found == m_first.end() ? nullptr : found->second;
}

int CPack::GetPath(char* dest, const char* name) {
    if (!m_buckets || !name) return 0;
    CList& bucket = m_buckets[HashName(name)];
    for (void* p = bucket.GetFirst(); p; p = bucket.GetNext()) {
        PackEntry* entry = static_cast<PackEntry*>(p);
        if (entry->mode == 0 && EqualIgnoringCase(entry->name, name)) {
            std::memcpy(dest, entry->path, sizeof entry->path);
            return 1;
        }
    }
    return 0;
}

int CPack::ReadEntry(PackEntry* entry, uint8_t* buffer) {
    if (!m_entries || !entry || !buffer) return 0;
    if (entry->mode < 0 || entry->mode > 3) return 0;
    platform::File file;
    if (!file.OpenRead(platform::HostPath(entry->path)) || !file.Seek(entry->offset)) return 0;
    // The holding file may have changed since it was registered: a short read fails.
    if (entry->mode == 0) return ReadExactly(file, buffer, entry->size) ? 1 : 0;

    uint8_t* packed = new (std::nothrow) uint8_t[entry->packedSize ? entry->packedSize : 1];
    if (!packed) return 0;
    int result = 1;
    if (!ReadExactly(file, packed, entry->packedSize)) {
        result = 0;
    } else if (entry->mode == 1) {
        // A short stream yields what it holds; the decoder zeroes the rest.
        m_slide->Decode(buffer, entry->size, packed, entry->packedSize);
    } else if (entry->mode == 2) {
        m_huffman->Decode(buffer, entry->size, packed, entry->packedSize);
    } else {
        bool ok = false;
        uint32_t produced = m_zlib->Uncompress(buffer, entry->size, packed, entry->packedSize, &ok);
        if (!ok) {
            result = 0;
        } else if (produced < entry->size) {
            std::memset(buffer + produced, 0, entry->size - produced);
        }
    }
    delete[] packed;
    return result;
}

int CPack::OpenDirect(PackEntry* entry, platform::File& handle) {
    handle.Close();
    if (!entry || entry->mode != 0) return 0;
    if (!handle.OpenRead(platform::HostPath(entry->path)) || !handle.Seek(entry->offset)) {
        handle.Close();
        return 0;
    }
    return 1;
}
