#pragma once
// The rotation tables: fixed-point sine and cosine for every rotation (65,536 angle units per turn,
// values in 16.16), and the per-pixel polar tables of the screen used by the wave effects.

#include <cstdint>

#include "engine/draw/rect.h"

enum { ANGLE_STEPS = 65536 };

extern int32_t g_sinTable[ANGLE_STEPS];
extern int32_t g_cosTable[ANGLE_STEPS];
// One entry per pixel of a g_polarWidth x g_polarHeight grid, row-major: the distance from the grid's
// centre in 16.16 and the angle toward it in 1/65536 of a turn. NULL until EnsurePolarTables has built
// them: they are two screen-sized tables that only some effects read, so start-up does not pay for
// them (filling fresh memory of that size costs more than everything else start-up does to draw).
extern int32_t* g_polarRadius;
extern int32_t* g_polarAngle;
extern int g_polarWidth;
extern int g_polarHeight;

// Builds the sine and cosine tables and sets the size of the polar tables for a width x height
// screen (they are built on first need). 0 when the size is not 1 .. 16384 on each side; the sine and
// cosine tables are built all the same. The values are those of sin, cos and atan2 in double precision,
// entry for entry.
int InitRotationTables(int width, int height);
// Builds the polar tables for the size InitRotationTables was given, once; 1 when they exist.
int EnsurePolarTables();
// Frees the two polar tables (the sine and cosine tables are fixed arrays).
void FreeRotationTables();

// angle taken modulo a turn into 0 .. 65535.
inline int ReduceAngle(int angle) {
    int a = angle % ANGLE_STEPS;
    return a < 0 ? a + ANGLE_STEPS : a;
}

// Turns in about (centreX, centreY) by angle (clockwise on screen, y pointing down). The quarter turns
// are exact; the rest go through the tables with 64-bit products.
void RotatePoint(Point* out, const Point& in, int angle, int centreX, int centreY);
