#pragma once
// The sound players of the story: scene objects that are updated but never drawn. The music tracks
// CBGM (two independent tracks, A and B, in g_bgmA and g_bgmB), the now-playing title CBGMName, the
// sound effects CSE (sixteen numbered channels, g_seChannels, and any number of one-shots) and the
// voice CVoice (g_voice). They fade, duck while a voice speaks and end themselves. The seven system
// sounds and the system voices play without objects.

#include <cstdint>

#include "scene/core/object.h"
#include "scene/core/system_sounds.h"

class CPack;
class CString;
class CWave;
class CWaveStream;

enum { SE_CHANNELS = 16 };

// The effect and voice file names: a name and its extension in this many bytes with the terminator.
enum { SOUND_FILE_NAME_SIZE = 128 };

// The states of a music track and a sound effect channel: steady, fading to a level, and fading out to
// be killed at the fade's end.
enum { SOUND_STEADY = 0, SOUND_FADING = 1, SOUND_FADING_OUT = 2 };
// The states of a voice: playing, and fading out to be killed at the fade's end.
enum { VOICE_PLAYING = 0, VOICE_FADING_OUT = 1 };

// Creation record words of a music track besides its record (the id word): the fade time (1/100 s,
// 0 none), the level %, the start level % and whether it starts at the loop point.
enum {
    BGM_WORD_FADE_TIME = 9,
    BGM_WORD_LEVEL = 10,
    BGM_WORD_START_LEVEL = 11,
    BGM_WORD_FROM_LOOP = 12,
};

// Creation record words of a sound effect besides its channel (the id word, -1 a one-shot) and its
// name (text). A channel: the fade time (1/100 s), the volume %, the start volume % and once. A
// one-shot: the volume % and whether the script waits for it.
enum {
    SE_WORD_FADE_TIME = 9,
    SE_WORD_VOLUME = 10,
    SE_WORD_START_VOLUME = 11,
    SE_WORD_ONCE = 12,
    SE_WORD_ONESHOT_VOLUME = 9,
    SE_WORD_ONESHOT_WAITED = 10,
};

// Creation record words of a voice besides its number (the id word) and its name (text).
enum { VOICE_WORD_VOLUME = 9 };

class CBGM : public CObject {
public:
    ~CBGM() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Kill() override;

    void FadeTo(int time, int level);
    void FadeOutAndKill(int time);
    void Pause();
    void Unpause();
    void Replay();
    int GetPosition();
    int IsPlaying();
    void ApplyVolume();

    CWaveStream* stream = nullptr;
    int level = 0;
    int fadeFrom = 0, fadeTo = 0, fadeFrames = 0;
};

class CBGMName : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Close() override;
    void Kill() override;

    CString* titleText = nullptr;
    CString* noteText = nullptr;
    int slide = 0;
    int slideTotal = 36;
};

class CSE : public CObject {
public:
    ~CSE() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;

    void FadeOut(int time, int waitedFor);
    void FadeTo(int time, int toVolume);
    void ApplyVolume();
    void StopSound();
    void RestartSound();

    CWave* wave = nullptr;
    char fileName[SOUND_FILE_NAME_SIZE] = {};
    int waited = 0;
    int once = 0;
    int volume = 0;
    int fadeFrom = 0, fadeTo = 0, fadeFrames = 0;
};

class CVoice : public CObject {
public:
    ~CVoice() override;
    // The name is looked up in the voice archive.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Kill() override;

    void FadeOut(int time);
    int GetPositionMs();
    void SetPositionMs(int ms);

    CWave* wave = nullptr;
    int volume = 0;
    int fadeFrom = 0, fadeTo = 0, fadeFrames = 0;
    // A number no other voice of the run has (from 1): a voice is told from a later one by it, even
    // when the later one is made at the address of one that has gone.
    const uint64_t serial = NextSerial();

private:
    static uint64_t NextSerial();
};

extern CBGMName* g_bgmTitle;
extern CSE* g_seChannels[SE_CHANNELS];
extern CWave* g_systemVoiceWave;

// Empties the title and the sound-effect channels, as in a fresh process; the system voice's sound is
// its owner's (start-up) to free and clear.
void ResetAudioGlobals();

// Loads name + ".ogg", else name + ".wav", from pack into wave, the name used in fileName. A name too
// long for the field loads nothing rather than being cut into another name.
int LoadSoundNamed(CWave* wave, CPack* pack, char (&fileName)[SOUND_FILE_NAME_SIZE], const char* name);

// The frames of a fade of a script time: at least one for any positive time, so that a time of 1 (0.6
// of a frame) is a fade of one frame rather than one of none.
int FadeFrames(int time);
// One update of a fade: value counts the frames (with g_skip it jumps to the end), the result is the
// level between from and to.
int FadeStep(int from, int to, int& value, int frames);
// One update of a sound object's running fade of level (SOUND_FADING ends steady, SOUND_FADING_OUT kills
// it at its end);
// false when none runs.
bool UpdateFade(CObject& sound, int& level, int from, int to, int frames);
// One update of a duck factor (256 none): down by "by" to 128 while ducking, else back up to 256;
// true when it changed.
bool UpdateDuck(int& duck, bool ducking, int by);

// The volume laws (0..256 for CWave::SetVolume) from percentages, the settings and the duck factor.
int BgmVolume(int level, int duck, int recordPercent);
int SeVolume(int volume, int duck);
int VoiceVolume(int volume);

// The track operations: each acts on its global and does nothing when it is empty.
void PlayBgmA(int index, int level, int fromLoopPoint);
void PlayBgmAEx(int index, int fadeTime, int level, int startLevel, int fromLoopPoint);
void PlayBgmB(int index, int level, int fromLoopPoint);
void PlayBgmBEx(int index, int fadeTime, int level, int startLevel, int fromLoopPoint);
void FadeOutBgmA(int time);
void FadeOutBgmB(int time);
void FadeBgmA(int time, int level);
void FadeBgmB(int time, int level);
void StopBgmA();
void StopBgmB();
void ReplayBgmA();
void ReplayBgmB();
void PauseAllBgm();
void UnpauseAllBgm();
void MusicModePrevious();
void MusicModeNext();

// Every channel effect stopped, or played again from its start (the boss screen).
void StopAllSeChannels();
void RestartAllSeChannels();
// The volumes of both tracks and every channel effect again (the voice started or ended, a slider).
void ApplySoundVolumes();

void PlaySystemVoice(int number);
// F9: the current voice killed, then "Ganbare" or the chosen character's system voice 16.
void PlayVoiceClip();

// The voices that texts start with "@v", and the position that "@t" waits for, played by CVoice.
void InstallTextVoice();
void UninstallTextVoice();

// The script runner's questions about music: is track A playing (a paused or ending stream counts), its
// position in milliseconds.
int BgmPlaying(CObject* bgm);
int BgmPositionMs(CObject* bgm);
