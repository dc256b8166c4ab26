#pragma once
// The sound device and its mixer. One output device, opened once (44,100 Hz, 16-bit stereo), plays any
// number of sound buffers: blocks of PCM in their own format (8 or 16 bits, mono or stereo, any rate)
// that play once or loop, stop and go on from where they stopped, with a volume in hundredths of a
// decibel, a play cursor, and events set when the cursor passes given offsets or the buffer stops.
//
// The mixing callback reads only what the buffers hold: it never allocates, never touches a file and
// takes only the mixer's own lock, which the other side holds just long enough to copy bytes in or
// change a buffer's state. A stream decodes into memory of its own and then writes the bytes in.

#include <cstdint>

namespace platform {

class Event;

enum {
    SOUND_RATE = 44100,
    SOUND_CHANNELS = 2,
    SOUND_SILENCE = -10000,  // hundredths of a decibel: nothing is heard
};

struct PcmFormat {
    int channels;  // 1 or 2
    int rate;      // sample frames per second
    int bits;      // 8 (unsigned) or 16 (signed, little-endian)
};

// The block of one sample frame, 0 for a format the mixer cannot play.
int PcmBlockBytes(const PcmFormat& format);

class SoundDevice;

// Opens the device once. Without a usable output (no hardware, or SDL cannot open audio) the result is
// null and the program runs silent. manual opens a device that no hardware pulls from: tests and
// benchmarks take its output with MixSound.
SoundDevice* OpenSoundDevice(bool manual = false);
// Stops the output; every buffer must be gone first.
void CloseSoundDevice();
// Mixes frames of output (interleaved stereo) as the device's callback does. For a manual device.
void MixSound(SoundDevice* device, int16_t* out, int frames);
// Sample frames the device asks for in one callback (its period).
int SoundPeriodFrames(SoundDevice* device);
// While the program is inactive, buffers made without the global-focus flag are silent.
void SetSoundAppActive(SoundDevice* device, bool active);

class SoundBuffer {
public:
    // A buffer of bytes (a whole number of frames) in format, silent, stopped at 0 and at full volume.
    // Null when the format cannot be played, the size is 0, or the device is null.
    static SoundBuffer* Create(SoundDevice* device, const PcmFormat& format, uint32_t bytes,
                               bool globalFocus);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t GetSize() const { return m_bytes; }
    const PcmFormat& GetFormat() const { return m_format; }

    // Copies bytes into the buffer at offset; false when they do not fit.
    bool Write(uint32_t offset, const void* data, uint32_t bytes);
    // Fills bytes at offset with the format's silence.
    bool Silence(uint32_t offset, uint32_t bytes);
    // Plays from the play cursor, looping at the end or stopping there.
    void Play(bool loop);
    // Stops; the cursor stays where it stopped. The stop event, when one is set, is set.
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // The play cursor in bytes (a whole frame); a position past the end is taken as 0.
    uint32_t GetPosition() const;
    void SetPosition(uint32_t bytes);
    // -10000 .. 0 hundredths of a decibel; values outside are brought inside.
    void SetVolume(int hundredthsDb);
    int GetVolume() const;
    // Events set when the play cursor reaches each offset (count at most 8), and when the buffer stops
    // (stopEvent, may be null). count 0 and no stop event removes them. The events must outlive the
    // notifications.
    bool SetNotifications(const uint32_t* offsets, Event* const* events, int count, Event* stopEvent);

private:
    SoundBuffer() = default;
    SoundDevice* m_device = nullptr;
    struct Voice* m_voice = nullptr;
    PcmFormat m_format{};
    uint32_t m_bytes = 0;
};

// The linear gain of a volume in hundredths of a decibel, in 1/65536 (65536 at 0, 0 at -10000).
int32_t SoundGainQ16(int hundredthsDb);

}  // namespace platform
