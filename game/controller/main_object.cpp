// The script's commands for script pictures, emitters and preloads: each writes the slot's record in
// GameState first (all that a loaded game needs to rebuild the object), then, unless fast-forwarding,
// changes the live object of the slot, then sets its wait.

#include <cstdio>
#include <cstring>

#include "engine/draw/surface.h"
#include "game/controller/main.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/core/object.h"
#include "scene/script_object/buffer_object.h"
#include "scene/script_object/object_set.h"
#include "scene/script_object/script_object.h"

namespace {

// The blend modes of the fade commands, by the script's index.
const int kFadeModes[] = {DM_DARKEN, DM_LIGHTEN, DM_BLEND, DM_ADD, DM_SUB};
// Must match the number of entries in kFadeModes: both fade commands test the script's blend index
// against it before they index the table.
enum { FADE_MODES = 5 };

// Slots reach here checked; the clamp also keeps the optimiser from doubting the index.
ScriptObjectState& ObjectRecord(int slot) {
    return g_gameState.objects[slot < 0 || slot >= GS_OBJECTS ? 0 : slot];
}

// Gives null while fast-forwarding, for an index outside the table and for an empty slot, so one
// null test is enough for the commands. The static cast relies on CreateObject, which puts a
// CScriptObject in the slot.
CScriptObject* LiveObject(int slot) {
    if (g_headless || slot < 0 || slot >= SCRIPT_OBJECT_SLOTS) return nullptr;
    return static_cast<CScriptObject*>(g_scriptObjects[slot]);
}

// The emitters' counterpart of LiveObject; its cast relies on CmdCreateObjectSet storing a
// CScriptObjectSet.
CScriptObjectSet* LiveSet(int slot) {
    if (g_headless || slot < 0 || slot >= OBJECT_SET_SLOTS) return nullptr;
    return static_cast<CScriptObjectSet*>(g_objectSets[slot]);
}

// A name that does not fit its record's field is refused whole, so that a record never holds a cut
// name that names another file.
bool NameFits(int id, const char* name) {
    // Strictly less, to leave room for the terminating zero: in a field of 32 bytes a name of 31
    // bytes passes and one of 32 is refused.
    if (std::strlen(name) < sizeof(ScriptObjectState::name)) return true;
    std::fprintf(stderr, "command %d: the file name \"%s\" is longer than %d bytes\n", id, name,
                 static_cast<int>(sizeof(ScriptObjectState::name)) - 1);
    return false;
}

// The reference to an array of 32 ties this to the fields' size: a record whose name had another
// length would not compile. NameFits can therefore measure one record's field on behalf of
// pictures, emitters and preloads alike.
void CopyName(char (&field)[32], const char* name) {
    platform::CopyText(field, sizeof field, name);
}

// Turns a percentage into the scale where 256 is full size or full strength: 100 gives 256, 50
// gives 128, and 33 gives 84 as the fraction is dropped. The product is taken in 64 bits so that a
// large script value cannot overflow before the division.
int Percent(int value) {
    return static_cast<int>(int64_t(value) * 256 / 100);
}

// An empty record is all zeros except for flags of -1, which tells it apart from an object created
// with flags 0.
void ClearObjectRecord(int slot) {
    ScriptObjectState& r = ObjectRecord(slot);
    std::memset(&r, 0, sizeof r);
    r.flags = -1;
}

// A new script picture in an empty slot (a filled slot keeps its object until it is deleted).
void CreateObject(int slot, const char* file, int row, int x, int y, int flags, int w, int h, int colour) {
    if (g_headless || g_scriptObjects[slot]) return;
    ObjectParams p;
    // Both callers pass x and y already in 1/256 pixel, as the record holds them, while w and h
    // are plain differences of coordinates. A picture from a file passes 0 for width, height and
    // colour.
    p.word[ObjectParams::WORD_ID] = slot;
    p.word[ObjectParams::WORD_ROW] = row;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[ObjectParams::WORD_WIDTH] = w;
    p.word[ObjectParams::WORD_HEIGHT] = h;
    p.word[SOBJ_WORD_FLAGS] = flags;
    p.word[SOBJ_WORD_COLOUR] = colour;
    p.text = file;
    g_scriptObjects[slot] = AddObject(new CScriptObject, &p);
}

// The slot is emptied before Kill runs, so the table no longer leads to the dying object and the
// slot can be filled again at once. An empty slot is left as it is.
void KillSlot(CObject** slots, int slot) {
    if (CObject* o = slots[slot]) {
        slots[slot] = nullptr;
        o->Kill();
    }
}

}  // namespace

// An empty slot counts as not busy, so a wait that asks about a deleted object is not held up by
// it.
int ScriptObjectBusy(CObject* object, int kind) {
    return object ? static_cast<CScriptObject*>(object)->IsBusy(kind) : 0;
}

int ObjectSetBusy(CObject* set, int kind) {
    return set ? static_cast<CScriptObjectSet*>(set)->IsBusyWith(kind) : 0;
}

void CMain::CmdCreateImageObject(int slot, const char* file, int x, int y, int flags) {
    // Row -1 marks a picture without an animation row; it also makes the shared routine report a
    // name that is too long under number 47 instead of 48.
    CmdCreateAnimeObject(slot, file, -1, x, y, flags);
}

void CMain::CmdCreateAnimeObject(int slot, const char* file, int row, int x, int y, int flags) {
    // Tested before anything is written, so a refused name leaves both the old record and the live
    // object of the slot as they were.
    if (!NameFits(row < 0 ? 47 : 48, file)) return;
    ScriptObjectState& r = ObjectRecord(slot);
    std::memset(&r, 0, sizeof r);
    CopyName(r.name, file);
    r.flags = flags;
    r.animeRow = row < 0 ? -1 : row;
    // Positions are kept in 1/256 pixel: 100 becomes 25600 and -2 becomes -512. The shift goes
    // through uint32_t because shifting a negative int left is undefined before C++20.
    r.x = static_cast<int>(static_cast<uint32_t>(x) << 8);
    r.y = static_cast<int>(static_cast<uint32_t>(y) << 8);
    // The memset left the zoom at 0, which would be a picture of no size; 256 is 100%.
    r.zoomX = r.zoomY = 256;
    CreateObject(slot, file, r.animeRow, r.x, r.y, flags, 0, 0, 0);
}

// A filled rectangle uses the same slots and record as a picture, but its name stays empty and its
// size and colour are recorded, so that it can be rebuilt without a file.
void CMain::CmdCreateRectObject(int slot, int left, int top, int right, int bottom, int red, int green,
                                int blue, int flags) {
    ScriptObjectState& r = ObjectRecord(slot);
    std::memset(&r, 0, sizeof r);
    r.flags = flags;
    // Packs the colour as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. Each part is masked to its low
    // byte, so 300 counts as 44 and cannot spill into its neighbour.
    r.fillColour = (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
    r.x = static_cast<int>(static_cast<uint32_t>(left) << 8);
    r.y = static_cast<int>(static_cast<uint32_t>(top) << 8);
    // The right and bottom edges are exclusive: 10 to 110 gives a width of 100. The subtraction is
    // done in 64 bits because two extreme int coordinates could overflow.
    r.width = static_cast<int>(int64_t(right) - left);
    r.height = static_cast<int>(int64_t(bottom) - top);
    r.zoomX = r.zoomY = 256;
    CreateObject(slot, "", 0, r.x, r.y, flags, r.width, r.height, r.fillColour);
}

void CMain::CmdDeleteObject(int slot) {
    // A negative slot means all slots: -1 gives the range 0 to SCRIPT_OBJECT_SLOTS - 1, while 5
    // gives 5 to 5.
    const int first = slot < 0 ? 0 : slot, last = slot < 0 ? SCRIPT_OBJECT_SLOTS - 1 : slot;
    for (int i = first; i <= last; ++i) {
        ClearObjectRecord(i);
        if (!g_headless) KillSlot(g_scriptObjects, i);
    }
}

// The wait of a tween command: set only when the command changed a live object.
static void WaitObject(CMain& main, bool live, int wait, int kind, int slot) {
    // LiveObject gives null while fast-forwarding, so live is then false and no wait is left
    // behind to hold up the skipped script.
    if (!live || !wait) return;
    // Assigned, not or-ed, so it replaces a wait that was set before. The kind and the slot must
    // be set with it, as g_wait says only that some object is awaited.
    g_wait = SWAIT_OBJECT;
    main.waitObjectKind = kind;
    main.waitObject = slot;
}

// The record takes the end position at once, however long the live move lasts, so a save made
// halfway loads with the object at its destination. The live method gets whole pixels, the record
// 1/256 pixel.
void CMain::CmdObjectMove(int slot, int timeEase, int x, int y, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.x = static_cast<int>(static_cast<uint32_t>(x) << 8);
    r.y = static_cast<int>(static_cast<uint32_t>(y) << 8);
    // A move to a fixed point replaces a drift; a velocity left in the record would carry the
    // rebuilt object away from its target.
    r.velocityX = r.velocityY = 0;
    CScriptObject* o = LiveObject(slot);
    if (o) o->MoveTo(timeEase, x, y);
    WaitObject(*this, o, wait, TWEEN_MOVE, slot);
}

// Leaves the recorded x and y alone, so CmdGetObjectX and CmdGetObjectY still answer with the last
// position that was set. It shares the move wait with CmdObjectMove and CmdObjectOrbit.
void CMain::CmdObjectVelocity(int slot, int time, int vx, int vy, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.velocityX = vx;
    r.velocityY = vy;
    CScriptObject* o = LiveObject(slot);
    if (o) o->SetVelocity(time, vx, vy);
    WaitObject(*this, o, wait, TWEEN_MOVE, slot);
}

void CMain::CmdObjectOrbit(int slot, int time, int radius, int angle, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.orbitA = radius;
    r.orbitB = angle;
    CScriptObject* o = LiveObject(slot);
    if (o) o->SetOrbit(time, radius, angle);
    WaitObject(*this, o, wait, TWEEN_MOVE, slot);
}

void CMain::CmdObjectZoom(int slot, int timeEase, int percentX, int percentY, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    // The record holds the 256 scale while ZoomTo takes the script's percentages: 150 is recorded
    // as 384 but passed on as 150.
    r.zoomX = Percent(percentX);
    r.zoomY = Percent(percentY);
    CScriptObject* o = LiveObject(slot);
    if (o) o->ZoomTo(timeEase, percentX, percentY);
    WaitObject(*this, o, wait, TWEEN_ZOOM, slot);
}

// The pulse's percentages are recorded as the script gave them, unlike those of CmdObjectZoom, so
// the reader of the record must not treat the two pairs alike.
void CMain::CmdObjectZoomPulse(int slot, int period, int percentX, int percentY) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.zoomPulseX = percentX;
    r.zoomPulseY = percentY;
    r.zoomPulsePeriod = period;
    if (CScriptObject* o = LiveObject(slot)) o->ZoomPulse(period, percentX, percentY);
}

void CMain::CmdObjectRotate(int slot, int timeEase, int degrees, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    // A full turn is 65536 units: 90 degrees gives 16384 and 720 gives 131072, so whole turns are
    // kept. In 32 bits the product would overflow from 32768 degrees on.
    r.angle = static_cast<int>(int64_t(degrees) * 65536 / 360);
    // As with velocity in a move: a turn to a fixed angle ends the recorded spin.
    r.spin = 0;
    CScriptObject* o = LiveObject(slot);
    if (o) o->RotateTo(timeEase, degrees);
    WaitObject(*this, o, wait, TWEEN_ROTATE, slot);
}

void CMain::CmdObjectSpin(int slot, int time, int speed, int wait) {
    ObjectRecord(slot).spin = speed;
    CScriptObject* o = LiveObject(slot);
    if (o) o->SetSpin(time, speed);
    WaitObject(*this, o, wait, TWEEN_ROTATE, slot);
}

void CMain::CmdObjectShake(int slot, int time, int amplitude, int mode, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    // Only an endless shake outlives a load.
    if (time == 0) {
        r.shakeAmplitude = amplitude;
        r.shakeMode = mode;
    } else {
        // Amplitude 0 drops an earlier endless shake from the record, since the timed shake takes
        // its place.
        r.shakeAmplitude = 0;
    }
    CScriptObject* o = LiveObject(slot);
    if (o) o->Shake(time, amplitude, mode);
    WaitObject(*this, o, wait, TWEEN_SHAKE, slot);
}

void CMain::CmdObjectWave(int slot, int time, int amplitude, int frequency, int speed, int wait) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.waveA = amplitude;
    r.waveB = frequency;
    r.waveC = speed;
    CScriptObject* o = LiveObject(slot);
    if (o) o->SetWave(time, amplitude, frequency, speed);
    WaitObject(*this, o, wait, TWEEN_WAVE, slot);
}

// Mode 0 fades, mode 1 fades and waits, and mode 2 fades the object away and gives up its slot
// without a wait. A blend index outside the table makes the whole command do nothing.
void CMain::CmdObjectFade(int slot, int time, int blend, int percent, int mode) {
    if (blend < 0 || blend >= FADE_MODES) return;
    const int drawMode = kFadeModes[blend];
    const int level = Percent(percent);
    // Fetched before the mode is looked at, because mode 2 empties the slot and still needs the
    // object for its last fade.
    CScriptObject* o = LiveObject(slot);
    if (mode == 2) {
        // Fades out and goes: the record and the slot are free at once.
        ClearObjectRecord(slot);
        if (o) {
            // From here on no command can reach the object through its slot, and a new one may be
            // created there while the old one is still fading.
            g_scriptObjects[slot] = nullptr;
            o->FadeTo(time, drawMode, level, 1);
        }
        return;
    }
    ScriptObjectState& r = ObjectRecord(slot);
    r.drawMode = drawMode;
    r.alpha = level;
    // A plain fade ends the recorded pulse; otherwise a loaded object would pulse again instead of
    // resting at the faded level.
    r.alphaPulsePeriod = 0;
    if (o) o->FadeTo(time, drawMode, level, 0);
    WaitObject(*this, o, mode == 1, TWEEN_FADE, slot);
}

// Here the scaled values go to the record and to the live object alike, whereas CmdObjectZoomPulse
// hands both the raw percentages.
void CMain::CmdObjectAlphaPulse(int slot, int period, int percentA, int percentB) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.alphaPulsePeriod = period;
    r.alphaPulseA = Percent(percentA);
    r.alphaPulseB = Percent(percentB);
    if (CScriptObject* o = LiveObject(slot)) o->AlphaPulse(period, r.alphaPulseA, r.alphaPulseB);
}

void CMain::CmdObjectCameraFollow(int slot, int a, int b, int c, int d) {
    int* f = ObjectRecord(slot).cameraFollow;
    f[0] = a;
    f[1] = b;
    f[2] = c;
    f[3] = d;
    if (CScriptObject* o = LiveObject(slot)) o->SetCameraFollow(a, b, c, d);
}

void CMain::CmdObjectMusicSync(int slot, int a, int b, int c, int d) {
    int* m = ObjectRecord(slot).musicSync;
    m[0] = a;
    m[1] = b;
    m[2] = c;
    m[3] = d;
    if (CScriptObject* o = LiveObject(slot)) o->SetMusicSync(a, b, c, d);
}

// Takes effect at once: the live fields are written directly, with no tween and so nothing to wait
// for.
void CMain::CmdObjectTile(int slot, int across, int down) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.tileX = across;
    r.tileY = down;
    if (CScriptObject* o = LiveObject(slot)) {
        o->tileX = across;
        o->tileY = down;
    }
}

void CMain::CmdObjectButton(int slot, int selectable, int enabled, int pixelHitTest, int snapshot) {
    ScriptObjectState& r = ObjectRecord(slot);
    r.buttonSelectable = selectable;
    r.buttonEnabled = enabled;
    // The record's names say less than the parameters: buttonValue3 holds the pixel hit test and
    // buttonValue4 the snapshot setting. A loader has to map them back in the same way.
    r.buttonValue3 = pixelHitTest;
    r.reserved64 = 0;
    r.buttonValue4 = snapshot;
    if (CScriptObject* o = LiveObject(slot)) {
        o->selectable = selectable;
        o->enabled = enabled;
        o->pixelHitTest = pixelHitTest;
        o->pushSnapshot = snapshot;
    }
}

void CMain::CmdObjectFlags(int slot, int flags) {
    // Replaces the whole flag word, so a script that wants to change one bit must pass the others
    // again.
    ObjectRecord(slot).flags = flags;
    if (CScriptObject* o = LiveObject(slot)) o->flags = flags;
}

// The object waits: an index below 0 waits for every slot.
static void WaitKind(CMain& main, int slot, int kind) {
    // Unlike WaitObject, this sets the wait without asking for a live object, and it does so while
    // fast-forwarding too. Every negative slot is stored as -1.
    g_wait = SWAIT_OBJECT;
    main.waitObjectKind = kind;
    main.waitObject = slot < 0 ? -1 : slot;
}

void CMain::CmdWaitObject(int slot) {
    WaitKind(*this, slot, TWEEN_ANY);
}
void CMain::CmdWaitObjectMove(int slot) {
    WaitKind(*this, slot, TWEEN_MOVE);
}
void CMain::CmdWaitObjectZoom(int slot) {
    WaitKind(*this, slot, TWEEN_ZOOM);
}
void CMain::CmdWaitObjectRotate(int slot) {
    WaitKind(*this, slot, TWEEN_ROTATE);
}
void CMain::CmdWaitObjectShake(int slot) {
    WaitKind(*this, slot, TWEEN_SHAKE);
}
void CMain::CmdWaitObjectFade(int slot) {
    WaitKind(*this, slot, TWEEN_FADE);
}

void CMain::CmdPauseObjects(int paused) {
    // Recorded before the fast-forward test, so a pause passed over while skipping is still in the
    // state that the objects are rebuilt from.
    g_gameState.objectsPaused = paused;
    if (g_headless) return;
    for (CObject* o : g_scriptObjects)
        if (o) static_cast<CScriptObject*>(o)->paused = paused;
    for (CObject* s : g_objectSets)
        if (s) static_cast<CScriptObjectSet*>(s)->SetPaused(paused);
}

// Reads the record, not the live object: it works while fast-forwarding, and during a move it
// answers with the destination. The shift undoes the one made when the position was stored, so
// 25600 gives 100.
int CMain::CmdGetObjectX(int slot) {
    return ObjectRecord(slot).x >> 8;
}

int CMain::CmdGetObjectY(int slot) {
    return ObjectRecord(slot).y >> 8;
}

// Emitters.

void CMain::CmdCreateObjectSet(int slot, const char* file, int rowFirst, int rowLast, int flags) {
    if (!NameFits(78, file)) return;
    ObjectSetState& r = g_gameState.objectSets[slot];
    std::memset(&r, 0, sizeof r);
    CopyName(r.name, file);
    r.setFlags = flags;
    r.rowFirst = rowFirst;
    r.rowLast = rowLast;
    // The same 100% that a new picture's zoomX and zoomY start with; the memset alone would leave
    // ranges of 0.
    for (int& z : r.zoomRange)
        z = 256;
    if (g_headless || g_objectSets[slot]) return;
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = slot;
    p.word[SET_WORD_FLAGS] = flags;
    p.word[SET_WORD_ROW_FIRST] = rowFirst;
    p.word[SET_WORD_ROW_LAST] = rowLast;
    p.text = file;
    g_objectSets[slot] = AddObject(new CScriptObjectSet, &p);
}

void CMain::CmdDeleteObjectSet(int slot) {
    // As in CmdDeleteObject, a negative slot covers the whole table, and -1 in the flags marks
    // each record as empty.
    const int first = slot < 0 ? 0 : slot, last = slot < 0 ? OBJECT_SET_SLOTS - 1 : slot;
    for (int i = first; i <= last; ++i) {
        ObjectSetState& r = g_gameState.objectSets[i];
        std::memset(&r, 0, sizeof r);
        r.setFlags = -1;
        if (!g_headless) KillSlot(g_objectSets, i);
    }
}

void CMain::CmdObjectSetInterval(int slot, int min, int max) {
    ObjectSetState& r = g_gameState.objectSets[slot];
    r.intervalMin = min;
    r.intervalMax = max;
    if (CScriptObjectSet* s = LiveSet(slot)) s->SetInterval(min, max);
}

void CMain::CmdObjectSetBounds(int slot, int left, int top, int right, int bottom) {
    int* b = g_gameState.objectSets[slot].bounds;
    b[0] = left;
    b[1] = top;
    b[2] = right;
    b[3] = bottom;
    if (CScriptObjectSet* s = LiveSet(slot)) s->SetBounds(left, top, right, bottom);
}

void CMain::CmdObjectSetSpawnArea(int slot, int left, int top, int right, int bottom) {
    int* b = g_gameState.objectSets[slot].spawnArea;
    b[0] = left;
    b[1] = top;
    b[2] = right;
    b[3] = bottom;
    if (CScriptObjectSet* s = LiveSet(slot)) s->SetSpawnArea(left, top, right, bottom);
}

void CMain::CmdObjectSetRotationRange(int slot, int min, int max) {
    ObjectSetState& r = g_gameState.objectSets[slot];
    r.rotationMin = min;
    r.rotationMax = max;
    if (CScriptObjectSet* s = LiveSet(slot)) s->SetRotationRange(min, max);
}

// The order in the record is the x pair, then the y pair. Nothing is scaled here, so the values
// must already be in the record's own scale, which starts at 256.
void CMain::CmdObjectSetZoomRange(int slot, int xMin, int xMax, int yMin, int yMax) {
    int* z = g_gameState.objectSets[slot].zoomRange;
    z[0] = xMin;
    z[1] = xMax;
    z[2] = yMin;
    z[3] = yMax;
    if (CScriptObjectSet* s = LiveSet(slot)) s->SetZoomRange(xMin, xMax, yMin, yMax);
}

// The emitters' counterpart of WaitObject. Both use the same waitObjectKind and waitObject, so
// only the value in g_wait tells which table the slot number belongs to.
static void WaitSet(CMain& main, bool live, int wait, int kind, int slot) {
    if (!live || !wait) return;
    g_wait = SWAIT_OBJECT_SET;
    main.waitObjectKind = kind;
    main.waitObject = slot;
}

void CMain::CmdObjectSetVelocityRange(int slot, int time, int speedMin, int speedMax, int directionMin,
                                      int directionMax, int wait) {
    int* v = g_gameState.objectSets[slot].velocityRange;
    v[0] = speedMin;
    v[1] = speedMax;
    v[2] = directionMin;
    v[3] = directionMax;
    CScriptObjectSet* s = LiveSet(slot);
    if (s) s->SetVelocityRange(time, speedMin, speedMax, directionMin, directionMax);
    WaitSet(*this, s, wait, TWEEN_MOVE, slot);
}

void CMain::CmdObjectSetSpinRange(int slot, int time, int min, int max, int wait) {
    ObjectSetState& r = g_gameState.objectSets[slot];
    r.spinMin = min;
    r.spinMax = max;
    CScriptObjectSet* s = LiveSet(slot);
    if (s) s->SetSpinRange(time, min, max);
    WaitSet(*this, s, wait, TWEEN_ROTATE, slot);
}

// There is no mode that deletes the emitter here: the last parameter is a plain wait flag, so 2
// waits just as 1 does.
void CMain::CmdObjectSetFade(int slot, int time, int blend, int percent, int wait) {
    if (blend < 0 || blend >= FADE_MODES) return;
    ObjectSetState& r = g_gameState.objectSets[slot];
    r.drawMode = kFadeModes[blend];
    r.alpha = Percent(percent);
    CScriptObjectSet* s = LiveSet(slot);
    if (s) s->FadeTo(time, r.drawMode, r.alpha);
    WaitSet(*this, s, wait, TWEEN_FADE, slot);
}

// Preloads.

static void Preload(int slot, int kind, const char* file, int record) {
    // A filled slot keeps its preload; CmdDeletePreload has to empty it before another file can be
    // loaded there.
    if (g_headless || g_preloads[slot]) return;
    ObjectParams p;
    // For a preload this word carries the record number, not the slot as with pictures and
    // emitters; named files pass 0.
    p.word[ObjectParams::WORD_ID] = record;
    p.word[BUFFER_WORD_KIND] = kind;
    p.text = file;
    CObject* o = AddObject(new CBufferObject, &p);
    // The slot number can be set only now, because WORD_ID was taken by the record number.
    // AddObject's result is tested first, and a null leaves the slot empty.
    if (o) o->id = slot;
    g_preloads[slot] = o;
}

// The id is the command's number, used just for the message about a name that is too long; such a
// name leaves record and slot untouched.
static void PreloadNamed(int id, int slot, int kind, const char* file) {
    if (!NameFits(id, file)) return;
    BufferObjectState& r = g_gameState.preloads[slot];
    r.preloadKind = kind;
    CopyName(r.name, file);
    Preload(slot, kind, file, 0);
}

void CMain::CmdPreloadImage(int slot, const char* file) {
    PreloadNamed(84, slot, PRELOAD_IMAGE, file);
}

void CMain::CmdPreloadAnime(int slot, const char* file) {
    PreloadNamed(85, slot, PRELOAD_ANIME, file);
}

void CMain::CmdPreloadSound(int slot, const char* file) {
    PreloadNamed(88, slot, PRELOAD_SOUND, file);
}

// This and CmdPreloadStand name their target by number: it goes into preloadValue for a later
// rebuild, and the live object gets an empty file name.
void CMain::CmdPreloadVisual(int slot, int record) {
    BufferObjectState& r = g_gameState.preloads[slot];
    r.preloadKind = PRELOAD_VISUAL;
    r.preloadValue = record;
    Preload(slot, PRELOAD_VISUAL, "", record);
}

void CMain::CmdPreloadStand(int slot, int record) {
    BufferObjectState& r = g_gameState.preloads[slot];
    r.preloadKind = PRELOAD_STAND;
    r.preloadValue = record;
    Preload(slot, PRELOAD_STAND, "", record);
}

void CMain::CmdDeletePreload(int slot) {
    // A negative slot empties all preloads, by the same rule as the other delete commands.
    const int first = slot < 0 ? 0 : slot, last = slot < 0 ? PRELOAD_SLOTS - 1 : slot;
    for (int i = first; i <= last; ++i) {
        BufferObjectState& r = g_gameState.preloads[i];
        r.name[0] = 0;
        r.preloadValue = 0;
        r.preloadKind = PRELOAD_EMPTY;
        if (!g_headless) KillSlot(g_preloads, i);
    }
}
