/*
 * Maps FFmpeg's shared objects with dlopen and fills a table of function pointers from them with
 * dlsym. The first LoadFfmpeg call runs Load, and the Loaded result, success or failure, is kept
 * and answers each later call. The function list in the header drives both the table's fields and
 * their lookup, so a new entry there needs no change here.
 */
#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

namespace {

// ZERAL_SONAME hands its major on to this second macro so that the version macro expands before #
// turns it into text: a major of 60 for avcodec gives libavcodec.so.60.
#define ZERAL_STRING(x) #x
#define ZERAL_SONAME(library, major) "lib" #library ".so." ZERAL_STRING(major)

// The shared objects of the major versions whose headers the player was built with.
struct Sonames {
    const char* avutil = ZERAL_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR);
    const char* avcodec = ZERAL_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR);
    const char* avformat = ZERAL_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR);
    const char* swscale = ZERAL_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR);
    const char* swresample = ZERAL_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR);
};

struct Loaded {
    FfmpegLibrary library;
    bool ok = false;
    std::string error;
};

Loaded Load() {
    Loaded out;
    const Sonames names;
    struct Handles {
        void* avutil = nullptr;
        void* avcodec = nullptr;
        void* avformat = nullptr;
        void* swscale = nullptr;
        void* swresample = nullptr;
    } handles;
    // Dependencies first, so that each library finds the ones below it already mapped. The handles
    // are kept for the life of the process.
    for (auto [handle, name] : {std::pair{&handles.avutil, names.avutil},
                                {&handles.swresample, names.swresample},
                                {&handles.swscale, names.swscale},
                                {&handles.avcodec, names.avcodec},
                                {&handles.avformat, names.avformat}}) {
        *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!*handle) {
            out.error = std::string("cannot load ") + name;
            return out;
        }
    }
// One token names the field, the exported symbol and, through decltype, the header's declaration,
// which supplies the type without linking against the function.
#define ZERAL_FFMPEG_RESOLVE(lib, name)                                                \
    out.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handles.lib, #name)); \
    if (!out.library.name) {                                                           \
        out.error = std::string(names.lib) + " has no " #name;                         \
        return out;                                                                    \
    }
    ZERAL_FFMPEG_FUNCTIONS(ZERAL_FFMPEG_RESOLVE)
#undef ZERAL_FFMPEG_RESOLVE
    out.ok = true;
    return out;
}

}  // namespace

const FfmpegLibrary* LoadFfmpeg(std::string* error) {
    // Initialised once even when several threads call, so a failed load is not tried again.
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace platform
