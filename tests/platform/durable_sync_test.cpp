// The durable writer's sync, seen from outside: fsync is interposed in this test program (the platform
// library is linked into it statically, so its calls come here first) and each call is recorded with
// what the files held at that moment.

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/test_support.h"

namespace {

struct Sync {
    std::string path;        // the file synced
    std::string contents;    // what it held
    std::string targetThen;  // what the watched target held
};

bool g_watching = false;
std::string g_target;
std::vector<Sync> g_syncs;

}  // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (g_watching) {
        g_watching = false;  // the recording itself opens and reads files
        char path[PATH_MAX];
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
        Sync sync;
        if (n > 0) sync.path.assign(path, static_cast<size_t>(n));
        sync.contents = testsupport::ReadFile(sync.path);
        sync.targetThen = testsupport::ReadFile(g_target);
        g_syncs.push_back(sync);
        g_watching = true;
    }
    return real ? real(fd) : 0;
}

namespace {

TEST(DurableWrite, SyncsTheWholeFileBeforeItReplacesTheTarget) {
    testsupport::TempDir dir;
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
    const std::string folder = real;
    g_target = folder + "/Config.dat";
    const std::string big(100000, 'n');
    struct Case {
        const char* what;
        bool (*write)(const std::string& target, const std::string& data);
    };
    const Case cases[] = {
        {"whole",
         [](const std::string& target, const std::string& data) {
             return platform::WriteFileDurably(target, data.data(), data.size());
         }},
        {"in pieces",
         [](const std::string& target, const std::string& data) {
             platform::DurableWriter writer;
             return writer.Begin(target) && writer.Write(data.data(), 10) &&
                    writer.Write(data.data() + 10, data.size() - 10) && writer.Commit();
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteFile(g_target, "old"));
        g_syncs.clear();
        g_watching = true;
        bool written = c.write(g_target, big);
        g_watching = false;
        ASSERT_TRUE(written) << c.what;
        EXPECT_TRUE(testsupport::ReadFile(g_target) == big) << c.what;
        int fileSyncs = 0;
        for (const Sync& sync : g_syncs) {
            if (sync.path == folder) continue;  // the folder, after the rename
            ++fileSyncs;
            EXPECT_NE(sync.path, g_target) << c.what << ": the temporary file is synced, not the target";
            EXPECT_TRUE(sync.contents == big) << c.what << ": synced before every byte was written";
            EXPECT_TRUE(sync.targetThen == "old") << c.what << ": synced after the rename";
        }
        EXPECT_EQ(fileSyncs, 1) << c.what;
    }
}

}  // namespace
