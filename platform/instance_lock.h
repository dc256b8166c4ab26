#pragma once
// The named lock that keeps a second copy of the game from starting: a lock file in the user's runtime
// folder ($XDG_RUNTIME_DIR, or /tmp without one), held with flock for the life of the process.

#include <string>

namespace platform {

class InstanceLock {
public:
    enum Result { ACQUIRED = 0, HELD_ELSEWHERE = 1, FAILED = 2 };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // name is a byte string of any content (the game's own name, in its code page).
    Result Acquire(const char* name);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The lock file that Acquire uses for name: every byte other than a letter, a digit, '-' or '.' is
    // written as "_XX" (hexadecimal), so distinct names give distinct files and none leaves the folder.
    static std::string LockPath(const char* name);

private:
    int m_fd = -1;
};

}  // namespace platform
