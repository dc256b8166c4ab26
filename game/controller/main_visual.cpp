// The controller's side of the pictures: the background object, the 28 transition creators, and the
// script's background, transition and screen-effect commands (99 to 154). Each command records its
// effect in GameState first; unless a fast-forward runs it then changes the live objects and sets its
// wait.

#include <cstring>

#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/tween.h"
#include "scene/transition/transition.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

// What a creator does with the background and the screen fill before its capture.
enum Reveal {
    REVEAL_IN,     // the background is shown: revealed, and the fill cleared
    REVEAL_CROSS,  // revealed; the cross-fade clears the fill itself
    REVEAL_OUT,    // nothing
};

// A set noSkip in the game state overrides the caller's flag, so a request of 1 becomes 0. Every
// creator passes its flag through here.
int Skippable(int skippable) {
    return g_gameState.noSkip ? 0 : skippable;
}

// Integer division: an odd width of 801 gives 400. Together with HalfHeight this is the default
// centre for the commands that take none.
int HalfWidth() {
    return g_system.screenWidth / 2;
}
int HalfHeight() {
    return g_system.screenHeight / 2;
}

// Ownership of the object passes here, so callers must not touch it after the call. Without a
// manager the object is deleted and nothing is shown.
void Add(CObject* object, ObjectParams& params) {
    if (g_objectManager)
        g_objectManager->AddObject(object, &params);
    else
        delete object;
}

// The three states a transition command records: the fill cleared when a background is recorded, or
// the screen left black or white.
void RecordClear() {
    // CmdHideVisual records -1, so with no background recorded the fill stays as it was. Record 0
    // counts as a background.
    if (g_gameState.visual >= 0) g_gameState.screenFilled = 0;
}
// The colour is recorded along with the flag because RecordClear resets only the flag and leaves
// the last colour in place.
void RecordBlack() {
    g_gameState.screenFilled = 1;
    g_gameState.fillColour = 0;
}
void RecordWhite() {
    g_gameState.screenFilled = 1;
    g_gameState.fillColour = 0xFFFFFF;
}

// A non-zero noWait leaves g_wait alone and the script runs on. TestWait ends this wait when
// g_transition is null, which also covers the case where Add had no manager and deleted the
// object.
void WaitTransition(int noWait) {
    if (noWait == 0) g_wait = SWAIT_TRANSITION;
}

}  // namespace

// The record index and the four values travel as parameter words. The old background is killed
// before the new one is created and handed to the manager.
void CMain::ShowVisual(int visualIndex, int mode, int p1, int p2, int p3) {
    KillVisual();
    ObjectParams params;
    params.word[VISUAL_WORD_RECORD] = visualIndex;
    params.word[VISUAL_WORD_MODE] = mode;
    params.word[VISUAL_WORD_P1] = p1;
    params.word[VISUAL_WORD_P2] = p2;
    params.word[VISUAL_WORD_P3] = p3;
    Add(new CVisual, params);
}

// The pointer is cleared at once, so code later in the same frame that tests g_visual already
// finds no background. A second call does nothing.
void CMain::KillVisual() {
    if (g_visual) g_visual->Kill();
    g_visual = nullptr;
}

// Clearing g_transition is also what satisfies SWAIT_TRANSITION in TestWait, so a killed
// transition cannot hold the script.
void CMain::KillTransition() {
    if (g_transition) g_transition->Kill();
    g_transition = nullptr;
}

namespace {

// The preparation every creator makes before its object captures the scene.
void PrepareTransition(CMain& main, bool crossFade, Reveal reveal) {
    // A new transition replaces a running one at once; the two do not overlap.
    main.KillTransition();
    // Stands still in a transition of their own are brought to its end first, so that the capture
    // does not catch them half done. A cross-fade leaves them running.
    if (!crossFade) {
        for (int i = 0; i < STAND_SLOTS; ++i) {
            if (CStand* stand = StandInSlot(i)) stand->FinishTransition();
        }
    }
    // A speaker's name outlives its message only while a message is shown.
    if (!g_messageText) {
        main.CloseNameText();
        main.CloseNameWindow();
    }
    // Without a background object the fill is left as it is, even for REVEAL_IN, so a black or
    // white screen stays covered.
    if (!g_visual) return;
    CVisual* visual = CurrentVisual();
    // The fill is cleared whenever g_visual is set, even if CurrentVisual gives null; only the
    // revealed flag needs the visual itself.
    if (reveal == REVEAL_IN) {
        if (visual) visual->revealed = 1;
        g_fillMode = 0;
    } else if (reveal == REVEAL_CROSS) {
        if (visual) visual->revealed = 1;
    }
}

// Shared body of the six plain fades. The kind alone decides whether the background is revealed
// first: an "in" kind needs the new picture in the capture, an "out" kind captures the scene as it
// stands.
void Fade(CMain& main, int kind, int time, int angle, int zoomX, int zoomY, int centreX, int centreY,
          int skippable) {
    // The white-add kind belongs in this test only here; KindFade, Scroll and Filter are called
    // with the black and white kinds alone.
    const bool in = kind == FADEKIND_IN_BLACK || kind == FADEKIND_IN_WHITE || kind == FADEKIND_WHITE_ADD_IN;
    PrepareTransition(main, false, in ? REVEAL_IN : REVEAL_OUT);
    ObjectParams params;
    params.word[ObjectParams::WORD_X] = centreX;
    params.word[ObjectParams::WORD_Y] = centreY;
    params.word[FADE_WORD_KIND] = kind;
    params.word[FADE_WORD_TIME] = time;
    params.word[FADE_WORD_ANGLE] = angle;
    params.word[FADE_WORD_ZOOM_X] = zoomX;
    params.word[FADE_WORD_ZOOM_Y] = zoomY;
    params.word[FADE_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CFade, params);
}

// The classes whose parameters are a kind, a time and a skippable flag after it.
void KindFade(CMain& main, CTransition* object, int kind, int time, int skippable) {
    // The caller has already constructed the object when this runs, so its constructor executes
    // before the old transition is killed. From Add onwards the object is no longer this
    // function's to use.
    const bool in = kind == FADEKIND_IN_BLACK || kind == FADEKIND_IN_WHITE;
    PrepareTransition(main, false, in ? REVEAL_IN : REVEAL_OUT);
    ObjectParams params;
    params.word[KINDFADE_WORD_KIND] = kind;
    params.word[KINDFADE_WORD_TIME] = time;
    params.word[KINDFADE_WORD_SKIPPABLE] = Skippable(skippable);
    Add(object, params);
}

// Same pattern as KindFade with a direction added. The direction is handed on unchecked.
void Scroll(CMain& main, int kind, int time, int direction, int skippable) {
    const bool in = kind == FADEKIND_IN_BLACK || kind == FADEKIND_IN_WHITE;
    PrepareTransition(main, false, in ? REVEAL_IN : REVEAL_OUT);
    ObjectParams params;
    params.word[SCROLL_WORD_KIND] = kind;
    params.word[SCROLL_WORD_TIME] = time;
    params.word[SCROLL_WORD_DIRECTION] = direction;
    params.word[SCROLL_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CScrollFade, params);
}

void Filter(CMain& main, int kind, int time, int filter, int skippable) {
    const bool in = kind == FADEKIND_IN_BLACK || kind == FADEKIND_IN_WHITE;
    PrepareTransition(main, false, in ? REVEAL_IN : REVEAL_OUT);
    ObjectParams params;
    // CFilterFade shares the KINDFADE words and adds the filter to them, so a change to that word
    // layout affects this function and KindFade together.
    params.word[KINDFADE_WORD_FILTER] = filter;
    params.word[KINDFADE_WORD_KIND] = kind;
    params.word[KINDFADE_WORD_TIME] = time;
    params.word[KINDFADE_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CFilterFade, params);
}

}  // namespace

void CMain::FadeInFromBlack(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_IN_BLACK, t, a, zx, zy, cx, cy, s);
}
void CMain::FadeOutToBlack(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_OUT_BLACK, t, a, zx, zy, cx, cy, s);
}
void CMain::FadeInFromWhite(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_IN_WHITE, t, a, zx, zy, cx, cy, s);
}
void CMain::FadeOutToWhite(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_OUT_WHITE, t, a, zx, zy, cx, cy, s);
}
void CMain::WhiteAddIn(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_WHITE_ADD_IN, t, a, zx, zy, cx, cy, s);
}
void CMain::WhiteAddOut(int t, int a, int zx, int zy, int cx, int cy, int s) {
    Fade(*this, FADEKIND_WHITE_ADD_OUT, t, a, zx, zy, cx, cy, s);
}

// Changes the brightness of the background and all stands through a fade. The order matters: first
// the capture states, then the CFade, and last the new brightness on the live objects. Setting the
// brightness earlier would mix the new tone into the starting picture.
void CMain::ChangeTone(int time, int brightness, int skippable) {
    // REVEAL_OUT keeps the helper from touching the background or fill; both are handled below,
    // where the fill must still be readable.
    PrepareTransition(*this, false, REVEAL_OUT);
    CVisual* visual = CurrentVisual();
    // The capture shows the untinted pictures; the live ones take the new tone at once below.
    if (visual) {
        visual->revealed = 1;
        visual->state = VISUAL_TONE_CAPTURE;
    }
    for (int i = 0; i < STAND_SLOTS; ++i) {
        if (CStand* stand = StandInSlot(i)) stand->state = STAND_TONE_CAPTURE;
    }
    // Reads the fill before the next line can clear it. While a fill covers the screen the
    // recorded level counts as 0, and CmdChangeTone writes the final level after this method
    // returns.
    if (g_fillMode) g_gameState.visualLevel = 0;
    if (g_visual) g_fillMode = 0;
    ObjectParams params;
    params.word[ObjectParams::WORD_X] = HalfWidth();
    params.word[ObjectParams::WORD_Y] = HalfHeight();
    params.word[FADE_WORD_KIND] = FADEKIND_TONE;
    params.word[FADE_WORD_TIME] = time;
    // Zoom is given in percent, so 100 in both directions about the screen centre leaves the size
    // unchanged.
    params.word[FADE_WORD_ZOOM_X] = 100;
    params.word[FADE_WORD_ZOOM_Y] = 100;
    params.word[FADE_WORD_TONE] = brightness;
    params.word[FADE_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CFade, params);
    if (CVisual* current = CurrentVisual()) current->SetBrightness(brightness);
    for (int i = 0; i < STAND_SLOTS; ++i) {
        if (CStand* stand = StandInSlot(i)) stand->SetBrightness(brightness);
    }
}

// The values starting with n place the new picture and those starting with o the old one, each
// with its own angle, zoom and centre.
void CMain::CrossFade(int t, int na, int nzx, int nzy, int ncx, int ncy, int oa, int ozx, int ozy, int ocx,
                      int ocy, int s) {
    // The true flag leaves stand transitions running, and REVEAL_CROSS shows the background
    // without touching g_fillMode.
    PrepareTransition(*this, true, REVEAL_CROSS);
    ObjectParams params;
    // The new picture's centre uses the general X and Y words; only the old centre has words of
    // its own.
    params.word[ObjectParams::WORD_X] = ncx;
    params.word[ObjectParams::WORD_Y] = ncy;
    params.word[CROSS_WORD_OLD_X] = ocx;
    params.word[CROSS_WORD_OLD_Y] = ocy;
    params.word[CROSS_WORD_TIME] = t;
    params.word[CROSS_WORD_NEW_ANGLE] = na;
    params.word[CROSS_WORD_NEW_ZOOM_X] = nzx;
    params.word[CROSS_WORD_NEW_ZOOM_Y] = nzy;
    params.word[CROSS_WORD_OLD_ANGLE] = oa;
    params.word[CROSS_WORD_OLD_ZOOM_X] = ozx;
    params.word[CROSS_WORD_OLD_ZOOM_Y] = ozy;
    params.word[CROSS_WORD_SKIPPABLE] = Skippable(s);
    Add(new CCrossFade, params);
}

void CMain::MosaicIn(int t, int s) {
    KindFade(*this, new CMosaicFade, FADEKIND_IN_BLACK, t, s);
}
void CMain::MosaicInWhite(int t, int s) {
    KindFade(*this, new CMosaicFade, FADEKIND_IN_WHITE, t, s);
}
void CMain::MosaicOut(int t, int s) {
    KindFade(*this, new CMosaicFade, FADEKIND_OUT_BLACK, t, s);
}
void CMain::MosaicOutWhite(int t, int s) {
    KindFade(*this, new CMosaicFade, FADEKIND_OUT_WHITE, t, s);
}
void CMain::CurtainIn(int t, int s) {
    KindFade(*this, new CCurtainFade, FADEKIND_IN_BLACK, t, s);
}
void CMain::CurtainOut(int t, int s) {
    KindFade(*this, new CCurtainFade, FADEKIND_OUT_BLACK, t, s);
}
// The direction sits between time and the skippable flag, in the order that ZERAL_VALUE_COMMAND
// passes its value.
void CMain::ScrollIn(int t, int d, int s) {
    Scroll(*this, FADEKIND_IN_BLACK, t, d, s);
}
void CMain::ScrollInWhite(int t, int d, int s) {
    Scroll(*this, FADEKIND_IN_WHITE, t, d, s);
}
void CMain::ScrollOut(int t, int d, int s) {
    Scroll(*this, FADEKIND_OUT_BLACK, t, d, s);
}
void CMain::ScrollOutWhite(int t, int d, int s) {
    Scroll(*this, FADEKIND_OUT_WHITE, t, d, s);
}

// Old and new pictures each have their own direction, so they can move differently. The
// preparation is the same as for CrossFade.
void CMain::ScrollCrossFade(int time, int newDirection, int oldDirection, int skippable) {
    PrepareTransition(*this, true, REVEAL_CROSS);
    ObjectParams params;
    params.word[SCROLLCROSS_WORD_TIME] = time;
    params.word[SCROLLCROSS_WORD_NEW_DIRECTION] = newDirection;
    params.word[SCROLLCROSS_WORD_OLD_DIRECTION] = oldDirection;
    params.word[SCROLLCROSS_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CScrollCrossFade, params);
}

void CMain::FilterIn(int t, int f, int s) {
    Filter(*this, FADEKIND_IN_BLACK, t, f, s);
}
void CMain::FilterInWhite(int t, int f, int s) {
    Filter(*this, FADEKIND_IN_WHITE, t, f, s);
}
void CMain::FilterOut(int t, int f, int s) {
    Filter(*this, FADEKIND_OUT_BLACK, t, f, s);
}
void CMain::FilterOutWhite(int t, int f, int s) {
    Filter(*this, FADEKIND_OUT_WHITE, t, f, s);
}

void CMain::FilterCrossFade(int time, int filter, int skippable) {
    // Unlike the other two cross-fades this one asks for REVEAL_IN, so g_fillMode is already
    // cleared before the object is created. Stand transitions are still left running.
    PrepareTransition(*this, true, REVEAL_IN);
    ObjectParams params;
    params.word[FILTERCROSS_WORD_FILTER] = filter;
    params.word[FILTERCROSS_WORD_TIME] = time;
    params.word[FILTERCROSS_WORD_SKIPPABLE] = Skippable(skippable);
    Add(new CFilterCrossFade, params);
}

void CMain::WaveIn(int t, int s) {
    KindFade(*this, new CWaveFade, FADEKIND_IN_BLACK, t, s);
}
void CMain::WaveInWhite(int t, int s) {
    KindFade(*this, new CWaveFade, FADEKIND_IN_WHITE, t, s);
}
void CMain::WaveOut(int t, int s) {
    KindFade(*this, new CWaveFade, FADEKIND_OUT_BLACK, t, s);
}
void CMain::WaveOutWhite(int t, int s) {
    KindFade(*this, new CWaveFade, FADEKIND_OUT_WHITE, t, s);
}

// ---- background commands

void CMain::CmdShowVisual(int record, int mode, int p2, int p3, int p4) {
    // The recorded state is reset as a whole: tint, level 100, no fill and the new record. This
    // happens in a fast-forward too, so the record matches the script's position when the pictures
    // are shown again.
    g_gameState.visualTint[0] = p2;
    g_gameState.screenFilled = 0;
    g_gameState.visualLevel = 100;
    g_gameState.visualMode = mode;
    g_gameState.visualTint[2] = p4;
    g_gameState.visualTint[1] = p3;
    g_gameState.visual = record;
    // The old camera position must be copied before the next line zeroes it; afterwards it would
    // be lost.
    effects.prevCameraX = effects.cameraX;
    effects.prevCameraY = effects.cameraY;
    effects.cameraX = effects.cameraY = effects.panX = effects.panY = 0;
    // Equal total and counter mean "ended" to ScreenEffectEnded, so this also stops a pan that was
    // under way.
    effects.panTotal = effects.panCounter = 0;
    g_gameState.panX = g_gameState.panY = 0;
    // A zero first character marks an overlay slot as free, which is what CmdAddVisualString looks
    // for. The coordinates need no reset, as they are written again when the slot is taken.
    for (VisualOverlay& overlay : g_gameState.overlays)
        overlay.name[0] = '\0';
    // The settings are written only the first time a picture is seen: showing record 5 twice
    // writes once. The null and range tests must come before the index into g_cgSeen. A
    // fast-forward counts as seeing the picture.
    if (record >= 0 && g_cgSeen && record < g_system.visualCount && !g_cgSeen[record]) {
        g_cgSeen[record] = 1;
        WriteSettings();
    }
    // The names shift by one here: p2, p3 and p4 arrive as ShowVisual's p1, p2 and p3, the same
    // three values recorded as tint 0, 1 and 2.
    if (!g_headless) ShowVisual(record, mode, p2, p3, p4);
}

// The -1 makes later RecordClear calls leave the fill alone. Tint, mode and overlays keep their
// values until the next CmdShowVisual.
void CMain::CmdHideVisual() {
    g_gameState.screenFilled = 0;
    g_gameState.visualLevel = 100;
    g_gameState.visual = -1;
    if (!g_headless) KillVisual();
}

// Records the image in the first free overlay slot and then draws it onto the live background.
// With every slot taken it is drawn but not recorded.
void CMain::CmdAddVisualString(const char* name, int x, int y) {
    for (VisualOverlay& overlay : g_gameState.overlays) {
        if (overlay.name[0]) continue;
        platform::CopyText(overlay.name, sizeof overlay.name, name ? name : "");
        overlay.x = x;
        overlay.y = y;
        break;
    }
    if (g_headless) return;
    if (CVisual* visual = CurrentVisual()) visual->DrawImage(name, x, y, 1);
}

// ---- transition commands

void CMain::CmdFadeInFromBlack(int time, int noWait) {
    RecordClear();
    // The plain black fades also keep the camera position as the previous one, even in a
    // fast-forward. The Ex and Full forms below do not.
    effects.prevCameraX = effects.cameraX;
    effects.prevCameraY = effects.cameraY;
    if (g_headless) return;
    // The plain form stands for angle 0, 100 percent zoom and the screen centre; the final 1 asks
    // for a skippable fade, which noSkip can still refuse.
    FadeInFromBlack(time, 0, 100, 100, HalfWidth(), HalfHeight(), 1);
    WaitTransition(noWait);
}
void CMain::CmdFadeOutToBlack(int time, int noWait) {
    RecordBlack();
    effects.prevCameraX = effects.cameraX;
    effects.prevCameraY = effects.cameraY;
    if (g_headless) return;
    FadeOutToBlack(time, 0, 100, 100, HalfWidth(), HalfHeight(), 1);
    WaitTransition(noWait);
}

// Makes three methods from one name by pasting: plain, Ex with zoom and centre, and Full with an
// angle as well. The black pair is written out because its plain forms also copy the camera. A
// line comment inside the body would swallow the lines joined after it.
#define ZERAL_FADE_COMMAND(Command, Record, Creator)                                             \
    void CMain::Command(int time, int noWait) {                                                  \
        Record();                                                                                \
        if (g_headless) return;                                                                  \
        Creator(time, 0, 100, 100, HalfWidth(), HalfHeight(), 1);                                \
        WaitTransition(noWait);                                                                  \
    }                                                                                            \
    void CMain::Command##Ex(int time, int zx, int zy, int cx, int cy, int noWait) {              \
        Record();                                                                                \
        if (g_headless) return;                                                                  \
        Creator(time, 0, zx, zy, cx, cy, 1);                                                     \
        WaitTransition(noWait);                                                                  \
    }                                                                                            \
    void CMain::Command##Full(int time, int angle, int zx, int zy, int cx, int cy, int noWait) { \
        Record();                                                                                \
        if (g_headless) return;                                                                  \
        Creator(time, angle, zx, zy, cx, cy, 1);                                                 \
        WaitTransition(noWait);                                                                  \
    }

// Ex fixes the angle at 0; the Full form below is the same command with the angle taken from the
// script.
void CMain::CmdFadeInFromBlackEx(int time, int zx, int zy, int cx, int cy, int noWait) {
    RecordClear();
    if (g_headless) return;
    FadeInFromBlack(time, 0, zx, zy, cx, cy, 1);
    WaitTransition(noWait);
}
void CMain::CmdFadeInFromBlackFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait) {
    RecordClear();
    if (g_headless) return;
    FadeInFromBlack(time, angle, zx, zy, cx, cy, 1);
    WaitTransition(noWait);
}
void CMain::CmdFadeOutToBlackEx(int time, int zx, int zy, int cx, int cy, int noWait) {
    RecordBlack();
    if (g_headless) return;
    FadeOutToBlack(time, 0, zx, zy, cx, cy, 1);
    WaitTransition(noWait);
}
void CMain::CmdFadeOutToBlackFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait) {
    RecordBlack();
    if (g_headless) return;
    FadeOutToBlack(time, angle, zx, zy, cx, cy, 1);
    WaitTransition(noWait);
}
// Each use defines three commands, here CmdFadeInFromWhite, CmdFadeInFromWhiteEx and
// CmdFadeInFromWhiteFull. The recorder must match the end state: clear for an "in" fade, the
// left-over colour for an "out" fade.
ZERAL_FADE_COMMAND(CmdFadeInFromWhite, RecordClear, FadeInFromWhite)
ZERAL_FADE_COMMAND(CmdFadeOutToWhite, RecordWhite, FadeOutToWhite)
ZERAL_FADE_COMMAND(CmdWhiteAddIn, RecordClear, WhiteAddIn)
ZERAL_FADE_COMMAND(CmdWhiteAddOut, RecordWhite, WhiteAddOut)
#undef ZERAL_FADE_COMMAND

void CMain::CmdChangeTone(int time, int brightness, int noWait) {
    if (!g_headless) {
        ChangeTone(time, brightness, 1);
        WaitTransition(noWait);
    }
    // Recorded last, against the usual order, because ChangeTone sets the level to 0 when a fill
    // is up. With brightness 60 over a fill the level goes to 0 and then to 60; recorded first,
    // the 60 would be lost.
    g_gameState.visualLevel = brightness;
}

void CMain::CmdCrossFade(int time, int noWait) {
    RecordClear();
    if (g_headless) return;
    // Both pictures get angle 0, full size and the screen centre, so neither is turned, scaled or
    // shifted.
    CrossFade(time, 0, 100, 100, HalfWidth(), HalfHeight(), 0, 100, 100, HalfWidth(), HalfHeight(), 1);
    WaitTransition(noWait);
}
void CMain::CmdCrossFadeEx(int time, int nzx, int nzy, int ncx, int ncy, int ozx, int ozy, int ocx, int ocy,
                           int noWait) {
    RecordClear();
    if (g_headless) return;
    CrossFade(time, 0, nzx, nzy, ncx, ncy, 0, ozx, ozy, ocx, ocy, 1);
    WaitTransition(noWait);
}
void CMain::CmdCrossFadeFull(int time, int na, int nzx, int nzy, int ncx, int ncy, int oa, int ozx, int ozy,
                             int ocx, int ocy, int noWait) {
    RecordClear();
    if (g_headless) return;
    CrossFade(time, na, nzx, nzy, ncx, ncy, oa, ozx, ozy, ocx, ocy, 1);
    WaitTransition(noWait);
}

// For creators that take only a time and a skippable flag. The record comes before the headless
// return, so a fast-forward still tracks whether the screen ends up filled.
#define ZERAL_TIME_COMMAND(Command, Record, Creator) \
    void CMain::Command(int time, int noWait) {      \
        Record();                                    \
        if (g_headless) return;                      \
        Creator(time, 1);                            \
        WaitTransition(noWait);                      \
    }
ZERAL_TIME_COMMAND(CmdMosaicIn, RecordClear, MosaicIn)
ZERAL_TIME_COMMAND(CmdMosaicOut, RecordBlack, MosaicOut)
ZERAL_TIME_COMMAND(CmdMosaicInWhite, RecordClear, MosaicInWhite)
ZERAL_TIME_COMMAND(CmdMosaicOutWhite, RecordWhite, MosaicOutWhite)
ZERAL_TIME_COMMAND(CmdCurtainIn, RecordClear, CurtainIn)
ZERAL_TIME_COMMAND(CmdCurtainOut, RecordBlack, CurtainOut)
ZERAL_TIME_COMMAND(CmdWaveIn, RecordClear, WaveIn)
ZERAL_TIME_COMMAND(CmdWaveOut, RecordBlack, WaveOut)
ZERAL_TIME_COMMAND(CmdWaveInWhite, RecordClear, WaveInWhite)
ZERAL_TIME_COMMAND(CmdWaveOutWhite, RecordWhite, WaveOutWhite)
#undef ZERAL_TIME_COMMAND

#define ZERAL_VALUE_COMMAND(Command, Record, Creator)      \
    void CMain::Command(int time, int value, int noWait) { \
        Record();                                          \
        if (g_headless) return;                            \
        Creator(time, value, 1);                           \
        WaitTransition(noWait);                            \
    }
ZERAL_VALUE_COMMAND(CmdScrollIn, RecordClear, ScrollIn)
ZERAL_VALUE_COMMAND(CmdScrollOut, RecordBlack, ScrollOut)
ZERAL_VALUE_COMMAND(CmdScrollInWhite, RecordClear, ScrollInWhite)
ZERAL_VALUE_COMMAND(CmdScrollOutWhite, RecordWhite, ScrollOutWhite)
ZERAL_VALUE_COMMAND(CmdFilterIn, RecordClear, FilterIn)
ZERAL_VALUE_COMMAND(CmdFilterOut, RecordBlack, FilterOut)
ZERAL_VALUE_COMMAND(CmdFilterInWhite, RecordClear, FilterInWhite)
ZERAL_VALUE_COMMAND(CmdFilterOutWhite, RecordWhite, FilterOutWhite)
ZERAL_VALUE_COMMAND(CmdFilterCrossFade, RecordClear, FilterCrossFade)
#undef ZERAL_VALUE_COMMAND

void CMain::CmdScrollCrossFade(int time, int newDirection, int oldDirection, int noWait) {
    // Written out because it carries two values, one more than ZERAL_VALUE_COMMAND passes.
    RecordClear();
    if (g_headless) return;
    ScrollCrossFade(time, newDirection, oldDirection, 1);
    WaitTransition(noWait);
}

void CMain::CmdWaitTransition() {
    // For transitions started with noWait; with none running, the next test passes at once. The
    // headless test is needed here and in the other wait commands, since SkipToUnread stops its
    // fast-forward as soon as g_wait is no longer SWAIT_RUN.
    if (!g_headless) g_wait = SWAIT_TRANSITION;
}

// ---- screen effects

void CMain::CmdQuake(int time, int amplitude, int flags, int wait) {
    // A command that names neither target shakes both scene and text; other bits in the flags are
    // kept.
    if (!(flags & (QUAKE_SCENE | QUAKE_TEXT))) flags |= QUAKE_SCENE | QUAKE_TEXT;
    g_gameState.quakeFlags = flags;
    // Only a quake with time 0 is recorded as shaking: amplitude 8 with time 0 records 8, with
    // time 500 it records 0, so a passing quake is not part of the saved state.
    g_gameState.quakeAmplitude = time == 0 ? amplitude : 0;
    effects.quakeFlags = flags;
    if (g_headless) return;
    // While skipping, a timed quake is dropped and one without a length takes its amplitude at
    // once. Returning before the wait matters for the latter: SWAIT_QUAKE ends only at amplitude
    // 0, so the wait would hold the script.
    if (g_skip) {
        effects.quakeFrames = effects.quakeLeft = 0;
        effects.quakeAmplitude = time <= 0 ? amplitude : 0;
        return;
    }
    effects.quakeAmplitude = amplitude;
    const int frames = TimeToFrames(time);
    effects.quakeFrames = effects.quakeLeft = frames < 0 ? 0 : frames;
    if (wait) g_wait = SWAIT_QUAKE;
}

void CMain::CmdScreenWave(int time, int amplitude, int frequency, int speed, int wait) {
    g_gameState.waveAmplitude = amplitude;
    g_gameState.waveFrequency = frequency;
    g_gameState.waveSpeed = speed;
    if (g_headless) return;
    // Frequency and speed switch at once; only the amplitude moves gradually. It starts from its
    // present live value, so a command given during a change continues without a jump.
    effects.waveLineFrequency = frequency;
    effects.waveSpeed = speed;
    effects.waveFrom = effects.waveAmplitude;
    effects.waveTo = amplitude;
    const int frames = TimeToFrames(time);
    // A negative length would never be reached by the counter the wait tests.
    effects.waveFrames = frames < 0 ? 0 : frames;
    effects.waveCounter = 0;
    // With no frames the counter already equals the length and the wait counts as ended, so the
    // amplitude has to be set here.
    if (effects.waveFrames == 0) effects.waveAmplitude = amplitude;
    // Skipping jumps to the end: the target amplitude is in place and counter and length are both
    // 0, so a wait set below is met at its next test.
    if (g_skip) {
        effects.waveFrames = effects.waveCounter = 0;
        effects.waveAmplitude = amplitude;
    }
    if (wait) g_wait = SWAIT_SCREEN_WAVE;
}

void CMain::CmdZoom(int timeAndEase, int percentX, int percentY, int centreX, int centreY, int wait) {
    // Percent becomes a factor where 256 is full size: 100 gives 256, 150 gives 384, and 33 gives
    // 84 with the fraction dropped. The product is taken in 64 bits so that a large percentage
    // cannot overflow it. The record holds the scaled value.
    const int zoomX = int(int64_t(percentX) * 256 / 100), zoomY = int(int64_t(percentY) * 256 / 100);
    g_gameState.zoomX = zoomX;
    g_gameState.zoomY = zoomY;
    g_gameState.zoomCentreX = centreX;
    g_gameState.zoomCentreY = centreY;
    if (g_headless) return;
    // One argument carries two values: the low 16 bits are the time, and EaseOf takes the easing
    // from the whole number.
    const int n = TimeToFrames(timeAndEase & 0xFFFF);
    const int accel = Tween::EaseOf(timeAndEase);
    effects.zoomFrames = n;
    effects.zoomCounter = 0;
    effects.zoomAccel = accel;
    effects.zoomTotal = TweenTotal(n, accel);
    effects.zoomWeight = TweenStartWeight(n, accel);
    // The start values are the live zoom and centre, so a new zoom begins where an unfinished one
    // has got to.
    effects.zoomFromX = effects.zoomX, effects.zoomToX = zoomX;
    effects.zoomFromY = effects.zoomY, effects.zoomToY = zoomY;
    effects.zoomCentreFromX = effects.zoomCentreX, effects.zoomCentreToX = centreX;
    effects.zoomCentreFromY = effects.zoomCentreY, effects.zoomCentreToY = centreY;
    // A total of 0 sends a skipped zoom through the branch below, the same path as a zoom without
    // length. It also leaves counter and total equal, which is how SWAIT_ZOOM ends.
    if (g_skip) effects.zoomTotal = effects.zoomCounter = 0;
    if (effects.zoomTotal == 0) {
        effects.zoomX = zoomX;
        effects.zoomY = zoomY;
        effects.zoomCentreX = centreX;
        effects.zoomCentreY = centreY;
    }
    if (wait) g_wait = SWAIT_ZOOM;
    g_redraw |= 0xF;
}

void CMain::CmdAfterimage(int time, int strength, int wait) {
    // The level falls as the strength rises: 1 gives 256, 4 gives 64 and anything above 256 gives
    // 0. The test keeps zero out of the division, and zero or less gives 256.
    const int level = strength > 0 ? 256 / strength : 256;
    g_gameState.afterimage = level;
    if (g_headless) return;
    effects.afterimageFrom = effects.afterimageLevel;
    effects.afterimageTo = level;
    const int frames = TimeToFrames(time);
    effects.afterimageFrames = frames < 0 ? 0 : frames;
    effects.afterimageCounter = 0;
    // As with the wave, a change without length sets the level directly, because the counter has
    // already reached its end.
    if (effects.afterimageFrames == 0) effects.afterimageLevel = level;
    if (g_skip) {
        effects.afterimageFrames = effects.afterimageCounter = 0;
        effects.afterimageLevel = level;
    }
    if (wait) g_wait = SWAIT_AFTERIMAGE;
}

void CMain::CmdPan(int timeAndEase, int x, int y, int wait) {
    g_gameState.panX = x;
    g_gameState.panY = y;
    if (g_headless) return;
    // Time and easing are packed as in CmdZoom, and the pan likewise starts from the live camera
    // position.
    const int n = TimeToFrames(timeAndEase & 0xFFFF);
    const int accel = Tween::EaseOf(timeAndEase);
    effects.panFrames = n;
    effects.panCounter = 0;
    effects.panAccel = accel;
    effects.panTotal = TweenTotal(n, accel);
    effects.panWeight = TweenStartWeight(n, accel);
    effects.panFromX = effects.cameraX, effects.panToX = x;
    effects.panFromY = effects.cameraY, effects.panToY = y;
    if (g_skip) effects.panTotal = effects.panCounter = 0;
    if (effects.panTotal == 0) {
        // A jump writes the camera and the pan position together, so the two agree when no tween
        // runs.
        effects.cameraX = effects.panX = x;
        effects.cameraY = effects.panY = y;
    }
    // This wait has a second stage: once the pan has ended, TestWait moves to SWAIT_PAN_FRAME and
    // holds until a frame is drawn. A skipped pan goes through it as well.
    if (wait) g_wait = SWAIT_PAN;
    g_redraw |= 0xF;
}

void CMain::CmdWaitQuake() {
    // This ends when the live amplitude is 0, not when a counter runs out.
    if (!g_headless) g_wait = SWAIT_QUAKE;
}
void CMain::CmdWaitScreenWave() {
    if (!g_headless) g_wait = SWAIT_SCREEN_WAVE;
}
void CMain::CmdWaitZoom() {
    if (!g_headless) g_wait = SWAIT_ZOOM;
}
void CMain::CmdWaitPan() {
    if (!g_headless) g_wait = SWAIT_PAN;
}
