/*
 * Holds pictures on the graphics device and sends each blit, fill or line either to the device or
 * to memory operations. Pixel writes to a texture go into its shadow and widen a range of dirty
 * rows, which Sampled uploads just before the texture is drawn. A blit on the device builds four
 * vertices in RectQuad or CornerQuad, and DrawFamily hands them to the passes; other blits lock
 * both surfaces through views whose destructors write the result back. The device, the registry
 * and the blur area are static and shared by all surfaces, so SetDevice must come before the first
 * Create.
 */
#include "engine/draw/d3d_surface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/draw/d3d_debug.h"

// Borrowed from the back-end. While it is null, Create fails and the device paths return without
// drawing.
platform::GpuDevice* CD3DSurface::s_device = nullptr;
std::vector<CD3DSurface*>* CD3DSurface::s_registry = nullptr;
// Set by the opaque blits just before their quad is drawn. Being static, it holds one value for
// all surfaces, so setting it and drawing must stay together.
Rect CD3DSurface::s_blurArea = {0, 0, 0, 0};
bool CD3DSurface::s_reportedUnmade = false;

namespace {

// Gives the smallest power of two that is at least n: 640 becomes 1024, 256 stays 256, and 1 or
// less gives 1. Create checks n against MAX_SIDE first, because doubling an int cannot go past
// 2^30.
int PowerOfTwo(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

}  // namespace

void D3DDebugText(const char* text) {
    // The variable is read on each call; unset or empty keeps the text silent.
    const char* trace = std::getenv("ZERAL_TRACE");
    if (trace && *trace) std::fputs(text, stderr);
}

// --- storage and registration --------------------------------------------------------------------

CD3DSurface::~CD3DSurface() {
    // Also takes the surface out of the registry, which would otherwise keep a pointer to a
    // destroyed object.
    Release();
}

void CD3DSurface::SetDevice(platform::GpuDevice* device, std::vector<CD3DSurface*>* registry) {
    s_device = device;
    s_registry = registry;
}

// Drops the old contents before any check, so a failed call does not leave the former picture
// behind. It returns 1 on success and 0 on failure. The same object can be created again with
// another size or kind.
int CD3DSurface::Create(int width, int height, int kind) {
    // Must run while m_kind, m_surface and m_texture still describe the old picture.
    ReleaseDeviceObjects();
    m_shadow.clear();
    m_shadow.shrink_to_fit();
    m_pixels = nullptr;
    m_dirtyFirst = m_dirtyEnd = 0;
    // A call refused for its size leaves kind 0, which matches neither the texture nor the render
    // tests of the blits.
    m_kind = 0;
    if (kind != SK_TEXTURE && kind != SK_RENDERTARGET && kind != SK_RENDERTEXTURE) {
        Unregister();
        return 0;
    }
    // Unlike a refused kind, a refused size or an absent device leaves the registration as it was.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || !s_device) return 0;
    m_kind = kind;
    SetSize(width, height);
    if (kind & SK_TEXTURE) {
        m_bufferWidth = PowerOfTwo(width);
        m_bufferHeight = PowerOfTwo(height);
        // Rounding up less than doubles a side, so the buffer stays below four times the picture:
        // 1025 x 1025 needs 2048 x 2048, about 3.99 times as much. The product is taken in 64 bits
        // so that it cannot overflow an int.
        if (int64_t(m_bufferWidth) * m_bufferHeight > 4 * int64_t(MAX_PIXELS)) return 0;
        m_texture = s_device->CreateTexture(m_bufferWidth, m_bufferHeight, kind == SK_RENDERTEXTURE);
        if (!m_texture) {
            D3DDebugText("> CreateTexture Failed\n");
            return 0;
        }
        if (kind == SK_TEXTURE) {
            // The zeroed shadow equals the new texture, so the empty dirty range set above is
            // right and no upload is due.
            m_shadow.assign(size_t(m_bufferWidth) * size_t(m_bufferHeight), 0u);
        } else {
            // One device object serves for sampling and for drawing. ReleaseDeviceObjects compares
            // the two pointers so that it is destroyed once.
            m_surface = m_texture;
            Register();
        }
    } else {
        m_bufferWidth = width;
        m_bufferHeight = height;
        m_surface = s_device->CreateRenderTarget(width, height);
        if (!m_surface) {
            D3DDebugText("Rendertarget cannot create!!\n");
            return 0;
        }
        Register();
    }
    // Counted in pixels, not bytes, and taken from the buffer rather than the picture. A picture
    // 100 wide has a pitch of 128, so pixel (3, 2) lies at 2 * 128 + 3 = 259.
    m_pitch = m_bufferWidth;
    // New device objects hold 0x00000000 already: the surface is clear.
    return 1;
}

// Kind and size remain, but with the shadow empty and the device pointers null, Lock returns 0 for
// both textures and render kinds until the next Create.
void CD3DSurface::Release() {
    ReleaseDeviceObjects();
    m_shadow.clear();
    m_shadow.shrink_to_fit();
    m_pixels = nullptr;
    Unregister();
}

// A texture's shadow is left alone here, which is what lets Sampled make the texture again later.
// A render kind has no such copy and loses its pixels.
void CD3DSurface::ReleaseDeviceObjects() {
    if (s_device) {
        // For a render texture both pointers are equal, and destroying through each would free the
        // same object twice.
        if (m_surface != m_texture) s_device->DestroyTexture(m_surface);
        s_device->DestroyTexture(m_texture);
    }
    m_surface = nullptr;
    m_texture = nullptr;
    m_lockCopy.clear();
    // A render kind's pixels pointed into the lock copy just cleared. A texture's point into the
    // shadow, which is still there.
    if (m_kind != SK_TEXTURE) m_pixels = nullptr;
}

// The search keeps a surface from being listed twice when Create runs on it again. Without a
// registry the result is 0 as well.
int CD3DSurface::Register() {
    if (!s_registry) return 0;
    if (std::find(s_registry->begin(), s_registry->end(), this) != s_registry->end()) return 0;
    s_registry->push_back(this);
    return 1;
}

// Does nothing for a surface that is not listed. Erasing moves the later entries, so a loop over
// the registry must not destroy or release surfaces as it goes.
void CD3DSurface::Unregister() {
    if (!s_registry) return;
    s_registry->erase(std::remove(s_registry->begin(), s_registry->end(), this), s_registry->end());
}

// Must be called before a texture is drawn from: it restores a lost texture and uploads waiting
// rows. A null result means there is nothing to draw. Render textures are returned as they are,
// having no shadow to be restored from.
platform::GpuTexture* CD3DSurface::Sampled() {
    if (!s_device) return nullptr;
    if (m_kind == SK_TEXTURE && !m_shadow.empty() && !s_device->IsCurrent(m_texture)) {
        // The texture went with the device's context: made again from its shadow, whole.
        s_device->DestroyTexture(m_texture);
        m_texture = s_device->CreateTexture(m_bufferWidth, m_bufferHeight, false);
        // Marks the whole buffer, padding included, because the new texture holds nothing of the
        // picture. FlushUpload below then sends it at once.
        m_dirtyFirst = 0;
        m_dirtyEnd = m_bufferHeight;
        // The device may have room again at the next draw; till then the picture is not drawn (a
        // pass without its texture would draw the vertex colour: a white box).
        if (!m_texture && !s_reportedUnmade) {
            std::fputs("drawing: a picture lost with the device could not be made again; it is not drawn\n",
                       stderr);
            // Keeps a picture drawn every frame from repeating the message; DeviceRestored clears
            // it.
            s_reportedUnmade = true;
        }
    }
    if (m_kind == SK_TEXTURE) FlushUpload();
    return m_texture;
}

void CD3DSurface::FlushUpload() {
    // Without a texture the dirty range is kept, so the rows are still waiting once the texture
    // exists again.
    if (m_kind != SK_TEXTURE || !m_texture || m_dirtyEnd <= m_dirtyFirst || !s_device) return;
    // The pointer is the start of the shadow, not of the first dirty row; the row and count select
    // the part. A range of 10 to 20 sends 10 rows from row 10.
    s_device->Upload(m_texture, m_shadow.data(), m_bufferWidth, m_dirtyFirst, m_dirtyEnd - m_dirtyFirst);
    m_dirtyFirst = m_dirtyEnd = 0;
}

// --- pixel access --------------------------------------------------------------------------------

int CD3DSurface::Lock() {
    // Locking a texture does not touch the device, so it works even while the device copy is lost.
    if (m_kind == SK_TEXTURE) {
        if (m_shadow.empty()) return 0;
        m_pixels = m_shadow.data();
        return 1;
    }
    if (IsRenderKind()) {
        if (!m_surface || !s_device) return 0;
        // The copy covers the whole buffer, since Read fills it with rows of m_bufferWidth pixels.
        m_lockCopy.resize(size_t(m_bufferWidth) * size_t(m_bufferHeight));
        if (!s_device->Read(m_surface, m_lockCopy.data(), m_bufferWidth)) {
            m_lockCopy.clear();
            return 0;
        }
        m_pixels = m_lockCopy.data();
        return 1;
    }
    // A surface without a kind reports success though no pixels were set, which is why callers
    // test the pixel pointer as well as the result.
    return 1;
}

void CD3DSurface::Unlock() {
    // After a failed Lock there are no pixels and nothing is written, so callers may unlock
    // without knowing whether the lock worked.
    if (!m_pixels) return;
    if (m_kind == SK_TEXTURE) {
        // The picture's rows wait for the next draw from the texture; the padding of the power-of-two
        // buffer is never drawn on.
        MarkDirty(0, m_height);
    } else if (IsRenderKind() && m_surface && s_device) {
        // The whole buffer goes back even when a single pixel was changed, as nothing records
        // which rows of a render kind were touched.
        if (!s_device->Upload(m_surface, m_lockCopy.data(), m_bufferWidth, 0, m_bufferHeight))
            D3DDebugText("UpdateTexture Failed!!\n");
        m_lockCopy.clear();
    }
    m_pixels = nullptr;
}

// For callers that know which rows they wrote; end is exclusive. A render kind has no dirty range
// and takes the full Unlock instead.
void CD3DSurface::UnlockRows(int first, int end) {
    if (m_kind != SK_TEXTURE || !m_pixels) {
        Unlock();
        return;
    }
    // For a picture 16 high, rows -4 to 20 become 0 to 16. A range wholly outside ends up empty or
    // reversed, and MarkDirty ignores it.
    MarkDirty(std::max(first, 0), std::min(end, m_height));
    m_pixels = nullptr;
}

// Keeps a single range that spans all the changes: rows 0 to 4 and then 20 to 24 give 0 to 24,
// including the unchanged rows between.
void CD3DSurface::MarkDirty(int first, int end) {
    if (end <= first) return;
    // An empty range must be replaced, not merged: joining 20 to 24 with the empty 0 to 0 would
    // mark everything from row 0.
    if (m_dirtyEnd <= m_dirtyFirst) {
        m_dirtyFirst = first;
        m_dirtyEnd = end;
    } else {
        m_dirtyFirst = std::min(m_dirtyFirst, first);
        m_dirtyEnd = std::max(m_dirtyEnd, end);
    }
}

void CD3DSurface::GetDC(void** dc) {
    // No device context exists on this platform: null, as from a memory surface.
    if (dc) *dc = nullptr;
}

// Costs a full lock and unlock per pixel, which on a render kind reads back and uploads the whole
// surface. The clip is not applied, and the caller must keep x and y within the buffer.
void CD3DSurface::SetPixel(int x, int y, uint32_t colour) {
    if (!Lock()) return;
    if (m_pixels) m_pixels[x + int64_t(y) * m_pitch] = colour;
    Unlock();
}

// Returns 0 when the lock fails, which cannot be told from a stored 0. Since it ends in Unlock,
// even a read marks a texture's rows for upload or writes a render kind back.
uint32_t CD3DSurface::GetPixel(int x, int y) {
    if (!Lock()) return 0;
    uint32_t value = m_pixels ? m_pixels[x + int64_t(y) * m_pitch] : 0;
    Unlock();
    return value;
}

// --- memory views --------------------------------------------------------------------------------

CMemorySurfaceSupport::CMemorySurfaceSupport(CD3DSurface* target) : m_target(target) {
    // The view takes the buffer's size, not the picture's, so that its rows are as long as those
    // in memory; the target's clip is what marks the drawable part. If locking fails, the view is
    // left without pixels.
    if (target && target->Lock() && target->GetPixels())
        Attach(target->GetPixels(), target->GetBufferWidth(), target->GetBufferHeight(),
               &target->GetClipRect());
}

CMemorySurfaceSupport::~CMemorySurfaceSupport() {
    if (m_target) m_target->Unlock();
    // The pixels belong to the target, so the pointer is dropped before the base destructor runs.
    m_pixels = nullptr;
}

void CMemorySurfaceSupport::Attach(uint32_t* pixels, int width, int height, const Rect* clip) {
    SetSize(width, height);
    // Copied after SetSize so that the target's clip is the one that stands. A null clip leaves
    // what SetSize left.
    if (clip) m_clip = *clip;
    m_pixels = pixels;
}

// --- path choice ---------------------------------------------------------------------------------

bool CD3DSurface::TextureToRender(const CD3DSurface* s, const CD3DSurface* d) {
    // The kinds are tested as bits, so a render texture qualifies as source and as destination,
    // while a plain render target qualifies as destination only.
    return s && d && (s->m_kind & SK_TEXTURE) && (d->m_kind & SK_RENDERTARGET);
}

// Runs op on memory surfaces standing in for this surface and dest. The views unlock at the end of
// their scope, and that is when the result reaches the device or the dirty range.
template <class Op>
void CD3DSurface::Software(CSurface* dest, Op op) {
    if (!dest) return;
    // Null for a surface that is not on the device; such a destination is passed to op directly,
    // without a view.
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (d == this) {
        // One lock of the surface; the source is a copy of it, so the operation reads the pixels as
        // they were and the write-back keeps what it drew.
        CMemorySurfaceSupport view(this);
        if (!view.GetPixels()) return;
        CMemorySurface copy;
        if (!copy.Create(view.GetWidth(), view.GetHeight(), SK_TEXTURE)) return;
        // Copied as one block of the view's full buffer, padding included.
        std::memcpy(copy.GetPixels(), view.GetPixels(),
                    size_t(view.GetWidth()) * size_t(view.GetHeight()) * sizeof(uint32_t));
        op(static_cast<CSurface*>(&copy), static_cast<CSurface*>(&view));
        return;
    }
    CMemorySurfaceSupport source(this);
    if (d) {
        // Declared after the source view and therefore destroyed first, so the target is written
        // back before the source is unlocked.
        CMemorySurfaceSupport target(d);
        op(static_cast<CSurface*>(&source), static_cast<CSurface*>(&target));
    } else {
        op(static_cast<CSurface*>(&source), dest);
    }
}

// Skips op when the lock gave no pixels.
template <class Op>
void CD3DSurface::OnView(Op op) {
    CMemorySurfaceSupport view(this);
    if (view.GetPixels()) op(static_cast<CSurface*>(&view));
}

void CD3DSurface::RectQuad(CD3DSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                           uint32_t param, Family family, platform::GpuForm form) {
    Rect r = src;
    // Exchanging two edges makes the texture coordinates run backwards: a source from 0 to 32
    // becomes 32 to 0 and is drawn mirrored. The size comparison below takes absolute values so
    // that such a quad still counts as 1:1.
    if (family != FAMILY_MASK) {  // the mask blits make no exchange
        if (mode & DM_MIRROR) std::swap(r.left, r.right);
        if (mode & DM_FLIP) std::swap(r.top, r.bottom);
    }
    platform::GpuVertex v[4];
    MakeRectVertices(v, r, destRect);
    // A quad of the source's own size samples texel centres: unfiltered it shows exactly the texels,
    // where filtering would mix in a little of the neighbours with the rounding of the coordinates.
    const bool oneToOne = destRect.right - destRect.left == std::abs(r.right - r.left) &&
                          destRect.bottom - destRect.top == std::abs(r.bottom - r.top);
    // The filter is a setting of the device that all surfaces share, so it is switched off for
    // this one quad and back on only if it was on before.
    const bool linear = s_device && s_device->IsLinear();
    if (oneToOne && linear) s_device->SetFilter(false);
    DrawFamily(dest, v, mode, param, family, form);
    if (oneToOne && linear) s_device->SetFilter(true);
}

// The corners are given in order around the quadrilateral, with P0 matching the top left of the
// source and P2 its bottom right.
void CD3DSurface::CornerQuad(CD3DSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                             uint32_t param, Family family) {
    // A strip makes its triangles from P0, P1, P3 and P1, P3, P2. In the order around the edge,
    // the two triangles would overlap and leave part of the shape empty.
    const Point strip[4] = {corners[0], corners[1], corners[3], corners[2]};
    platform::GpuVertex v[4];
    PointsToVertices(strip, v, 4);
    // Coordinates are fractions of the buffer, not of the picture: the right edge of a picture 100
    // wide in a buffer of 128 is 100 / 128 = 0.78125.
    const float bw = float(m_bufferWidth), bh = float(m_bufferHeight);
    v[0].u = src.left / bw, v[0].v = src.top / bh;      // P0
    v[1].u = src.right / bw, v[1].v = src.top / bh;     // P1
    v[2].u = src.left / bw, v[2].v = src.bottom / bh;   // P3
    v[3].u = src.right / bw, v[3].v = src.bottom / bh;  // P2
    OffsetHalfPixel(v, 4);
    DrawFamily(dest, v, mode, param, family, platform::GPU_FORM_QUAD);
}

void CD3DSurface::DrawFamily(CD3DSurface* dest, platform::GpuVertex vertices[4], uint32_t mode,
                             uint32_t param, Family family, platform::GpuForm form) {
    if (!dest || !s_device) return;
    // A picture without its texture (one that could not be made again after a reset) is not drawn.
    if (!Sampled()) return;
    if (dest == this) {
        // Drawing a render texture onto itself reads what it writes: the passes draw from a copy.
        CD3DSurface copy;
        // A render texture because the copy is first drawn on and then sampled. It has the same
        // picture size and so the same power-of-two buffer, which keeps the coordinates already in
        // the vertices valid.
        if (!copy.Create(m_width, m_height, SK_RENDERTEXTURE)) return;
        s_device->SetRenderTarget(copy.m_surface);
        s_device->StretchRect(m_surface, 0, 0, m_bufferWidth, m_bufferHeight, copy.m_surface, 0, 0,
                              copy.m_bufferWidth, copy.m_bufferHeight);
        // Recurses just once, as the copy is never the destination.
        copy.DrawFamily(dest, vertices, mode, param, family, form);
        return;
    }
    if (family == FAMILY_OPAQUE)
        DrawOpaqueQuad(dest, vertices, mode, param, form);
    else if (family == FAMILY_ALPHA)
        DrawAlphaQuad(dest, vertices, mode, param, form);
    else
        DrawMaskQuad(dest, vertices, mode, param, form);
}

void CD3DSurface::Blt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    const int w = src.right - src.left, h = src.bottom - src.top;
    if (TextureToRender(this, d)) {
        // Masking out the flags leaves the bare operation, so a mirrored or flipped blur is
        // recognised too.
        if ((mode & ~DM_FLAGS) == DM_BLUR) {
            // The smoothing takes its neighbours within the part of the source that is drawn.
            int cx = x, cy = y;
            // Clipping works on copies: the quad below is still drawn from the full source and
            // position, and only the area for the smoothing shrinks.
            Rect clipped = src;
            if (!ClipBltRect(&cx, &cy, &clipped, d->GetClipRect())) return;
            s_blurArea = clipped;
        } else {
            s_blurArea = src;
        }
        RectQuad(d, Rect{x, y, x + w, y + h}, src, mode, param, FAMILY_OPAQUE, platform::GPU_FORM_BLT);
        return;
    }
    // The source here is a plain render target, since a render texture has already taken the quad
    // path. The flags are carried out by exchanging source edges, as in RectQuad.
    if (d && IsRenderKind() && d->IsRenderKind()) {
        Rect r = src;
        if (mode & DM_MIRROR) std::swap(r.left, r.right);
        if (mode & DM_FLIP) std::swap(r.top, r.bottom);
        CopyRect(d, r, Rect{x, y, x + w, y + h});
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->Blt(t, x, y, src, mode, param); });
}

void CD3DSurface::StretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                             uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (TextureToRender(this, d)) {
        // The whole source rectangle, without the clipping that Blt does for a blur.
        s_blurArea = src;
        RectQuad(d, destRect, src, mode, param, FAMILY_OPAQUE, platform::GPU_FORM_STRETCH);
        return;
    }
    if (d && IsRenderKind() && d->IsRenderKind()) {
        CopyRect(d, src, destRect);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->StretchBlt(t, destRect, src, mode, param); });
}

// CopyRect handles rectangles only, so a plain render target as source goes through Software and
// is read back.
void CD3DSurface::QuadBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                          uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (TextureToRender(this, d)) {
        s_blurArea = src;
        CornerQuad(d, corners, src, mode, param, FAMILY_OPAQUE);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->QuadBlt(t, corners, src, mode, param); });
}

void CD3DSurface::AlphaBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    // DM_SCREENCOLOR is left to the memory operation even between device surfaces, at the price of
    // reading the render kinds back. The stretched and quadrilateral forms make the same
    // exception.
    if (TextureToRender(this, d) && (mode & ~DM_FLAGS) != DM_SCREENCOLOR) {
        const int w = src.right - src.left, h = src.bottom - src.top;
        RectQuad(d, Rect{x, y, x + w, y + h}, src, mode, param, FAMILY_ALPHA, platform::GPU_FORM_BLT);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->AlphaBlt(t, x, y, src, mode, param); });
}

void CD3DSurface::StretchAlphaBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                  uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (TextureToRender(this, d) && (mode & ~DM_FLAGS) != DM_SCREENCOLOR) {
        RectQuad(d, destRect, src, mode, param, FAMILY_ALPHA, platform::GPU_FORM_STRETCH);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->StretchAlphaBlt(t, destRect, src, mode, param); });
}

void CD3DSurface::QuadAlphaBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                               uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (TextureToRender(this, d) && (mode & ~DM_FLAGS) != DM_SCREENCOLOR) {
        CornerQuad(d, corners, src, mode, param, FAMILY_ALPHA);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->QuadAlphaBlt(t, corners, src, mode, param); });
}

void CD3DSurface::StretchMaskBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                 uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    // A destination that is not a CD3DSurface gets nothing drawn, as in MaskBlt; QuadMaskBlt
    // passes such a destination on to Software.
    if (!d) return;
    if (TextureToRender(this, d)) {
        RectQuad(d, destRect, src, mode, param, FAMILY_MASK, platform::GPU_FORM_STRETCH);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->StretchMaskBlt(t, destRect, src, mode, param); });
}

void CD3DSurface::MaskBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    // The 1:1 form: the source alpha orders the transition, as the memory mask blit has it.
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (!d) return;
    if (TextureToRender(this, d)) {
        const Rect destRect = {x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
        RectQuad(d, destRect, src, mode, param, FAMILY_MASK, platform::GPU_FORM_BLT);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->MaskBlt(t, x, y, src, mode, param); });
}

void CD3DSurface::QuadMaskBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                              uint32_t param) {
    CD3DSurface* d = dynamic_cast<CD3DSurface*>(dest);
    if (TextureToRender(this, d)) {
        CornerQuad(d, corners, src, mode, param, FAMILY_MASK);
        return;
    }
    Software(dest, [&](CSurface* s, CSurface* t) { s->QuadMaskBlt(t, corners, src, mode, param); });
}

// The caller must pass a destination that is not null. Either surface may have lost its device
// object, and then nothing is copied.
void CD3DSurface::CopyRect(CD3DSurface* dest, const Rect& src, const Rect& destRect) {
    if (!s_device || !m_surface || !dest->m_surface) return;
    if (dest == this) {
        // A copy within one target goes through a second one, copied whole whatever clip the last
        // draw left.
        CD3DSurface copy;
        // A plain render target has a buffer of its exact size, so the copy matches it and the
        // whole-surface transfer is not scaled.
        if (!copy.Create(m_width, m_height, SK_RENDERTARGET)) return;
        s_device->SetRenderTarget(copy.m_surface);
        s_device->StretchRect(m_surface, 0, 0, m_bufferWidth, m_bufferHeight, copy.m_surface, 0, 0,
                              m_bufferWidth, m_bufferHeight);
        copy.CopyRect(dest, src, destRect);
        return;
    }
    // The target and its clip are set before the transfer, so that the copy is made under the
    // destination's clip and not that of an earlier draw.
    s_device->SetRenderTarget(dest->m_surface);
    SetViewportFromRect(dest->GetClipRect());
    s_device->StretchRect(m_surface, src.left, src.top, src.right, src.bottom, dest->m_surface, destRect.left,
                          destRect.top, destRect.right, destRect.bottom);
}

// --- fills and lines -----------------------------------------------------------------------------

void CD3DSurface::FillRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                           uint32_t param) {
    // Right and bottom are exclusive here. With a clip from 20 to 40, a fill from 10 to 50 becomes
    // 20 to 40.
    const Rect& c = m_clip;
    if (right < c.left || bottom < c.top || left >= c.right || top >= c.bottom) return;
    left = std::max(left, c.left);
    top = std::max(top, c.top);
    right = std::min(right, c.right);
    bottom = std::min(bottom, c.bottom);
    if (IsRenderKind()) {
        // The last argument tells Fill to treat the coordinates as an area; Line passes true.
        Fill(left, top, right, bottom, colour, mode, param, false);
        return;
    }
    OnView([&](CSurface* t) { t->FillRect(left, top, right, bottom, colour, mode, param); });
}

void CD3DSurface::HLine(int x1, int x2, int y, uint32_t colour, uint32_t mode, uint32_t param) {
    const Rect& c = m_clip;
    if (x2 < c.left || y < c.top || x1 >= c.right || y >= c.bottom) return;
    x1 = std::max(x1, c.left);
    // x2 is the last pixel drawn, unlike the exclusive edge of FillRect, hence the - 1: with a
    // clip ending at 640, an x2 of 700 becomes 639.
    x2 = std::min(x2, c.right - 1);
    if (IsRenderKind()) {
        Line(x1, y, x2, y, colour, mode, param);
        return;
    }
    OnView([&](CSurface* t) { t->HLine(x1, x2, y, colour, mode, param); });
}

void CD3DSurface::VLine(int x, int y1, int y2, uint32_t colour, uint32_t mode, uint32_t param) {
    const Rect& c = m_clip;
    if (x < c.left || y2 < c.top || x >= c.right || y1 >= c.bottom) return;
    y1 = std::max(y1, c.top);
    // y2 is inclusive like x2 in HLine.
    y2 = std::min(y2, c.bottom - 1);
    if (IsRenderKind()) {
        Line(x, y1, x, y2, colour, mode, param);
        return;
    }
    OnView([&](CSurface* t) { t->VLine(x, y1, y2, colour, mode, param); });
}

void CD3DSurface::FrameRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                            uint32_t param) {
    // Each pixel of the frame once: the rows in full, the columns between them (a corner drawn twice
    // would be blended twice, and the right column would reach one row below the frame).
    HLine(left, right - 1, top, colour, mode, param);
    // Right and bottom are exclusive. A frame of 0, 0, 4, 3 draws x 0 to 3 in rows 0 and 2, then
    // row 1 in columns 0 and 3: 10 pixels, each once.
    HLine(left, right - 1, bottom - 1, colour, mode, param);
    VLine(left, top + 1, bottom - 2, colour, mode, param);
    VLine(right - 1, top + 1, bottom - 2, colour, mode, param);
}

void CD3DSurface::Line(int x1, int y1, int x2, int y2, uint32_t colour, uint32_t mode, uint32_t param) {
    // Textures and surfaces without a kind draw no free lines. HLine and VLine clip their ends
    // before calling this; a direct call passes its ends on unclipped.
    if (!IsRenderKind()) return;
    Fill(x1, y1, x2, y2, colour, mode, param, true);
}
