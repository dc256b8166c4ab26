/*
 * Maps a name to a lock file and holds an exclusive flock on it through an open descriptor, which
 * is the whole state of the lock: it is held exactly while m_fd is not negative.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        struct stat st;
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    }
    return "/tmp";
}

}  // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::LockPath(const char* name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string file = "zeral-";
    // Names come from a fixed field of the game data; a bound keeps the file name legal.
    const size_t kMaxNameBytes = 64;
    // "A b" becomes "zeral-A_20b.lock"; a null or empty name gives "zeral-.lock".
    for (size_t i = 0; name && name[i] && i < kMaxNameBytes; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '_';
            file += kHex[c >> 4];
            file += kHex[c & 15];
        }
    }
    file += ".lock";
    return LockFolder() + "/" + file;
}

InstanceLock::Result InstanceLock::Acquire(const char* name) {
    // Without this, taking the same name again would collide with this object's own descriptor.
    Release();
    std::string path = LockPath(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return FAILED;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may overwrite errno.
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? HELD_ELSEWHERE : FAILED;
    }
    m_fd = fd;
    return ACQUIRED;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        // The file itself stays: were it deleted, two processes could each lock a different file
        // under one path.
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}

}  // namespace platform
