#pragma once
// CDSound: opens the sound device once at start-up (44.1 kHz, 16-bit stereo) and publishes it to the
// rest of the engine through g_waveDevice, on which every sound buffer is made. Without a usable device
// the program runs silent: g_waveDevice stays null and every sound loads without a buffer.

#include "engine/util/base.h"

namespace platform {
class SoundDevice;
}

// The device every buffer is made on (null until it is open, or when there is none), and whether new
// buffers keep playing while the program is inactive (SOUND_GLOBAL_FOCUS or 0).
extern platform::SoundDevice* g_waveDevice;
extern int g_waveFocus;
enum { SOUND_GLOBAL_FOCUS = 0x8000 };

void SetWaveDevice(platform::SoundDevice* device, int globalFocus);

// The attenuation of a volume 0..256 in hundredths of a decibel: -10000 for 0 and below, otherwise
// 2000 * log10(v / 256) truncated toward zero (256 -> 0, 128 -> -602, 1 -> -4816).
int VolumeToAttenuation(int volume);

class CDSound : public CBase {
public:
    CDSound() = default;
    ~CDSound() override;
    CDSound(const CDSound&) = delete;
    CDSound& operator=(const CDSound&) = delete;

    // 1 with the device open, and 1 as well without one (the program runs silent); window is kept.
    int Init(void* window, int globalFocus);
    // Buffers made afterwards follow the new flag; existing ones keep theirs.
    void SetGlobalFocus(int globalFocus);
    // Every buffer must be gone first.
    void Release();

private:
    void* m_window = nullptr;
    platform::SoundDevice* m_device = nullptr;
};
