#pragma once
// Writing .pac archives for the content tools and the tests: members in any of the four storage modes,
// and deliberately broken archives for the readers' negative tests. Listing and extracting go through
// the engine's own reader (CPack), so what the tool shows is what the game sees.

#include <cstdint>
#include <string>
#include <vector>

namespace pac {

enum { MODE_STORED = 0, MODE_LZSS = 1, MODE_HUFFMAN = 2, MODE_ZLIB = 3 };

struct Member {
    std::string name;  // in the code page, at most 63 bytes
    std::vector<uint8_t> data;
};

// Ways to break an archive on purpose.
enum Fault {
    FAULT_NONE,
    FAULT_BAD_MAGIC,         // "PAK" instead of "PAC"
    FAULT_ODD_FOURTH_BYTE,   // "PAC" followed by 0xEE: still a good archive
    FAULT_TOO_SHORT,         // only the first 15 bytes of the archive
    FAULT_DIRECTORY_LENGTH,  // D one byte longer than the file can hold
    FAULT_COUNT_TOO_LARGE,   // a member count whose records the directory cannot hold
    FAULT_MEMBER_PAST_END,   // the last member's packed size reaches one byte past the end of the file
    FAULT_MEMBER_AT_END,     // the same, up to the last byte of the file: still a good archive
    FAULT_NAME_WITHOUT_NUL,  // the first member's name fills all 64 bytes ('_' after the name)
    FAULT_TRUNCATED_MEMBER,  // the first member's packed data holds only its first half
    FAULT_CORRUPT_MEMBER,    // every byte of the first member's packed data after the second complemented
    FAULT_OVERSIZED_MEMBER,  // the first member's size says 0xFFFFFF, whatever its packed data holds
    FAULT_COUNT_ONE_MORE,    // a member count one more than the directory's records
};

struct Options {
    int mode = MODE_STORED;
    Fault fault = FAULT_NONE;
};

// The packed form of data in a storage mode.
std::vector<uint8_t> EncodeMember(int mode, const std::vector<uint8_t>& data);

// The bytes of a whole archive. False (and a one-line reason) when a member cannot be stored: a name
// that is empty or too long, an unknown mode, or an archive past 4 GiB.
bool BuildArchive(const std::vector<Member>& members, const Options& options, std::vector<uint8_t>& out,
                  std::string* error);
// BuildArchive written durably to a host path.
bool WriteArchive(const std::string& hostPath, const std::vector<Member>& members, const Options& options,
                  std::string* error);

// The command's three operations on host paths. Each fails with a one-line reason.
bool CreateFromFiles(const std::string& archive, const std::vector<std::string>& files, int mode,
                     std::string* error);
// One line per member in directory order: name (UTF-8), offset, size, packed size.
bool ListArchive(const std::string& archive, std::vector<std::string>& lines, std::string* error);
// Every member, decoded, into the folder (made when missing) under its name (UTF-8), with one flush of
// the folder at the end. Fails before writing anything when a name does not convert to UTF-8 and back
// exactly, is not a plain file name (empty, "." or "..", or with a separator), or two names would be
// written as one host file. Of two members with one name (without regard to case) the first is written,
// as the game would find it, and a notice says that the second was skipped. A member whose size is more
// than its packed bytes can hold is not written: the others are, and the result is false with one line
// of the error for each such member.
bool ExtractArchive(const std::string& archive, const std::string& folder, std::string* error,
                    std::vector<std::string>* notices = nullptr);

}  // namespace pac
