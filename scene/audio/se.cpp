// The sound effects: sixteen channels that loop (or play once) until the script stops them, and
// one-shots that end with their sound.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "engine/sound/wave.h"
#include "game/data/config.h"
#include "game/script/waits.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

// Holds pointers to objects the object manager owns, so nothing is deleted through it.
// CSE::Release empties an effect's own slot, which keeps a deleted effect from being reached here.
CSE* g_seChannels[SE_CHANNELS] = {};

// The length test leaves room for the terminator: 123 characters plus a 4-character extension give
// n = 127, which fits the 128-byte field, while 124 give 128 and the name is refused. A refused
// name also leaves fileName empty.
int LoadSoundNamed(CWave* wave, CPack* pack, char (&fileName)[SOUND_FILE_NAME_SIZE], const char* name) {
    std::vector<std::string> tried;
    bool found = false;
    for (const char* extension : {".ogg", ".wav"}) {
        int n = std::snprintf(fileName, sizeof fileName, "%s%s", name ? name : "", extension);
        if (n < 0 || n >= static_cast<int>(sizeof fileName)) {
            fileName[0] = '\0';
            return 0;
        }
        // A file that is there and cannot be played is said by the loader; one that is under neither
        // name is said here, once for both.
        tried.push_back(fileName);
        if (!pack || !pack->Find(fileName)) continue;
        // Set before loading, so a member that exists but fails to load is not also reported as
        // missing. The loop still goes on from a bad .ogg to the .wav.
        found = true;
        if (wave->Load(pack, fileName, nullptr)) return 1;
    }
    if (!found) ReportMissingMember(MEMBER_SOUND, pack, name, tried);
    return 0;
}

// Each division truncates before the next factor is applied: volume 50, a setting of 32 and a duck
// factor of 128 give 128, then 64, then 32. The 64-bit product keeps a large script volume from
// overflowing before the result is clamped to 0..256.
int SeVolume(int volume, int duck) {
    const int64_t v = int64_t(volume) * 256 / 100 * g_config.seVolume / 64 * duck / 256;
    return v < 0 ? 0 : v > 256 ? 256 : static_cast<int>(v);
}

CSE::~CSE() {
    // Named with its class because virtual dispatch no longer matters in a destructor. Running it
    // after an earlier Release is harmless, since that one left wave null and waited 0.
    CSE::Release();
}

void CSE::Create(ObjectParams* params) {
    layer = LAYER_SE;
    id = params ? params->word[ObjectParams::WORD_ID] : -1;
    // Here step is the duck factor, 256 meaning not ducked. Init does not reset it, so it must be
    // set before the first ApplyVolume.
    step = 256;
    once = params ? params->word[SE_WORD_ONCE] : 0;
    wave = new CWave;
    {
        MemberHome home("Se.pac");
        LoadSoundNamed(wave, g_systemPack, fileName, params ? params->text : nullptr);
    }
    // The channel test has to come first because words 9 and 10 change meaning with it: volume and
    // waited for a one-shot, fade time and volume for a channel.
    if (id < 0) {
        waited = params ? params->word[SE_WORD_ONESHOT_WAITED] : 0;
        volume = params ? params->word[SE_WORD_ONESHOT_VOLUME] : 100;
    } else {
        const int fadeTime = params ? params->word[SE_WORD_FADE_TIME] : 0;
        const int wanted = params ? params->word[SE_WORD_VOLUME] : 100;
        // A non-zero fadeTime can only have come from params, so params is not null inside this
        // branch. While skipping, the wanted volume is set at once instead.
        if (fadeTime && !g_skip) {
            volume = fadeFrom = params->word[SE_WORD_START_VOLUME];
            fadeTo = wanted;
            fadeFrames = FadeFrames(fadeTime);
            state = SOUND_FADING;
            value = 0;
        } else {
            volume = fadeFrom = fadeTo = wanted;
        }
        waited = 0;
    }
    ApplyVolume();
    if (id < 0 || once) {
        wave->Play();
    } else {
        wave->PlayLoop();
    }
}

void CSE::Release() {
    // A newer effect may already hold this channel, so the slot is emptied only if it still points
    // here.
    if (id >= 0 && id < SE_CHANNELS && g_seChannels[id] == this) g_seChannels[id] = nullptr;
    delete wave;
    wave = nullptr;
    // The effect the script waited for ends the wait when it goes.
    if (waited && g_wait == SWAIT_SE) g_wait = SWAIT_RUN;
    // Cleared so that a second Release, from the destructor, cannot end a wait that began later.
    waited = 0;
}

void CSE::Update() {
    if (UpdateFade(*this, volume, fadeFrom, fadeTo, fadeFrames)) ApplyVolume();
    // Ducking from 256 to 128 in steps of 16 takes 8 updates, and coming back takes 8 more.
    if (UpdateDuck(step, g_voice && g_config.seDuckForVoice, 16)) ApplyVolume();
    // Only one-shots end with their sound. A channel keeps its object after a sound played once
    // has finished, so it can still be restarted or faded.
    if (id < 0) {
        if (waited && g_wait == SWAIT_SE && g_waitProbes.clicked()) Kill();
        if (g_skip) Kill();
        if (!wave || !wave->GetBuffer() || !wave->IsPlaying()) Kill();
    }
}

// The new waitedFor replaces the old value even when the effect is killed at once; Release reads
// it later to decide whether to let the script run on.
void CSE::FadeOut(int time, int waitedFor) {
    waited = waitedFor;
    if (time < 1 || g_skip) {
        Kill();
        return;
    }
    // A fade still running counts as finished: interrupted at 40 on its way to 80, the new fade
    // starts from 80.
    if (state == SOUND_FADING || state == SOUND_FADING_OUT) volume = fadeTo;
    fadeFrom = volume;
    fadeTo = 0;
    fadeFrames = FadeFrames(time);
    state = SOUND_FADING_OUT;
    value = 0;
}

void CSE::FadeTo(int time, int toVolume) {
    if (time <= 0 || g_skip) {
        volume = toVolume;
        ApplyVolume();
        return;
    }
    if (state == SOUND_FADING || state == SOUND_FADING_OUT) volume = fadeTo;
    fadeFrom = volume;
    fadeTo = toVolume;
    fadeFrames = FadeFrames(time);
    // This also replaces a fade-out in progress, so the effect ends steady rather than being
    // killed.
    state = SOUND_FADING;
    value = 0;
}

void CSE::ApplyVolume() {
    if (wave) wave->SetVolume(SeVolume(volume, step));
}

void CSE::StopSound() {
    if (wave) wave->Stop();
}

void CSE::RestartSound() {
    if (!wave) return;
    ApplyVolume();
    // Same choice as in Create, so a looping channel loops again and the others play through once.
    if (id < 0 || once) {
        wave->Play();
    } else {
        wave->PlayLoop();
    }
}

void StopAllSeChannels() {
    for (CSE* se : g_seChannels) {
        if (se) se->StopSound();
    }
}

void RestartAllSeChannels() {
    for (CSE* se : g_seChannels) {
        if (se) se->RestartSound();
    }
}

// Only the pointers are dropped; the objects are neither killed nor deleted here.
void ResetAudioGlobals() {
    g_bgmTitle = nullptr;
    for (CSE*& channel : g_seChannels)
        channel = nullptr;
}
