/*
 * Keeps the loaded system sounds and their file names under the same index, so the names must stay
 * in the order of the SYSSE_ values, and plays one on request.
 */
#include "scene/core/system_sounds.h"

#include "engine/sound/wave.h"
#include "game/data/config.h"

CWave* g_systemSounds[SYSTEM_SOUND_COUNT] = {};
const char* const g_systemSoundNames[SYSTEM_SOUND_COUNT] = {
    "SystemSE_Cursor.wav", "SystemSE_Select.wav", "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
    "SystemSE_Menu.wav",   "SystemSE_Save.wav",   "SystemSE_Start.wav",
};

void PlaySystemSound(int index) {
    if (index < 0 || index >= SYSTEM_SOUND_COUNT || !g_systemSounds[index]) return;
    CWave* wave = g_systemSounds[index];
    wave->SetVolume(256);
    // A setting of 32 gives 128, and 64 gives 256.
    wave->SetVolume(g_config.systemSoundVolume * 256 / 64);
    wave->Play();
}
