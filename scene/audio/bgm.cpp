// The music tracks, their title, and the track operations.

#include <cstdint>
#include <cstring>

#include "engine/file/member_report.h"
#include "engine/sound/wave_stream.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/string.h"

// The title on show, or null. Both track slots share it, so a new track in either one replaces it.
CBGMName* g_bgmTitle = nullptr;

namespace {

const BgmRecord* Record(int index) {
    return TableRecord(g_bgmTable, TABLE_BGM, index);
}

CBGM* TrackA() {
    return static_cast<CBGM*>(g_bgmA);
}
CBGM* TrackB() {
    return static_cast<CBGM*>(g_bgmB);
}

// Ends the slot's track at once. The slot is cleared before the manager removes dead objects, so
// it does not name a track that is going away.
void KillTrack(CObject*& slot) {
    if (!slot) return;
    slot->Kill();
    slot = nullptr;
    if (g_objectManager) g_objectManager->RemoveDead();
}

void StartTrack(CObject*& slot, int index, int fadeTime, int level, int startLevel, int fromLoopPoint) {
    CBGM* old = static_cast<CBGM*>(slot);
    // A track fading out keeps sounding to the end of its fade while the new one starts.
    if (old && old->state != SOUND_FADING_OUT) KillTrack(slot);
    ObjectParams params;
    params.word[ObjectParams::WORD_ID] = index;
    params.word[BGM_WORD_FADE_TIME] = fadeTime;
    params.word[BGM_WORD_LEVEL] = level;
    params.word[BGM_WORD_START_LEVEL] = startLevel;
    params.word[BGM_WORD_FROM_LOOP] = fromLoopPoint;
    slot = AddObject(new CBGM, &params);
    // The old title goes even when titles are switched off in the configuration, since it names an
    // earlier track.
    if (g_bgmTitle) {
        g_bgmTitle->Close();
        g_bgmTitle = nullptr;
    }
    if (g_config.showBgmTitle) {
        ObjectParams title;
        title.word[ObjectParams::WORD_ID] = index;
        g_bgmTitle = static_cast<CBGMName*>(AddObject(new CBGMName, &title));
    }
}

// A line of the title in the caption style, one colour, as wide as the screen.
CString* NewCaption(int x, int y, const char* text) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[STRING_WORD_COLOUR] = 0x00FFFF;
    p.word[STRING_WORD_STYLE] = TS_CAPTION;
    p.word[STRING_WORD_WRAP] = g_system.screenWidth;
    p.text = text;
    return static_cast<CString*>(AddObject(new CString, &p));
}

}  // namespace

// Multiplies four factors into a stream volume of 0 to 256: level and recordPercent are
// percentages, the configured volume is in 64ths and duck in 256ths. Level 100, configured volume
// 32, duck 256 and record 80 give 256, 128, 128 and then 102. The limit is applied only at the
// end, so a level of 150 at configured volume 32 still counts in full: 384, then 192.
int BgmVolume(int level, int duck, int recordPercent) {
    // Wide, so that a level from a script or a save beyond any real one cannot overflow; the same
    // truncations as the 32-bit steps wherever those did not overflow.
    int64_t v = int64_t(level) * 256 / 100;
    v = v * g_config.bgmVolume / 64;
    v = v * duck / 256;
    v = v * recordPercent / 100;
    return v < 0 ? 0 : v > 256 ? 256 : static_cast<int>(v);
}

CBGM::~CBGM() {
    // The qualified call names this class's own Release, which is what a destructor can reach. A
    // second run does no harm, as the stream is null by then.
    CBGM::Release();
}

void CBGM::Create(ObjectParams* params) {
    layer = LAYER_BGM;
    id = params ? params->word[ObjectParams::WORD_ID] : -1;
    // The duck factor starts at 256, which leaves the volume unreduced.
    step = 256;
    stream = new CWaveStream;
    const BgmRecord* record = Record(id);
    if (record) {
        // The name may fill the record's whole array without a final zero, so it is copied and
        // ended here.
        char file[sizeof record->file + 1];
        std::memcpy(file, record->file, sizeof record->file);
        file[sizeof record->file] = '\0';
        MemberHome home("Bgm.pac");
        stream->Open(g_systemPack, file);
        // Silent before anything plays: the first refill must not be heard at full volume.
        stream->SetVolume(0);
    }
    const int fadeTime = params ? params->word[BGM_WORD_FADE_TIME] : 0;
    const int wanted = params ? params->word[BGM_WORD_LEVEL] : 100;
    // A fade time other than 0 means that params was given, so it can be read here without another
    // test. While skipping, the track starts directly at the wanted level.
    if (fadeTime && !g_skip) {
        level = fadeFrom = params->word[BGM_WORD_START_LEVEL];
        fadeTo = wanted;
        fadeFrames = FadeFrames(fadeTime);
        state = SOUND_FADING;
        value = 0;
    } else {
        level = wanted;
    }
    ApplyVolume();
    if (record) {
        // A negative loop point means that the track plays once, from 0 even when the loop point
        // was asked for. With loop point 5000 the track starts at 5000 if asked, otherwise at 0,
        // and returns to 5000 in both cases.
        int start = params && params->word[BGM_WORD_FROM_LOOP] ? record->loopPoint : 0;
        if (start < 0) start = 0;
        if (record->loopPoint < 0) {
            stream->Play(start);
        } else {
            stream->PlayLoop(record->loopPoint, start);
        }
    }
    ApplyVolume();
}

// Clears a slot only while it still names this track: one that was fading out may have been
// followed there by a newer track, which must stay reachable.
void CBGM::Release() {
    if (g_bgmA == this) g_bgmA = nullptr;
    if (g_bgmB == this) g_bgmB = nullptr;
    delete stream;
    stream = nullptr;
}

// The fade concerns level and the duck concerns step. BgmVolume multiplies the two, so both can
// run at the same time without disturbing each other.
void CBGM::Update() {
    if (UpdateFade(*this, level, fadeFrom, fadeTo, fadeFrames)) ApplyVolume();
    if (UpdateDuck(step, g_voice && g_config.bgmDuckForVoice, 4)) ApplyVolume();
}

// Silences the track and marks it dead, but keeps the stream; Release frees that.
void CBGM::Kill() {
    if (stream) stream->Stop();
    dead = 1;
}

void CBGM::FadeTo(int time, int newLevel) {
    if (time <= 0 || g_skip) {
        level = newLevel;
        ApplyVolume();
        state = SOUND_STEADY;
        return;
    }
    // A fade still running counts as finished: if 100 to 40 has reached 70, a new fade to 80
    // starts from 40, not from 70.
    if (state == SOUND_FADING) level = fadeTo;
    fadeFrames = FadeFrames(time);
    fadeTo = newLevel;
    fadeFrom = level;
    state = SOUND_FADING;
    value = 0;
}

// Unlike FadeTo, this starts from the level as it stands, so an unfinished fade does not jump. The
// state set here is also what makes StartTrack leave the track sounding.
void CBGM::FadeOutAndKill(int time) {
    if (time < 1 || g_skip) {
        Kill();
        return;
    }
    fadeFrames = FadeFrames(time);
    fadeTo = 0;
    fadeFrom = level;
    state = SOUND_FADING_OUT;
    value = 0;
}

void CBGM::Pause() {
    if (stream) stream->Pause();
}

void CBGM::Unpause() {
    // Only a paused stream goes on; one that is stopped or already playing is left as it is.
    if (!stream || !stream->GetBuffer() || stream->GetState() != STREAM_PAUSED) return;
    if (stream->GetStreamLoop()) {
        // The loop start is handed over again along with the pause position, so the track still
        // returns to its loop point.
        stream->PlayLoop(stream->GetLoopStart(), stream->GetPausePosition());
    } else {
        stream->Play(stream->GetPausePosition());
    }
}

void CBGM::Replay() {
    if (stream) stream->Resume();
}

int CBGM::GetPosition() {
    return stream ? stream->GetPlayTimeMs() : 0;
}

// A paused track counts as playing, since only the stopped state gives 0.
int CBGM::IsPlaying() {
    return stream && stream->GetState() != STREAM_STOPPED ? 1 : 0;
}

void CBGM::ApplyVolume() {
    const BgmRecord* record = Record(id);
    if (stream) stream->SetVolume(BgmVolume(level, step, record ? record->volumePercent : 100));
}

// ---- the now-playing title ----

void CBGMName::Create(ObjectParams* params) {
    layer = LAYER_BGM;
    id = params ? params->word[ObjectParams::WORD_ID] : -1;
    titleText = noteText = nullptr;
    step = 8;
    // The sum of the steps 8 + 7 + ... + 1, so that the slide ends at exactly its full distance.
    slideTotal = 36;
    const BgmRecord* record = Record(id);
    // Without a title the captions stay null, and the first Update closes this object.
    if (!record || !record->title[0] || g_extraMode) return;
    char title[sizeof record->title + 1];
    std::memcpy(title, record->title, sizeof record->title);
    title[sizeof record->title] = '\0';
    const int length = static_cast<int>(std::strlen(title));
    // Reckons 7 pixels for each byte of the title. With a screen width of 640, a bar size of 0 and
    // 20 bytes, the title starts at 460 and the note at 444. The slide in Update brings the title
    // to 494, so that it ends 6 pixels before the edge.
    const int titleX = g_system.screenWidth - 7 * length - g_system.barSize - 40;
    titleText = NewCaption(titleX, 4, title);
    noteText = NewCaption(titleX - 16, 3, GetEdition().Text(TEXT_MUSIC_PREFIX));
    x = titleX - 16;
    y = 3;
}

void CBGMName::Update() {
    if (!titleText || g_extraMode) {
        Close();
        return;
    }
    // The title slides 32 pixels to the right over 8 frames, slowing down.
    if (step > 0) {
        // The sum runs 8, 15, 21 and on to 36, which gives offsets of 7, 13, 18 and finally 32
        // pixels.
        slide += step;
        step -= 1;
        titleText->SetPosition(x + 18 + slide * 32 / slideTotal, 4);
    }
    // The note bounces a little: down, up, down, up, each for two frames; the sum is zero.
    const int half = value / 2;
    // Each value of half lasts two updates and moves the note one pixel in each. From 3, y goes to
    // 7, 1, 7, 1 and back to 3, so a changed list must keep as many steps down as up.
    if (half == 16 || half == 17 || half == 23 || half == 26 || half == 27 || half == 33) ++y;
    if (half == 19 || half == 20 || half == 21 || half == 29 || half == 30 || half == 31) --y;
    if (noteText) noteText->SetPosition(x + slide * 32 / slideTotal, y);
    if (++value >= 160) Close();
}

// Closes the captions through their own Close and forgets them before Kill, which would otherwise
// kill them outright.
void CBGMName::Close() {
    if (titleText) titleText->Close();
    if (noteText) noteText->Close();
    titleText = noteText = nullptr;
    Kill();
}

void CBGMName::Kill() {
    if (titleText) titleText->Kill();
    if (noteText) noteText->Kill();
    titleText = noteText = nullptr;
    // A newer title may already be registered, and it must not be cleared by the end of an older
    // one.
    if (g_bgmTitle == this) g_bgmTitle = nullptr;
    dead = 1;
}

// ---- the track operations ----

void PlayBgmA(int index, int level, int fromLoopPoint) {
    // With a fade time of 0 the start level is not used, so the 0 given for it does not silence
    // the track.
    StartTrack(g_bgmA, index, 0, level, 0, fromLoopPoint);
}
void PlayBgmAEx(int index, int fadeTime, int level, int startLevel, int fromLoopPoint) {
    StartTrack(g_bgmA, index, fadeTime, level, startLevel, fromLoopPoint);
}
void PlayBgmB(int index, int level, int fromLoopPoint) {
    StartTrack(g_bgmB, index, 0, level, 0, fromLoopPoint);
}
void PlayBgmBEx(int index, int fadeTime, int level, int startLevel, int fromLoopPoint) {
    StartTrack(g_bgmB, index, fadeTime, level, startLevel, fromLoopPoint);
}

void FadeOutBgmA(int time) {
    if (!g_bgmA) return;
    TrackA()->FadeOutAndKill(time);
    // The slot is free at once: later stop, pause and fade calls no longer reach the track that is
    // fading out.
    g_bgmA = nullptr;
}
void FadeOutBgmB(int time) {
    if (!g_bgmB) return;
    TrackB()->FadeOutAndKill(time);
    g_bgmB = nullptr;
}
void FadeBgmA(int time, int level) {
    if (g_bgmA) TrackA()->FadeTo(time, level);
}
void FadeBgmB(int time, int level) {
    if (g_bgmB) TrackB()->FadeTo(time, level);
}
void StopBgmA() {
    KillTrack(g_bgmA);
}
void StopBgmB() {
    KillTrack(g_bgmB);
}
void ReplayBgmA() {
    if (g_bgmA) TrackA()->Replay();
}
void ReplayBgmB() {
    if (g_bgmB) TrackB()->Replay();
}
void PauseAllBgm() {
    if (g_bgmA) TrackA()->Pause();
    if (g_bgmB) TrackB()->Pause();
}
void UnpauseAllBgm() {
    if (g_bgmA) TrackA()->Unpause();
    if (g_bgmB) TrackB()->Unpause();
}

namespace {

// Steps through the music mode table from the current track, wrapping at both ends, to the next
// entry whose track has been heard. A current track missing from the table leaves at as -1, so
// going forward begins at the first entry and going back at the last.
void MusicModeStep(int direction) {
    const int count = g_tableRecords[TABLE_MUSICMODE];
    if (!g_musicModeTable || !g_bgmHeard || count <= 0) return;
    int at = -1;
    if (g_gameState.bgmA < 0) {
        at = 0;
    } else {
        for (int i = 0; i < count; ++i) {
            if (g_musicModeTable[i].bgm == g_gameState.bgmA) {
                at = i;
                break;
            }
        }
    }
    // At most one full round: the last try is the starting entry itself, so a sole heard track
    // starts again, and with none heard nothing changes.
    for (int tries = 0; tries < count; ++tries) {
        at = direction > 0 ? (at + 1 >= count ? 0 : at + 1) : (at - 1 < 0 ? count - 1 : at - 1);
        const int bgm = g_musicModeTable[at].bgm;
        // The range is tested first because bgm is the index into g_bgmHeard.
        if (bgm < 0 || bgm >= g_system.bgmCount || !g_bgmHeard[bgm]) continue;
        g_gameState.bgmA = bgm;
        // StartTrack would spare a track that is fading out; this ends the old one in whatever
        // state it is.
        StopBgmA();
        PlayBgmA(bgm, 100, 0);
        return;
    }
}

}  // namespace

// The cast is unchecked, so the object must be a CBGM; null counts as not playing.
int BgmPlaying(CObject* bgm) {
    return bgm ? static_cast<CBGM*>(bgm)->IsPlaying() : 0;
}
int BgmPositionMs(CObject* bgm) {
    return bgm ? static_cast<CBGM*>(bgm)->GetPosition() : 0;
}

void MusicModePrevious() {
    MusicModeStep(-1);
}
void MusicModeNext() {
    MusicModeStep(1);
}
