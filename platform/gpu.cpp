/*
 * Draws textured and coloured strips and lines into off-screen textures with OpenGL 3.3 core, and
 * copies a finished texture to an SDL window. Making the context also loads the entry points,
 * builds the one shader program and sets a known state; the setters then write uniforms and GL
 * state that the next draw uses. Vertices pass through one streaming buffer, and a draw with a
 * formula first copies the pixels under it so that the shader can read them. Methods that bind
 * something else for their own work put the current target or texture back. A generation number
 * tells textures of a replaced context from those of the present one.
 */
#include "platform/gpu.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

namespace platform {

// One GL texture with its size and, when it can be drawn to, the framebuffer around it. It has no
// destructor that frees the GL names: DestroyTexture does that, because it takes the device to
// know whether the names still belong to the living context.
class GpuTexture {
public:
    GLuint texture = 0;
    GLuint fbo = 0;  // render kinds
    int width = 0;
    int height = 0;
    // The device's context count when the texture was made. After a Reset the device's count is
    // higher, so this texture's names mean nothing in the new context and must not be deleted
    // there, where the same numbers may name other objects.
    unsigned generation = 0;
    // The start value -1 matches neither setting, so a texture whose sampling was not set yet gets
    // it at its first draw in Stream.
    int filter = -1;  // the sampling set on it: 1 linear, 0 unfiltered
};

namespace {

// The entry points, looked up from the context's library once a context exists.
#define ZERAL_GL_FUNCTIONS(X)                                    \
    X(PFNGLGETSTRINGPROC, GetString)                             \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
    X(PFNGLGETERRORPROC, GetError)                               \
    X(PFNGLGENTEXTURESPROC, GenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
    X(PFNGLREADPIXELSPROC, ReadPixels)                           \
    X(PFNGLVIEWPORTPROC, Viewport)                               \
    X(PFNGLSCISSORPROC, Scissor)                                 \
    X(PFNGLENABLEPROC, Enable)                                   \
    X(PFNGLDISABLEPROC, Disable)                                 \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                           \
    X(PFNGLCLEARPROC, Clear)                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                       \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                             \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                             \
    X(PFNGLUNIFORM4IPROC, Uniform4i)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
    X(PFNGLFINISHPROC, Finish)                                   \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)             \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                   \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)

// The list of entry points is expanded here into members and in LoadFunctions into lookups, so a
// function added to the list gets both. What is in the list is required: one missing name makes
// the context unusable. An optional function therefore stands outside it and is tested for null
// before use.
struct GlFunctions {
#define ZERAL_GL_MEMBER(type, name) type name = nullptr;
    ZERAL_GL_FUNCTIONS(ZERAL_GL_MEMBER)
#undef ZERAL_GL_MEMBER
    PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;  // where the driver has it
};

// Shared by whatever devices exist and filled anew with each context. A call through it needs
// LoadFunctions to have succeeded and the context to be current on the calling thread.
GlFunctions gl;

// The driver modules stay loaded once a context has been made: drivers are not made to be unloaded
// and loaded again, and the leak checker can then name what they keep.
void PinDriverModules() {
    for (const char* module :
         {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "swrast_dri.so", "libgallium_dri.so", "libglapi.so.0"}) {
        // RTLD_NOLOAD gives a handle for a module that is already in the process and null for one
        // that is not, so nothing new is loaded. RTLD_NODELETE marks the module as staying, and
        // that mark outlives the dlclose below, which just gives back the reference taken here.
        void* handle = dlopen(module, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        if (handle) dlclose(handle);
    }
}

// Needs a current context, which SDL_GL_CreateContext has just made so. The lookup runs through
// the whole list even after a miss, and the result is false if one or more required names were not
// found.
bool LoadFunctions() {
    bool all = true;
#define ZERAL_GL_LOAD(type, name)                                        \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!gl.name) all = false;
    ZERAL_GL_FUNCTIONS(ZERAL_GL_LOAD)
#undef ZERAL_GL_LOAD
    gl.GetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(
        SDL_GL_GetProcAddress("glGetGraphicsResetStatusARB"));
    // The reset status query does not count towards the result; without it MakeContext leaves
    // m_robust false and the device works on without being told of resets.
    return all;
}

// Positions come in frame pixels with pixel centres on whole numbers; row 0 of a target is its first
// row in memory, so targets are read back top row first and only the copy to the window turns them.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec4 specular;
layout(location = 3) in vec2 texCoord;
uniform vec2 targetSize;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord;
void main() {
    vec2 p = (position.xy + 0.5) / targetSize * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
    vDiffuse = diffuse;
    vSpecular = specular;
    vTexCoord = texCoord;
}
)";

// The stage: colour = texture x diffuse + specular; alpha = the chosen operation of two arguments.
// Without a texture the stage passes the vertex colour through, whatever it would read. With a
// formula set, the pixel is computed from the source (the texel, or the vertex colour without a
// texture) and the pixel under it in whole numbers, as the memory kernels compute it.
const char* const kFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord;
uniform sampler2D picture;
uniform int hasTexture;
uniform int arg1;
uniform int arg2;
uniform int op;
uniform ivec4 smoothArea;
uniform sampler2D under;
uniform int kernel;
uniform int kernelForm;
uniform int kernelAlpha;
uniform int kernelParam;
out vec4 colour;
float Arg(int which, vec4 t) { return which == 0 ? t.a : vDiffuse.a; }
ivec4 Texel(ivec2 p) { return ivec4(round(texelFetch(picture, p, 0) * 255.0)); }
ivec4 Unpack(uint p) {
    return ivec4(int((p >> 16) & 255u), int((p >> 8) & 255u), int(p & 255u), int(p >> 24));
}
const ivec4 kWhite = ivec4(255, 255, 255, 0);
const int kDither[16] = int[16](13, 1, 14, 3, 7, 10, 5, 9, 15, 2, 12, 0, 4, 8, 6, 11);
ivec4 Half(ivec4 x, ivec4 y) { return ivec4((x.rgb >> 1) + (y.rgb >> 1), 0); }
int GreyOf(ivec4 x) { return (x.r + x.g + x.b) / 3; }
ivec4 Scale(ivec4 x, int n) { return ivec4((x.rgb * n) >> 8, 0); }
ivec4 LightenBy(ivec4 x, int n) { return ivec4(x.rgb + (((255 - x.rgb) * n) >> 8), x.a); }
// x + floor((y - x) w / 256), formed without a negative product.
ivec4 Lerp(ivec4 x, ivec4 y, int w) { return ivec4((x.rgb * (256 - w) + y.rgb * w) >> 8, 0); }
ivec4 SatAdd(ivec4 x, ivec4 y) { return ivec4(min(x.rgb + y.rgb, 255), (x.a + y.a) & 255); }
ivec4 SatSub(ivec4 x, ivec4 y) { return ivec4(max(x.rgb - y.rgb, 0), (x.a - y.a) & 255); }
ivec4 Mul(ivec4 x, ivec4 k, int plus) { return ivec4((x.rgb * (k.rgb + plus)) >> 8, 0); }
ivec4 Tint(ivec4 x, ivec4 k) { return ivec4((GreyOf(x) * k.rgb) >> 8, 0); }
ivec4 Screen(ivec4 x, ivec4 k) { return ivec4(x.rgb + (((255 - x.rgb) * (k.rgb + 1)) >> 8), x.a); }
// The opaque operation with its shortcuts; p is the level or the colour.
ivec4 Opaque(int k, int p, ivec4 s, ivec4 d, ivec2 at) {
    ivec4 c = Unpack(uint(p));
    bool stretch = kernelForm == FORM_STRETCH;
    if (k == K_COPY) return s;
    if (k == K_COLOR) return c;
    if (k == K_GRAY) return ivec4(ivec3(GreyOf(s)), 0);
    if (k == K_HALFCOLOR) return Half(c, d);
    if (k == K_INVERT) return 255 - s;
    if (k == K_DITHER) {
        int n = p >> 4;
        if (n <= 0) return d;
        if (n >= 15) return s;
        return kDither[(at.x & 3) * 4 + (at.y & 3)] < n ? s : d;
    }
    if (k == K_DARKEN) return p <= 0 ? ivec4(0) : p >= 256 ? s : Scale(s, p);
    if (k == K_LIGHTEN) return p <= 0 ? s : p >= 256 ? kWhite : LightenBy(s, p);
    if (k == K_HALF) return Half(s, d);
    if (k == K_BLEND) {
        if (p <= 0) return d;
        if (p >= 256) return s;
        if (p == 128 && !stretch) return Half(s, d);
        return Lerp(s, d, 256 - p);
    }
    if (k == K_ADD || k == K_SUB) {
        if (p <= 0) return d;
        ivec4 v = p >= 256 ? s : Scale(s, p);
        return k == K_ADD ? SatAdd(d, v) : SatSub(d, v);
    }
    if (k == K_MULCOLOR) return Mul(s, c, 0);
    if (k == K_SCREENCOLOR) return Screen(s, c);  // colour 0 gives the copy
    if (k == K_GRAYCOLOR) return Tint(s, c);
    if (k == K_ADDCOLOR || k == K_SUBCOLOR) {
        if (k == K_ADDCOLOR && p == 0) return d;
        ivec4 v = Mul(s, c, stretch ? 1 : 0);
        return k == K_ADDCOLOR ? SatAdd(d, v) : SatSub(d, v);
    }
    return d;
}
// The alpha kernels: their shortcuts, then the rule around the opaque operation.
ivec4 Alpha(int k, ivec4 s, ivec4 d, ivec2 at) {
    int p = kernelParam, a = s.a;
    if (k == K_BLEND || k == K_SHADOW) {
        if (p <= 0) return d;
        if (k == K_SHADOW || p < 256) {
            int e = (a * min(p, 256)) >> 8;
            if (e == 0) return d;
            return k == K_BLEND ? Lerp(s, d, 255 - e) : Scale(d, 255 - e);
        }
        k = K_COPY;
    } else if (k == K_DARKEN) {
        if (p <= 0) {
            k = K_COLOR;
            p = 0;
        } else if (p >= 256) {
            k = K_COPY;
        }
    } else if (k == K_LIGHTEN) {
        if (p <= 0) {
            k = K_COPY;
        } else if (p >= 256) {
            k = K_COLOR;
            p = 0x00FFFFFF;
        }
    } else if (k == K_SCREENCOLOR && p == 0 && kernelForm != FORM_QUAD) {
        k = K_COPY;
    }
    if (a == 0) return d;
    ivec4 r = Opaque(k, p, s, d, at);
    if (a == 255) return r;
    int base = 255;
    if (k == K_COPY || k == K_COLOR || k == K_HALFCOLOR) base = kernelForm == FORM_STRETCH ? 256 : 255;
    else if (k == K_GRAYCOLOR || k == K_MULCOLOR || k == K_SCREENCOLOR) base = 256;
    return Lerp(r, d, base - a);
}
// The mask kernels: the source alpha A places each pixel's window of 128 levels.
ivec4 Mask(int k, ivec4 s, ivec4 d) {
    int p = kernelParam, A = s.a;
    if (k == K_MASK_DARKEN) {
        if (p <= 0) return ivec4(0);
        if (p >= 256) return s;
        int c = A + 2 * p - 256;
        return c <= 0 ? ivec4(0) : c >= 256 ? s : Scale(s, c);
    }
    if (k == K_MASK_LIGHTEN) {
        if (p <= 0) return s;
        if (p >= 256) return kWhite;
        int c = A + 2 * p - 256;
        return c <= 0 ? s : c >= 256 ? kWhite : LightenBy(s, c);
    }
    if (p <= 0) return d;
    if (p >= 256) return s;
    int c = 512 - A - 2 * p;
    return c <= 0 ? s : c >= 256 ? d : Lerp(s, d, c);
}
void main() {
    if (kernel != 0) {
        ivec4 s = ivec4(round((hasTexture != 0 ? texture(picture, vTexCoord) : vDiffuse) * 255.0));
        ivec2 at = ivec2(gl_FragCoord.xy);
        ivec4 d = ivec4(round(texelFetch(under, at, 0) * 255.0));
        ivec4 r = kernel >= K_MASK_DARKEN ? Mask(kernel, s, d)
                  : kernelAlpha != 0     ? Alpha(kernel, s, d, at)
                                         : Opaque(kernel, kernelParam, s, d, at);
        colour = vec4(r) / 255.0;
        return;
    }
    if (hasTexture != 0 && smoothArea.z > smoothArea.x) {
        ivec2 c = ivec2(floor(vTexCoord * vec2(textureSize(picture, 0))));
        c = clamp(c, smoothArea.xy, smoothArea.zw - 1);
        ivec2 dx = ivec2(1, 0), dy = ivec2(0, 1);
        ivec2 l = c - dx, r = c + dx, u = c - dy, d = c + dy;
        if (l.x < smoothArea.x) l = r;
        if (r.x >= smoothArea.z) r = l;
        if (u.y < smoothArea.y) u = d;
        if (d.y >= smoothArea.w) d = u;
        ivec4 sum = 4 * Texel(c) + Texel(l) + Texel(r) + Texel(u) + Texel(d);
        colour = vec4(vec3(sum.rgb / 8) / 255.0, 0.0);
        return;
    }
    if (hasTexture == 0) {
        colour = vec4(min(vDiffuse.rgb + vSpecular.rgb, 1.0), vDiffuse.a);
        return;
    }
    vec4 t = texture(picture, vTexCoord);
    vec3 rgb = min(t.rgb * vDiffuse.rgb + vSpecular.rgb, 1.0);
    float a1 = Arg(arg1, t), a2 = Arg(arg2, t), a;
    if (op == 0) a = a1;
    else if (op == 1) a = a2;
    else if (op == 2) a = a1 * a2;
    else a = min(a1 + a2, 1.0);
    colour = vec4(rgb, a);
}
)";

// The fragment shader's text: its version, the numbers of the formulas and forms as this file has
// them, and its body.
std::string FragmentSource() {
    // GLSL wants the version directive ahead of everything but comments and white space, so it is
    // written here and the body carries none. The constants follow it because the body uses them
    // without declaring them.
    std::string s = "#version 330 core\n";
    auto constant = [&](const char* name, int value) {
        s += "const int " + std::string(name) + " = " + std::to_string(value) + ";\n";
    };
    // The numbers come from the enumerators, so renumbering those needs no change in the shader. A
    // new formula needs a line here and a branch in the shader body; without the branch Opaque
    // falls through to its end and returns the pixel that was there.
    constant("K_COPY", GPU_KERNEL_COPY);
    constant("K_COLOR", GPU_KERNEL_COLOR);
    constant("K_GRAY", GPU_KERNEL_GRAY);
    constant("K_HALFCOLOR", GPU_KERNEL_HALFCOLOR);
    constant("K_INVERT", GPU_KERNEL_INVERT);
    constant("K_DITHER", GPU_KERNEL_DITHER);
    constant("K_DARKEN", GPU_KERNEL_DARKEN);
    constant("K_LIGHTEN", GPU_KERNEL_LIGHTEN);
    constant("K_HALF", GPU_KERNEL_HALF);
    constant("K_BLEND", GPU_KERNEL_BLEND);
    constant("K_ADD", GPU_KERNEL_ADD);
    constant("K_SUB", GPU_KERNEL_SUB);
    constant("K_MULCOLOR", GPU_KERNEL_MULCOLOR);
    constant("K_SCREENCOLOR", GPU_KERNEL_SCREENCOLOR);
    constant("K_GRAYCOLOR", GPU_KERNEL_GRAYCOLOR);
    constant("K_ADDCOLOR", GPU_KERNEL_ADDCOLOR);
    constant("K_SUBCOLOR", GPU_KERNEL_SUBCOLOR);
    constant("K_SHADOW", GPU_KERNEL_SHADOW);
    // The shader picks the mask rule with kernel >= K_MASK_DARKEN, so the mask formulas must have
    // the highest numbers, with this one the lowest of them. As an example of the rule, level 64
    // and source alpha 200 give 200 + 2 * 64 - 256 = 72, and the source is scaled by 72/256; alpha
    // 100 gives -28, which is black.
    constant("K_MASK_DARKEN", GPU_KERNEL_MASK_DARKEN);
    constant("K_MASK_LIGHTEN", GPU_KERNEL_MASK_LIGHTEN);
    constant("K_MASK_BLEND", GPU_KERNEL_MASK_BLEND);
    constant("FORM_STRETCH", GPU_FORM_STRETCH);
    constant("FORM_QUAD", GPU_FORM_QUAD);
    return s + kFragmentShader;
}

// Turns the device's blend factor into GL's. The switch has no default, so a compiler can warn
// when a new enumerator is not handled; the return after it serves values outside the enumeration.
GLenum BlendFactor(GpuBlend b) {
    switch (b) {
        case GPU_ZERO:
            return GL_ZERO;
        case GPU_ONE:
            return GL_ONE;
        case GPU_SRCCOLOR:
            return GL_SRC_COLOR;
        case GPU_SRCALPHA:
            return GL_SRC_ALPHA;
        case GPU_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case GPU_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// Returns the shader's name, or 0 when it does not compile; 0 is not a valid shader name, so
// callers test for it alone. On failure the shader is deleted here and the driver's log goes to
// why, cut to 511 characters and the terminating zero.
GLuint Compile(GLenum kind, const char* source, std::string* why) {
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (why) *why = std::string("shader: ") + log;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Indices into both m_uniforms and kUniformNames. A new uniform goes before U_COUNT, with its name
// at the same place in the table below, since the locations are looked up by position.
enum Uniform {
    U_TARGET,
    U_PICTURE,
    U_HASTEX,
    U_ARG1,
    U_ARG2,
    U_OP,
    U_SMOOTH,
    U_UNDER,
    U_KERNEL,
    U_KFORM,
    U_KALPHA,
    U_KPARAM,
    U_COUNT
};
const char* const kUniformNames[U_COUNT] = {"targetSize", "picture",    "hasTexture",  "arg1",
                                            "arg2",       "op",         "smoothArea",  "under",
                                            "kernel",     "kernelForm", "kernelAlpha", "kernelParam"};

}  // namespace

GpuDevice::~GpuDevice() {
    Destroy();
}

// Starts from nothing whatever came before: an earlier context is dropped first. The window is not
// owned and is kept by pointer, so it must outlive its use here; Reset and Present come back to
// it. On failure the device is left without window and context.
bool GpuDevice::Create(Window* window, std::string* why) {
    Destroy();
    if (!window || !window->IsOpen()) {
        if (why) *why = "no window";
        return false;
    }
    m_window = window;
    if (!MakeContext(why)) {
        m_window = nullptr;
        return false;
    }
    return true;
}

// Expects m_window to be set and no context to be held, as Create and Reset arrange. Failures
// after the context exists go through DropContext, so the caller gets either a complete device or
// none.
bool GpuDevice::MakeContext(std::string* why) {
    if (!m_window->MakeOpenGL()) {
        if (why) *why = SDL_GetError();
        return false;
    }
    SDL_Window* sdl = static_cast<SDL_Window*>(m_window->Native());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A context that is told of a reset of the device (a driver's recovery, video memory lost on
    // resume), so that the back-end can make everything anew; where the driver cannot give one, an
    // ordinary context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    // SDL's attributes are global and last until changed. The request is taken back before the
    // second attempt, which would otherwise ask for the same thing again, and so that contexts
    // made later do not inherit it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    if (!context) context = SDL_GL_CreateContext(sdl);
    if (!context) {
        if (why) *why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    m_context = context;
    // Counted as soon as a context exists, even if a later step fails, so that textures from
    // before are out of date in either case.
    ++m_generation;
    PinDriverModules();
    // The lookups come before the first GL call, because until then the pointers are null or
    // belong to an earlier context.
    if (!LoadFunctions()) {
        if (why) *why = "OpenGL lacks entry points of 3.3 core";
        DropContext();
        return false;
    }
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // The two parts are joined into one number for the comparison: 3.3 gives 33, 4.1 gives 41 and
    // 3.2 gives 32, which is refused.
    if (major * 10 + minor < 33) {
        if (why) *why = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3";
        DropContext();
        return false;
    }
    GLint strategy = 0;
    gl.GetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    // A context that does not know the reset strategy answers the query with an error and leaves
    // strategy at 0. The error is taken out of the queue here so that a later check, such as the
    // one in CreateTexture, does not mistake it for its own.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    // Both are needed: a context that promises to report resets, and the function to ask it with.
    // An ordinary context from the second attempt usually fails the first condition, and
    // TestCooperativeLevel then does not ask the driver.
    m_robust = strategy == GL_LOSE_CONTEXT_ON_RESET && gl.GetGraphicsResetStatus != nullptr;
    m_reset = false;
    const GLubyte* name = gl.GetString(GL_RENDERER);
    m_renderer = name ? reinterpret_cast<const char*>(name) : "";
    // Interval 0 lets SDL_GL_SwapWindow return without waiting for the display's refresh, so the
    // pace of frames is left to the caller of Present.
    SDL_GL_SetSwapInterval(0);

    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, why);
    const std::string fragment = FragmentSource();
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment.c_str(), why) : 0;
    if (!fs) {
        if (vs) gl.DeleteShader(vs);
        DropContext();
        return false;
    }
    m_program = gl.CreateProgram();
    gl.AttachShader(m_program, vs);
    gl.AttachShader(m_program, fs);
    gl.LinkProgram(m_program);
    // An attached shader is only marked for deletion and lives as long as the program holds it, so
    // deleting the program later frees all three.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {};
        gl.GetProgramInfoLog(m_program, sizeof log, nullptr, log);
        if (why) *why = std::string("shader program: ") + log;
        DropContext();
        return false;
    }
    // glUniform writes to the program in use, so this must come before the sampler units below and
    // before ApplyState. The program then stays in use for the life of the context, which is why
    // the setters do not select it again.
    gl.UseProgram(m_program);
    for (int i = 0; i < U_COUNT; ++i)
        m_uniforms[i] = gl.GetUniformLocation(m_program, kUniformNames[i]);
    // The picture is read from texture unit 0 and the copy of the pixels underneath from unit 1.
    // CopyUnder binds its texture to unit 1 to match.
    gl.Uniform1i(m_uniforms[U_PICTURE], 0);
    gl.Uniform1i(m_uniforms[U_UNDER], 1);

    gl.GenVertexArrays(1, &m_vao);
    gl.BindVertexArray(m_vao);
    gl.GenBuffers(1, &m_vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Storage without contents, of the full size of the stream; Stream fills it piece by piece and
    // asks for fresh storage of the same size when it runs out.
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(GpuVertex) * kStreamVertices, nullptr, GL_STREAM_DRAW);
    m_streamUsed = 0;
    const GLsizei stride = sizeof(GpuVertex);
    // The offsets spell out the layout of GpuVertex: four floats of position in bytes 0 to 15,
    // diffuse at 16, specular at 20 and two texture coordinates from 24. A change to the order or
    // types of its fields must be repeated here. The array object records these settings together
    // with the buffer, so they are made once per context.
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // The colours are 0xAARRGGBB words: bytes B, G, R, A, which GL_BGRA takes as they are.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(20));
    gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    for (GLuint i = 0; i < 4; ++i)
        gl.EnableVertexAttribArray(i);
    gl.GenFramebuffers(1, &m_readFbo);
    gl.GenFramebuffers(1, &m_drawFbo);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Unit 0 is the active one between calls. Methods that bind a texture do not select a unit, so
    // code that moves to another unit has to come back to this one.
    gl.ActiveTexture(GL_TEXTURE0);
    m_target = nullptr;
    m_texture = nullptr;
    ApplyState();
    return true;
}

// Puts the starting state into a new context through the ordinary setters, so that the device's
// own record of texture, blending and formula agrees with GL. It needs the program in use and the
// uniform locations known. The sampling choice in m_linear is not touched and so survives a Reset.
void GpuDevice::ApplyState() {
    SetTexture(nullptr);
    SetBlend(false, GPU_SRCCOLOR, GPU_ZERO);
    SetAlphaStage(GPU_TEXTURE, GPU_DIFFUSE, GPU_SELECTARG1);
    SetSmoothing(0, 0, 0, 0);
    SetKernel(GpuFormula());
    // Dithering is on in a fresh GL context and may alter written colours, which would spoil
    // formulas that are exact to the whole number. The scissor test is on by default here because
    // SetViewport clips with it.
    gl.Disable(GL_DITHER);
    gl.Enable(GL_SCISSOR_TEST);
}

// Frees what the device itself made in the context, then the context. Textures handed to callers
// stay as objects until DestroyTexture, which sees their old generation and leaves GL alone. The
// tests for zero let this also clean up after a MakeContext that stopped halfway, even one whose
// entry points were not found, as no GL name exists by then.
void GpuDevice::DropContext() {
    if (!m_context) return;
    if (m_under) {
        gl.DeleteTextures(1, &m_under->texture);
        delete m_under;
        m_under = nullptr;
    }
    if (m_program) gl.DeleteProgram(m_program);
    if (m_vbo) gl.DeleteBuffers(1, &m_vbo);
    if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
    if (m_readFbo) gl.DeleteFramebuffers(1, &m_readFbo);
    if (m_drawFbo) gl.DeleteFramebuffers(1, &m_drawFbo);
    m_program = m_vbo = m_vao = m_readFbo = m_drawFbo = 0;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    m_target = nullptr;
    m_texture = nullptr;
}

// Unlike the DropContext that Reset uses, this also forgets the window, so Reset fails afterwards
// until Create is called again. A simulated loss ends here too.
void GpuDevice::Destroy() {
    DropContext();
    m_window = nullptr;
    m_simulated = GPU_OK;
}

bool GpuDevice::GetCaps(GpuCaps* caps) const {
    if (!m_context || !caps) return false;
    GLint size = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    caps->maxTextureWidth = caps->maxTextureHeight = size;
    // Every blend factor and stage operation of the passes is part of 3.3 core and of our shader.
    caps->blendFactors = true;
    caps->stageOps = true;
    caps->alphaTextures = true;
    caps->squareOnly = false;
    // OpenGL does not say how much texture memory there is: what a device of this size can hold.
    caps->textureMemory = uint64_t(size) * uint64_t(size) * 4u;
    return true;
}

// Returns null without a context, for a size that is not positive or is above the driver's limit,
// while m_refuseTextures is set, or when GL reports an error. The caller owns the result and gives
// it back to DestroyTexture. With renderable it also gets a framebuffer, without which Read,
// Clear, StretchRect, Present and SetRenderTarget turn it down.
GpuTexture* GpuDevice::CreateTexture(int width, int height, bool renderable) {
    if (!m_context || width <= 0 || height <= 0 || m_refuseTextures) return nullptr;
    GLint max = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    if (width > max || height > max) return nullptr;
    // Old errors are emptied out first, so that the check after the texture is made speaks of this
    // texture alone, above all of running out of memory.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    GpuTexture* t = new GpuTexture;
    t->width = width;
    t->height = height;
    t->generation = m_generation;
    gl.GenTextures(1, &t->texture);
    gl.BindTexture(GL_TEXTURE_2D, t->texture);
    // GL leaves the contents undefined when it gets no pixels, so zeros are sent and a new texture
    // starts as transparent black.
    std::vector<uint32_t> zero(size_t(width) * size_t(height), 0u);
    // BGRA with the reversed packed type reads each pixel as one 32-bit word 0xAARRGGBB, whatever
    // the byte order of the machine. Upload and Read use the same pair, so words come back as they
    // went in.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  zero.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The default is to repeat, and linear sampling at an edge would then mix in texels from the
    // opposite edge.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    t->filter = m_linear;
    bool ok = gl.GetError() == GL_NO_ERROR;
    if (ok && renderable) {
        gl.GenFramebuffers(1, &t->fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
        ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The framebuffer was bound just to attach and check it. The current target is put back,
        // or 0 when there is none, so that drawing goes on where it was.
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->fbo : 0);
    }
    gl.BindTexture(GL_TEXTURE_2D, m_texture ? m_texture->texture : 0);
    if (!ok) {
        // The texture already carries the present generation, so DestroyTexture frees whichever of
        // its GL names were made.
        DestroyTexture(t);
        return nullptr;
    }
    return t;
}

GpuTexture* GpuDevice::CreateRenderTarget(int width, int height) {
    return CreateTexture(width, height, true);
}

// Takes null, and takes textures of an earlier context: for those just the object is deleted,
// since their names went with that context.
void GpuDevice::DestroyTexture(GpuTexture* texture) {
    if (!texture) return;
    if (m_context && texture->generation == m_generation) {
        if (texture->fbo) gl.DeleteFramebuffers(1, &texture->fbo);
        if (texture->texture) gl.DeleteTextures(1, &texture->texture);
    }
    // The device keeps plain pointers to the current target and texture, and other methods follow
    // them when they restore a binding. They must not outlive the object. With no target, draws do
    // nothing until SetRenderTarget is called.
    if (m_target == texture) m_target = nullptr;
    if (m_texture == texture) m_texture = nullptr;
    delete texture;
}

// Tells a caller after a Reset whether a texture has to be made and filled again. DestroyTexture
// compares generations itself; the drawing and copying methods use the GL names as they find them.
bool GpuDevice::IsCurrent(const GpuTexture* texture) const {
    return texture && m_context && texture->generation == m_generation;
}

// Sends count whole rows starting at row first. The pitch is in pixels, not bytes, and pixels
// points to row 0 of the whole picture rather than to the first row sent. Nothing is sent for an
// empty range or one that leaves the texture.
bool GpuDevice::Upload(GpuTexture* texture, const uint32_t* pixels, int pitch, int first, int count) {
    if (!m_context || !texture || !pixels || first < 0 || count <= 0 || first + count > texture->height)
        return false;
    gl.BindTexture(GL_TEXTURE_2D, texture->texture);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    // With first 10, count 5 and pitch 640, reading starts at pixel 6400 and rows 10 to 14 are
    // replaced. The product is formed in 64 bits so that a large picture does not overflow an int.
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, texture->width, count, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels + int64_t(first) * pitch);
    // Row length is global GL state: left set, it would also apply to the zeros that CreateTexture
    // sends, and GL would read past the end of them when the pitch is wider than the new texture.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.BindTexture(GL_TEXTURE_2D, m_texture ? m_texture->texture : 0);
    m_uploaded += uint64_t(texture->width) * uint64_t(count) * 4u;
    m_uploadedRows += uint64_t(count);
    return true;
}

// Copies the whole texture to memory, top row first, with the pitch in pixels. GL has to finish
// the drawing on that texture before the pixels can be handed over, so this is a slow call in the
// middle of a frame. The buffer needs room for the texture's height in rows of pitch pixels.
bool GpuDevice::Read(GpuTexture* texture, uint32_t* pixels, int pitch) {
    if (!m_context || !texture || !texture->fbo || !pixels) return false;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, texture->fbo);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch);
    gl.ReadPixels(0, 0, texture->width, texture->height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    m_read += uint64_t(texture->width) * uint64_t(texture->height) * 4u;
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Only the read binding was changed, so only it is put back. It has to name the current target
    // because CopyUnder copies from it.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_target ? m_target->fbo : 0);
    return gl.GetError() == GL_NO_ERROR;
}

// Fills the whole of a target that need not be the current one. The colour is 0xAARRGGBB:
// 0x80FF0000 gives red 1, green and blue 0 and alpha 128/255.
void GpuDevice::Clear(GpuTexture* target, uint32_t colour) {
    if (!m_context || !target || !target->fbo) return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    // glClear obeys the scissor rectangle, so with the test left on only the part chosen by
    // SetViewport would be filled.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                  (colour >> 24) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->fbo : 0);
}

// A null target or one without a framebuffer is ignored and the former target stays. Clipping goes
// back to the whole of the new target, so a SetViewport meant for it has to come after this call.
void GpuDevice::SetRenderTarget(GpuTexture* target) {
    if (!m_context || !target || !target->fbo) return;
    m_target = target;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    gl.Viewport(0, 0, target->width, target->height);
    gl.Scissor(0, 0, target->width, target->height);
    m_scissor[0] = m_scissor[1] = 0;
    m_scissor[2] = target->width;
    m_scissor[3] = target->height;
    // The vertex shader divides by this size to get from pixels to GL's range of -1 to 1. In a
    // target 640 wide, x = 0 becomes 0.5 / 640 * 2 - 1, the centre of the first pixel.
    gl.Uniform2f(m_uniforms[U_TARGET], float(target->width), float(target->height));
}

// Limits drawing to a rectangle without moving or scaling it: the GL viewport stays at the full
// target and vertices go on naming target pixels. The rectangle is also kept in m_scissor, from
// which CopyUnder works out how much to copy. Negative sizes become 0, since GL refuses them.
void GpuDevice::SetViewport(int x, int y, int width, int height) {
    if (!m_context) return;
    gl.Scissor(x, y, std::max(width, 0), std::max(height, 0));
    m_scissor[0] = x;
    m_scissor[1] = y;
    m_scissor[2] = std::max(width, 0);
    m_scissor[3] = std::max(height, 0);
}

void GpuDevice::SetTexture(GpuTexture* texture) {
    if (!m_context) return;
    m_texture = texture;
    gl.BindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
    // The shader is told apart from the binding, because sampling with no texture bound would not
    // give the plain vertex colour that an untextured draw needs.
    gl.Uniform1i(m_uniforms[U_HASTEX], texture ? 1 : 0);
}

void GpuDevice::SetBlend(bool enable, GpuBlend src, GpuBlend dst) {
    if (!m_context) return;
    // Kept because a draw with a formula turns blending off for itself, and Draw needs to know
    // whether to turn it on again.
    m_blend = enable;
    if (enable)
        gl.Enable(GL_BLEND);
    else
        gl.Disable(GL_BLEND);
    gl.BlendFunc(BlendFactor(src), BlendFactor(dst));
}

// The enumerators go to the shader as plain numbers, and it compares them with literals: argument
// 0 is the texel's alpha and others the vertex's; operation 0 takes the first argument, 1 the
// second, 2 the product, and others the sum held to 1. Alphas 0.8 and 0.5 give 0.4 as product and
// 1 as sum. The enumerators must keep to these numbers.
void GpuDevice::SetAlphaStage(GpuArg arg1, GpuArg arg2, GpuOp op) {
    if (!m_context) return;
    gl.Uniform1i(m_uniforms[U_ARG1], arg1);
    gl.Uniform1i(m_uniforms[U_ARG2], arg2);
    gl.Uniform1i(m_uniforms[U_OP], op);
}

// The area is in texels, with right and bottom exclusive; a right edge not beyond the left
// switches smoothing off. It acts on textured draws without a formula. The texel counts four times
// and its four neighbours once, divided by 8: 200 among neighbours of 100 gives (800 + 400) / 8 =
// 150. A neighbour beyond the area is replaced by the opposite one, and the alpha comes out as 0.
void GpuDevice::SetSmoothing(int left, int top, int right, int bottom) {
    if (!m_context) return;
    gl.Uniform4i(m_uniforms[U_SMOOTH], left, top, right, bottom);
}

// Chooses the formula for the following draws; the default GpuFormula in ApplyState stands for
// ordinary drawing. The shader takes 0 as no formula while Draw compares with GPU_KERNEL_NONE, so
// the two must agree.
void GpuDevice::SetKernel(const GpuFormula& formula) {
    if (!m_context) return;
    m_kernel = formula.kernel;
    gl.Uniform1i(m_uniforms[U_KERNEL], formula.kernel);
    gl.Uniform1i(m_uniforms[U_KFORM], formula.form);
    gl.Uniform1i(m_uniforms[U_KALPHA], formula.alpha ? 1 : 0);
    // One parameter serves as a level or as a colour, depending on the formula. A colour such as
    // 0xFF102030 turns negative here, but the bits are kept and the shader's Unpack gets 16, 32,
    // 48 and alpha 255 back from them.
    gl.Uniform1i(m_uniforms[U_KPARAM], static_cast<int32_t>(formula.param));
}

// The pixels under the vertices (their bounds within the viewport and the target) are copied to a
// texture at least of the target's size that the formula reads at the pixel's own place; the draw is
// then made with blending off. False when nothing of it is inside.
bool GpuDevice::CopyUnder(const GpuVertex* vertices, int count) {
    // The first vertex is read without a test: DrawStrip and DrawLines have already refused counts
    // below 2.
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, vertices[i].x), x1 = std::max(x1, vertices[i].x);
        y0 = std::min(y0, vertices[i].y), y1 = std::max(y1, vertices[i].y);
    }
    // Vertices name pixel centres: the strip covers x + 0.5 .. of each.
    int left = int(std::floor(x0 + 0.5f)), right = int(std::ceil(x1 + 0.5f));
    // A strip from 9.5 to 19.5 covers pixels 10 to 19: the floor of 10 and the ceiling of 20 give
    // ten columns or rows. A line along y = 5 gives 5 and 6, one row, so a flat shape does not
    // come out empty.
    int top = int(std::floor(y0 + 0.5f)), bottom = int(std::ceil(y1 + 0.5f));
    // The copy is cut to what the draw can change. This keeps it small and keeps both its source
    // and its destination inside their textures.
    left = std::max({left, m_scissor[0], 0});
    top = std::max({top, m_scissor[1], 0});
    right = std::min({right, m_scissor[0] + m_scissor[2], m_target->width});
    bottom = std::min({bottom, m_scissor[1] + m_scissor[3], m_target->height});
    if (right <= left || bottom <= top) return false;
    // It grows to hold every target drawn on, so that targets of other shapes in turn do not make it
    // anew each time.
    int width = m_target->width, height = m_target->height;
    // Each side grows to the larger of the two, not just the one that was short: a copy of 640 by
    // 480 meeting a target of 200 by 800 becomes 640 by 800 and then serves both.
    if (m_under && (m_under->width < width || m_under->height < height)) {
        width = std::max(width, m_under->width);
        height = std::max(height, m_under->height);
        gl.DeleteTextures(1, &m_under->texture);
        delete m_under;
        m_under = nullptr;
    }
    gl.ActiveTexture(GL_TEXTURE1);
    if (!m_under) {
        m_under = new GpuTexture;
        m_under->width = width;
        m_under->height = height;
        gl.GenTextures(1, &m_under->texture);
        gl.BindTexture(GL_TEXTURE_2D, m_under->texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_under->width, m_under->height, 0, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The shader fetches from this texture by whole texel coordinates, so no filtering is
        // wanted. The default minifying filter would also expect smaller levels that do not exist.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        gl.BindTexture(GL_TEXTURE_2D, m_under->texture);
    }
    // Reads from the bound read framebuffer, which is the current target, and writes at the same
    // coordinates, so the shader can look up a pixel by its own position. The copy is needed
    // because sampling a texture while drawing into it is undefined. Shapes overlapping within one
    // call each see the pixels as they were before that call.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, left, top, left, top, right - left, bottom - top);
    // Stream changes the sampling of the texture on the active unit. Without the return to unit 0
    // it would alter this copy instead of the picture.
    gl.ActiveTexture(GL_TEXTURE0);
    // The formula has already mixed in the pixel underneath, so its result must replace that pixel
    // as it is. Draw turns blending on again if it was set.
    gl.Disable(GL_BLEND);
    return true;
}

void GpuDevice::SetFilter(bool linear) {
    // Sampling is a setting of each texture here: each takes it when it is next drawn from.
    m_linear = linear ? 1 : 0;
}

void GpuDevice::Stream(const GpuVertex* vertices, int count, unsigned mode) {
    // The current texture is the one bound to unit 0, so the parameters reach it without another
    // bind. Comparing with the recorded setting saves the calls when nothing has changed.
    if (m_texture && m_texture->filter != m_linear) {
        const GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        m_texture->filter = m_linear;
    }
    // The vertices of a frame go one after another into one buffer, written where nothing drawn
    // before reads, so that no draw waits for the ones before it; the buffer starts anew when full
    // and after each present.
    const GLsizeiptr size = GLsizeiptr(sizeof(GpuVertex)) * count;
    // With 10 places left and 12 vertices to write, the buffer gets fresh storage and the 12 go to
    // its start; draws still waiting keep the old storage until they are done. A count above
    // kStreamVertices would not fit even then, which is why DrawStrip and DrawLines refuse it.
    if (m_streamUsed + count > kStreamVertices) {
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GpuVertex)) * kStreamVertices, nullptr,
                      GL_STREAM_DRAW);
        m_streamUsed = 0;
    }
    // Unsynchronized mapping means GL does not check whether the range is still in use. That holds
    // good because m_streamUsed only moves forward until the storage is replaced, so the range has
    // not been given to a draw before.
    void* at = gl.MapBufferRange(GL_ARRAY_BUFFER, GLintptr(sizeof(GpuVertex)) * m_streamUsed, size,
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // When the mapping fails the draw is dropped and m_streamUsed stays, so the next draw tries
    // the same place.
    if (!at) return;
    std::memcpy(at, vertices, size_t(size));
    gl.UnmapBuffer(GL_ARRAY_BUFFER);
    gl.DrawArrays(mode, m_streamUsed, count);
    m_streamUsed += count;
}

void GpuDevice::DrawStrip(const GpuVertex* vertices, int count) {
    if (!m_context || !m_target || count < 3 || count > kStreamVertices) return;
    Draw(vertices, count, GL_TRIANGLE_STRIP);
}

// The vertices are taken in pairs, each pair one separate line; they are not joined into a path.
void GpuDevice::DrawLines(const GpuVertex* vertices, int count) {
    if (!m_context || !m_target || count < 2 || count > kStreamVertices) return;
    Draw(vertices, count, GL_LINES);
}

// Without a formula the vertices go straight to the stream under the blending that was set. With
// one, the pixels underneath are copied first, and a shape wholly outside the target or clip
// rectangle ends there, before blending has been changed.
void GpuDevice::Draw(const GpuVertex* vertices, int count, unsigned mode) {
    if (m_kernel == GPU_KERNEL_NONE) return Stream(vertices, count, mode);
    if (!CopyUnder(vertices, count)) return;
    Stream(vertices, count, mode);
    if (m_blend) gl.Enable(GL_BLEND);
}

// Copies one rectangle to another between two textures that both have framebuffers, scaling by the
// nearest pixel when the sizes differ. Right and bottom are exclusive. Shader, formula and
// blending play no part in it.
void GpuDevice::StretchRect(GpuTexture* source, int sl, int st, int sr, int sb, GpuTexture* dest, int dl,
                            int dt, int dr, int db) {
    if (!m_context || !source || !dest || !source->fbo || !dest->fbo) return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source->fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, dest->fbo);
    gl.BlitFramebuffer(sl, st, sr, sb, dl, dt, dr, db, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->fbo : 0);
}

// Fits the frame into the window by LetterboxRect, swaps and readies the vertex buffer for the
// next frame. The size is asked for at each call and in real pixels, so a resized window or a
// scaled display needs no notice to the device.
void GpuDevice::Present(GpuTexture* target) {
    if (!m_context || !target || !target->fbo) return;
    SDL_Window* sdl = static_cast<SDL_Window*>(m_window->Native());
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    const ViewRect view = LetterboxRect(w, h, target->width, target->height);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Clearing and blitting both obey the scissor rectangle, which is in the target's coordinates
    // and would cut the window's picture. With it off, the clear also blackens the bars around the
    // view.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo);
    // The window's rows run bottom to top: the frame's first row goes to the top of the view.
    const int top = h - view.y;
    gl.BlitFramebuffer(0, 0, target->width, target->height, view.x, top, view.x + view.width,
                       top - view.height, GL_COLOR_BUFFER_BIT,
                       view.width == target->width && view.height == target->height ? GL_NEAREST : GL_LINEAR);
    gl.Enable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(sdl);
    // Fresh storage for the next frame, so that its vertices can be written from the start while
    // the frame just swapped may still be drawing from the old storage.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GpuVertex)) * kStreamVertices, nullptr, GL_STREAM_DRAW);
    m_streamUsed = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->fbo : 0);
}

// A simulated state goes before everything else and hides the real one. A device without a
// context, as after a failed Reset, asks for a reset. Otherwise the answer is GPU_OK until a loss
// is noticed.
GpuState GpuDevice::TestCooperativeLevel() {
    if (m_simulated != GPU_OK) return m_simulated;
    if (!m_context) return GPU_NOT_RESET;
    if (!m_reset) {
        GLenum status = GL_NO_ERROR;
        // This flag stands in for one report from the driver: it is used up at once, but m_reset
        // keeps the loss just as it does for a real one.
        if (m_driverReset) {
            status = GL_UNKNOWN_CONTEXT_RESET;
            m_driverReset = false;
        } else if (m_robust) {
            status = gl.GetGraphicsResetStatus();
        }
        // The driver names a reset while it runs and no longer once it is over, but the context
        // stays lost either way: the loss is kept until the context is made anew.
        if (status != GL_NO_ERROR) m_reset = true;
    }
    return m_reset ? GPU_NOT_RESET : GPU_OK;
}

// Refused while the simulated state is GPU_LOST, and without a window. It makes a completely new
// context, so textures made before are out of date and target, texture, blending and formula are
// back at their starting values. If that fails the window is kept, so the call can be repeated
// later.
bool GpuDevice::Reset() {
    if (m_simulated == GPU_LOST) return false;
    if (!m_window) return false;
    DropContext();
    std::string why;
    if (!MakeContext(&why)) return false;
    m_simulated = GPU_OK;
    return true;
}

}  // namespace platform
