/*
 * Registers the compiled-in bitmaps by passing their table and count together.
 */
#include "resources/bitmaps/program_bitmaps.h"

void RegisterProgramBitmaps() {
    SetBitmapResources(g_programBitmaps, g_programBitmapCount);
}
