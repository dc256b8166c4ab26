// The drawing passes of CD3DSurface: the vertex builders and, mode by mode, the passes of the opaque,
// alpha and mask quads, of fills and of lines. Each pass is a texture (or none), a blend switch with
// its two factors and an alpha operation of the stage; the stage's colour is the texture modulated by
// the diffuse colour with the specular colour added. Nothing is restored after a pass, so each pass
// sets all the state it depends on.

#include <algorithm>

#include "engine/draw/d3d_surface.h"

using platform::GpuArg;
using platform::GpuBlend;
using platform::GpuOp;
using platform::GpuVertex;

namespace {

const uint32_t kNoSpecular = 0xFF000000u;

void SetDiffuse(GpuVertex* v, int n, uint32_t diffuse) {
    for (int i = 0; i < n; ++i)
        v[i].diffuse = diffuse;
}

void SetSpecular(GpuVertex* v, int n, uint32_t specular) {
    for (int i = 0; i < n; ++i)
        v[i].specular = specular;
}

uint32_t Grey(uint32_t level) {
    return 0xFF000000u + level * 0x010101u;
}

uint32_t WithAlpha(uint32_t alpha, uint32_t colour) {
    return (alpha << 24) | (colour & 0xFFFFFFu);
}

}  // namespace

// --- vertices and states -------------------------------------------------------------------------

void CD3DSurface::MakeRectVertices(GpuVertex vertices[4], const Rect& src, const Rect& dst) {
    const float bw = float(m_bufferWidth > 0 ? m_bufferWidth : 1);
    const float bh = float(m_bufferHeight > 0 ? m_bufferHeight : 1);
    const float xs[4] = {float(dst.left), float(dst.right), float(dst.left), float(dst.right)};
    const float ys[4] = {float(dst.top), float(dst.top), float(dst.bottom), float(dst.bottom)};
    const float us[4] = {float(src.left), float(src.right), float(src.left), float(src.right)};
    const float vs[4] = {float(src.top), float(src.top), float(src.bottom), float(src.bottom)};
    for (int i = 0; i < 4; ++i)
        vertices[i] = GpuVertex{xs[i], ys[i], 0.0f, 1.0f, 0xFFFFFFFFu, kNoSpecular, us[i] / bw, vs[i] / bh};
    OffsetHalfPixel(vertices, 4);
}

void CD3DSurface::PointsToVertices(const Point* points, GpuVertex* vertices, int n) {
    for (int i = 0; i < n; ++i)
        vertices[i] = GpuVertex{float(points[i].x), float(points[i].y), 0.0f, 1.0f,
                                0xFFFFFFFFu,        kNoSpecular,        0.0f, 0.0f};
}

void CD3DSurface::OffsetHalfPixel(GpuVertex* vertices, int n) {
    for (int i = 0; i < n; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

void CD3DSurface::SetViewportFromRect(const Rect& rect) {
    if (s_device) s_device->SetViewport(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CD3DSurface::SetTextureAndBlend(CD3DSurface* texture, bool enable, GpuBlend src, GpuBlend dst) {
    if (!s_device) return;
    s_device->SetTexture(texture ? texture->Sampled() : nullptr);
    s_device->SetBlend(enable, src, dst);
}

void CD3DSurface::SetAlphaStage(GpuArg arg1, GpuArg arg2, GpuOp op) {
    if (s_device) s_device->SetAlphaStage(arg1, arg2, op);
}

void CD3DSurface::ClampLevel(uint32_t* mode, uint32_t* level) {
    switch (*mode & ~DM_FLAGS) {
        case DM_COPY:
        case DM_DARKEN:
        case DM_LIGHTEN:
        case DM_BLEND:
        case DM_ADD:
        case DM_SUB:
        case DM_SHADOW: {
            const int l = static_cast<int>(*level);
            *level = static_cast<uint32_t>(std::min(std::max(l, 0), 255));
            break;
        }
        default:
            break;
    }
}

// --- quads ---------------------------------------------------------------------------------------

void CD3DSurface::DrawOpaqueQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param) {
    if (!dest || !dest->m_surface || !s_device) return;
    using namespace platform;
    s_device->SetRenderTarget(dest->m_surface);
    SetViewportFromRect(dest->GetClipRect());
    const uint32_t c = param;
    auto draw = [&] { s_device->DrawStrip(v, 4); };
    auto copyPass = [&] {
        SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
        SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
        draw();
    };
    auto invertPass = [&] {
        SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
        draw();
    };
    switch (mode & ~DM_FLAGS) {
        case DM_COPY:
            copyPass();
            break;
        case DM_COLOR:
            SetDiffuse(v, 4, c);
            SetTextureAndBlend(nullptr, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_HALFCOLOR:
            SetDiffuse(v, 4, WithAlpha(0x80, c));
            SetTextureAndBlend(nullptr, true, GPU_SRCALPHA, GPU_INVSRCALPHA);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_DARKEN:
            SetDiffuse(v, 4, Grey(param));
            copyPass();
            break;
        case DM_LIGHTEN:
            copyPass();
            SetDiffuse(v, 4, WithAlpha(param, 0xFFFFFF));
            SetTextureAndBlend(nullptr, true, GPU_SRCALPHA, GPU_INVSRCALPHA);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_HALF:
            SetDiffuse(v, 4, 0x80FFFFFFu);
            SetTextureAndBlend(this, true, GPU_SRCALPHA, GPU_INVSRCALPHA);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_BLEND:
        case DM_ADD:
            SetDiffuse(v, 4, WithAlpha(param, 0xFFFFFF));
            SetTextureAndBlend(this, true, GPU_SRCALPHA,
                               (mode & ~DM_FLAGS) == DM_ADD ? GPU_ONE : GPU_INVSRCALPHA);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_SUB:
            // Inverted, added to, inverted back: a saturating subtraction.
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            invertPass();
            SetDiffuse(v, 4, WithAlpha(param, 0xFFFFFF));
            SetTextureAndBlend(this, true, GPU_SRCALPHA, GPU_ONE);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            invertPass();
            break;
        case DM_MULCOLOR:
            SetDiffuse(v, 4, c);
            copyPass();
            break;
        case DM_SCREENCOLOR:
            // The copy, then each channel d + (1 - d) x k: the colour weighted by the inverted
            // destination and added.
            copyPass();
            SetDiffuse(v, 4, WithAlpha(0xFF, c));
            SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ONE);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_INVERT:
            copyPass();
            SetDiffuse(v, 4, 0xFFFFFFFFu);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            invertPass();
            break;
        case DM_BLUR:
            // One pass that takes each texel with its four neighbours, so that the sum is formed
            // exactly and the neighbours beyond the drawn part are replaced as in software.
            SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            s_device->SetSmoothing(s_blurArea.left, s_blurArea.top, s_blurArea.right, s_blurArea.bottom);
            draw();
            s_device->SetSmoothing(0, 0, 0, 0);
            break;
        default:  // DM_GRAY, DM_DITHER, DM_GRAYCOLOR, DM_ADDCOLOR, DM_SUBCOLOR, DM_SHADOW
            break;
    }
}

void CD3DSurface::DrawAlphaQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param) {
    if (!dest || !dest->m_surface || !s_device) return;
    using namespace platform;
    s_device->SetRenderTarget(dest->m_surface);
    SetViewportFromRect(dest->GetClipRect());
    auto draw = [&] { s_device->DrawStrip(v, 4); };
    // The modes whose result weighs the pixel under the source by its alpha compute the memory
    // kernels' own formula from the pixel under them: blending by the source alpha would round the
    // weights, which the kernels floor.
    auto kernel = [&](GpuKernel k) {
        SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
        SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
        s_device->SetKernel(k, param);
        draw();
        s_device->SetKernel(GPU_KERNEL_NONE, 0);
    };
    switch (mode & ~DM_FLAGS) {
        case DM_COPY:
            kernel(GPU_KERNEL_ALPHA_COPY);
            break;
        case DM_COLOR:
            kernel(GPU_KERNEL_ALPHA_COLOR);
            break;
        case DM_HALFCOLOR:
            kernel(GPU_KERNEL_ALPHA_HALFCOLOR);
            break;
        case DM_DARKEN:
            kernel(GPU_KERNEL_ALPHA_DARKEN);
            break;
        case DM_LIGHTEN:
            kernel(GPU_KERNEL_ALPHA_LIGHTEN);
            break;
        case DM_HALF:
            // As the memory blits draw it: half of each, whatever the source's alpha.
            SetDiffuse(v, 4, 0x80FFFFFFu);
            SetTextureAndBlend(this, true, GPU_SRCALPHA, GPU_INVSRCALPHA);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_BLEND:
            kernel(GPU_KERNEL_ALPHA_BLEND);
            break;
        case DM_ADD:
            SetDiffuse(v, 4, WithAlpha(param, 0xFFFFFF));
            SetTextureAndBlend(this, true, GPU_SRCALPHA, GPU_ONE);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_SUB:
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
            draw();
            SetDiffuse(v, 4, WithAlpha(param, 0xFFFFFF));
            SetTextureAndBlend(this, true, GPU_SRCALPHA, GPU_ONE);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_MULCOLOR:
            kernel(GPU_KERNEL_ALPHA_MULCOLOR);
            break;
        case DM_ADDCOLOR:
            SetDiffuse(v, 4, param);
            SetTextureAndBlend(this, true, GPU_ONE, GPU_ONE);
            SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_SHADOW:
            kernel(GPU_KERNEL_ALPHA_SHADOW);
            break;
        default:  // DM_GRAY, DM_DITHER, DM_GRAYCOLOR, DM_SUBCOLOR, DM_INVERT, DM_BLUR
            break;
    }
}

void CD3DSurface::DrawMaskQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param) {
    if (!dest || !dest->m_surface || !s_device) return;
    using namespace platform;
    const uint32_t op = mode & ~DM_FLAGS;
    if (op != DM_DARKEN && op != DM_LIGHTEN && op != DM_BLEND) return;
    s_device->SetRenderTarget(dest->m_surface);
    SetViewportFromRect(dest->GetClipRect());
    // Each pixel comes in over a window of 128 levels that its mask value places, computed as the
    // memory kernels compute it from the pixel under it.
    SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
    SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
    s_device->SetKernel(op == DM_DARKEN    ? GPU_KERNEL_MASK_DARKEN
                        : op == DM_LIGHTEN ? GPU_KERNEL_MASK_LIGHTEN
                                           : GPU_KERNEL_MASK_BLEND,
                        param);
    s_device->DrawStrip(v, 4);
    s_device->SetKernel(GPU_KERNEL_NONE, 0);
}

// --- fills and lines -----------------------------------------------------------------------------

void CD3DSurface::Fill(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                       uint32_t level, bool line) {
    if (!m_surface || !s_device) return;
    using namespace platform;
    // The level goes into the alpha byte: 256 and more would wrap to nothing, so it stops at 255.
    const int l = static_cast<int>(level);
    level = static_cast<uint32_t>(std::min(std::max(l, 0), 255));

    GpuVertex v[4];
    int count = 4;
    bool strip = true;
    if (!line) {
        const Point corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        PointsToVertices(corners, v, 4);
        OffsetHalfPixel(v, 4);
    } else if (left == right || top == bottom) {
        // A line along a row or a column is the strip of the pixels it names, both ends included.
        const int x0 = std::min(left, right), x1 = std::max(left, right) + 1;
        const int y0 = std::min(top, bottom), y1 = std::max(top, bottom) + 1;
        const Point corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        PointsToVertices(corners, v, 4);
        OffsetHalfPixel(v, 4);
    } else {
        // Any other line runs one pixel past its end, so that the end pixel is drawn as well.
        const int dx = right - left, dy = bottom - top;
        const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const float steps = float(std::max(adx, ady));
        const Point ends[2] = {{left, top}, {right, bottom}};
        PointsToVertices(ends, v, 2);
        v[1].x += dx / steps;
        v[1].y += dy / steps;
        count = 2;
        strip = false;
    }
    SetDiffuse(v, count, colour);
    SetSpecular(v, count, 0xFF000000u);
    s_device->SetRenderTarget(m_surface);
    auto draw = [&] {
        if (strip)
            s_device->DrawStrip(v, count);
        else
            s_device->DrawLines(v, count);
    };
    auto invertPass = [&] {
        SetDiffuse(v, count, 0xFFFFFFFFu);
        SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
        SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
        draw();
    };
    auto over = [&](uint32_t diffuse, GpuBlend dst) {
        SetDiffuse(v, count, diffuse);
        SetTextureAndBlend(nullptr, true, GPU_SRCALPHA, dst);
        SetAlphaStage(GPU_DIFFUSE, GPU_DIFFUSE, GPU_SELECTARG1);
        draw();
    };
    switch (mode) {
        case DM_COPY:
            SetTextureAndBlend(nullptr, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_HALF:
            over(line ? WithAlpha(0x80, colour) : (colour | 0x80000000u), GPU_INVSRCALPHA);
            break;
        case DM_BLEND:
            over((level << 24) | colour, GPU_INVSRCALPHA);
            break;
        case DM_ADD:
            over((level << 24) | colour, GPU_ONE);
            break;
        case DM_SUB:
            invertPass();
            over((level << 24) | colour, GPU_ONE);
            invertPass();
            break;
        case DM_INVERT:
            invertPass();
            break;
        default:
            break;
    }
}
