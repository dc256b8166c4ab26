#pragma once
// Helpers shared by the tests: where fixtures live and scratch folders that clean up after themselves.

#include <string>

namespace testsupport {

// A file of the real-media fixtures in tests/fixtures ("wav/pluck-pcm16.wav").
std::string FixturePath(const std::string& relative);
// A path inside the build tree (tool binaries, generated content).
std::string BuildPath(const std::string& relative);
// A path inside the source tree.
std::string SourcePath(const std::string& relative);

// A fresh empty folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// While it lives, the process may not write files larger than maxBytes: writes past it fail (EFBIG)
// instead of raising SIGXFSZ. For tests of failed writes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long oldSoft_;
    void (*oldHandler_)(int);
};

// Whole-file helpers for fixtures.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace testsupport
