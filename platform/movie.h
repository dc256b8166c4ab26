#pragma once
// One movie file played by FFmpeg's libraries: its video decoded on a thread of its own into a small
// queue of frames scaled to the output size, its sound resampled into one more buffer of our mixer.
// The caller's per-frame poll waits a few milliseconds at most for news and takes the frame that is
// due. Only local files are read, through a short list of the containers and codecs that movies use.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class SoundDevice;

class MoviePlayer {
public:
    // Opens the file at hostPath for output frames of width x height (0xAARRGGBB); device may be null
    // (the movie then plays silent). Null when the file cannot be opened or holds no stream it can
    // play; error then says why.
    static MoviePlayer* Open(const std::string& hostPath, SoundDevice* device, int width, int height,
                             std::string* error);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Hundredths of a decibel for the movie's sound (-10000 .. 0).
    void SetVolume(int hundredthsDb);
    // Before Run: the movie starts at ms (frames and sound before it are left out).
    bool Seek(int64_t ms);
    // Starts decoding and the clock.
    void Run();
    // Waits at most timeoutMs for a frame to fall due or the end. 1 once both streams are drained and
    // the sound has played out (or the file was damaged), else 0.
    int Poll(int timeoutMs);
    // The newest frame due by the clock, once (null when none is new since the last call).
    const uint32_t* TakeFrame(int64_t* ptsMs = nullptr);
    int Width() const;
    int Height() const;
    bool HasAudio() const;
    bool HasVideo() const;
    // The file ended early or could not be decoded (one line on stderr said so).
    bool Damaged() const;

private:
    MoviePlayer() = default;
    struct State;
    State* m = nullptr;
};

}  // namespace platform
