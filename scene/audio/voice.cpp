// The voice that speaks with the text, and the system sounds and voices that play without objects.

#include <cstdio>

#include "engine/file/member_report.h"
#include "engine/sound/wave.h"
#include "game/data/config.h"
#include "game/script/waits.h"
#include "platform/sound.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/string.h"

CWave* g_systemVoiceWave = nullptr;

// Truncates from left to right: volume 50 with a setting of 32 gives 128, then 64. There is no
// duck factor because the voice is what the other sounds duck for.
int VoiceVolume(int volume) {
    return volume * 256 / 100 * g_config.voiceVolume / 64;
}

// One-shot effects have no slot in g_seChannels, so they are not reached here; their own Update
// applies their fades and ducking.
void ApplySoundVolumes() {
    if (g_bgmA) static_cast<CBGM*>(g_bgmA)->ApplyVolume();
    if (g_bgmB) static_cast<CBGM*>(g_bgmB)->ApplyVolume();
    for (CSE* se : g_seChannels) {
        if (se) se->ApplyVolume();
    }
}

// Incremented before it is returned, so the first voice gets 1 and 0 is not handed out.
uint64_t CVoice::NextSerial() {
    static uint64_t made = 0;
    return ++made;
}

CVoice::~CVoice() {
    CVoice::Release();
}

void CVoice::Create(ObjectParams* params) {
    // An earlier voice is not stopped here. Kill, Release and FadeOut compare g_voice with this
    // before clearing it, so the earlier voice cannot wipe out the entry of the newer one.
    g_voice = this;
    layer = LAYER_VOICE;
    id = params ? params->word[ObjectParams::WORD_ID] : 0;
    wave = new CWave;
    char fileName[SOUND_FILE_NAME_SIZE];
    {
        MemberHome home("Voice.pac");
        // The result is not checked: a voice left without a buffer is killed by its first Update,
        // or at once by StartTextVoice.
        LoadSoundNamed(wave, g_voicePack, fileName, params ? params->text : nullptr);
    }
    volume = params ? params->word[VOICE_WORD_VOLUME] : 100;
    wave->SetVolume(VoiceVolume(volume));
    wave->Play();
    ApplySoundVolumes();
}

void CVoice::Release() {
    if (g_voice == this) g_voice = nullptr;
    delete wave;
    wave = nullptr;
}

void CVoice::Update() {
    if (state == VOICE_FADING_OUT) {
        volume = FadeStep(fadeFrom, fadeTo, value, fadeFrames);
        if (wave) wave->SetVolume(VoiceVolume(volume));
        if (value >= fadeFrames) Kill();
    }
    // May follow the Kill above in the same update, which does no harm: Kill only marks the
    // object, and deletion waits for the end of the frame's update.
    if (!wave || !wave->GetBuffer() || !wave->IsPlaying()) Kill();
}

void CVoice::Kill() {
    // Cleared before the volumes are applied, so that code looking at g_voice already finds the
    // voice gone.
    if (g_voice == this) g_voice = nullptr;
    ApplySoundVolumes();
    dead = 1;
}

void CVoice::FadeOut(int time) {
    // The voice gives up g_voice when its fade begins, not when it ends, so the effects start to
    // come back up while it is still dying away.
    if (g_voice == this) g_voice = nullptr;
    if (time < 1 || g_skip) {
        Kill();
        return;
    }
    // Starts from the level reached so far, so a second call during a fade goes on without a jump
    // in volume.
    fadeFrom = volume;
    fadeTo = 0;
    fadeFrames = FadeFrames(time);
    state = VOICE_FADING_OUT;
    value = 0;
}

int CVoice::GetPositionMs() {
    // Both rates are used as divisors below, so zero has to be caught here.
    if (!wave || !wave->GetBuffer() || wave->GetBytesPerSecond() == 0 || wave->GetBlockAlign() == 0) return 0;
    const uint32_t block = wave->GetBlockAlign();
    // Rounds down to a whole block: a cursor of 1003 with 4-byte blocks becomes 1000, which at
    // 176400 bytes a second is 5 ms.
    const uint64_t cursor = wave->GetBuffer()->GetPosition() / block * block;
    return static_cast<int>(cursor * 1000 / wave->GetBytesPerSecond());
}

void CVoice::SetPositionMs(int ms) {
    if (!wave || !wave->GetBuffer() || ms < 0) return;
    // In 64 bits: ms times a byte rate passes 32 bits within a quarter of a minute.
    wave->GetBuffer()->SetPosition(
        static_cast<uint32_t>(static_cast<uint64_t>(ms) * wave->GetBytesPerSecond() / 1000));
}

namespace {

// The voice a text's "@v" starts. One that cannot be loaded goes at once, so that the text does not
// count it as started and waits for nothing.
CObject* StartTextVoice(const char* name, int volumePercent) {
    ObjectParams params;
    params.word[VOICE_WORD_VOLUME] = volumePercent;
    params.text = name;
    CVoice* voice = static_cast<CVoice*>(AddObject(new CVoice, &params));
    if (voice && (!voice->wave || !voice->wave->GetBuffer())) voice->Kill();
    // Kill has cleared g_voice by now, so a voice that could not be loaded comes back as null.
    return g_voice;
}

// The cast yields null for a null pointer or another kind of object, and the position is then 0.
int TextVoicePositionMs(CObject* voice) {
    CVoice* v = dynamic_cast<CVoice*>(voice);
    return v ? v->GetPositionMs() : 0;
}

void TextVoiceSeekMs(CObject* voice, int ms) {
    if (CVoice* v = dynamic_cast<CVoice*>(voice)) v->SetPositionMs(ms);
}

}  // namespace

void InstallTextVoice() {
    g_textVoice = {StartTextVoice, TextVoicePositionMs, TextVoiceSeekMs};
}

void UninstallTextVoice() {
    g_textVoice = {nullptr, nullptr, nullptr};
}

void PlaySystemVoice(int number) {
    if (g_config.systemVoiceChar < 0 || !g_systemVoiceWave) return;
    char name[64];
    // File numbers count from 1 and both parts are padded to two digits: character 3 with number
    // 16 gives "SystemVoice0317.ogg".
    std::snprintf(name, sizeof name, "SystemVoice%02d%02d.ogg", g_config.systemVoiceChar, number + 1);
    g_systemVoiceWave->Load(g_systemPack, name, nullptr);
    g_systemVoiceWave->SetVolume(g_config.systemVoiceVolume * 256 / 64);
    g_systemVoiceWave->Play();
}

void PlayVoiceClip() {
    if (g_voice) g_voice->Kill();
    if (g_config.systemVoiceChar < 0) {
        ObjectParams params;
        params.word[VOICE_WORD_VOLUME] = 100;
        params.text = "Ganbare";
        // AddObject runs Create before it returns, so params may live on the stack.
        AddObject(new CVoice, &params);
    } else {
        PlaySystemVoice(16);
    }
}
