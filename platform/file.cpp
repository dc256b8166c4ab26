/*
 * Turns game paths into host paths and does the file work on them through POSIX calls. HostPath
 * splits a path in the code page, converts each component to UTF-8 and uses ListFolder to find a
 * name that differs only in case. Whole-file writes and copies run through DurableWriter, which
 * fills a temporary file beside the target, syncs it and renames it into place, so Begin, Write
 * and Commit must come in that order. SetProgramPath stores the path that ProgramFolder later
 * reads.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace platform {

namespace {

bool IsSeparatorByte(char c) {
    return c == '\\' || c == '/';
}

// Splits a game path into its components on separators that are single-byte characters (a 0x5C trail
// byte of a double-byte character stays inside its component). Empty components are dropped.
std::vector<std::string> SplitGamePath(const char* path, bool* absolute) {
    std::vector<std::string> parts;
    *absolute = IsSeparatorByte(path[0]);
    std::string current;
    for (size_t i = 0; path[i];) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // Both bytes are taken together, so in the Shift-JIS pair 0x83 0x5C the second is not seen
        // as a backslash. A lead byte right before the terminator goes on as a single byte, which
        // keeps i from stepping past the end.
        if (IsLeadByte(c) && path[i + 1]) {
            current.push_back(path[i]);
            current.push_back(path[i + 1]);
            i += 2;
            continue;
        }
        if (IsSeparatorByte(path[i])) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current.push_back(path[i]);
        }
        ++i;
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// Folds only A to Z. Bytes of 0x80 and above, which make up every non-ASCII character in UTF-8,
// have to match exactly.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A plain save.dat gives ".", /save.dat gives "/", and /a/save.dat gives /a.
std::string FolderOf(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

std::string BaseOf(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder (EINVAL); the rename has happened by then either way.
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

std::string g_programPath;

}  // namespace

// ---- paths ----

std::string HostPath(const char* gamePath) {
    if (!gamePath) return std::string();
    bool absolute = false;
    std::vector<std::string> parts = SplitGamePath(gamePath, &absolute);
    // The host path so far; "" is the working directory of a relative path.
    std::string result = absolute ? "/" : "";
    bool matching = true;  // false once a component does not exist: the rest are taken as they stand
    for (const std::string& part : parts) {
        std::string name = ToUtf8(part);
        std::string folder = result.empty() ? "." : result;
        std::string joined = result.empty() || result.back() == '/' ? result + name : result + "/" + name;
        // The folder is listed only when the exact spelling is absent, so an exact match wins over
        // one in another case. With only a folder Save present, save\NEW\a.dat becomes
        // Save/NEW/a.dat: save is found as Save, NEW is not found, and matching then stays false
        // so that a.dat is appended without a lookup.
        if (matching && name != "." && name != ".." && !PathExists(joined)) {
            std::vector<FolderEntry> entries;
            bool found = false;
            if (ListFolder(folder, entries)) {
                for (const FolderEntry& entry : entries) {
                    if (EqualIgnoringCase(entry.name, name)) {
                        joined = result.empty() || result.back() == '/' ? result + entry.name
                                                                        : result + "/" + entry.name;
                        found = true;
                        break;
                    }
                }
            }
            if (!found) matching = false;
        }
        result = joined;
    }
    return result.empty() ? "." : result;
}

bool FullPath(const char* gamePath, char* dest, size_t capacity) {
    if (!gamePath || !dest || capacity == 0) return false;
    bool absolute = false;
    std::vector<std::string> parts;
    // A path starting with a separator is already absolute; otherwise the working directory's
    // components go in front. From /home/a, ..\Save\x.dat is folded to \home\Save\x.dat, 16 bytes,
    // and needs a capacity of 17 for the terminator.
    if (!IsSeparatorByte(gamePath[0])) {
        std::string cwd = FromUtf8(CurrentFolder());
        parts = SplitGamePath(cwd.c_str(), &absolute);
    }
    std::vector<std::string> own = SplitGamePath(gamePath, &absolute);
    parts.insert(parts.end(), own.begin(), own.end());

    std::vector<std::string> folded;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (!folded.empty()) folded.pop_back();
            continue;
        }
        folded.push_back(part);
    }
    std::string result;
    for (const std::string& part : folded)
        result += "\\" + part;
    if (result.empty()) result = "\\";
    if (result.size() + 1 > capacity) return false;
    std::memcpy(dest, result.c_str(), result.size() + 1);
    return true;
}

// ---- File ----

File::~File() {
    Close();
}

// The descriptor has one owner: the source is set to -1 so that its destructor does not close what
// this object now holds.
File::File(File&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool File::OpenRead(const std::string& hostPath) {
    Close();
    // Non-blocking, so that a named pipe in a game folder cannot stall the open; only regular files
    // are game files.
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // On failure errno says why, for a caller that names the file: a folder is EISDIR.
    struct stat st;
    int error = 0;
    // The checks run on the open descriptor, so they concern the very file that will be read.
    // F_SETFL with 0 takes O_NONBLOCK off again once the file is known to be regular.
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (fcntl(fd, F_SETFL, 0) != 0)
        error = errno;
    if (error) {
        close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    return true;
}

bool File::OpenWrite(const std::string& hostPath) {
    Close();
    m_fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

void File::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

// A read may hand over fewer bytes than asked or be interrupted by a signal, so it is repeated
// until count is reached or the file ends. A failure part-way returns -1, although the file
// position may have moved by then.
int64_t File::Read(void* buffer, size_t count) {
    if (m_fd < 0) return -1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t File::Write(const void* buffer, size_t count) {
    if (m_fd < 0) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Positions above INT64_MAX have no signed 64-bit form and are refused before the cast.
bool File::Seek(uint64_t position) {
    if (m_fd < 0 || position > static_cast<uint64_t>(INT64_MAX)) return false;
    return lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

int64_t File::Tell() const {
    if (m_fd < 0) return -1;
    off_t at = lseek(m_fd, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<int64_t>(at);
}

int64_t File::Size() const {
    if (m_fd < 0) return -1;
    struct stat st;
    if (fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Sync() {
    return m_fd >= 0 && fsync(m_fd) == 0;
}

// ---- folders ----

bool ListFolder(const std::string& hostPath, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = opendir(hostPath.c_str());
    if (!dir) return false;
    int dirFd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isFolder = false;
        if (entry->d_type == DT_DIR) {
            isFolder = true;
        } else if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type unknown, and only then is a stat spent on the
            // entry. It does not follow links, so a link to a folder is not marked as one.
            struct stat st;
            isFolder = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(FolderEntry{name, isFolder});
    }
    closedir(dir);
    // Byte order puts capitals before small letters. HostPath takes the first match, so save
    // resolves to SAVE rather than Save when a folder holds both, whatever order readdir gave.
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool FileExists(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only, so the parent has to exist. A regular file already using the name is a
// failure.
bool MakeFolder(const std::string& hostPath) {
    if (mkdir(hostPath.c_str(), 0777) == 0) return true;
    return errno == EEXIST && FolderExists(hostPath);
}

bool RenameFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& hostPath) {
    return unlink(hostPath.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to) {
    File source;
    if (!source.OpenRead(from)) return false;
    DurableWriter writer;
    if (!writer.Begin(to)) return false;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        int64_t n = source.Read(buffer.data(), buffer.size());
        if (n < 0) return false;  // the writer abandons its temporary file
        if (n == 0) break;
        if (!writer.Write(buffer.data(), static_cast<size_t>(n))) return false;
    }
    return writer.Commit();
}

// ---- durable writes ----

bool WriteFileDurably(const std::string& hostPath, const void* data, size_t size) {
    DurableWriter writer;
    if (!writer.Begin(hostPath)) return false;
    // A size of 0 skips Write, so data may be null then, and the result is an empty file.
    if (size > 0 && !writer.Write(data, size)) return false;
    return writer.Commit();
}

DurableWriter::~DurableWriter() {
    Abandon();
}

// Drops an unfinished write first, so one object can serve several files in turn. The process id
// and the shared atomic counter keep the temporary names of concurrent writers apart.
bool DurableWriter::Begin(const std::string& hostPath) {
    Abandon();
    static std::atomic<unsigned> counter{0};
    // A name of our own beside the target, so the rename stays inside one file system.
    std::string folder = FolderOf(hostPath);
    std::string temp = (folder == "/" ? "/" : folder + "/") +
                       TemporaryName(BaseOf(hostPath), static_cast<unsigned>(getpid()), counter++);
    if (!m_file.OpenWrite(temp)) {
        m_failed = true;
        return false;
    }
    m_target = hostPath;
    m_temp = temp;
    m_written = 0;
    m_failed = false;
    m_prepared = false;
    return true;
}

// One failed or short write sets m_failed, and from then on both this and Prepare refuse, so a
// file with a gap does not replace the target.
bool DurableWriter::Write(const void* data, size_t size) {
    if (!Active() || m_failed) return false;
    if (size == 0) return true;
    int64_t n = m_file.Write(data, size);
    if (n != static_cast<int64_t>(size)) {
        m_failed = true;
        return false;
    }
    m_written += size;
    return true;
}

// Syncs and closes the temporary file while the target is still the old one. The data has to reach
// the disk before the rename, or a crash could leave the target's name on an incomplete file.
// After success Active is false, so Write refuses, and a repeated call returns true at once.
bool DurableWriter::Prepare() {
    if (m_prepared) return true;
    if (!Active() || m_failed || !m_file.Sync()) {
        Abandon();
        m_failed = true;
        return false;
    }
    m_file.Close();
    m_prepared = true;
    return true;
}

bool DurableWriter::Commit() {
    if (!Prepare()) return false;
    m_prepared = false;
    if (!RenameFile(m_temp, m_target)) {
        int error = errno;
        RemoveFile(m_temp);
        m_temp.clear();
        m_failed = true;
        errno = error;
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor's Abandon from
    // trying to remove it.
    m_temp.clear();
    SyncFolder(FolderOf(m_target));
    return true;
}

// Also runs from the destructor and from Begin, and touches no file when none is pending. After
// Prepare the file is closed but m_temp is still set, so it is removed all the same.
void DurableWriter::Abandon() {
    m_prepared = false;
    // The caller may still want to say why the write failed.
    int error = errno;
    if (m_file.IsOpen()) m_file.Close();
    if (!m_temp.empty()) {
        RemoveFile(m_temp);
        m_temp.clear();
    }
    errno = error;
}

bool IsTemporaryName(const std::string& name) {
    // "." base ".tmp" digits "-" digits
    size_t mark = name.rfind(".tmp");
    // For .a.tmp12-3 the mark is 2, the dash is 8, and the digit runs are 12 and 3. A mark below 2
    // means an empty base, as in .tmp1-2. The search for the last .tmp lets a base contain .tmp
    // itself.
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return false;
    size_t dash = name.find('-', mark + 4);
    auto digits = [&name](size_t from, size_t to) {
        if (from >= to) return false;
        for (size_t i = from; i < to; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
        }
        return true;
    };
    return dash != std::string::npos && digits(mark + 4, dash) && digits(dash + 1, name.size());
}

std::string TemporaryName(const std::string& baseName, unsigned pid, unsigned counter) {
    return "." + baseName + ".tmp" + std::to_string(pid) + "-" + std::to_string(counter);
}

int RemoveStaleTemporaryFiles(const std::string& hostFolder) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(hostFolder, entries)) return 0;
    int removed = 0;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder || !IsTemporaryName(entry.name)) continue;
        if (RemoveFile(hostFolder + "/" + entry.name)) ++removed;
    }
    return removed;
}

// ---- program and working folder ----

void SetProgramPath(const char* argv0) {
    // Emptied first, so an early return makes ProgramFolder fall back on /proc/self/exe.
    g_programPath.clear();
    if (!argv0 || !*argv0) return;
    std::string path = argv0;
    if (path.find('/') == std::string::npos) {
        // Invoked through PATH: the first executable of that name.
        const char* env = std::getenv("PATH");
        std::string list = env ? env : "";
        size_t start = 0;
        // The <= lets an empty last entry count: for a PATH of /bin: the second pass starts at 5,
        // the length, and yields an empty dir, which stands for the working directory.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string dir = list.substr(start, end - start);
            if (dir.empty()) dir = ".";
            std::string candidate = dir + "/" + path;
            if (access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) {
                path = candidate;
                break;
            }
            start = end + 1;
        }
        if (path.find('/') == std::string::npos) return;
    }
    // Joined with the working directory of this moment, so this must be called before
    // SetWorkingFolder moves it.
    if (path[0] != '/') path = CurrentFolder() + "/" + path;
    g_programPath = path;
}

std::string ProgramFolder() {
    std::string path = g_programPath;
    if (path.empty()) {
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0) return CurrentFolder();
        path.assign(buffer.data(), static_cast<size_t>(n));
    }
    // The file name is cut off before realpath runs, so a link to the executable counts by the
    // folder holding the link, not by its target's.
    std::string folder = FolderOf(path);
    // Fold "." and ".." of a relative invocation ("./game", "../bin/game") without resolving links.
    char* real = realpath(folder.c_str(), nullptr);
    if (real) {
        folder = real;
        std::free(real);
    }
    return folder;
}

// Affects the whole process: relative paths given to HostPath, FullPath and the file calls start
// from the new folder.
bool SetWorkingFolder(const std::string& hostPath) {
    return chdir(hostPath.c_str()) == 0;
}

}  // namespace platform
