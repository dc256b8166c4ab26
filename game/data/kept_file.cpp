#include "game/data/kept_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/codepage.h"
#include "platform/file.h"

namespace {

int g_failures = 0;
// The files whose last write failed and was said.
std::set<std::string> g_failing;

std::string Shown(const char* path) {
    return platform::ToUtf8(path ? path : "");
}

std::string Reason(int error) {
    return error ? std::string(" (") + std::strerror(error) + ")" : std::string();
}

// The file where it is on disk, so that the folder to mend is plain whatever the working folder.
std::string OnDisk(const char* path) {
    char full[4096];
    return platform::FullPath(path, full, sizeof full) ? platform::HostPath(full) : platform::HostPath(path);
}

const char* WriteOutcome(const char* path) {
    // A failed write never touches the target: a file there now is the previous one, kept.
    return platform::FileExists(platform::HostPath(path)) ? "the previous file is kept"
                                                          : "nothing was written";
}

}  // namespace

int KeepDamagedFile(const char* path) {
    std::string bad = std::string(path) + ".bad";
    errno = 0;
    if (platform::CopyFile(platform::HostPath(path), platform::HostPath(bad.c_str()))) {
        std::fprintf(stderr, "save: \"%s\" does not load; kept as \"%s\"\n", Shown(path).c_str(),
                     Shown(bad.c_str()).c_str());
        return 1;
    }
    ++g_failures;
    std::fprintf(stderr, "save: \"%s\" does not load and cannot be kept as \"%s\"%s; it is left as it is\n",
                 Shown(path).c_str(), Shown(bad.c_str()).c_str(), Reason(errno).c_str());
    return 0;
}

void SayWriteFailure(const char* path, int error) {
    if (!path || !g_failing.insert(path).second) return;
    std::fprintf(stderr, "save: cannot write \"%s\" at \"%s\"%s; %s\n", Shown(path).c_str(),
                 OnDisk(path).c_str(), Reason(error).c_str(), WriteOutcome(path));
}

void ReportWriteFailure(const char* path, int error) {
    ++g_failures;
    SayWriteFailure(path, error);
}

void ReportWriteSuccess(const char* path) {
    if (path) g_failing.erase(path);
}

void ReportFileLeftAlone(const char* path) {
    ++g_failures;
    std::fprintf(stderr, "save: \"%s\" is not written: it does not load and could not be kept aside\n",
                 Shown(path).c_str());
}

int KeptFileFailures() {
    return g_failures;
}

void ResetKeptFileFailures() {
    g_failures = 0;
    g_failing.clear();
}
