/*
 * Turns relative names into paths under folders compiled in as macros, and reads and writes whole
 * files. TempDir and FileSizeLimit tie a scratch folder and a process-wide limit to an object's
 * life. Nested limits must end in reverse order, since each puts back what it found.
 */
#include "tests/support/test_support.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

std::string FixturePath(const std::string& relative) {
    return std::string(ZERAL_FIXTURES_DIR) + "/" + relative;
}

std::string BuildPath(const std::string& relative) {
    return std::string(ZERAL_BINARY_DIR) + "/" + relative;
}

std::string SourcePath(const std::string& relative) {
    return std::string(ZERAL_SOURCE_DIR) + "/" + relative;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeral-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer.
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : "";
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

std::string TempDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

FileSizeLimit::FileSizeLimit(unsigned long long maxBytes) {
    // Ignored before the limit drops, because the signal's default action ends the process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft_ = limit.rlim_cur;
    // The hard limit stays, so that the destructor may raise the soft one again without
    // privileges.
    limit.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldSoft_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testsupport
