#pragma once
// Helpers shared by the tests: where fixtures live and scratch folders that clean up after themselves.

#include <chrono>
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

// Runs frame() until done() holds; false when it never did. A wait of the game is made of parts
// counted in frames (a text's reveal, auto mode's count, a fade) and parts that run in real time (a
// voice, a movie, the mixer's cursor): it gives up only once both `frames` frames and `seconds` of real
// time have passed, so that fast frames do not run out before a voice ends, nor does a loaded machine
// run out of time before the frames are done.
template <class Done, class Frame>
bool FramesUntil(Done done, Frame frame, int frames, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int i = 0; !done(); ++i) {
        if (i >= frames && std::chrono::steady_clock::now() >= deadline) return false;
        frame();
    }
    return true;
}

// Whole-file helpers for fixtures.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace testsupport
