// Loading a save: a stored GameState (a save file, a snapshot, or the live block after a fast-forward)
// put back on screen, every scene element rebuilt from it in a fixed order; the clearing of the scene
// before it; and the steps of the interface modes that carry a load through.
//
// A save file is read and decoded whole, and checked, before anything of the running game changes: a
// file that is missing, torn or damaged, or a block whose script cannot go on, is refused with the game
// going on where it was.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/buffer_object.h"
#include "scene/script_object/object_set.h"
#include "scene/script_object/script_object.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "scene/visual/mouse_cursor.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

// The rebuilt scene fades in (and music and sounds fade up) over this script time: 30 frames.
enum { LOAD_FADE_TIME = 50 };

// A save read and checked ahead of the fade-out that precedes its load, with the slot it came from.
std::unique_ptr<SaveContents> g_pendingLoad;
int g_pendingSlot = -1;

int HalfWidth() {
    return g_system.screenWidth / 2;
}
int HalfHeight() {
    return g_system.screenHeight / 2;
}

void KillSlot(CObject*& slot) {
    if (CObject* o = slot) {
        slot = nullptr;
        o->Kill();
    }
}

// The status text that names a slot: "%d" is slot + 1 below the auto-saves, slot - 98 for them.
void SlotText(char* out, size_t size, int slot, int textSlot, int textAuto) {
    const Edition& edition = GetEdition();
    if (slot >= SAVE_AUTO_FIRST)
        std::snprintf(out, size, edition.Text(textAuto), slot - (SAVE_AUTO_FIRST - 1));
    else
        std::snprintf(out, size, edition.Text(textSlot), slot + 1);
}

// The waits whose parameters a save holds: the click of a message, the two choices and the script's
// save menu. Any other wait (a timer, a transition, a sound...) cannot be waited for again after a
// load and is cleared; the text waits of a message shown again whole become its click.
int RestoredWait(int saved, bool messageShown) {
    switch (saved) {
        case SWAIT_CLICK:
        case SWAIT_CHOICE_MENU:
        case SWAIT_CHOICE_BUTTONS:
        case SWAIT_SAVEMENU:
        case SWAIT_IDLE:
            return saved;
        case SWAIT_TEXT_PAUSE:
        case SWAIT_TEXT_AUTO:
        case SWAIT_TEXT_END:
        case SWAIT_VOICE_SYNC:
            return messageShown ? SWAIT_CLICK : SWAIT_RUN;
        default:
            return SWAIT_RUN;
    }
}

// The script a block names, and the block it stood in, as the load will look for them. A block whose
// script this game does not have, or whose block that script lacks, would leave a game that cannot
// run: it is refused as a damaged file is.
bool ScriptCanGoOn(const GameState& gs, bool haveMachine) {
    if (!haveMachine) return true;
    char name[sizeof gs.scriptName];
    platform::CopyText(name, sizeof name, gs.scriptName);
    CScript probe;
    if (!probe.Load(name, g_systemPack)) return false;
    return gs.currentBlock < 0 || probe.SeekBlock(gs.currentBlock);
}

// Whether the last slot read for a load gave nothing because it holds no save (no file, or one whose
// header marks the slot empty) rather than a file that does not load.
bool g_refusedAsEmpty = false;

// The file of a slot read and decoded whole; null, with the file and why named on stderr, when it
// does not load. The file is left as it is.
std::unique_ptr<SaveContents> ReadSlot(int slot) {
    SaveReadError error;
    std::unique_ptr<SaveContents> contents = ReadSave(slot, &error);
    g_refusedAsEmpty = false;
    if (contents) return contents;
    g_refusedAsEmpty = error.kind != SaveReadError::DAMAGED;
    char path[32] = "";
    SavePath(slot, path, sizeof path);
    std::fprintf(stderr, "load: \"%s\" is not loaded: %s; the game goes on\n", platform::ToUtf8(path).c_str(),
                 error.why);
    return nullptr;
}

// The status text of a load of slot that was refused: nothing is saved there, or its file cannot be
// loaded.
void RefusalText(char* out, size_t size, int slot) {
    if (g_refusedAsEmpty)
        SlotText(out, size, slot, TEXT_SLOT_EMPTY, TEXT_AUTO_SLOT_EMPTY);
    else
        SlotText(out, size, slot, TEXT_LOAD_FAILED, TEXT_AUTO_LOAD_FAILED);
}

void ReportScriptRefused(const GameState& gs, const char* what) {
    std::fprintf(stderr,
                 "load: %s names script \"%s\" at block %d, which this game cannot run; the game goes on\n",
                 what, platform::ToUtf8(gs.scriptName).c_str(), static_cast<int>(gs.currentBlock));
}

void RestoreScreenEffects(ScreenEffects& fx, const GameState& gs) {
    // An endless quake only: a timed one was recorded as none.
    fx.quakeAmplitude = gs.quakeAmplitude;
    fx.quakeFlags = gs.quakeFlags;
    fx.quakeFrames = fx.quakeLeft = 0;
    fx.waveAmplitude = fx.waveFrom = fx.waveTo = gs.waveAmplitude;
    fx.waveLineFrequency = gs.waveFrequency;
    fx.waveSpeed = gs.waveSpeed;
    fx.waveFrames = fx.waveCounter = fx.wavePhase = 0;
    fx.zoomX = fx.zoomFromX = fx.zoomToX = gs.zoomX;
    fx.zoomY = fx.zoomFromY = fx.zoomToY = gs.zoomY;
    fx.zoomCentreX = fx.zoomCentreFromX = fx.zoomCentreToX = gs.zoomCentreX;
    fx.zoomCentreY = fx.zoomCentreFromY = fx.zoomCentreToY = gs.zoomCentreY;
    fx.zoomFrames = fx.zoomCounter = fx.zoomWeight = fx.zoomTotal = fx.zoomAccel = 0;
    fx.afterimageLevel = fx.afterimageFrom = fx.afterimageTo = gs.afterimage;
    fx.afterimageFrames = fx.afterimageCounter = 0;
    fx.cameraX = fx.panX = fx.panFromX = fx.panToX = gs.panX;
    fx.cameraY = fx.panY = fx.panFromY = fx.panToY = gs.panY;
    fx.prevCameraX = gs.panX;
    fx.prevCameraY = gs.panY;
    fx.panFrames = fx.panCounter = fx.panWeight = fx.panTotal = fx.panAccel = 0;
    g_redraw |= 0xF;
    // A loaded game is composed afresh, whatever its objects say.
    if (g_objectManager) g_objectManager->InvalidateFrame();
}

void RestoreSoundEffects(const GameState& gs) {
    for (int channel = 0; channel < GS_SE_CHANNELS; ++channel) {
        if (!gs.seNames[channel][0]) continue;
        if (CSE* old = g_seChannels[channel]) {
            g_seChannels[channel] = nullptr;
            old->Kill();
        }
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = channel;
        p.word[SE_WORD_FADE_TIME] = LOAD_FADE_TIME;
        p.word[SE_WORD_VOLUME] = gs.seVolumes[channel];
        p.word[SE_WORD_START_VOLUME] = 0;
        p.word[SE_WORD_ONCE] = gs.seOnce[channel] ? 1 : 0;
        p.text = gs.seNames[channel];
        g_seChannels[channel] = static_cast<CSE*>(AddObject(new CSE, &p));
    }
}

void RestoreStands(const GameState& gs) {
    for (int slot = 0; slot < GS_STANDS; ++slot) {
        if (gs.standRecords[slot] < 0) continue;
        KillSlot(g_stands[slot]);
        ObjectParams p;
        p.word[STAND_WORD_SLOT] = slot;
        p.word[STAND_WORD_RECORD] = gs.standRecords[slot];
        p.word[STAND_WORD_SLIDE] = STANDSLIDE_NONE;
        p.word[STAND_WORD_FRAMES] = 0;
        CStand* stand = static_cast<CStand*>(AddObject(new CStand, &p));
        if (!stand || stand->dead) continue;
        stand->FinishTransition();
        stand->StartOffsetMove(0, gs.standOffsetX[slot], gs.standOffsetY[slot]);
    }
}

void RestoreScriptObjects(const GameState& gs) {
    for (int slot = 0; slot < GS_OBJECTS; ++slot) {
        const ScriptObjectState& r = gs.objects[slot];
        if (r.flags == -1) continue;
        KillSlot(g_scriptObjects[slot]);
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = slot;
        p.word[ObjectParams::WORD_ROW] = r.animeRow;
        p.word[ObjectParams::WORD_X] = r.x;
        p.word[ObjectParams::WORD_Y] = r.y;
        p.word[ObjectParams::WORD_WIDTH] = r.width;
        p.word[ObjectParams::WORD_HEIGHT] = r.height;
        p.word[SOBJ_WORD_FLAGS] = r.flags;
        p.word[SOBJ_WORD_COLOUR] = r.fillColour;
        p.text = r.name;
        CScriptObject* o = static_cast<CScriptObject*>(AddObject(new CScriptObject, &p));
        if (!o) continue;
        g_scriptObjects[slot] = o;
        o->blendMode = r.drawMode;
        o->alpha = r.alpha;
        o->velocityX = o->velocityStartX = o->velocityTargetX = r.velocityX;
        o->velocityY = o->velocityStartY = o->velocityTargetY = r.velocityY;
        o->zoomX = o->zoomStartX = o->zoomTargetX = r.zoomX;
        o->zoomY = o->zoomStartY = o->zoomTargetY = r.zoomY;
        o->angle = o->rotateStart = o->rotateTarget = r.angle;
        o->spin = o->spinStart = o->spinTarget = r.spin;
        o->Shake(0, r.shakeAmplitude, r.shakeMode);
        o->waveAmplitude = o->waveStart = o->waveTarget = r.waveA;
        o->waveFrequency = r.waveB;
        o->waveSpeed = r.waveC;
        o->tileX = r.tileX;
        o->tileY = r.tileY;
        o->selectable = r.buttonSelectable;
        o->enabled = r.buttonEnabled;
        o->pixelHitTest = r.buttonValue3;
        o->pushSnapshot = r.buttonValue4;
        o->paused = gs.objectsPaused;
        o->SetCameraFollow(r.cameraFollow[0], r.cameraFollow[1], r.cameraFollow[2], r.cameraFollow[3]);
        if (r.alphaPulsePeriod > 0) {
            o->alphaPulsePeriod = r.alphaPulsePeriod;
            o->alphaPulseCounter = 0;
            o->alphaPulseFrom = o->alphaPulse = r.alphaPulseA;
            o->alphaPulseTo = r.alphaPulseB;
        }
        if (r.zoomPulsePeriod > 0) o->ZoomPulse(r.zoomPulsePeriod, r.zoomPulseX, r.zoomPulseY);
        // Orbit and music sync are not restored.
        if (r.flags & SOBJ_DURING_TRANSITION) {
            o->alpha = 0;
            o->FadeTo(LOAD_FADE_TIME, r.drawMode, r.alpha, 0);
        }
    }
}

void RestoreObjectSets(const GameState& gs) {
    for (int slot = 0; slot < GS_OBJECT_SETS; ++slot) {
        const ObjectSetState& r = gs.objectSets[slot];
        if (r.setFlags == -1) continue;
        KillSlot(g_objectSets[slot]);
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = slot;
        p.word[SET_WORD_FLAGS] = r.setFlags;
        p.word[SET_WORD_ROW_FIRST] = r.rowFirst;
        p.word[SET_WORD_ROW_LAST] = r.rowLast;
        p.text = r.name;
        CScriptObjectSet* s = static_cast<CScriptObjectSet*>(AddObject(new CScriptObjectSet, &p));
        if (!s) continue;
        g_objectSets[slot] = s;
        s->SetPaused(gs.objectsPaused);
        s->SetInterval(r.intervalMin, r.intervalMax);
        s->SetBounds(r.bounds[0], r.bounds[1], r.bounds[2], r.bounds[3]);
        s->SetSpawnArea(r.spawnArea[0], r.spawnArea[1], r.spawnArea[2], r.spawnArea[3]);
        s->SetZoomRange(r.zoomRange[0], r.zoomRange[1], r.zoomRange[2], r.zoomRange[3]);
        s->SetRotationRange(r.rotationMin, r.rotationMax);
        s->SetVelocityRange(0, r.velocityRange[0], r.velocityRange[1], r.velocityRange[2],
                            r.velocityRange[3]);
        s->SetSpinRange(0, r.spinMin, r.spinMax);
        s->FadeTo(LOAD_FADE_TIME, r.drawMode, r.alpha);
    }
}

void RestorePreloads(const GameState& gs) {
    for (int slot = 0; slot < GS_PRELOADS; ++slot) {
        const BufferObjectState& r = gs.preloads[slot];
        if (r.preloadKind < 0) continue;
        KillSlot(g_preloads[slot]);
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = r.preloadValue;
        p.word[BUFFER_WORD_KIND] = r.preloadKind;
        p.text = r.name;
        CObject* o = AddObject(new CBufferObject, &p);
        if (o) o->id = slot;
        g_preloads[slot] = o;
    }
}

}  // namespace

void DropPendingLoad() {
    g_pendingLoad.reset();
    g_pendingSlot = -1;
}

int CMain::PrepareLoad(int slot) {
    g_pendingLoad.reset();
    g_pendingSlot = -1;
    if (slot < 0 || slot >= SAVE_SLOTS) {
        g_refusedAsEmpty = true;
        return 0;
    }
    std::unique_ptr<SaveContents> contents = ReadSlot(slot);
    if (!contents) return 0;
    if (!ScriptCanGoOn(contents->state, script != nullptr)) {
        char path[32] = "";
        SavePath(slot, path, sizeof path);
        ReportScriptRefused(contents->state, ("\"" + platform::ToUtf8(path) + "\"").c_str());
        return 0;
    }
    g_pendingLoad = std::move(contents);
    g_pendingSlot = slot;
    return 1;
}

int CMain::ConfirmLoad(int slot) {
    if (!PrepareLoad(slot)) {
        char text[128];
        RefusalText(text, sizeof text, slot);
        ShowSaveMessage(text, 1);
        PlaySystemSound(SYSSE_FAIL);
        return 0;
    }
    loadSlot = slot;
    ClearScene(LOAD_FADE_TIME);
    g_wait = SWAIT_IDLE;
    g_mode = GMODE_LOADING;
    return 1;
}

void CMain::LoadAtStart() {
    const char* value = std::getenv("ZERAL_LOAD");
    if (!value || !value[0]) return;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    if (!end || *end || number < 1 || number > SAVE_SLOTS) {
        std::fprintf(stderr, "load: ZERAL_LOAD=%s is not a save number 1 .. %d\n", value, SAVE_SLOTS);
        return;
    }
    // The load at start-up stands where the title's load would be, whose script has shown the game's
    // own pointer by then; a save resumes past that command, so the pointer is shown here.
    if (cursor) cursor->Show();
    ConfirmLoad(static_cast<int>(number) - 1);
}

int CMain::LoadGame(int slot, const GameState* state) {
    if (slot >= 0) {
        // Everything is read and checked before the running game changes.
        std::unique_ptr<SaveContents> contents;
        std::unique_ptr<GameState> copy;
        if (!state) {
            if (g_pendingLoad && g_pendingSlot == slot) {
                contents = std::move(g_pendingLoad);
            } else {
                g_pendingLoad.reset();
                contents = ReadSlot(slot);
            }
            g_pendingSlot = -1;
            if (!contents) return 0;
            state = &contents->state;
        } else if (ValidateGameState(*state) != 1) {
            return 0;
        } else if (state == &g_gameState) {
            // The reset below clears the live block: the one to load is copied first.
            copy.reset(new GameState(g_gameState));
            state = copy.get();
        }
        if (!ScriptCanGoOn(*state, script != nullptr)) {
            ReportScriptRefused(*state, contents ? "the save" : "the snapshot");
            return 0;
        }
        // The loading picture, and the live block and its live counterparts back to a fresh game.
        ShowLoading();
        ResetGameState();
        // The block, and the snapshots the file kept.
        g_gameState = *state;
        if (contents) {
            ClearSnapshots();
            for (int i = 0; i < contents->snapshotCount; ++i)
                ::PushHistory(&contents->snapshots[i]);
        }
        // The backlog from the block.
        ClearBacklog();
        for (const BacklogRecord& record : g_gameState.backlog) {
            if (!record.text[0]) break;
            AddBacklog(record.speaker, record.stand, record.text);
        }
        // The script at the block's label, on at the block it was in.
        char name[sizeof g_gameState.scriptName];
        platform::CopyText(name, sizeof name, g_gameState.scriptName);
        LoadScript(name, g_gameState.currentLabel);
        if (script && g_gameState.currentBlock >= 0) script->SeekBlock(g_gameState.currentBlock);
    }
    RebuildScene();
    return 1;
}

void CMain::RebuildScene() {
    const GameState& gs = g_gameState;
    // The black or white screen a fade-out left.
    g_fillMode = gs.screenFilled ? 1 : 0;
    g_fillColour = static_cast<uint32_t>(gs.fillColour) & 0xFFFFFFu;
    // The screen effects, and no music-position wait.
    RestoreScreenEffects(effects, gs);
    waitBgmPosition = 0;
    // Both music tracks, faded in at their levels.
    if (gs.bgmA >= 0)
        PlayBgmAEx(gs.bgmA, LOAD_FADE_TIME, gs.bgmALevel, 0, 0);
    else
        StopBgmA();
    if (gs.bgmB >= 0)
        PlayBgmBEx(gs.bgmB, LOAD_FADE_TIME, gs.bgmBLevel, 0, 0);
    else
        StopBgmB();
    // The looping sound effects.
    RestoreSoundEffects(gs);
    // The background with its brightness and the pictures drawn over it.
    if (gs.visual >= 0) {
        ShowVisual(gs.visual, gs.visualMode, gs.visualTint[0], gs.visualTint[1], gs.visualTint[2]);
        if (CVisual* visual = CurrentVisual()) {
            if (gs.visualLevel != 100) visual->SetBrightness(gs.visualLevel);
            for (const VisualOverlay& overlay : gs.overlays) {
                if (!overlay.name[0]) break;
                visual->DrawImage(overlay.name, overlay.x, overlay.y, 1);
            }
        }
    } else {
        KillVisual();
    }
    // Standing pictures, script pictures, emitters and preloads.
    RestoreStands(gs);
    RestoreScriptObjects(gs);
    RestoreObjectSets(gs);
    RestorePreloads(gs);
    // The wait the block was saved in.
    g_wait = RestoredWait(gs.savedWait, gs.messageText[0] != '\0');
    // The fade that brings the scene in, or back to the filled screen it was.
    if (gs.visual >= 0 && gs.screenFilled) {
        if (gs.fillColour == 0)
            FadeOutToBlack(LOAD_FADE_TIME, 0, 100, 100, HalfWidth(), HalfHeight(), 0);
        else
            FadeOutToWhite(LOAD_FADE_TIME, 0, 100, 100, HalfWidth(), HalfHeight(), 0);
    } else {
        FadeInFromBlack(LOAD_FADE_TIME, 0, 100, 100, HalfWidth(), HalfHeight(), 0);
    }
    // The message window, the message shown whole, and the day window.
    if (gs.windowType >= 0) OpenMessageWindow(gs.windowType);
    if (gs.messageText[0])
        ShowMessage(gs.speaker, gs.faceStand, gs.speakerName, gs.messageText, TS_MESSAGE_INSTANT);
    else if (gs.speakerName[0] && g_messageWindow && g_messageWindow->id == 0)
        OpenNameWindow();  // a named message was clicked away: its plate stayed up, empty
    if (gs.dayWindowShown) OpenDayWindow();
    // A block waiting at a choice gets its choice back.
    if (g_wait == SWAIT_CHOICE_MENU || g_wait == SWAIT_CHOICE_BUTTONS) RestoreChoices();
    // The script's save menu is not opened again: the script goes on.
    if (g_wait == SWAIT_SAVEMENU) g_wait = SWAIT_RUN;
}

void CMain::RestoreChoices() {
    // The text menu from the block's choice texts, or the choice among the script pictures restored
    // above; no auto-save and no change of mode.
    ::RestoreChoice();
}

void CMain::ClearScene(int time) {
    // The block keeps the wait and the script's place, so that a load that does not happen can put the
    // running game back.
    RefreshGameState();
    // The music title, the status message and the focus with its help pop-up.
    if (g_bgmTitle) {
        g_bgmTitle->Close();
        g_bgmTitle = nullptr;
    }
    CloseInfoMessage();
    if (focus) focus->OnMouseLeave();
    focus = nullptr;
    CloseHelpChip();
    // The message layer.
    CloseMessageWindow();
    CloseMessageText();
    CloseNameWindow();
    CloseNameText();
    CloseFace();
    CloseDayWindow();
    // The emitters.
    for (CObject*& set : g_objectSets)
        KillSlot(set);
    // The scene fades to black.
    FadeOutToBlack(time, 0, 100, 100, HalfWidth(), HalfHeight(), 0);
    // Both music tracks fade out.
    FadeOutBgmA(time);
    FadeOutBgmB(time);
    // One-shot effects go, channel effects fade out.
    if (CList* layer = g_objectManager ? g_objectManager->GetLayer(LAYER_SE) : nullptr) {
        for (void* p = layer->GetFirst(); p; p = layer->GetNext()) {
            CObject* object = static_cast<CObject*>(p);
            if (object->id < 0) object->Kill();
        }
    }
    for (CSE*& se : g_seChannels) {
        if (!se) continue;
        CSE* fading = se;
        se = nullptr;
        fading->FadeOut(time, 0);
    }
    // The background, standing pictures, script pictures, preloads and the choice buttons.
    KillVisual();
    for (CObject*& stand : g_stands)
        if (stand) stand->Kill();
    for (CObject*& o : g_scriptObjects)
        KillSlot(o);
    for (CObject*& p : g_preloads)
        KillSlot(p);
    KillSlot(g_selectButtons);
    // The voice fades out.
    if (CVoice* voice = dynamic_cast<CVoice*>(g_voice)) voice->FadeOut(20);
}

// ---- The interface modes of a load

void CMain::UpdateModeLoading() {
    if (g_transition || g_messageWindow) return;
    if (!LoadGame(loadSlot, nullptr)) {
        // The file went between its check and now: the game that was running is put back.
        char text[128];
        RefusalText(text, sizeof text, loadSlot);
        RebuildScene();
        g_mode = GMODE_PLAY;
        returnMode = GMODE_PLAY;
        ShowSaveMessage(text, 1);
        return;
    }
    g_mode = GMODE_LOADED;
    SkipCommand();
    g_inScenario = 1;
}

void CMain::UpdateModeLoaded() {
    if (g_transition) return;
    returnMode = GMODE_PLAY;
    g_mode = GMODE_PLAY;
    const Edition& edition = GetEdition();
    char text[128] = "";
    switch (loadSlot) {
        case -4:
            platform::CopyText(text, sizeof text, edition.Text(TEXT_BACK_TO_CHOICE));
            break;
        case -3:
            platform::CopyText(text, sizeof text, edition.Text(TEXT_SKIP_STOPPED));
            break;
        case -2:
            platform::CopyText(text, sizeof text, edition.Text(TEXT_SKIP_UNREAD));
            break;
        case -1:
            if (g_extraMode) return;
            platform::CopyText(text, sizeof text, edition.Text(TEXT_SKIP_REACHED));
            break;
        default:
            if (loadSlot < 0) return;
            SlotText(text, sizeof text, loadSlot, TEXT_LOADED_SLOT, TEXT_LOADED_AUTO);
            break;
    }
    ShowSaveMessage(text, 0);
}

void CMain::UpdateModeBackLoad() {
    if (g_transition || g_messageWindow) return;
    loadSlot = -4;
    GameState* last = g_snapshotList ? static_cast<GameState*>(g_snapshotList->GetLast()) : nullptr;
    if (!last) {
        // Nothing to go back to: the scene of the running game comes back, and no file is read.
        RebuildScene();
        g_mode = GMODE_PLAY;
        return;
    }
    const int loaded = LoadGame(0, last);
    // The snapshot is taken off the list whether or not it could be used.
    if (g_snapshotList->GetLast() == last) g_snapshotList->RemoveCurrent();
    delete last;
    if (!loaded) {
        RebuildScene();
        g_mode = GMODE_PLAY;
        return;
    }
    SkipCommand();
    g_mode = GMODE_LOADED;
}

void CMain::UpdateLoadModes() {
    switch (g_mode) {
        case GMODE_LOADING:
            UpdateModeLoading();
            break;
        case GMODE_LOADED:
            UpdateModeLoaded();
            break;
        case GMODE_BACK_LOAD:
            UpdateModeBackLoad();
            break;
        default:
            break;
    }
}
