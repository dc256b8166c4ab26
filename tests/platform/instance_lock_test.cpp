/*
 * Checks that a named lock admits one holder at a time and that its file path is derived from the
 * name and the runtime folder. The fixture points XDG_RUNTIME_DIR at a temporary folder before
 * each test and puts the old environment back afterwards, so tests may change the variable freely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"
#include "tests/support/test_support.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        } else {
            // A variable that was unset must become unset again, not empty.
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    testsupport::TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    platform::InstanceLock first, second;
    EXPECT_EQ(first.Acquire("ZeralGame"), platform::InstanceLock::ACQUIRED);
    // Both objects live in one process, so the lock has to exclude a second holder there too.
    EXPECT_EQ(second.Acquire("ZeralGame"), platform::InstanceLock::HELD_ELSEWHERE);
    EXPECT_FALSE(second.Held());
    // Another name is another game.
    platform::InstanceLock other;
    EXPECT_EQ(other.Acquire("OtherGame"), platform::InstanceLock::ACQUIRED);
    first.Release();
    EXPECT_EQ(second.Acquire("ZeralGame"), platform::InstanceLock::ACQUIRED);
}

TEST_F(InstanceLockTest, NamesAreSanitisedIntoOneFileOfTheRuntimeFolder) {
    // Bytes outside the kept set become an underscore and two hex digits. The underscore is itself
    // escaped, as _5F, so "a/b" gives a_2Fb while "a_2Fb" gives a_5F2Fb.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"Game-1.0", "zeral-Game-1.0.lock"},
        {"../../etc/passwd", "zeral-.._2F.._2Fetc_2Fpasswd.lock"},
        {"a b_c", "zeral-a_20b_5Fc.lock"},
        {"\x83\x5C", "zeral-_83_5C.lock"},  // a double-byte name with a backslash trail byte
        {"", "zeral-.lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::InstanceLock::LockPath(c.name), dir_.path() + "/" + c.file) << c.name;
    }
    // "a/b" and "a_2Fb" must not share a lock.
    EXPECT_NE(platform::InstanceLock::LockPath("a/b"), platform::InstanceLock::LockPath("a_2Fb"));
    platform::InstanceLock lock;
    EXPECT_EQ(lock.Acquire("../../x"), platform::InstanceLock::ACQUIRED);
    EXPECT_TRUE(testsupport::ReadFile(dir_.file("zeral-.._2F.._2Fx.lock")).empty());
}

TEST_F(InstanceLockTest, WithoutARuntimeFolderTheLockLivesInTmp) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::InstanceLock::LockPath("G"), "/tmp/zeral-G.lock");
    // A relative value counts as no runtime folder.
    setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(platform::InstanceLock::LockPath("G"), "/tmp/zeral-G.lock");
}

}  // namespace
