#pragma once
// One movie file played by FFmpeg's libraries: its video decoded on a thread of its own into a small
// queue of frames scaled to the output size, its sound resampled into one more buffer of our mixer.
// The caller's per-frame poll waits a few milliseconds at most for news and takes the frame that is
// due. Only local files are read (a whole file, or a window of one through our own reader), through a
// short list of the containers and codecs that movies use. FFmpeg's libraries are loaded at the first
// movie opened.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class File;
class SoundDevice;

// The bytes of a movie read by the player's own reader instead of by path: used from the decode
// thread only, once the movie is opened.
class MovieSource {
public:
    virtual ~MovieSource() = default;
    // Bytes read from the current position (0 at the end), or -1 on failure.
    virtual int64_t Read(void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;
};

// The bytes offset .. offset + size of an open file (a member stored in an archive).
std::unique_ptr<MovieSource> FileWindowSource(File&& file, uint64_t offset, uint64_t size);
// Bytes in memory that outlive the player (not copied).
std::unique_ptr<MovieSource> MemorySource(const uint8_t* bytes, size_t size);

class MoviePlayer {
public:
    // Opens the file at hostPath for output frames of width x height (0xAARRGGBB); device may be null
    // (the movie then plays silent), and the sound goes on while the program is inactive when
    // globalFocus is set, as a sound buffer's flag says. Null when the file cannot be opened or holds
    // no stream it can play, or its pictures cannot be shown: their codec is not on the list, or they
    // are larger than 32 million pixels (one line on stderr says so); error then says why. A sound
    // stream that cannot be played is left out with one line on stderr (a missing device says none).
    static MoviePlayer* Open(const std::string& hostPath, SoundDevice* device, int width, int height,
                             std::string* error, bool globalFocus = false);
    // The same over the bytes of source.
    static MoviePlayer* Open(std::unique_ptr<MovieSource> source, SoundDevice* device, int width, int height,
                             std::string* error, bool globalFocus = false);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Hundredths of a decibel for the movie's sound (-10000 .. 0).
    void SetVolume(int hundredthsDb);
    // Before Run: the movie starts at ms (frames and sound before it are left out).
    bool Seek(int64_t ms);
    // Starts decoding, and the clock and the sound once the first picture is ready (a second at
    // most): Run returns with the first frame due.
    void Run();
    // Starts decoding with no clock: every frame is due as soon as it is decoded and each TakeFrame
    // gives the next one (the fuzz target and the benchmark, which decode as fast as they can). The
    // sound, with a device, plays from its first bytes at the device's pace.
    void RunUnpaced();
    // Waits at most timeoutMs for a frame to fall due or the end. 1 once both streams are drained and
    // the sound has played out, else 0. At damage in the file (one line on stderr) the streams end
    // there: what was decoded before it plays out.
    int Poll(int timeoutMs);
    // The newest frame due by the clock, once (null when none is new since the last call).
    const uint32_t* TakeFrame(int64_t* ptsMs = nullptr);
    int Width() const;
    int Height() const;
    // The file ended early or could not be decoded (one line on stderr said so).
    bool Damaged() const;

private:
    MoviePlayer() = default;
    static MoviePlayer* OpenInput(const std::string& url, std::unique_ptr<MovieSource> source,
                                  SoundDevice* device, int width, int height, std::string* error,
                                  bool globalFocus);
    void Start(bool paced);
    struct State;
    State* m = nullptr;
};

}  // namespace platform
