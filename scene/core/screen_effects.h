#pragma once
// The screen effects: quake, horizontal wave, zoom, afterimage and camera pan. ScreenEffects holds
// their state (the controller's effect fields), UpdateSceneEffects advances them once per frame and sets
// the scene and text offsets, and ComposeScreenEffects applies the wave, the zoom and the afterimage
// while the frame is composed (the scene having been drawn into a work surface).

#include <cstdint>

#include "scene/core/tween.h"

class CSurface;

// Offsets that every object drawing into the scene (background, standing pictures, script pictures,
// transitions) or the text (glyphs, texts, windows, face, icons, choices) adds to its position.
extern int g_sceneOffsetX, g_sceneOffsetY;
extern int g_textOffsetX, g_textOffsetY;
// The oscillating quake's phase: 0x2000 per frame, 65536 per turn, so it repeats every 8 frames.
extern int g_quakePhase;

enum {
    QUAKE_RANDOM = 0x1,      // random offsets
    QUAKE_HORIZONTAL = 0x2,  // else horizontal, else vertical
    QUAKE_SCENE = 0x8,       // moves the scene
    QUAKE_TEXT = 0x10,       // moves the text
};

struct ScreenEffects {
    // Quake: amplitude in pixels (0: none), length in frames (0: endless at full amplitude).
    int quakeAmplitude, quakeFrames, quakeLeft, quakeFlags;
    // Wave: the amplitude tweens from waveFrom to waveTo over waveFrames; wavePhase (0 ... 0xFFFF, 65536
    // per turn) moves by waveSpeed x 64 per frame and by waveLineFrequency x 8 per screen row.
    int waveAmplitude, waveFrom, waveTo, waveLineFrequency, waveSpeed, waveFrames, waveCounter, wavePhase;
    // Zoom: scales (256 = 100 %) and the fixed point, each tweened; an eased tween runs its counter by a
    // weight that grows (zoomAccel 1) or shrinks (-1) by one per frame against zoomTotal.
    int zoomX, zoomY, zoomFromX, zoomToX, zoomFromY, zoomToY;
    int zoomCentreX, zoomCentreY, zoomCentreFromX, zoomCentreToX, zoomCentreFromY, zoomCentreToY;
    int zoomFrames, zoomCounter, zoomWeight, zoomTotal, zoomAccel;
    // Afterimage: the weight of the new frame over the old one (256: off).
    int afterimageLevel, afterimageFrom, afterimageTo, afterimageFrames, afterimageCounter;
    // Pan: the camera offset of the scene (0 while the scene is captured), the same kept in panX/Y, the
    // offset when the background last changed, and its tween, eased like the zoom's.
    int cameraX, cameraY, panX, panY, prevCameraX, prevCameraY;
    int panFromX, panToX, panFromY, panToY, panFrames, panCounter, panWeight, panTotal, panAccel;

    // Everything off: the scales and the afterimage at 256, the zoom's fixed point at the centre.
    void Reset(int screenWidth, int screenHeight);
};

// What the frame's update knows besides the effects.
struct EffectFrame {
    bool menuMode;  // a menu screen is up (save, settings, confirmation, backlog): effects stand still
    bool skip;      // g_skip: every running effect ends at once
    bool clicked;   // left button pressed, decide triggered or the wheel turned toward the player
    uint32_t wait;  // g_wait: a click ends the effect the script waits for
};

// One frame of the effects (after the skip flag, before input handling). cosTable: 65536 entries of
// 16.16 cosine; random: the game's generator (0 ... 32767). Returns the redraw bits to add.
int UpdateSceneEffects(ScreenEffects& fx, const EffectFrame& frame, const int32_t* cosTable, int (*random)());

// Whether this frame's scene goes through the work surface: a wave or an afterimage outside menus, or
// a zoom.
bool EffectsUseWorkSurface(const ScreenEffects& fx, bool menuMode);

// The rows of scene (the screen's size) each shifted and stretched by the wave onto dest.
void DrawWave(CSurface* scene, CSurface* dest, int amplitude, int phase, int lineFrequency,
              const int32_t* cosTable, uint32_t mode, uint32_t level);
// scene scaled about (centreX, centreY) by scaleX, scaleY (1/256) onto dest; a scale of 0 draws nothing.
void DrawZoom(CSurface* scene, CSurface* dest, int scaleX, int scaleY, int centreX, int centreY,
              uint32_t mode, uint32_t level);

// The effects' part of composing a frame: workA holds the scene, workB (the same size) keeps the
// previous composed frame for the afterimage, target receives the result. afterimageHeld says whether
// workB holds a frame, and is updated.
void ComposeScreenEffects(const ScreenEffects& fx, bool menuMode, CSurface* workA, CSurface* workB,
                          CSurface* target, int* afterimageHeld, const int32_t* cosTable);
