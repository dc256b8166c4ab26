#pragma once
// The system sounds: the cursor, choice, cancel, refusal, menu, save and start sounds that the
// controller, the choices and the menus play by index, loaded once at start-up.

class CWave;

enum { SYSTEM_SOUND_COUNT = 7 };
enum {
    SYSSE_CURSOR = 0,
    SYSSE_SELECT = 1,
    SYSSE_CANCEL = 2,
    SYSSE_FAIL = 3,
    SYSSE_MENU = 4,
    SYSSE_SAVE = 5,
    SYSSE_START = 6,
};

extern CWave* g_systemSounds[SYSTEM_SOUND_COUNT];  // shared from g_waveManager
extern const char* const g_systemSoundNames[SYSTEM_SOUND_COUNT];

// Plays a system sound at the system-sound volume of the settings; nothing for one not loaded.
void PlaySystemSound(int index);
