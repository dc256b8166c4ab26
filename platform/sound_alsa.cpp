#include "platform/sound_alsa.h"

#include <dlfcn.h>

namespace platform {

namespace {

// libasound's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);

void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietAlsa::QuietAlsa() {
    // SDL loads the library by this name too, so both share one copy and its handler.
    m_library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!m_library) return;
    auto setHandler =
        reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(m_library, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(Quiet);
}

QuietAlsa::~QuietAlsa() {
    if (m_library) dlclose(m_library);
}

}  // namespace platform
