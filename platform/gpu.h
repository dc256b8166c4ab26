#pragma once
// The graphics device of the accelerated drawing back-end: one OpenGL 3.3 core context on the game's
// window, and what the back-end asks of it in its own terms: textures, render targets, the blend and
// stage settings of a pass, the draw of pre-transformed vertices, the copy between render targets, the
// copy to the window and its present, and the device's lost states.
//
// Coordinates are those of the frame: pixel (x, y) of a target covers x .. x + 1 and y .. y + 1 with
// row 0 on top, and a pre-transformed vertex names a pixel's centre by whole numbers (a quad whose
// corners are moved by -0.5 covers exactly the pixels between them). Pixels go to and from the device
// as 0xAARRGGBB, rows top to bottom.

#include <cstdint>
#include <string>

namespace platform {

class Window;

// One vertex of a pass: position in pixels (z and rhw are carried, not used), the diffuse and
// specular colours 0xAARRGGBB, and texture coordinates (0 .. 1 over the texture's whole buffer).
struct GpuVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(GpuVertex) == 32, "a pass vertex is 32 bytes");

enum GpuBlend { GPU_ZERO, GPU_ONE, GPU_SRCCOLOR, GPU_SRCALPHA, GPU_INVSRCALPHA, GPU_INVDESTCOLOR };
enum GpuArg { GPU_TEXTURE, GPU_DIFFUSE };
// The alpha operation of the stage.
enum GpuOp { GPU_SELECTARG1, GPU_SELECTARG2, GPU_MODULATE, GPU_ADD };
enum GpuState { GPU_OK = 0, GPU_LOST, GPU_NOT_RESET };
// The pixel formulas that a pass can compute itself from the source texel s (alpha a; without a
// texture, the vertex colour), the pixel d under it and the pass's parameter (a level L or a colour C),
// as the memory kernels compute them: fixed blending rounds its weights, these floor each product as
// the kernels do. The operations are those of the draw modes, with their shortcuts at the levels and
// colours that have one; the form picks the variants of the 1:1, stretched and quadrilateral kernels
// (the stretched blend has no half at 128, the stretched colour add and subtraction weigh by C + 1,
// the stretched alpha copy weighs by a / 256). With alpha set, the alpha rule of the alpha kernels
// applies around the operation: a = 255 gives its pixel P, a = 0 leaves d, anything between
// lerp(P, d, 255 - a), or 256 - a as the mode's kernel has it; the alpha blend and shadow weigh by
// e = a x L / 256 instead.
enum GpuKernel {
    GPU_KERNEL_NONE = 0,
    GPU_KERNEL_COPY,
    GPU_KERNEL_COLOR,
    GPU_KERNEL_GRAY,
    GPU_KERNEL_HALFCOLOR,
    GPU_KERNEL_INVERT,
    GPU_KERNEL_DITHER,  // anchored to the target's own pixels
    GPU_KERNEL_DARKEN,
    GPU_KERNEL_LIGHTEN,
    GPU_KERNEL_HALF,
    GPU_KERNEL_BLEND,
    GPU_KERNEL_ADD,
    GPU_KERNEL_SUB,
    GPU_KERNEL_MULCOLOR,
    GPU_KERNEL_SCREENCOLOR,
    GPU_KERNEL_GRAYCOLOR,
    GPU_KERNEL_ADDCOLOR,
    GPU_KERNEL_SUBCOLOR,
    GPU_KERNEL_SHADOW,        // alpha only
    GPU_KERNEL_MASK_DARKEN,   // c = A + 2L - 256: 0, s x c / 256 or s
    GPU_KERNEL_MASK_LIGHTEN,  // c = A + 2L - 256: s, s + (255 - s) x c / 256 or white
    GPU_KERNEL_MASK_BLEND,    // c = 512 - A - 2L: s, lerp(s, d, c) or d
};
enum GpuForm { GPU_FORM_BLT = 0, GPU_FORM_STRETCH, GPU_FORM_QUAD };

struct GpuFormula {
    GpuKernel kernel = GPU_KERNEL_NONE;
    GpuForm form = GPU_FORM_BLT;
    bool alpha = false;  // the alpha kernels' rule around the operation
    uint32_t param = 0;  // the level (as a signed number) or the colour
};

class GpuTexture;

struct GpuCaps {
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    bool blendFactors =
        false;              // ONE, SRCCOLOR, SRCALPHA, INVSRCALPHA, INVDESTCOLOR as source and destination
    bool stageOps = false;  // select, modulate and add of the stage
    bool alphaTextures = false;
    bool squareOnly = false;
    uint64_t textureMemory = 0;  // bytes the device offers for textures
};

class GpuDevice {
public:
    GpuDevice() = default;
    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // An OpenGL 3.3 core context on the window (which is made anew as an OpenGL window when it is
    // not one), its shader program and vertex stream. False with the reason in why when the display
    // has no OpenGL or only an older one; nothing is left behind then.
    bool Create(Window* window, std::string* why);
    void Destroy();
    bool IsOpen() const { return m_context != nullptr; }
    // "llvmpipe (LLVM ...)" and the like.
    const std::string& RendererName() const { return m_renderer; }

    bool GetCaps(GpuCaps* caps) const;

    // Textures of width x height (the caller chooses powers of two where it wants them); a render
    // texture can also be drawn on. Contents are 0x00000000. NULL when the device refuses.
    GpuTexture* CreateTexture(int width, int height, bool renderable);
    // A render target of exactly width x height, drawn on and copied from, never sampled.
    GpuTexture* CreateRenderTarget(int width, int height);
    // Frees the texture; one made before a reset of the context only loses its handle.
    void DestroyTexture(GpuTexture* texture);
    // False for a texture that went with an earlier context.
    bool IsCurrent(const GpuTexture* texture) const;

    // Copies rows first .. first + count - 1 of an image of the texture's width (pitch pixels apart)
    // into the texture.
    bool Upload(GpuTexture* texture, const uint32_t* pixels, int pitch, int first, int count);
    // Reads the whole texture or target into pixels (pitch pixels apart).
    bool Read(GpuTexture* texture, uint32_t* pixels, int pitch);
    // Every pixel of a render kind := colour.
    void Clear(GpuTexture* target, uint32_t colour);

    // The target the passes draw on; also limits drawing to the whole target again.
    void SetRenderTarget(GpuTexture* target);
    // Limits drawing to the rectangle (pre-transformed vertices are clipped by it, as by a viewport).
    void SetViewport(int x, int y, int width, int height);
    void SetTexture(GpuTexture* texture);
    void SetBlend(bool enable, GpuBlend src, GpuBlend dst);
    void SetAlphaStage(GpuArg arg1, GpuArg arg2, GpuOp op);
    // The five-point smoothing of a pass: each pixel is (4 C + U + D + L + R) / 8 of its texel and
    // the four next to it, where a neighbour outside the texels left .. right - 1, top .. bottom - 1
    // is replaced by the opposite one. Off when right <= left.
    void SetSmoothing(int left, int top, int right, int bottom);
    // The pixel formula of the strips and lines that follow (GPU_KERNEL_NONE: the stage and
    // blending). With one set, each draw copies the pixels under it within the viewport first and
    // draws with blending off.
    void SetKernel(const GpuFormula& formula);
    // Linear or unfiltered sampling.
    void SetFilter(bool linear);
    bool IsLinear() const { return m_linear != 0; }
    // A strip of triangles (4 vertices: one quad) or a line list.
    void DrawStrip(const GpuVertex* vertices, int count);
    void DrawLines(const GpuVertex* vertices, int count);
    // Copies the source rectangle of one render kind onto the destination rectangle of another,
    // unfiltered, within the viewport. Edges given in reverse mirror the copy.
    void StretchRect(GpuTexture* source, int sl, int st, int sr, int sb, GpuTexture* dest, int dl, int dt,
                     int dr, int db);

    // Shows the target in the window, scaled with its aspect kept and letterboxed, and presents.
    void Present(GpuTexture* target);

    // Lost states: the device reports a reset of its context as lost until it can be made again.
    GpuState TestCooperativeLevel();
    // Makes the context anew after a loss: every texture and target is gone (the caller rebuilds
    // them). False while that cannot be done; the device stays lost then.
    bool Reset();
    // Tests: the state the next TestCooperativeLevel reports (GPU_OK ends the simulation).
    void SimulateState(GpuState state) { m_simulated = state; }
    // Tests: the driver reports a reset of the context once, at the next look, as a real one does.
    void SimulateDriverReset() { m_driverReset = true; }
    // Tests: while set, the device refuses every new texture and target, as one out of memory does.
    void SimulateRefusedTextures(bool refuse) { m_refuseTextures = refuse; }
    // True where the context is told of a reset of the device.
    bool IsRobust() const { return m_robust; }

    // Bytes copied to textures since the device opened (uploads of changed pixels, tests).
    uint64_t UploadedBytes() const { return m_uploaded; }
    // Rows of textures uploaded since the device opened.
    uint64_t UploadedRows() const { return m_uploadedRows; }
    // Bytes read back from render kinds since the device opened (locks of what the device drew).
    uint64_t ReadBytes() const { return m_read; }

private:
    bool MakeContext(std::string* why);
    void DropContext();
    void ApplyState();
    void Stream(const GpuVertex* vertices, int count, unsigned mode);
    // A strip or lines, through the formula when one is set.
    void Draw(const GpuVertex* vertices, int count, unsigned mode);
    enum { kStreamVertices = 1 << 16 };
    int m_streamUsed = 0;

    Window* m_window = nullptr;
    void* m_context = nullptr;
    std::string m_renderer;
    unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_readFbo = 0, m_drawFbo = 0;
    GpuTexture* m_target = nullptr;
    GpuTexture* m_texture = nullptr;
    GpuState m_simulated = GPU_OK;
    bool m_robust = false;          // the context is told of a device reset
    bool m_reset = false;           // the context was lost: it must be made anew
    bool m_driverReset = false;     // tests: a reset to report once
    bool m_refuseTextures = false;  // tests: no new texture
    uint64_t m_uploaded = 0;
    uint64_t m_uploadedRows = 0;
    uint64_t m_read = 0;
    int m_linear = 1;
    unsigned m_generation = 0;  // of the context, counted from 1
    int m_uniforms[16] = {};
    GpuKernel m_kernel = GPU_KERNEL_NONE;
    bool m_blend = false;
    int m_scissor[4] = {};          // x, y, width, height
    GpuTexture* m_under = nullptr;  // the pixels under a kernel's strip
    // Copies the pixels under the vertices for the formula; false when nothing of them is inside.
    bool CopyUnder(const GpuVertex* vertices, int count);
};

}  // namespace platform
