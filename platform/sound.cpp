/*
 * Mixes the playing sound buffers into one 16-bit stereo stream, pulled by SDL's audio callback
 * or, for a manual device, by MixSound. Each SoundBuffer owns a Voice, which enters the device's
 * table when the buffer is created and leaves it when the buffer is destroyed. Callers change the
 * voice under the device's lock; the mixer takes the same lock for each chunk, reads the samples,
 * moves the cursor and sets the events it passes. Buffers reach the device through their own
 * pointer, not through g_device.
 */
#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/sound_alsa.h"
#include "platform/thread.h"

namespace platform {

namespace {

enum {
    // Even 512 voices at full level sum to 512 * 32768 = 16,777,216, so the 32-bit accumulator
    // cannot overflow.
    MAX_VOICES = 512,
    MAX_NOTIFICATIONS = 8,
    MIX_CHUNK = 4096,  // frames mixed at a time into the accumulator
    PERIOD_FRAMES = 1024,
};

}  // namespace

// One buffer as the mixer sees it. Everything here is guarded by the device's lock.
struct Voice {
    uint8_t* data = nullptr;
    uint32_t frames = 0;
    int block = 0;
    int channels = 0;
    int bits = 0;
    bool globalFocus = false;
    bool playing = false;
    bool loop = false;
    uint64_t position = 0;  // sample frames, 32.32 fixed point
    uint64_t step = 0;      // source frames per output frame, 32.32
    int volume = 0;
    int32_t gain = 65536;
    int notifyCount = 0;
    uint32_t notifyFrames[MAX_NOTIFICATIONS] = {};
    Event* notifyEvents[MAX_NOTIFICATIONS] = {};
    Event* stopEvent = nullptr;
};

class SoundDevice {
public:
    std::mutex lock;
    Voice* voices[MAX_VOICES] = {};
    int voiceCount = 0;
    SDL_AudioDeviceID id = 0;
    bool manual = false;
    bool active = true;
    int period = PERIOD_FRAMES;
    int32_t accumulator[MIX_CHUNK * SOUND_CHANNELS];

    void Mix(int16_t* out, int frames);

private:
    void MixChunk(int16_t* out, int frames);
};

namespace {

SoundDevice* g_device = nullptr;

void AudioCallback(void* user, Uint8* stream, int len) {
    static_cast<SoundDevice*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                         len / static_cast<int>(sizeof(int16_t) * SOUND_CHANNELS));
}

// Brings both formats to the signed 16-bit range: unsigned 8-bit 0, 128 and 255 become -32768, 0
// and 32512. The frame must be below v.frames, as nothing is checked here.
inline int SampleAt(const Voice& v, uint32_t frame, int channel) {
    if (v.bits == 16) {
        const uint8_t* p = v.data + static_cast<size_t>(frame) * v.block + channel * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
    return (static_cast<int>(v.data[static_cast<size_t>(frame) * v.block + channel]) - 128) * 256;
}

// Runs with the device's lock held, and Event::Set then takes the event lock, so code holding the
// event lock must not wait for the device's lock.
void FireStop(Voice& v) {
    if (v.stopEvent) v.stopEvent->Set();
}

// Sets the events of the offsets passed when the cursor moved from frame a to frame b, wrapping
// `wraps` times on the way.
void FireCrossed(Voice& v, uint32_t a, uint32_t b, int wraps) {
    // Without a wrap, frame a itself is left out, so an offset on which one chunk ended does not
    // fire again in the next. With one wrap from 90 to 10 in 100 frames, offsets 95 and 5 are
    // crossed and 50 is not; two wraps cross everything.
    for (int i = 0; i < v.notifyCount; ++i) {
        uint32_t o = v.notifyFrames[i];
        bool crossed = wraps == 0 ? (o > a && o <= b) : wraps >= 2 || o > a || o <= b;
        if (crossed && v.notifyEvents[i]) v.notifyEvents[i]->Set();
    }
}

// Adds frames of one voice, scaled by gain (1/65536), into acc; false when the voice stopped at its end.
void MixVoice(Voice& v, int32_t* acc, int frames, int32_t gain) {
    const uint32_t startFrame = static_cast<uint32_t>(v.position >> 32);
    int wraps = 0;
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    const bool stereo = v.channels == 2;
    for (int i = 0; i < frames; ++i) {
        if (v.position >= end) {
            if (!v.loop) {
                v.playing = false;
                v.position = 0;
                // The cursor is already back at 0, so the last frame is passed instead; the
                // offsets still ahead fire before the stop event does.
                FireCrossed(v, startFrame, v.frames - 1, wraps);
                FireStop(v);
                return;
            }
            v.position -= end;
            ++wraps;
        }
        const uint32_t f = static_cast<uint32_t>(v.position >> 32);
        const int frac = static_cast<int>((v.position >> 17) & 0x7FFF);  // 15 bits keep the product in range
        uint32_t next = f + 1;
        // A loop blends its last frame into its first; a one-shot holds its last frame instead of
        // reading past the data.
        if (next >= v.frames) next = v.loop ? 0 : f;
        int l = SampleAt(v, f, 0);
        int r = stereo ? SampleAt(v, f, 1) : l;
        // At 22050 Hz every second output frame falls halfway: frac is 16384 and the result is the
        // mean of the two neighbours. The largest product, 65535 * 32767 = 2,147,385,345, still
        // fits 32 bits.
        if (frac) {
            int l1 = SampleAt(v, next, 0);
            int r1 = stereo ? SampleAt(v, next, 1) : l1;
            l += ((l1 - l) * frac) >> 15;
            r += ((r1 - r) * frac) >> 15;
        }
        acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gain) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gain) >> 16);
        v.position += v.step;
    }
    // Wraps now rather than in the next chunk, so a loop that ends with this chunk reports the
    // offsets at its start right away.
    if (v.position >= end && v.loop) {
        v.position -= end;
        ++wraps;
    }
    FireCrossed(v, startFrame, static_cast<uint32_t>(v.position >> 32), wraps);
}

inline int16_t Clamp16(int32_t s) {
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

}  // namespace

// Splits a request larger than the accumulator: 10000 frames are mixed as 4096, 4096 and 1808. The
// lock is let go between the pieces.
void SoundDevice::Mix(int16_t* out, int frames) {
    while (frames > 0) {
        int n = frames < MIX_CHUNK ? frames : MIX_CHUNK;
        MixChunk(out, n);
        out += n * SOUND_CHANNELS;
        frames -= n;
    }
}

void SoundDevice::MixChunk(int16_t* out, int frames) {
    std::memset(accumulator, 0, sizeof(int32_t) * static_cast<size_t>(frames) * SOUND_CHANNELS);
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < voiceCount; ++i) {
            Voice& v = *voices[i];
            if (!v.playing || v.frames == 0) continue;
            // A silenced voice is still mixed, with gain 0, so its cursor moves on and its events
            // are set on time.
            int32_t gain = active || v.globalFocus ? v.gain : 0;
            MixVoice(v, accumulator, frames, gain);
        }
    }
    for (int i = 0; i < frames * SOUND_CHANNELS; ++i)
        out[i] = Clamp16(accumulator[i]);
}

int PcmBlockBytes(const PcmFormat& format) {
    if (format.channels != 1 && format.channels != 2) return 0;
    if (format.bits != 8 && format.bits != 16) return 0;
    if (format.rate < 1 || format.rate > 384000) return 0;
    return format.channels * format.bits / 8;
}

int32_t SoundGainQ16(int hundredthsDb) {
    // The cut-off gives a true zero, where the formula would still round to 1.
    if (hundredthsDb <= SOUND_SILENCE) return 0;
    if (hundredthsDb >= 0) return 65536;
    // Dividing by 2000 gives the power of ten for an amplitude: -2000 (-20 dB) becomes 0.1, stored
    // as 6554.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

namespace {

// Once per process, with SDL's reason.
void SayNoDevice() {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "sound: no sound device found (%s); the game runs silent\n", SDL_GetError());
}

}  // namespace

// Hands back the device already open, whatever manual says. Each failure undoes what was started,
// and g_device is set last, so a later call tries again.
SoundDevice* OpenSoundDevice(bool manual) {
    if (g_device) return g_device;
    SoundDevice* device = new SoundDevice;
    device->manual = manual;
    if (!manual) {
        QuietAlsa quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SayNoDevice();
            delete device;
            return nullptr;
        }
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = SOUND_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = SOUND_CHANNELS;
        want.samples = PERIOD_FRAMES;
        want.callback = AudioCallback;
        want.userdata = device;
        // SDL converts for a device that wants another format; our mixer always makes this one.
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id == 0) {
            SayNoDevice();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            delete device;
            return nullptr;
        }
        device->period = have.samples ? static_cast<int>(have.samples) : static_cast<int>(PERIOD_FRAMES);
        SDL_PauseAudioDevice(device->id, 0);
    }
    g_device = device;
    return device;
}

void CloseSoundDevice() {
    if (!g_device) return;
    if (g_device->id) {
        // Closing waits for a running callback to finish, so SDL no longer mixes from this device
        // when it is deleted below.
        SDL_CloseAudioDevice(g_device->id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_device->id = 0;
    }
    // A buffer still alive keeps its mixer (silent now) rather than pointing into freed memory.
    bool empty;
    {
        std::lock_guard<std::mutex> guard(g_device->lock);
        empty = g_device->voiceCount == 0;
    }
    if (empty) delete g_device;
    g_device = nullptr;
}

void MixSound(SoundDevice* device, int16_t* out, int frames) {
    if (device && out && frames > 0) device->Mix(out, frames);
}

int SoundPeriodFrames(SoundDevice* device) {
    return device ? device->period : 0;
}

void SetSoundAppActive(SoundDevice* device, bool active) {
    if (!device) return;
    std::lock_guard<std::mutex> guard(device->lock);
    device->active = active;
}

// Fills in the voice before it enters the table, so the mixer cannot meet a half-built one. The
// size is rounded down to whole frames: 10 bytes of 16-bit stereo become 8, which is two frames. A
// full table also gives null.
SoundBuffer* SoundBuffer::Create(SoundDevice* device, const PcmFormat& format, uint32_t bytes,
                                 bool globalFocus) {
    int block = PcmBlockBytes(format);
    if (!device || block == 0 || bytes < static_cast<uint32_t>(block)) return nullptr;
    bytes -= bytes % static_cast<uint32_t>(block);
    Voice* voice = new Voice;
    voice->data = new (std::nothrow) uint8_t[bytes];
    if (!voice->data) {
        delete voice;
        return nullptr;
    }
    std::memset(voice->data, format.bits == 8 ? 0x80 : 0, bytes);
    voice->frames = bytes / static_cast<uint32_t>(block);
    voice->block = block;
    voice->channels = format.channels;
    voice->bits = format.bits;
    voice->globalFocus = globalFocus;
    // A 22050 Hz buffer steps half a source frame per output frame, stored as 0x80000000.
    voice->step = (static_cast<uint64_t>(format.rate) << 32) / SOUND_RATE;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        if (device->voiceCount >= MAX_VOICES) {
            delete[] voice->data;
            delete voice;
            return nullptr;
        }
        device->voices[device->voiceCount++] = voice;
    }
    SoundBuffer* buffer = new SoundBuffer;
    buffer->m_device = device;
    buffer->m_voice = voice;
    buffer->m_format = format;
    buffer->m_bytes = bytes;
    return buffer;
}

// Needs the device still allocated, since it takes its lock. Once the voice is out of the table
// the mixer cannot reach it, so its memory is freed after the lock is released.
SoundBuffer::~SoundBuffer() {
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        for (int i = 0; i < m_device->voiceCount; ++i) {
            if (m_device->voices[i] == m_voice) {
                // The last voice fills the gap; the order does not matter to a sum.
                m_device->voices[i] = m_device->voices[--m_device->voiceCount];
                m_device->voices[m_device->voiceCount] = nullptr;
                break;
            }
        }
    }
    delete[] m_voice->data;
    delete m_voice;
}

bool SoundBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
    // Compares with the space left rather than adding, as offset + bytes could overflow 32 bits.
    // An empty write with null data succeeds.
    if (offset > m_bytes || bytes > m_bytes - offset || (!data && bytes)) return false;
    std::lock_guard<std::mutex> guard(m_device->lock);
    if (bytes) std::memcpy(m_voice->data + offset, data, bytes);
    return true;
}

bool SoundBuffer::Silence(uint32_t offset, uint32_t bytes) {
    if (offset > m_bytes || bytes > m_bytes - offset) return false;
    std::lock_guard<std::mutex> guard(m_device->lock);
    std::memset(m_voice->data + offset, m_format.bits == 8 ? 0x80 : 0, bytes);
    return true;
}

// On a voice already playing this changes just the loop flag: no restart and no events. A one-shot
// that ran out starts again at 0, where MixVoice put its cursor.
void SoundBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> guard(m_device->lock);
    Voice& v = *m_voice;
    v.loop = loop;
    if (v.playing) return;
    v.playing = true;
    // An offset at the cursor is reached as the buffer starts.
    uint32_t frame = static_cast<uint32_t>(v.position >> 32);
    for (int i = 0; i < v.notifyCount; ++i) {
        if (v.notifyFrames[i] == frame && v.notifyEvents[i]) v.notifyEvents[i]->Set();
    }
}

void SoundBuffer::Stop() {
    std::lock_guard<std::mutex> guard(m_device->lock);
    // A buffer already stopped does not set its stop event again.
    if (!m_voice->playing) return;
    m_voice->playing = false;
    FireStop(*m_voice);
}

bool SoundBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> guard(m_device->lock);
    return m_voice->playing;
}

bool SoundBuffer::IsLooping() const {
    std::lock_guard<std::mutex> guard(m_device->lock);
    return m_voice->playing && m_voice->loop;
}

uint32_t SoundBuffer::GetPosition() const {
    std::lock_guard<std::mutex> guard(m_device->lock);
    return static_cast<uint32_t>(m_voice->position >> 32) * static_cast<uint32_t>(m_voice->block);
}

// Rounds down to a whole frame: byte 10 of 16-bit stereo gives frame 2, which is byte 8. The jump
// itself sets no events, and the offsets it skips are not reported.
void SoundBuffer::SetPosition(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(m_device->lock);
    uint32_t frame = bytes / static_cast<uint32_t>(m_voice->block);
    if (frame >= m_voice->frames) frame = 0;
    m_voice->position = static_cast<uint64_t>(frame) << 32;
}

void SoundBuffer::SetVolume(int hundredthsDb) {
    hundredthsDb = std::min(0, std::max(static_cast<int>(SOUND_SILENCE), hundredthsDb));
    // Worked out before the lock is taken, so the mixer does not wait for it.
    int32_t gain = SoundGainQ16(hundredthsDb);
    std::lock_guard<std::mutex> guard(m_device->lock);
    m_voice->volume = hundredthsDb;
    m_voice->gain = gain;
}

int SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> guard(m_device->lock);
    return m_voice->volume;
}

bool SoundBuffer::SetNotifications(const uint32_t* offsets, Event* const* events, int count,
                                   Event* stopEvent) {
    if (count < 0 || count > MAX_NOTIFICATIONS || (count && (!offsets || !events))) return false;
    // All offsets are checked before anything changes, so a refused call leaves the earlier
    // notifications in place.
    for (int i = 0; i < count; ++i) {
        if (offsets[i] >= m_bytes) return false;
    }
    std::lock_guard<std::mutex> guard(m_device->lock);
    Voice& v = *m_voice;
    v.notifyCount = count;
    for (int i = 0; i < count; ++i) {
        // Rounded down to the frame holding the byte, since crossings are compared in frames. A
        // null event is accepted and skipped when its offset is crossed.
        v.notifyFrames[i] = offsets[i] / static_cast<uint32_t>(v.block);
        v.notifyEvents[i] = events[i];
    }
    v.stopEvent = stopEvent;
    return true;
}

}  // namespace platform
