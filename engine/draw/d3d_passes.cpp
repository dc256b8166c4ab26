// The drawing passes of CD3DSurface: the vertex builders and, mode by mode, the passes of the opaque,
// alpha and mask quads, of fills and of lines. A pass is a texture (or none), a blend switch with its
// two factors and an alpha operation of the stage, whose colour is the texture modulated by the
// diffuse colour with the specular colour added; or one of the memory kernels' formulas, which the
// device computes from the pixels under the pass, for every mode that fixed blending cannot draw as
// the kernels do. Nothing is restored after a pass, so each pass sets all the state it depends on.

#include <algorithm>
#include <cstdint>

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

// --- quads ---------------------------------------------------------------------------------------

namespace {

platform::GpuKernel KernelOf(uint32_t op) {
    using namespace platform;
    switch (op) {
        case DM_COPY:
            return GPU_KERNEL_COPY;
        case DM_COLOR:
            return GPU_KERNEL_COLOR;
        case DM_GRAY:
            return GPU_KERNEL_GRAY;
        case DM_HALFCOLOR:
            return GPU_KERNEL_HALFCOLOR;
        case DM_DITHER:
            return GPU_KERNEL_DITHER;
        case DM_DARKEN:
            return GPU_KERNEL_DARKEN;
        case DM_LIGHTEN:
            return GPU_KERNEL_LIGHTEN;
        case DM_HALF:
            return GPU_KERNEL_HALF;
        case DM_BLEND:
            return GPU_KERNEL_BLEND;
        case DM_ADD:
            return GPU_KERNEL_ADD;
        case DM_SUB:
            return GPU_KERNEL_SUB;
        case DM_MULCOLOR:
            return GPU_KERNEL_MULCOLOR;
        case DM_SCREENCOLOR:
            return GPU_KERNEL_SCREENCOLOR;
        case DM_GRAYCOLOR:
            return GPU_KERNEL_GRAYCOLOR;
        case DM_ADDCOLOR:
            return GPU_KERNEL_ADDCOLOR;
        case DM_SUBCOLOR:
            return GPU_KERNEL_SUBCOLOR;
        case DM_INVERT:
            return GPU_KERNEL_INVERT;
        case DM_SHADOW:
            return GPU_KERNEL_SHADOW;
        default:  // DM_BLUR and words that name no operation
            return GPU_KERNEL_NONE;
    }
}

}  // namespace

bool CD3DSurface::FormulaOf(Family family, platform::GpuForm form, uint32_t op, uint32_t param,
                            platform::GpuFormula* formula) {
    using namespace platform;
    formula->form = form;
    formula->param = param;
    formula->alpha = false;
    formula->kernel = KernelOf(op);
    if (family == FAMILY_MASK) {
        if (op != DM_DARKEN && op != DM_LIGHTEN && op != DM_BLEND) return false;
        // Only the 1:1 mask blit reads the source alpha as the order of a transition; the stretched
        // one draws the plain stretched operation, the quadrilateral one the alpha-weighted one.
        if (form == GPU_FORM_BLT)
            formula->kernel = op == DM_DARKEN    ? GPU_KERNEL_MASK_DARKEN
                              : op == DM_LIGHTEN ? GPU_KERNEL_MASK_LIGHTEN
                                                 : GPU_KERNEL_MASK_BLEND;
        formula->alpha = form == GPU_FORM_QUAD;
        return true;
    }
    if (formula->kernel == GPU_KERNEL_NONE) return false;
    if (op == DM_DITHER && form == GPU_FORM_QUAD) return false;  // no quadrilateral dither
    if (family == FAMILY_OPAQUE) return op != DM_SHADOW;
    switch (op) {
        case DM_DITHER:
        case DM_ADD:
        case DM_SUB:
        case DM_ADDCOLOR:
        case DM_SUBCOLOR:
            // The alpha blits draw these as the opaque ones: the source alpha plays no part.
            return true;
        case DM_HALF:
            // Half of each, except in the quadrilateral form, which blends by the source alpha at 128.
            if (form == GPU_FORM_QUAD) {
                formula->kernel = GPU_KERNEL_BLEND;
                formula->param = 128;
                formula->alpha = true;
            }
            return true;
        default:
            formula->alpha = true;
            return true;
    }
}

bool CD3DSurface::BeginQuad(CD3DSurface* dest) {
    if (!dest || !dest->m_surface || !s_device) return false;
    s_device->SetRenderTarget(dest->m_surface);
    SetViewportFromRect(dest->GetClipRect());
    return true;
}

void CD3DSurface::FormulaPass(GpuVertex v[4], Family family, platform::GpuForm form, uint32_t op,
                              uint32_t param) {
    using namespace platform;
    GpuFormula formula;
    if (!FormulaOf(family, form, op, param, &formula)) return;
    SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
    SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
    s_device->SetKernel(formula);
    s_device->DrawStrip(v, 4);
    s_device->SetKernel(GpuFormula());
}

void CD3DSurface::DrawOpaqueQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param,
                                 platform::GpuForm form) {
    if (!BeginQuad(dest)) return;
    using namespace platform;
    auto draw = [&] { s_device->DrawStrip(v, 4); };
    auto copyPass = [&] {
        SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
        SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
        draw();
    };
    // The modes that fixed passes draw exactly keep them; every other one computes the memory
    // kernels' formula from the pixels under it.
    const uint32_t op = mode & ~DM_FLAGS;
    switch (op) {
        case DM_COPY:
            copyPass();
            break;
        case DM_COLOR:
            SetDiffuse(v, 4, param);
            SetTextureAndBlend(nullptr, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_INVERT:
            copyPass();
            SetDiffuse(v, 4, 0xFFFFFFFFu);
            SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
            draw();
            break;
        case DM_BLUR:
            // The 1:1 blit only. One pass that takes each texel with its four neighbours, so that the
            // sum is formed exactly and the neighbours beyond the drawn part are replaced as in
            // software.
            if (form != GPU_FORM_BLT) break;
            SetTextureAndBlend(this, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            s_device->SetSmoothing(s_blurArea.left, s_blurArea.top, s_blurArea.right, s_blurArea.bottom);
            draw();
            s_device->SetSmoothing(0, 0, 0, 0);
            break;
        default:
            FormulaPass(v, FAMILY_OPAQUE, form, op, param);
            break;
    }
}

void CD3DSurface::DrawAlphaQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param,
                                platform::GpuForm form) {
    // Every mode weighs the pixel under the source by its alpha as the memory kernels do (blending by
    // the source alpha would round the weights, which the kernels floor).
    if (BeginQuad(dest)) FormulaPass(v, FAMILY_ALPHA, form, mode & ~DM_FLAGS, param);
}

void CD3DSurface::DrawMaskQuad(CD3DSurface* dest, GpuVertex v[4], uint32_t mode, uint32_t param,
                               platform::GpuForm form) {
    // Each pixel comes in over a window of 128 levels that its mask value places, computed as the
    // memory kernels compute it from the pixel under it.
    if (BeginQuad(dest)) FormulaPass(v, FAMILY_MASK, form, mode & ~DM_FLAGS, param);
}

// --- fills and lines -----------------------------------------------------------------------------

void CD3DSurface::Fill(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                       uint32_t level, bool line) {
    if (!m_surface || !s_device) return;
    using namespace platform;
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
    // The colour is the source of the formula, which the fills compute as the stretched kernels do
    // (no half at level 128), the pattern of the dither anchored to the surface's own pixels.
    auto formula = [&] {
        GpuFormula f;
        f.kernel = KernelOf(mode);
        f.form = GPU_FORM_STRETCH;
        f.param = level;
        SetTextureAndBlend(nullptr, false, GPU_SRCCOLOR, GPU_ZERO);
        SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
        s_device->SetKernel(f);
        draw();
        s_device->SetKernel(GpuFormula());
    };
    switch (mode) {
        case DM_COPY:
            SetTextureAndBlend(nullptr, false, GPU_SRCCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_INVERT:
            SetDiffuse(v, count, 0xFFFFFFFFu);
            SetTextureAndBlend(nullptr, true, GPU_INVDESTCOLOR, GPU_ZERO);
            SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
            draw();
            break;
        case DM_HALF:
        case DM_BLEND:
        case DM_ADD:
        case DM_SUB:
            formula();
            break;
        case DM_DITHER:
            if (!line) formula();  // lines have no dither
            break;
        default:
            break;
    }
}
