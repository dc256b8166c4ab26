/*
 * Opens the sound device, publishes it with its focus flag in two globals for code that makes
 * buffers, and converts volumes to attenuations.
 */
#include "engine/sound/dsound.h"

#include <cmath>

#include "platform/sound.h"

platform::SoundDevice* g_waveDevice = nullptr;
int g_waveFocus = 0;

void SetWaveDevice(platform::SoundDevice* device, int globalFocus) {
    g_waveDevice = device;
    g_waveFocus = globalFocus ? SOUND_GLOBAL_FOCUS : 0;
}

int VolumeToAttenuation(int volume) {
    // Handled apart because the logarithm has no finite value at 0.
    if (volume <= 0) return platform::SOUND_SILENCE;
    return static_cast<int>(2000.0 * std::log10(volume / 256.0));
}

CDSound::~CDSound() {
    Release();
}

int CDSound::Init(void* window, int globalFocus) {
    Release();
    m_window = window;
    m_device = platform::OpenSoundDevice();
    SetWaveDevice(m_device, globalFocus);
    return 1;
}

void CDSound::SetGlobalFocus(int globalFocus) {
    SetWaveDevice(m_device, globalFocus);
}

void CDSound::Release() {
    if (!m_device) return;
    // Withdraws the global before the device closes, and only if it is still this one.
    if (g_waveDevice == m_device) SetWaveDevice(nullptr, 0);
    platform::CloseSoundDevice();
    m_device = nullptr;
}
