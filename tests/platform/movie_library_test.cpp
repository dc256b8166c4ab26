// FFmpeg's libraries are loaded by the first movie, not at start-up (this test program links the
// platform alone, as the player does).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/movie.h"

namespace {

bool Loaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(MovieLibrary, FfmpegIsLoadedOnlyWhenAMovieIsOpened) {
    const char* const libraries[] = {"libavcodec.so", "libavformat.so", "libswscale.so"};
    auto anyLoaded = [&] {
        // Whatever the major version: any mapped object of the name.
        for (const char* name : libraries) {
            for (int major = 1; major < 100; ++major) {
                if (Loaded((std::string(name) + "." + std::to_string(major)).c_str())) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(anyLoaded()) << "linked into the program";
    std::string error;
    // Even a movie that cannot be opened loads them (it is FFmpeg that finds out).
    EXPECT_EQ(platform::MoviePlayer::Open("/nonexistent/Opening.mpg", nullptr, 64, 48, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(anyLoaded()) << error;
}

}  // namespace
