#pragma once
// The sound library beneath SDL's ALSA driver writes its own errors to stderr (eight lines when a
// machine has no sound card); the sound device says, in its own words, what came of opening.

namespace platform {

// While it lives, libasound (when it can be loaded) has an error handler that says nothing: SDL's audio
// starts inside it. The library stays loaded only for as long as SDL keeps it.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* m_library = nullptr;
};

}  // namespace platform
