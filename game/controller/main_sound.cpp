// The sound, music and system-voice commands: each records its effect in GameState first, then
// (unless fast-forwarding) plays, fades or stops the sound objects and sets its wait.

#include "engine/sound/wave_manager.h"
#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/buffer_object.h"

namespace {

// The channel's record: its sound name (cut on a character boundary to the field), volume and flag.
void RecordChannel(int channel, const char* name, int volume) {
    // An empty name with volume 0 is the record of a silent channel, as the stop and kill commands
    // write it. The once flag is not touched here: the commands that start a sound set seOnce
    // themselves.
    platform::CopyText(g_gameState.seNames[channel], sizeof g_gameState.seNames[channel], name);
    g_gameState.seVolumes[channel] = volume;
}

CSE* StartChannel(int channel, const char* name, int fadeTime, int volume, int startVolume, int once) {
    ObjectParams params;
    params.word[ObjectParams::WORD_ID] = channel;
    params.word[SE_WORD_FADE_TIME] = fadeTime;
    params.word[SE_WORD_VOLUME] = volume;
    // A start volume has a meaning only with a fade; without one the word is 0 and CmdPlaySe's
    // sound gets its volume from SE_WORD_VOLUME.
    params.word[SE_WORD_START_VOLUME] = fadeTime ? startVolume : 0;
    params.word[SE_WORD_ONCE] = once;
    params.text = name;
    return static_cast<CSE*>(AddObject(new CSE, &params));
}

// Records what a track now plays: a music that plays once is not restarted by a load.
void RecordTrack(int music, int level, int32_t& slot, int32_t& slotLevel) {
    // A loop point of 0 or more marks a music that repeats. For one that plays once, or an unknown
    // number, the slot is recorded as -1 with level 0, so the play commands' test for the same
    // music does not stop it from being started again.
    const BgmRecord* record = TableRecord(g_bgmTable, TABLE_BGM, music);
    if (record && record->loopPoint >= 0) {
        slot = music;
        slotLevel = level;
    } else {
        slot = -1;
        slotLevel = 0;
    }
    // The first hearing of a music is marked and saved in the settings at once; later plays find
    // the mark and write nothing. The number is checked against bgmCount before it is used as an
    // index.
    if (g_bgmHeard && music >= 0 && music < g_system.bgmCount && !g_bgmHeard[music]) {
        g_bgmHeard[music] = 1;
        if (g_main) g_main->WriteSettings();
    }
}

// A channel of 0 or more finds the sound with that id; a negative one finds the first one-shot,
// which CmdPlaySeOnce creates with id -1. Dead objects still in the layer are passed over.
CSE* FirstSe(int channel) {
    CList* layer = g_objectManager ? g_objectManager->GetLayer(LAYER_SE) : nullptr;
    if (!layer) return nullptr;
    for (void* p = layer->GetFirst(); p; p = layer->GetNext()) {
        CSE* se = dynamic_cast<CSE*>(static_cast<CObject*>(p));
        if (se && !se->dead && (channel >= 0 ? se->id == channel : se->id == -1)) return se;
    }
    return nullptr;
}

}  // namespace

void CMain::CmdSystemSound(int sound) {
    PlaySystemSound(sound);
}

void CMain::CmdSystemVoice(int voice) {
    PlaySystemVoice(voice);
}

void CMain::CmdPlaySeOnce(const char* name, int volume, int wait) {
    // A one-shot leaves nothing in GameState, so when fast-forwarding or skipping the command can
    // simply be dropped, its wait included.
    if (g_headless || g_skip) return;
    ObjectParams params;
    params.word[ObjectParams::WORD_ID] = -1;
    params.word[SE_WORD_ONESHOT_VOLUME] = volume;
    params.word[SE_WORD_ONESHOT_WAITED] = wait;
    params.text = name;
    AddObject(new CSE, &params);
    if (wait) g_wait = SWAIT_SE;
}

void CMain::CmdPlaySe(int channel, const char* name, int volume, int once) {
    RecordChannel(channel, name, volume);
    g_gameState.seOnce[channel] = once;
    // Only an empty channel starts a sound; CmdStopSe or CmdKillSe frees a channel that is in use.
    if (g_headless || g_seChannels[channel]) return;
    g_seChannels[channel] = StartChannel(channel, name, 0, volume, 0, once);
}

void CMain::CmdPlaySeFade(int channel, const char* name, int fadeTime, int volume, int startVolume,
                          int once) {
    RecordChannel(channel, name, volume);
    g_gameState.seOnce[channel] = once;
    if (g_headless || g_seChannels[channel]) return;
    g_seChannels[channel] = StartChannel(channel, name, fadeTime, volume, startVolume, once);
}

void CMain::CmdStopSe(int channel, int fadeTime, int wait) {
    const int first = channel < 0 ? 0 : channel;
    const int last = channel < 0 ? SE_CHANNELS - 1 : channel;
    // The records are cleared in a loop of their own, before the fast-forward test, so that a
    // skipped stop does not bring the sound back after a load.
    for (int i = first; i <= last; ++i)
        RecordChannel(i, "", 0);
    if (g_headless) return;
    int faded = 0;
    for (int i = first; i <= last; ++i) {
        CSE* se = g_seChannels[i];
        if (!se) continue;
        // The channel is freed before the fade starts, so the script can start a new sound there
        // while the old one is still fading out.
        g_seChannels[i] = nullptr;
        se->FadeOut(fadeTime, wait);
        ++faded;
    }
    // Without a sound that was really fading there is nothing to end the wait, so none is set.
    if (wait && faded) g_wait = SWAIT_SE;
}

void CMain::CmdSeVolume(int channel, int time, int volume) {
    g_gameState.seVolumes[channel] = volume;
    if (!g_headless && g_seChannels[channel]) g_seChannels[channel]->FadeTo(time, volume);
}

void CMain::CmdKillSe(int channel) {
    if (channel >= 0) {
        RecordChannel(channel, "", 0);
        if (g_headless) return;
        if (g_seChannels[channel]) g_seChannels[channel]->Kill();
        g_seChannels[channel] = nullptr;
        return;
    }
    // Negative here means the one-shots with id -1, not every channel as in CmdStopSe. They have
    // no record, so there is nothing to clear.
    if (g_headless) return;
    CList* layer = g_objectManager ? g_objectManager->GetLayer(LAYER_SE) : nullptr;
    if (!layer) return;
    for (void* p = layer->GetFirst(); p; p = layer->GetNext()) {
        CObject* object = static_cast<CObject*>(p);
        if (object->id == -1) object->Kill();
    }
}

void CMain::CmdWaitSe(int channel) {
    CSE* se = FirstSe(channel);
    if (!se) return;
    // Marks this one sound as the awaited one before the wait is set; if none was found, the
    // script goes on at once.
    se->waited = 1;
    g_wait = SWAIT_SE;
}

void CMain::CmdPlayBgm(int music, int level, int fromLoopPoint) {
    // Asking for the music already recorded changes nothing, not even its level. As the record is
    // also kept while fast-forwarding, the test holds there too.
    if (music == g_gameState.bgmA) return;
    RecordTrack(music, level, g_gameState.bgmA, g_gameState.bgmALevel);
    if (g_headless) return;
    // A new music on the first track restarts the count that relative waits in CmdWaitBgm add to.
    // The second track's commands leave it alone.
    waitBgmPosition = 0;
    PlayBgmA(music, level, fromLoopPoint);
}

void CMain::CmdPlayBgm2(int music, int level, int fromLoopPoint) {
    if (music == g_gameState.bgmB) return;
    RecordTrack(music, level, g_gameState.bgmB, g_gameState.bgmBLevel);
    if (g_headless) return;
    PlayBgmB(music, level, fromLoopPoint);
}

void CMain::CmdPlayBgmEx(int music, int fadeTime, int level, int startLevel, int fromLoopPoint) {
    if (music == g_gameState.bgmA) return;
    RecordTrack(music, level, g_gameState.bgmA, g_gameState.bgmALevel);
    if (g_headless) return;
    waitBgmPosition = 0;
    PlayBgmAEx(music, fadeTime, level, startLevel, fromLoopPoint);
}

void CMain::CmdPlayBgm2Ex(int music, int fadeTime, int level, int startLevel, int fromLoopPoint) {
    if (music == g_gameState.bgmB) return;
    RecordTrack(music, level, g_gameState.bgmB, g_gameState.bgmBLevel);
    if (g_headless) return;
    PlayBgmBEx(music, fadeTime, level, startLevel, fromLoopPoint);
}

void CMain::CmdStopBgm(int fadeTime, int wait) {
    g_gameState.bgmA = -1;
    g_gameState.bgmALevel = 0;
    if (g_headless) return;
    FadeOutBgmA(fadeTime);
    if (wait) {
        // The same value that CmdWaitBgm stores for a position of 0 or less, so it names no
        // position in the music.
        waitBgmPosition = -1;
        g_wait = SWAIT_BGM;
    }
}

void CMain::CmdStopBgm2(int fadeTime, int wait) {
    g_gameState.bgmB = -1;
    g_gameState.bgmBLevel = 0;
    if (g_headless) return;
    FadeOutBgmB(fadeTime);
    if (wait) g_wait = SWAIT_BGM;
}

void CMain::CmdBgmVolume(int time, int level) {
    // The record gets the final level at once, whatever time the live fade takes.
    g_gameState.bgmALevel = level;
    if (!g_headless) FadeBgmA(time, level);
}

void CMain::CmdBgm2Volume(int time, int level) {
    g_gameState.bgmBLevel = level;
    if (!g_headless) FadeBgmB(time, level);
}

void CMain::CmdBgmOff() {
    g_gameState.bgmA = -1;
    g_gameState.bgmALevel = 0;
    if (!g_headless) StopBgmA();
}

void CMain::CmdBgm2Off() {
    g_gameState.bgmB = -1;
    g_gameState.bgmBLevel = 0;
    if (!g_headless) StopBgmB();
}

void CMain::CmdReplayBgm() {
    ReplayBgmA();
}

void CMain::CmdReplayBgm2() {
    ReplayBgmB();
}

void CMain::CmdWaitBgm(int position, int absolute) {
    if (position <= 0) {
        waitBgmPosition = -1;
    } else if (absolute) {
        waitBgmPosition = position;
    } else {
        // Relative waits add up from the start of the music: after CmdPlayBgm has set 0, waits of
        // 1000 and 500 aim at 1000 and then 1500, while an absolute 500 aims at 500.
        waitBgmPosition += position;
    }
    g_wait = SWAIT_BGM;
}
