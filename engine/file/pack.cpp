#include "engine/file/pack.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/huffman.h"
#include "engine/file/slide.h"
#include "engine/file/zlib_coder.h"
#include "engine/util/endian.h"
#include "platform/codepage.h"

namespace {

const size_t kHeaderSize = 12;
const size_t kRecordSize = 76;
const size_t kNameSize = 64;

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

namespace {

// Case-blind FNV-1a over a NUL-terminated name.
size_t FoldedHash(const char* name) {
    uint64_t h = 1469598103934665603ull;
    for (const char* p = name; *p; ++p)
        h = (h ^ static_cast<uint8_t>(Fold(*p))) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// The most bytes a member's packed bytes can decode to in its storage mode; a larger size is damage.
// Stored members are their packed bytes. An LZSS flag byte and eight references of two bytes (17 bytes)
// give at most eight copies of 18 bytes. zlib's deflate reaches at most 1,032 bytes a byte (258-byte
// matches in two bits). Huffman spends at least one bit a byte unless its tree is one leaf.
uint64_t ExpansionBound(int32_t mode, uint32_t packed) {
    switch (mode) {
        case 0:
            return packed;
        case 1:
            return static_cast<uint64_t>(packed) * 144 / 17;
        case 2:
            return std::max<uint64_t>(static_cast<uint64_t>(packed) * 8, CPack::MAX_RUN_MEMBER);
        case 3:
            return static_cast<uint64_t>(packed) * 1032;
        default:
            return UINT64_MAX;  // registered, but never read
    }
}

}  // namespace

CPack::CPack() {
    Init();
}

CPack::~CPack() {
    Clear();
}

int CPack::Init() {
    Clear();
    m_slide.reset(new CSlide);
    m_huffman.reset(new CHuffman);
    m_zlib.reset(new CZlib);
    m_ready = true;
    return 1;
}

void CPack::Clear() {
    m_ready = false;
    std::vector<PackEntry*>().swap(m_entries);
    std::vector<PackEntry*>().swap(m_first);
    m_firstCount = 0;
    for (int i = 0; i < BUCKETS; ++i)
        m_bucketFirst[i] = m_bucketLast[i] = nullptr;
    m_archives.clear();
    m_looseFiles.clear();
    m_sources.clear();
    m_slide.reset();
    m_huffman.reset();
    m_zlib.reset();
}

void CPack::GrowTable(size_t more) {
    const size_t wanted = (m_firstCount + more) * 2;
    if (m_first.size() >= wanted) return;
    size_t size = 64;
    while (size < wanted)
        size *= 2;
    std::vector<PackEntry*> table(size, nullptr);
    for (PackEntry* entry : m_first) {
        if (!entry) continue;
        size_t at = FoldedHash(entry->name) & (size - 1);
        while (table[at])
            at = (at + 1) & (size - 1);
        table[at] = entry;
    }
    m_first.swap(table);
}

void CPack::Register(PackEntry* entry) {
    m_entries.push_back(entry);
    const int bucket = HashName(entry->name);
    entry->nextInBucket = nullptr;
    if (m_bucketLast[bucket])
        m_bucketLast[bucket]->nextInBucket = entry;
    else
        m_bucketFirst[bucket] = entry;
    m_bucketLast[bucket] = entry;

    GrowTable(1);
    const size_t mask = m_first.size() - 1;
    for (size_t at = FoldedHash(entry->name) & mask;; at = (at + 1) & mask) {
        if (!m_first[at]) {
            m_first[at] = entry;
            ++m_firstCount;
            return;
        }
        if (EqualIgnoringCase(m_first[at]->name, entry->name)) return;  // an earlier entry of the name stays
    }
}

bool CPack::DecodeDirectory(Archive& archive, const uint8_t* packed, uint32_t packedLength, uint32_t count,
                            int32_t mode, uint64_t fileSize) {
    // Both blocks are sized once and filled as the records are decoded; a record that does not hold up
    // ends the decode there.
    uint8_t* records = new (std::nothrow) uint8_t[static_cast<size_t>(count) * kRecordSize];
    PackEntry* entries = new (std::nothrow) PackEntry[count];
    archive.records.reset(records);
    archive.entries.reset(entries);
    if (!records || !entries) return false;

    const uint32_t kChunk = 256;
    m_huffman->BeginDecode(packed, packedLength);
    for (uint32_t first = 0; first < count; first += kChunk) {
        const uint32_t n = std::min(kChunk, count - first);
        uint8_t* chunk = records + static_cast<size_t>(first) * kRecordSize;
        m_huffman->DecodeMore(chunk, n * static_cast<uint32_t>(kRecordSize));
        // A directory whose records need more bits than it holds is cut short or is not one.
        if (m_huffman->RanPastInput()) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* record = chunk + static_cast<size_t>(i) * kRecordSize;
            PackEntry& entry = entries[first + i];
            entry.offset = ReadLe32(record + 64);
            entry.size = ReadLe32(record + 68);
            entry.packedSize = ReadLe32(record + 72);
            entry.mode = mode;
            entry.path = archive.path.c_str();
            entry.nextInBucket = nullptr;
            char* name = reinterpret_cast<char*>(record);
            if (!std::memchr(name, 0, kNameSize)) name[platform::CutLength(name, kNameSize - 1)] = '\0';
            entry.name = name;
            // A size past what the packed bytes can hold is refused when the member is read, not here:
            // one damaged member does not take the archive's others with it.
            if (static_cast<uint64_t>(entry.offset) + entry.packedSize > fileSize) return false;
        }
    }
    return true;
}

int CPack::AddArchive(const char* path) {
    if (!m_ready || !path) return 0;
    platform::File file;
    if (!file.OpenRead(platform::HostPath(path))) return 0;
    char fullPath[260];
    if (!platform::FullPath(path, fullPath, sizeof fullPath)) return 0;
    int64_t signedSize = file.Size();
    if (signedSize < static_cast<int64_t>(kHeaderSize + 4)) return 0;
    const uint64_t fileSize = static_cast<uint64_t>(signedSize);

    uint8_t header[kHeaderSize];
    if (!ReadExactly(file, header, sizeof header)) return 0;
    if (std::memcmp(header, "PAC", 3) != 0) return 0;
    const uint32_t count = ReadLe32(header + 4);
    const int32_t mode = static_cast<int32_t>(ReadLe32(header + 8));

    uint8_t tail[4];
    if (!file.Seek(fileSize - 4) || !ReadExactly(file, tail, 4)) return 0;
    const uint64_t dirLength = ReadLe32(tail);
    // The directory lies between the header and its length word.
    if (dirLength > fileSize - kHeaderSize - 4) return 0;
    // Every decoded byte costs the Huffman stream at least one bit, so D bytes hold at most 8 D bytes
    // of records (a one-symbol tree would say otherwise, but then every record is the same byte run).
    const uint64_t recordBytes = static_cast<uint64_t>(count) * kRecordSize;
    if (recordBytes > dirLength * 8 || recordBytes > 0xFFFFFFFFu) return 0;

    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[dirLength ? dirLength : 1]);
    if (!packed) return 0;
    if (!file.Seek(fileSize - 4 - dirLength) || !ReadExactly(file, packed.get(), dirLength)) return 0;
    for (uint64_t i = 0; i < dirLength; ++i)
        packed[i] = static_cast<uint8_t>(~packed[i]);

    // Checked whole before anything is registered: a bad record rejects the archive.
    m_archives.emplace_back();
    Archive& archive = m_archives.back();
    archive.path = fullPath;
    archive.given = path;
    if (count > 0 &&
        !DecodeDirectory(archive, packed.get(), static_cast<uint32_t>(dirLength), count, mode, fileSize)) {
        m_archives.pop_back();
        return 0;
    }
    m_entries.reserve(m_entries.size() + count);
    GrowTable(count);
    for (uint32_t i = 0; i < count; ++i)
        Register(&archive.entries[i]);
    m_sources.push_back(path);
    return 1;
}

int CPack::AddFile(const char* path) {
    if (!AddLooseFile(path)) return 0;
    m_sources.push_back(path);
    return 1;
}

int CPack::AddLooseFile(const char* path) {
    if (!m_ready || !path) return 0;
    std::string host = platform::HostPath(path);
    platform::File file;
    if (!platform::FileExists(host) || !file.OpenRead(host)) return 0;
    int64_t size = file.Size();
    if (size < 0) return 0;
    char fullPath[260];
    if (!platform::FullPath(path, fullPath, sizeof fullPath)) return 0;
    char name[260];
    GetFileName(name, fullPath);
    char field[kNameSize];
    platform::CopyText(field, sizeof field, name);
    m_looseFiles.emplace_back();
    LooseFile& loose = m_looseFiles.back();
    loose.name = field;
    loose.path = fullPath;
    loose.given = path;
    PackEntry& entry = loose.entry;
    entry.name = loose.name.c_str();
    entry.path = loose.path.c_str();
    entry.offset = 0;
    // The record is 32-bit: a larger file is served as its first 4 GiB - 1 bytes.
    entry.size = size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    entry.packedSize = entry.size;
    entry.mode = 0;
    entry.nextInBucket = nullptr;
    Register(&entry);
    return 1;
}

int CPack::AddDirectory(const char* path) {
    if (!AddFolder(path)) return 0;
    m_sources.push_back(path);
    return 1;
}

int CPack::AddFolder(const char* path) {
    if (!m_ready || !path) return 0;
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
            if (name[0] != '.') AddFolder(child.c_str());
        } else {
            AddLooseFile(child.c_str());
        }
    }
    return 1;
}

int CPack::IsMounted(const char* fileName) const {
    if (!fileName) return 0;
    for (const std::string& source : m_sources) {
        // Parted by backslashes as game paths are, or by slashes as host paths are ('/' is never the
        // trail byte of a double-byte character).
        std::vector<char> name(source.size() + 1);
        GetFileName(name.data(), source.c_str());
        const char* last = std::strrchr(name.data(), '/');
        if (EqualIgnoringCase(last ? last + 1 : name.data(), fileName)) return 1;
    }
    return 0;
}

const char* CPack::GetHolder(const PackEntry* entry) const {
    if (!entry) return nullptr;
    for (const Archive& archive : m_archives) {
        if (entry->path == archive.path.c_str()) return archive.given.c_str();
    }
    for (const LooseFile& loose : m_looseFiles) {
        if (entry == &loose.entry) return loose.given.c_str();
    }
    return nullptr;
}

PackEntry* CPack::Find(const char* name) {
    if (!m_ready || !name || m_first.empty()) return nullptr;
    const size_t mask = m_first.size() - 1;
    for (size_t at = FoldedHash(name) & mask; m_first[at]; at = (at + 1) & mask) {
        if (EqualIgnoringCase(m_first[at]->name, name)) return m_first[at];
    }
    return nullptr;
}

int CPack::GetPath(char* dest, const char* name) {
    if (!m_ready || !name) return 0;
    for (PackEntry* entry = m_bucketFirst[HashName(name)]; entry; entry = entry->nextInBucket) {
        if (entry->mode == 0 && EqualIgnoringCase(entry->name, name)) {
            platform::CopyText(dest, 260, entry->path);
            return 1;
        }
    }
    return 0;
}

bool CPack::SizeFitsPacked(const PackEntry& entry) {
    return entry.size <= ExpansionBound(entry.mode, entry.packedSize);
}

int CPack::ReadEntry(PackEntry* entry, uint8_t* buffer) {
    if (!m_ready || !entry || !buffer) return 0;
    platform::File file;
    if (!file.OpenRead(platform::HostPath(entry->path))) return 0;
    return ReadEntryFrom(file, entry, buffer);
}

int CPack::ReadEntryFrom(platform::File& file, PackEntry* entry, uint8_t* buffer) {
    if (!m_ready || !entry || !buffer) return 0;
    if (entry->mode < 0 || entry->mode > 3) return 0;
    if (!SizeFitsPacked(*entry)) return 0;
    if (!file.Seek(entry->offset)) return 0;
    // The holding file may have changed since it was registered: a short read fails.
    if (entry->mode == 0) return ReadExactly(file, buffer, entry->size) ? 1 : 0;

    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[entry->packedSize ? entry->packedSize : 1]);
    if (!packed) return 0;
    if (!ReadExactly(file, packed.get(), entry->packedSize)) return 0;
    if (entry->mode == 1) {
        // A short stream yields what it holds; the decoder zeroes the rest.
        m_slide->Decode(buffer, entry->size, packed.get(), entry->packedSize);
    } else if (entry->mode == 2) {
        // The bound of the stream's own tree: its shortest code, or any run up to MAX_RUN_MEMBER.
        const uint64_t bound = m_huffman->DecodeBound(packed.get(), entry->packedSize);
        if (entry->size > (bound == UINT64_MAX ? uint64_t{MAX_RUN_MEMBER} : bound)) return 0;
        m_huffman->Decode(buffer, entry->size, packed.get(), entry->packedSize);
    } else {
        bool ok = false;
        uint32_t produced = m_zlib->Uncompress(buffer, entry->size, packed.get(), entry->packedSize, &ok);
        if (!ok) return 0;
        if (produced < entry->size) std::memset(buffer + produced, 0, entry->size - produced);
    }
    return 1;
}

int CPack::OpenDirect(PackEntry* entry, platform::File& handle) {
    handle.Close();
    if (!entry || entry->mode != 0 || !SizeFitsPacked(*entry)) return 0;
    if (!handle.OpenRead(platform::HostPath(entry->path)) || !handle.Seek(entry->offset)) {
        handle.Close();
        return 0;
    }
    return 1;
}
