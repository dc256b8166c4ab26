#pragma once
// CStand: a character's standing picture in layer LAYER_STAND, at most one per slot of g_stands. A slot
// number encodes a depth group (slot / 11: back, middle, front) and a horizontal position (slot % 11;
// positions 0 and 1 are off-screen parking places, 10 the centre). The picture is composed once from
// its Stand.dat record (a cell of an .ani, an optional overlay and alpha mask), coloured to match the
// background, and then animated by one of ten states.

#include "scene/core/object.h"
#include "scene/core/tween.h"

class CSurface;

enum {
    STANDSLIDE_NONE = 0,
    STANDSLIDE_LEFT = 1,
    STANDSLIDE_RIGHT = 2,
    STANDSLIDE_DOWN = 3,
};

enum {
    STAND_ENTERING = 0,
    STAND_IDLE = 1,
    STAND_LEAVING = 2,
    STAND_CROSSFADE = 3,
    STAND_TONE_CAPTURE = 4,
    STAND_MOVING = 5,
    STAND_HOP = 6,
    STAND_SINK = 7,
    STAND_SHAKE = 8,
    STAND_OFFSET_MOVE = 9,
};

// Eighths of the screen width by position (slot % 11); 0 for a slot outside 0 .. 32.
int StandOffset(int slot);
// The movement tables, by frame 1 ...: pixels up (hop, 16 frames), down (sink, 20) and right (shake,
// 20). The frame after the last, and every frame outside the table, is 0: the picture is back.
int StandHop(int frame);
int StandSink(int frame);
int StandShake(int frame);

// Creation record words of a standing picture: the slot 0 .. 32 (any other kills the new stand at
// once), the Stand.dat record, the entry slide (STANDSLIDE_) and the fade length in frames.
enum {
    STAND_WORD_SLOT = ObjectParams::WORD_ID,
    STAND_WORD_RECORD = 9,
    STAND_WORD_SLIDE = 10,
    STAND_WORD_FRAMES = 11,
};

class CStand : public CObject {
public:
    void Create(ObjectParams* params) override;
    int StandOrder() const override { return slot; }
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Kill() override;

    void StartExit(int slide, int frames);
    void MoveToSlot(int newSlot, int frames);
    // Cross-fade to another record; time in 1/100 s.
    void ChangeImage(int standIndex, int time);
    void StartHop();
    void StartSink();
    void StartShake();
    // Time in 1/100 s in the low 16 bits, bit 16 accelerate, bit 17 decelerate.
    void StartOffsetMove(int timeAndEase, int dx, int dy);
    // A tone in percent, always from the untinted copy; without a picture nothing happens.
    void SetBrightness(int percent);
    // Ends a running fade or cross-fade at once (a leaving stand ends its life).
    void FinishTransition();
    // (Re)composes the picture from the record and the current background.
    void BuildImage();

    CSurface* cache = nullptr;
    CSurface* capture = nullptr;
    CSurface* untinted = nullptr;
    int slot = 0;
    int toneMode = 0;
    int brightness = 100;
    int frames = 0;
    int baseX = 0, baseY = 0;
    int startX = 0, startY = 0;
    int targetX = 0, targetY = 0;
    int captureX = 0, captureY = 0;
    // The offset move's tween and offset.
    Tween offset;
    int offsetX = 0, offsetY = 0;
    int offsetStartX = 0, offsetStartY = 0, offsetTargetX = 0, offsetTargetY = 0;
    // Entering, leaving and moving: a decelerating tween of frames frames from start to target.
    Tween slide;
    int cacheValid = 0;
    // Counts the changes of the picture's pixels (composed again, toned).
    int pictureVersion = 0;

private:
    // Frames of a fade or move: at least 2, and 2 while skipping or with instant stands.
    static int ClampFrames(int n);
    void StartEase(int n, int newState);
    void StepEase();
    void ReleasePictures();
};

// The stand of a slot, NULL when the slot is empty, out of range or holds something else.
CStand* StandInSlot(int slot);
// Recomposes every stand whose colour no longer matches the background's mode or brightness.
void RefreshStands();
