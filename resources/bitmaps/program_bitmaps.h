#pragma once
// The program's own bitmap resources (CBitmap::ReadResource, CSurface::LoadFromResource), compiled in
// from the BMP files of this folder.

#include <cstdint>

#include "engine/draw/bitmap_resource.h"

enum {
    IDB_CARD = 1,      // an 8-bit test card, 32 x 32
    IDB_GRADIENT = 2,  // a 24-bit gradient, 40 x 20
};

extern const BitmapResource g_programBitmaps[];
extern const int g_programBitmapCount;

// Makes the table above the one CBitmap::ReadResource looks in (the tests do; the game shows no
// bitmap resource and does not).
void RegisterProgramBitmaps();
