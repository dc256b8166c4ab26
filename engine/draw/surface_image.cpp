#include "engine/draw/surface.h"

// Picture files reach surfaces through CBitmap; until its readers are part of the build the picture
// loads and the BMP writer report failure.

int CSurface::LoadViaPlugins(CImagePluginList*, const char*, int) {
    Release();
    return 0;
}
int CSurface::LoadViaPlugin(CImagePlugin*, const char*, int) {
    Release();
    return 0;
}
int CSurface::LoadFromResource(int, int) {
    Release();
    return 0;
}
int CSurface::LoadFromPack(CPack*, const char*, int) {
    Release();
    return 0;
}
int CSurface::LoadFromFile(const char*, int) {
    Release();
    return 0;
}
int CSurface::SaveBmp(const char*) {
    return 0;
}
