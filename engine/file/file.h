#pragma once
// CFile: the one byte stream of the program, over a plain file (read or write), a memory block, or a
// member of a pack archive. Game paths are byte strings of the edition's code page with backslashes.

#include <cstdint>

#include "engine/util/base.h"
#include "platform/file.h"

class CPack;

class CFile : public CBase {
public:
    enum { MODE_CLOSED = 0, MODE_HANDLE = 1, MODE_MEMORY = 2 };
    enum { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

    CFile() = default;
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Reading opens the existing file; writing creates a temporary file beside the target that Close
    // moves over it durably (fsync, rename), so a failed write never harms the old file.
    int Open(const char* path, int write = 0);
    // Memory mode over a block the stream does not own; size 0 means unbounded (0xFFFFFFFF bytes: only
    // for blocks the program made itself). Writes go into the block.
    int OpenMemory(const void* block, uint64_t size);
    // Memory mode over a block allocated with new[] that the stream owns and frees.
    int OpenOwnedMemory(uint8_t* block, uint64_t size);
    int OpenPack(CPack* pack, const char* name);
    // 1 on success. For a stream opened for writing, 0 when any write failed or the file could not be
    // made durable: the target then keeps its old contents.
    int Close();

    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    uint32_t WriteDword(uint32_t value);
    uint32_t WriteZeros(uint32_t count);

    int Seek(int32_t offset, int origin);
    uint64_t Tell();
    uint64_t GetSize() const { return m_size; }
    int GetMode() const { return m_mode; }

private:
    // Handle and memory modes keep one signed position, so a seek before the start or past the end is
    // representable and every read there returns 0 bytes.
    platform::File m_handle;
    platform::DurableWriter m_writer;  // a stream opened for writing
    uint64_t m_size = 0;
    int64_t m_position = 0;  // handle mode: absolute file position; memory mode: offset in the block
    uint64_t m_start = 0;
    uint64_t m_end = 0;
    uint8_t* m_memStart = nullptr;
    int m_mode = MODE_CLOSED;
    int m_owned = 0;
    int m_writing = 0;
    int m_writeFailed = 0;
};

// Path helpers on NUL-terminated strings of the edition's code page. A backslash is a separator only
// where it is a single-byte character, never the trail byte of a double-byte one. Destinations hold 260
// bytes (results are cut to 259 on a character boundary); source and destination may be the same.
void GetFileName(char* dest, const char* path);
void GetDirectory(char* dest, const char* path);
void StripFileName(char* path);
void GetExtension(char* dest, const char* path);
void AddExtension(char* dest, const char* path, const char* extension);
void AddBackslash(char* path);
void ChangeExtension(char* dest, const char* path, const char* extension);
void ChangeExtensionInPlace(char* path, const char* extension);
