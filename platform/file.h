#pragma once
// The file layer: game paths (edition code page, backslashes, any case) resolved to host paths, plain
// file handles with 64-bit sizes, sorted folder listings, and the durable write that every file the
// game keeps ("Save\...") goes through.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Turns a game path into a host path (UTF-8, slashes). Relative paths are taken from the working
// directory. Each existing component is matched against its folder without regard to case; the
// components that do not exist yet are converted as they stand. A 0x5C trail byte is not a separator.
std::string HostPath(const char* gamePath);
// The absolute game path of a game path (the working directory joined in front, "." and ".." folded),
// in the code page with backslashes; false when it does not fit in capacity bytes.
bool FullPath(const char* gamePath, char* dest, size_t capacity);

// An open file: read-only (regular files only), or write (created or truncated). Closed when destroyed.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool OpenRead(const std::string& hostPath);
    bool OpenWrite(const std::string& hostPath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Bytes read or written (short only at the end of a file), or -1 on failure.
    int64_t Read(void* buffer, size_t count);
    int64_t Write(const void* buffer, size_t count);
    bool Seek(uint64_t position);
    int64_t Tell() const;
    int64_t Size() const;
    bool Sync();

private:
    int m_fd = -1;
};

struct FolderEntry {
    std::string name;  // host name (UTF-8)
    bool isFolder;
};
// The entries of a folder sorted by name, without "." and ".."; symbolic links are listed as files of
// their own and never followed into. False when the folder cannot be read.
bool ListFolder(const std::string& hostPath, std::vector<FolderEntry>& out);

bool FileExists(const std::string& hostPath);  // a regular file (through symbolic links)
bool FolderExists(const std::string& hostPath);
bool MakeFolder(const std::string& hostPath);  // true also when it exists already
bool RenameFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& hostPath);
bool CopyFile(const std::string& from, const std::string& to);

// Writes a whole file durably: to a temporary file in the same folder, every write checked, fsync,
// then renamed over the target (and the folder synced). On failure the old file is left whole and errno
// says why.
bool WriteFileDurably(const std::string& hostPath, const void* data, size_t size);

// The same, piece by piece: Write as often as needed, then Commit. Destroying it without Commit (or after
// a failed Write) removes the temporary file and leaves the target alone.
class DurableWriter {
public:
    DurableWriter() = default;
    ~DurableWriter();
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    bool Begin(const std::string& hostPath);
    bool Write(const void* data, size_t size);
    bool Commit();
    void Abandon();
    bool Active() const { return m_file.IsOpen(); }
    bool Failed() const { return m_failed; }
    uint64_t Written() const { return m_written; }

private:
    File m_file;
    std::string m_target;
    std::string m_temp;
    uint64_t m_written = 0;
    bool m_failed = false;
};

// The temporary file of a durable write beside its target: "." base ".tmp" pid "-" counter.
std::string TemporaryName(const std::string& baseName, unsigned pid, unsigned counter);
bool IsTemporaryName(const std::string& name);
// A process killed during a durable write leaves its temporary file behind. Removes the files of that
// name pattern (and no other) in hostFolder; the number removed. Only for a folder that no running
// process writes to, since a write in progress there would lose its file.
int RemoveStaleTemporaryFiles(const std::string& hostFolder);

// The folder of the running executable as it was invoked (a symlink placed in a game's folder counts
// as that folder), as a host path. Entry code hands argv[0] to SetProgramPath first; without it the
// folder of the resolved executable (/proc/self/exe) is used.
void SetProgramPath(const char* argv0);
std::string ProgramFolder();
bool SetWorkingFolder(const std::string& hostPath);

}  // namespace platform
