/*
 * Builds .pac archives in memory, writes them to disk, and lists or extracts existing ones through
 * CPack. An archive is laid out as four magic bytes, a member count, the storage mode, the packed
 * members, a directory of fixed-size records, and the directory's stored length. CreateFromFiles
 * turns host files into members and passes them through WriteArchive to BuildArchive, which
 * encodes each member and applies the requested fault. ListArchive and ExtractArchive both load
 * the directory first; extraction then plans its file names before it decodes and writes members.
 * Failures travel back as false with a reason in the caller's error string.
 */
#include "tools/pac/pac_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "engine/file/huffman.h"
#include "engine/file/pack.h"
#include "engine/file/slide.h"
#include "engine/file/zlib_coder.h"
#include "engine/util/endian.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace pac {

namespace {

// A directory record: 64 bytes of name, then offset, size and packed size as 32-bit little-endian
// values at 64, 68 and 72, so 64 + 3 * 4 = 76.
const size_t kRecordSize = 76;
const size_t kNameSize = 64;

// Reserves the coder's worst case, then trims to the count Encode returns. It packs members in
// MODE_HUFFMAN and also the directory, whatever the mode. The length is cast to 32 bits, so data
// must stay below 4 GiB.
std::vector<uint8_t> HuffmanEncode(const std::vector<uint8_t>& data) {
    uint32_t length = static_cast<uint32_t>(data.size());
    std::vector<uint8_t> out(CHuffman::EncodeCapacity(length));
    CHuffman coder;
    uint32_t stored = coder.Encode(out.data(), static_cast<uint32_t>(out.size()), data.data(), length);
    out.resize(stored);
    return out;
}

// Returns false so that callers can store the reason and leave in one statement; a null error just
// drops the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The game path of a host path: the code page's spelling of its UTF-8 names.
std::string GamePath(const std::string& hostPath) {
    return platform::FromUtf8(hostPath);
}

// Cuts at the last '/': "a/b.txt" gives "b.txt", and a path without a slash comes back whole.
std::string BaseName(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Checks a member name in the code page's bytes, rejecting both kinds of slash.
bool IsPlainName(const char* name) {
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (size_t i = 0; name[i]; ++i) {
        // A trail byte may have the value of a backslash (0x83 0x5C is one character in code page
        // 932), so a lead byte and its trail are stepped over together. A lead byte right before
        // the NUL counts as a single byte; otherwise the loop would step past the terminator.
        bool lead = platform::IsLeadByte(static_cast<unsigned char>(name[i])) && name[i + 1];
        if (lead) {
            ++i;
        } else if (name[i] == '\\' || name[i] == '/') {
            return false;
        }
    }
    return true;
}

// The same check on the converted name. An embedded NUL is refused because open takes a C string
// and would cut the name there.
bool IsPlainHostName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A-Z as a-z, the way the game compares member names.
std::string FoldName(const char* name) {
    // The result serves only as a key for finding duplicates; files are written under the unfolded
    // name.
    std::string out(name);
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// A plain write: never through a symbolic link that stands where the file goes.
bool WritePlainFile(const std::string& path, const uint8_t* data, size_t size) {
    // O_NOFOLLOW makes open fail if the last part of the path is a symbolic link. An existing
    // regular file is truncated and replaced.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && size > 0) {
        ssize_t n = write(fd, data, size);
        // An interrupted write moved no bytes, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress. A short write
        // advances data and goes round for the rest.
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    // close comes first in the expression so that the descriptor is released even after a failed
    // write, and an error reported by close also fails the file.
    return close(fd) == 0 && ok;
}

bool SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // syncfs flushes the whole file system holding the folder, which covers every file just
    // written there with one call.
    bool ok = syncfs(fd) == 0;
    return close(fd) == 0 && ok;
}

bool LoadArchive(CPack& pack, const std::string& archive, std::string* error) {
    // Tested apart from AddArchive so that a missing file and a malformed one give different
    // reasons.
    if (!platform::FileExists(archive)) return Fail(error, "cannot open " + archive);
    if (!pack.AddArchive(GamePath(archive).c_str())) return Fail(error, archive + " is not a valid archive");
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeMember(int mode, const std::vector<uint8_t>& data) {
    switch (mode) {
        case MODE_LZSS:
            return SlideEncode(data.data(), static_cast<uint32_t>(data.size()));
        case MODE_HUFFMAN:
            return HuffmanEncode(data);
        case MODE_ZLIB:
            return ZlibCompress(data.data(), static_cast<uint32_t>(data.size()));
        default:
            // MODE_STORED lands here, as does any unknown mode; BuildArchive rejects unknown modes
            // before calling.
            return data;
    }
}

bool BuildArchive(const std::vector<Member>& members, const Options& options, std::vector<uint8_t>& out,
                  std::string* error) {
    out.clear();
    // Checked before any byte is added, so an unknown mode leaves out empty. Later failures leave
    // a partial archive in out, which the caller must discard.
    if (options.mode < MODE_STORED || options.mode > MODE_ZLIB) return Fail(error, "unknown storage mode");
    out = {'P', 'A', 'C', 0};
    if (options.fault == FAULT_BAD_MAGIC) out[2] = 'K';
    if (options.fault == FAULT_ODD_FOURTH_BYTE) out[3] = 0xEE;
    uint32_t count = static_cast<uint32_t>(members.size());
    uint32_t countField = count;
    if (options.fault == FAULT_COUNT_TOO_LARGE) countField = 0xFFFFFFFFu;
    if (options.fault == FAULT_COUNT_ONE_MORE) countField = count + 1;
    AppendLe32(out, countField);
    AppendLe32(out, static_cast<uint32_t>(options.mode));

    // Zero filled, so that a name of at most 63 bytes is followed by at least one NUL.
    std::vector<uint8_t> records(members.size() * kRecordSize, 0);
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& member = members[i];
        if (member.name.empty() || member.name.size() >= kNameSize)
            return Fail(error, "member name must be 1 to 63 bytes: " + member.name);
        std::vector<uint8_t> packed = EncodeMember(options.mode, member.data);
        if (i == 0 && options.fault == FAULT_TRUNCATED_MEMBER) packed.resize(packed.size() / 2);
        if (i == 0 && options.fault == FAULT_CORRUPT_MEMBER) {
            for (size_t k = 2; k < packed.size(); ++k)
                packed[k] = static_cast<uint8_t>(~packed[k]);
        }
        // Keeps the end of the packed data below 2^32, so the casts of offset and packed size
        // further down lose nothing.
        if (out.size() + packed.size() > 0xFFFFFFFFull - 16)
            return Fail(error, "archive would pass 4 GiB at member " + member.name);
        uint8_t* record = records.data() + i * kRecordSize;
        std::memcpy(record, member.name.data(), member.name.size());
        if (i == 0 && options.fault == FAULT_NAME_WITHOUT_NUL) {
            std::memset(record + member.name.size(), '_', kNameSize - member.name.size());
        }
        uint32_t packedSize = static_cast<uint32_t>(packed.size());
        // A stored member takes both sizes from its packed bytes. With FAULT_TRUNCATED_MEMBER, 10
        // stored bytes become a consistent member of 5, while in the other modes the size still
        // says 10 and decoding runs short.
        uint32_t size = options.mode == MODE_STORED ? packedSize : static_cast<uint32_t>(member.data.size());
        if (i == 0 && options.fault == FAULT_OVERSIZED_MEMBER) size = 0xFFFFFF;
        // Taken before the member is appended: the first member starts at 12, right after magic,
        // count and mode.
        uint32_t offset = static_cast<uint32_t>(out.size());
        WriteLe32(record + 64, offset);
        WriteLe32(record + 68, size);
        WriteLe32(record + 72, packedSize);
        out.insert(out.end(), packed.begin(), packed.end());
    }

    std::vector<uint8_t> directory = HuffmanEncode(records);
    bool pastEnd = options.fault == FAULT_MEMBER_PAST_END;
    // Without members there is no last record, and members.size() - 1 would wrap around.
    if ((pastEnd || options.fault == FAULT_MEMBER_AT_END) && !members.empty()) {
        // The last member reaches the end of the finished file, or one byte past it. Its new sizes change the
        // directory's length, so settle the end first, padding before the directory where needed.
        uint8_t* record = records.data() + (members.size() - 1) * kRecordSize;
        uint32_t offset = ReadLe32(record + 64);
        // Example: 100 bytes so far, a 50-byte directory and offset 40 give a file end of 154 and
        // a size of 114 (115 for past the end). If the new directory takes 48 bytes, out is padded
        // to 102 and the end stays at 154. If it takes 53, the next pass starts from an end of
        // 157.
        for (int attempt = 0; attempt < 16; ++attempt) {
            uint64_t fileEnd = out.size() + directory.size() + 4;
            uint32_t tooLong = static_cast<uint32_t>(fileEnd - offset + (pastEnd ? 1 : 0));
            WriteLe32(record + 68, tooLong);
            WriteLe32(record + 72, tooLong);
            directory = HuffmanEncode(records);
            uint64_t newEnd = out.size() + directory.size() + 4;
            if (newEnd <= fileEnd) {
                out.resize(static_cast<size_t>(fileEnd - 4 - directory.size()), 0);
                break;
            }
        }
    }
    // Complemented only now, because the loop above may encode the directory again; the length
    // does not change.
    for (uint8_t& b : directory)
        b = static_cast<uint8_t>(~b);
    out.insert(out.end(), directory.begin(), directory.end());
    uint32_t dirLength = static_cast<uint32_t>(directory.size());
    // The file is out.size() + 4 bytes long once the length is added, and 16 of them are header
    // and length field. A 100-byte file has room for a directory of 84, so this says 85.
    if (options.fault == FAULT_DIRECTORY_LENGTH) dirLength = static_cast<uint32_t>(out.size() + 4 - 16 + 1);
    AppendLe32(out, dirLength);
    // Even an empty archive has 12 + 4 bytes around its directory, so this always shortens.
    if (options.fault == FAULT_TOO_SHORT) out.resize(15);
    return true;
}

bool WriteArchive(const std::string& hostPath, const std::vector<Member>& members, const Options& options,
                  std::string* error) {
    std::vector<uint8_t> bytes;
    // The whole archive is built in memory first, so a member that cannot be stored leaves the
    // host file untouched.
    if (!BuildArchive(members, options, bytes, error)) return false;
    if (!platform::WriteFileDurably(hostPath, bytes.data(), bytes.size()))
        return Fail(error, "cannot write " + hostPath);
    return true;
}

bool CreateFromFiles(const std::string& archive, const std::vector<std::string>& files, int mode,
                     std::string* error) {
    std::vector<Member> members;
    for (const std::string& path : files) {
        Member member;
        if (!platform::FromUtf8Exact(BaseName(path), member.name))
            return Fail(error, "name has no spelling in the code page: " + path);
        platform::File file;
        if (!file.OpenRead(path)) return Fail(error, "cannot open " + path);
        int64_t size = file.Size();
        // The upper limit keeps the size within the 32 bits that the encoders and records use.
        if (size < 0 || size > 0xFFFFFFFFll) return Fail(error, "cannot store " + path);
        member.data.resize(static_cast<size_t>(size));
        // A short read fails, for instance when the file shrank after its size was taken.
        if (file.Read(member.data.data(), member.data.size()) != size)
            return Fail(error, "cannot read " + path);
        members.push_back(std::move(member));
    }
    Options options;
    options.mode = mode;
    return WriteArchive(archive, members, options, error);
}

bool ListArchive(const std::string& archive, std::vector<std::string>& lines, std::string* error) {
    lines.clear();
    CPack pack;
    if (!LoadArchive(pack, archive, error)) return false;
    for (const PackEntry* entry : pack.GetEntries()) {
        // Uses ToUtf8, not the exact conversion, so a name that ExtractArchive would refuse is
        // still listed.
        lines.push_back(platform::ToUtf8(entry->name) + " " + std::to_string(entry->offset) + " " +
                        std::to_string(entry->size) + " " + std::to_string(entry->packedSize));
    }
    return true;
}

bool ExtractArchive(const std::string& archive, const std::string& folder, std::string* error,
                    std::vector<std::string>* notices) {
    CPack pack;
    if (!LoadArchive(pack, archive, error)) return false;
    if (!platform::MakeFolder(folder)) return Fail(error, "cannot make folder " + folder);

    // Every name is checked, and its host name settled, before anything is written.
    struct Planned {
        // Points at the entry held by pack, which stays loaded until the function returns.
        PackEntry* entry;
        std::string hostName;
    };
    std::vector<Planned> planned;
    std::unordered_set<std::string> gameNames;  // folded as the game compares them
    std::unordered_set<std::string> hostNames;
    for (PackEntry* entry : pack.GetEntries()) {
        std::string hostName;
        std::string back;
        // The host name must convert exactly and come back to the same member name, so that the folder
        // serves the game the very names the archive did.
        if (!platform::ToUtf8Exact(entry->name, hostName) || !platform::FromUtf8Exact(hostName, back) ||
            back != entry->name)
            return Fail(error, "member name does not convert exactly: " + platform::ToUtf8(entry->name));
        if (!IsPlainName(entry->name) || !IsPlainHostName(hostName))
            return Fail(error, "member name is not a file name: " + hostName);
        // "README.TXT" and "readme.txt" share one key, so the later one is skipped. The name
        // checks come first, so even a duplicate with a bad name fails the extraction.
        if (!gameNames.insert(FoldName(entry->name)).second) {
            if (notices)
                notices->push_back("skipped a second member named " + hostName +
                                   " (the game reads the first)");
            continue;
        }
        if (!hostNames.insert(hostName).second)
            return Fail(error, "two members would be written as " + hostName);
        planned.push_back({entry, hostName});
    }

    // Every member is in the one archive: it is opened once.
    platform::File source;
    if (!source.OpenRead(archive)) return Fail(error, "cannot open " + archive);
    std::vector<uint8_t> data;
    // A member that says more bytes than its packed data can hold is refused, as the game refuses it,
    // and the others are extracted all the same.
    std::string refused;
    for (const Planned& p : planned) {
        PackEntry* entry = p.entry;
        const std::string target = folder + "/" + p.hostName;
        // Collects one line per refused member and goes on. A later read or write failure returns
        // at once with its own reason in place of these lines, and files already written stay.
        if (!CPack::SizeFitsPacked(*entry)) {
            if (!refused.empty()) refused += '\n';
            refused += "member " + p.hostName + " says " + std::to_string(entry->size) +
                       " bytes, more than its " + std::to_string(entry->packedSize) +
                       " packed bytes can hold";
            continue;
        }
        try {
            // One buffer serves all members. An empty member still gets one byte, so that data()
            // is a valid pointer; the write below uses entry->size and makes an empty file.
            data.resize(entry->size ? entry->size : 1);
        } catch (const std::bad_alloc&) {
            return Fail(error, "member too large: " + p.hostName);
        }
        if (!pack.ReadEntryFrom(source, entry, data.data()))
            return Fail(error, "cannot read member " + p.hostName);
        if (!WritePlainFile(target, data.data(), entry->size)) return Fail(error, "cannot write " + target);
    }
    // One flush of the whole folder at the end instead of one per file: extracting is not a save.
    if (!SyncFolder(folder)) return Fail(error, "cannot flush " + folder);
    // Reported only after the flush, so the members that could be extracted are on disk even
    // though the result is false.
    if (!refused.empty()) return Fail(error, refused);
    return true;
}

}  // namespace pac
