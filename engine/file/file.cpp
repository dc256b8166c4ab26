/*
 * Moves bytes between callers and either a file handle or a memory block, and edits backslash
 * paths. Opening a stream first closes the previous one, and m_mode leaves the closed state only
 * on success; the read, write and seek calls branch on it. A plain file and a directly readable
 * pack member share one scheme, a window from m_start to m_end in absolute file positions, while a
 * coded member is decoded whole into an owned block. Written bytes go to a separate writer, whose
 * outcome is settled in Close.
 */
#include "engine/file/file.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/file/pack.h"
#include "engine/util/endian.h"
#include "platform/codepage.h"

namespace {

const uint64_t kUnboundedSize = 0xFFFFFFFFu;

}  // namespace

CFile::~CFile() {
    // A stream still being written is committed here too, but its result is lost; call Close first
    // to learn of a failure.
    Close();
}

int CFile::Open(const char* path, int write) {
    // Runs before the arguments are checked, so a failed open leaves the stream closed, not on its
    // former file.
    Close();
    if (!path) return 0;
    std::string host = platform::HostPath(path);
    if (write) {
        if (!m_writer.Begin(host)) return 0;
        m_writing = 1;
        m_size = 0;
    } else {
        if (!m_handle.OpenRead(host)) return 0;
        int64_t size = m_handle.Size();
        if (size < 0) {
            m_handle.Close();
            return 0;
        }
        m_size = static_cast<uint64_t>(size);
    }
    m_start = 0;
    m_position = 0;
    m_end = m_size;
    m_mode = MODE_HANDLE;
    return 1;
}

int CFile::OpenMemory(const void* block, uint64_t size) {
    Close();
    if (!block) return 0;
    // The const is dropped because Write stores through this pointer; a caller passing a read-only
    // block must only read.
    m_memStart = static_cast<uint8_t*>(const_cast<void*>(block));
    m_size = size ? size : kUnboundedSize;
    m_position = 0;
    m_mode = MODE_MEMORY;
    return 1;
}

int CFile::OpenOwnedMemory(uint8_t* block, uint64_t size) {
    if (!OpenMemory(block, size)) return 0;
    // OpenMemory turned a size of 0 into the unbounded size; restoring the real one makes an empty
    // block read as empty.
    m_size = size;
    m_owned = 1;
    return 1;
}

int CFile::OpenPack(CPack* pack, const char* name) {
    Close();
    if (!pack || !name) return 0;
    PackEntry* entry = pack->Find(name);
    if (!entry) return 0;
    if (pack->OpenDirect(entry, m_handle)) {
        // The handle's position at this moment becomes the member's first byte: a 50-byte member
        // at 1000 gets the window 1000 to 1050.
        int64_t at = m_handle.Tell();
        if (at < 0) {
            m_handle.Close();
            return 0;
        }
        m_size = entry->size;
        m_start = static_cast<uint64_t>(at);
        m_position = at;
        m_end = m_start + m_size;
        m_mode = MODE_HANDLE;
        return 1;
    }
    // Decoded whole into a block of the member's size (at least one byte, so an empty member has one);
    // only the coded modes are decoded, and a stored member that cannot be opened cannot be read either.
    if (entry->mode < 1 || entry->mode > 3 || !CPack::SizeFitsPacked(*entry)) return 0;
    uint8_t* block = new (std::nothrow) uint8_t[entry->size ? entry->size : 1];
    if (!block) return 0;
    if (!pack->ReadEntry(entry, block)) {
        // The stream owns the block only after OpenOwnedMemory, so Close would not free it here.
        delete[] block;
        return 0;
    }
    return OpenOwnedMemory(block, entry->size);
}

int CFile::Close() {
    int result = 1;
    if (m_writing) {
        // One failed write condemns the whole file: m_writeFailed stays set until this point, even
        // if later writes succeed.
        if (m_writeFailed) {
            m_writer.Abandon();
            result = 0;
        } else if (!m_writer.Commit()) {
            result = 0;
        }
    }
    m_handle.Close();
    // Must come before m_memStart and m_owned are cleared below. Those resets also make a second
    // Close harmless, returning 1.
    if (m_owned) delete[] m_memStart;
    m_memStart = nullptr;
    m_size = 0;
    m_position = 0;
    m_start = 0;
    m_end = 0;
    m_mode = MODE_CLOSED;
    m_owned = 0;
    m_writing = 0;
    m_writeFailed = 0;
    return result;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (!buffer || count == 0) return 0;
    if (m_mode == MODE_HANDLE && !m_writing) {
        // Outside [start, end) nothing is read: no wrap of end - position.
        if (m_position < 0 || static_cast<uint64_t>(m_position) < m_start ||
            static_cast<uint64_t>(m_position) >= m_end)
            return 0;
        // With a window ending at 1050 and the position at 1040, a request for 64 bytes is cut to
        // 10, so reads never run into the next pack member.
        uint64_t left = m_end - static_cast<uint64_t>(m_position);
        if (count > left) count = static_cast<uint32_t>(left);
        int64_t n = m_handle.Read(buffer, count);
        if (n <= 0) {
            // A failed read leaves the position; put the handle back where the stream is.
            m_handle.Seek(static_cast<uint64_t>(m_position));
            return 0;
        }
        m_position += n;
        return static_cast<uint32_t>(n);
    }
    if (m_mode == MODE_MEMORY) {
        if (m_position < 0 || static_cast<uint64_t>(m_position) >= m_size) return 0;
        uint64_t left = m_size - static_cast<uint64_t>(m_position);
        if (count > left) count = static_cast<uint32_t>(left);
        std::memcpy(buffer, m_memStart + m_position, count);
        m_position += count;
        return count;
    }
    return 0;
}

uint32_t CFile::Write(const void* buffer, uint32_t count) {
    if (!buffer || count == 0) return 0;
    if (m_mode == MODE_HANDLE && m_writing) {
        if (!m_writer.Write(buffer, count)) {
            m_writeFailed = 1;
            return 0;
        }
        // While writing, m_size doubles as the write position; m_position stays 0 and Tell reports
        // m_size.
        m_size += count;
        m_end = m_size;
        return count;
    }
    // A memory block never grows: a write past its end is cut short, and the returned count shows
    // it.
    if (m_mode == MODE_MEMORY) {
        if (m_position < 0 || static_cast<uint64_t>(m_position) >= m_size) return 0;
        uint64_t left = m_size - static_cast<uint64_t>(m_position);
        if (count > left) count = static_cast<uint32_t>(left);
        std::memcpy(m_memStart + m_position, buffer, count);
        m_position += count;
        return count;
    }
    return 0;
}

uint8_t CFile::ReadByte() {
    // Stays 0 when nothing can be read, so the end of the stream looks like a zero byte; callers
    // must compare Tell with GetSize to tell them apart.
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t CFile::ReadWord() {
    // Bytes missing at the end of the stream count as zero instead of leaving the value undefined.
    uint8_t b[2] = {0, 0};
    Read(b, 2);
    return ReadLe16(b);
}

uint32_t CFile::ReadDword() {
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    return ReadLe32(b);
}

uint32_t CFile::WriteDword(uint32_t value) {
    uint8_t b[4];
    WriteLe32(b, value);
    return Write(b, 4);
}

uint32_t CFile::WriteZeros(uint32_t count) {
    static const uint8_t zeros[4096] = {};
    uint32_t done = 0;
    while (done < count) {
        // A count of 10000 goes out as 4096, 4096 and 1808 bytes.
        uint32_t piece = count - done < sizeof zeros ? count - done : static_cast<uint32_t>(sizeof zeros);
        uint32_t n = Write(zeros, piece);
        done += n;
        // A short piece means a failed write or a full block; without this exit a Write returning
        // 0 would loop forever.
        if (n < piece) break;
    }
    return done;
}

int CFile::Seek(int32_t offset, int origin) {
    if (m_mode == MODE_CLOSED) return 0;
    // A stream being written only grows; its bytes are committed in order.
    if (m_writing) return 0;
    int64_t base;
    if (m_mode == MODE_HANDLE) {
        // Both ends are absolute here: in a window from 1000 to 1050, an offset of -10 from the
        // end gives 1040, which Tell reports as 40. An unknown origin counts as the current
        // position.
        base = origin == SEEK_FROM_START ? static_cast<int64_t>(m_start)
               : origin == SEEK_FROM_END ? static_cast<int64_t>(m_end)
                                         : m_position;
    } else {
        base = origin == SEEK_FROM_START ? 0
               : origin == SEEK_FROM_END ? static_cast<int64_t>(m_size)
                                         : m_position;
    }
    m_position = base + offset;
    // Positions outside the file read nothing, so the handle only follows positions it can take.
    if (m_mode == MODE_HANDLE && m_position >= 0) m_handle.Seek(static_cast<uint64_t>(m_position));
    return 1;
}

uint64_t CFile::Tell() {
    if (m_mode == MODE_CLOSED) return 0;
    if (m_writing) return m_size;
    int64_t relative = m_mode == MODE_HANDLE ? m_position - static_cast<int64_t>(m_start) : m_position;
    // A position before the start is reported as 0, though the next relative seek still begins
    // from the true negative one.
    return relative < 0 ? 0 : static_cast<uint64_t>(relative);
}

// ---- path helpers ----

namespace {

const size_t kPathCapacity = 260;

bool IsSeparatorAt(const char* path, size_t i) {
    // In double-byte code pages such as 932, the second byte of a character can have the
    // backslash's value.
    return path[i] == '\\' && platform::GetByteType(path, i) == platform::MBTYPE_SINGLE;
}

// Index of the last single-byte character c after the first byte, or npos.
size_t FindLast(const char* path, char c) {
    size_t found = std::string::npos;
    for (size_t i = 0; path[i];) {
        // Whether a byte is a trail byte depends on those before it, hence the scan from the
        // front. A lead byte right before the terminator counts as single, so the step of two
        // cannot jump over the end.
        bool lead = platform::IsLeadByte(static_cast<unsigned char>(path[i])) && path[i + 1];
        if (!lead && i > 0 && path[i] == c) found = i;
        i += lead ? 2 : 1;
    }
    return found;
}

void Store(char* dest, const std::string& text) {
    platform::CopyText(dest, kPathCapacity, text.c_str());
}

bool EqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        // Only ASCII letters are folded; other bytes must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

std::string ExtensionOf(const char* path) {
    // The last "." that has at least one byte after it; the search goes on past separators.
    size_t found = std::string::npos;
    for (size_t i = 0; path[i];) {
        bool lead = platform::IsLeadByte(static_cast<unsigned char>(path[i])) && path[i + 1];
        // "a.tar.gz" yields "gz", while "name." yields nothing because no byte follows its dot.
        if (!lead && i > 0 && path[i] == '.' && path[i + 1]) found = i;
        i += lead ? 2 : 1;
    }
    return found == std::string::npos ? std::string() : std::string(path + found + 1);
}

}  // namespace

void GetFileName(char* dest, const char* path) {
    size_t at = FindLast(path, '\\');
    // "data\x.dat" gives "x.dat". FindLast ignores the first byte, so "\x.dat" comes back whole.
    Store(dest, at == std::string::npos ? std::string(path) : std::string(path + at + 1));
}

void GetDirectory(char* dest, const char* path) {
    size_t at = FindLast(path, '\\');
    // The separator itself is dropped: "data\x.dat" gives "data", and a bare name gives an empty
    // string.
    Store(dest, at == std::string::npos ? std::string() : std::string(path, at));
}

void StripFileName(char* path) {
    // The copy keeps the source intact while the same buffer is overwritten.
    GetDirectory(path, std::string(path).c_str());
}

void GetExtension(char* dest, const char* path) {
    Store(dest, ExtensionOf(path));
}

void AddExtension(char* dest, const char* path, const char* extension) {
    std::string ext = ExtensionOf(path);
    std::string source = path;
    // "Save.DAT" with "dat" stays as it is, and "save" becomes "save.dat". An empty extension on a
    // path without one also matches, so no lone dot is added.
    if (EqualIgnoringCase(ext.c_str(), extension)) {
        Store(dest, source);
    } else {
        Store(dest, source + "." + extension);
    }
}

void AddBackslash(char* path) {
    size_t length = std::strlen(path);
    // The backslash and the terminator need two bytes: length 258 just fits in 260, and 259 is
    // left unchanged. Empty and one-byte paths are left alone too.
    if (length < 2 || length + 2 > kPathCapacity) return;
    if (IsSeparatorAt(path, length - 1)) return;
    path[length] = '\\';
    path[length + 1] = '\0';
}

void ChangeExtension(char* dest, const char* path, const char* extension) {
    size_t dot = FindLast(path, '.');
    if (dot == std::string::npos) {
        AddExtension(dest, std::string(path).c_str(), extension);
        return;
    }
    std::string stem(path, dot);
    // An empty extension removes the dot as well: "a.txt" becomes "a".
    Store(dest, *extension ? stem + "." + extension : stem);
}

void ChangeExtensionInPlace(char* path, const char* extension) {
    ChangeExtension(path, std::string(path).c_str(), extension);
}
