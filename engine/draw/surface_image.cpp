#include <cstdint>

#include "engine/draw/bitmap.h"
#include "engine/draw/surface.h"
#include "engine/file/member_report.h"

// Pictures reach surfaces through a temporary CBitmap; the surface is left released when a step fails.

namespace {

int FromBitmap(CSurface* surface, const CBitmap& bitmap, int kind) {
    if (!bitmap.GetInfo() || !bitmap.GetBits() || bitmap.GetImageSize() <= 0) return 0;
    return surface->CreateFromDib(bitmap.GetInfo(), bitmap.GetBits(),
                                  static_cast<uint32_t>(bitmap.GetImageSize()), kind);
}

}  // namespace

int CSurface::LoadViaPlugins(CImagePluginList* plugins, const char* name, int kind) {
    Release();
    CBitmap bitmap;
    return bitmap.ReadViaPlugins(plugins, name) && FromBitmap(this, bitmap, kind);
}

int CSurface::LoadViaPlugin(CImagePlugin* plugin, const char* name, int kind) {
    Release();
    CBitmap bitmap;
    return bitmap.ReadViaPlugin(plugin, name) && FromBitmap(this, bitmap, kind);
}

int CSurface::LoadFromResource(int id, int kind) {
    Release();
    CBitmap bitmap;
    return bitmap.ReadResource(id) && FromBitmap(this, bitmap, kind);
}

// Every picture of a pack comes through here: one it cannot read is said, with why.
int CSurface::LoadFromPack(CPack* pack, const char* name, int kind) {
    Release();
    CBitmap bitmap;
    if (!bitmap.ReadPackMember(pack, name)) {
        ReportUnusableMember(MEMBER_PICTURE, pack, name, bitmap.GetRefusal());
        return 0;
    }
    return FromBitmap(this, bitmap, kind);
}

int CSurface::LoadFromFile(const char* path, int kind) {
    Release();
    CBitmap bitmap;
    return bitmap.ReadFile(path) && FromBitmap(this, bitmap, kind);
}

// A 24-bit BMP of the picture, alpha dropped.
int CSurface::SaveBmp(const char* path) {
    // Device surfaces have their pixels only while locked.
    if (m_width <= 0 || m_height <= 0) return 0;
    CBitmap bitmap;
    if (!bitmap.Create(m_width, m_height, 24)) return 0;
    if (!Lock()) return 0;
    if (!m_pixels) {
        Unlock();
        return 0;
    }
    const int stride = bitmap.GetStride(), rowStride = GetBufferWidth();
    for (int y = 0; y < m_height; y++) {
        const uint32_t* in = m_pixels + int64_t(y) * rowStride;
        uint8_t* out = bitmap.GetBits() + int64_t(m_height - 1 - y) * stride;
        for (int x = 0; x < m_width; x++) {
            out[x * 3] = static_cast<uint8_t>(in[x]);
            out[x * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[x * 3 + 2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
    Unlock();
    return bitmap.SaveBmp(path);
}
