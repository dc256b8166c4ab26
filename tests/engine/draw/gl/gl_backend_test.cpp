// The accelerated back-end: its device and back surface, the surfaces of the three kinds with their
// registry, locks and paths, the vertex builders, a lost device, the uploads of a frame, and the
// faults the back-end mends.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "tests/engine/draw/gl/gl_fixture.h"
#include "tests/support/machine_skip.h"
#include "tests/support/test_support.h"

namespace {

using gltest::GlBackEnd;

void FillAll(CSurface* s, uint32_t colour) {
    ASSERT_TRUE(s->Lock());
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            s->GetPixels()[y * s->GetBufferWidth() + x] = colour;
    s->Unlock();
}

uint32_t Rgb(uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

TEST_F(GlBackEnd, InitMakesTheRegisteredBackSurfaceAndPassesTheCapabilityTest) {
    ASSERT_NE(back_, nullptr);
    EXPECT_EQ(back_->GetKind(), SK_RENDERTARGET);
    EXPECT_EQ(back_->GetBufferWidth(), kWidth);
    EXPECT_EQ(back_->GetBufferHeight(), kHeight);
    ASSERT_EQ(draw_->Surfaces().size(), 1u);
    EXPECT_EQ(draw_->Surfaces()[0], back_);
    EXPECT_EQ(draw_->CheckCaps(), 1);
    // A new back surface is clear, and Present shows it.
    EXPECT_EQ(back_->GetPixel(3, 4), 0u);
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 1u);
}

TEST(GlCaps, OnlyAGraphicsDeviceCountsUnlessTheSwitchAcceptsASoftwareRasteriser) {
    struct Case {
        const char* renderer;
        bool accept;
        int counts;
    };
    const Case cases[] = {
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false, 1},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true, 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, 1},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false, 1},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 0},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, 1},
        {"softpipe", false, 0},
        {"softpipe", true, 1},
        {"swrast", false, 0},
        {"swrast", true, 1},
        {"Software Rasterizer", false, 0},
        {"Software Rasterizer", true, 1},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CD3DDraw::RendererCounts(c.renderer, c.accept), c.counts) << c.renderer << " " << c.accept;

    // The switch is the environment's, set to 1.
    const char* before = std::getenv("ZERAL_ACCEPT_SOFTWARE_GL");
    const std::string kept = before ? before : "";
    for (const char* value : {"1", "0", ""}) {
        setenv("ZERAL_ACCEPT_SOFTWARE_GL", value, 1);
        EXPECT_EQ(CD3DDraw::AcceptSoftwareRasteriser(), std::string(value) == "1") << value;
    }
    unsetenv("ZERAL_ACCEPT_SOFTWARE_GL");
    EXPECT_FALSE(CD3DDraw::AcceptSoftwareRasteriser());
    if (before) setenv("ZERAL_ACCEPT_SOFTWARE_GL", kept.c_str(), 1);
}

TEST_F(GlBackEnd, TheCapabilityTestFailsOnASoftwareRasteriserWithoutTheSwitch) {
    const std::string renderer = draw_->GetDevice()->RendererName();
    if (CD3DDraw::RendererCounts(renderer, false))
        ZERAL_SKIP_FOR_MACHINE() << renderer << " is a graphics device";
    unsetenv("ZERAL_ACCEPT_SOFTWARE_GL");
    EXPECT_EQ(draw_->CheckCaps(), 0) << renderer;
    EXPECT_TRUE(draw_->OnSoftwareRasteriser());
    EXPECT_NE(draw_->FailureReason().find(renderer), std::string::npos) << draw_->FailureReason();
    setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
    EXPECT_EQ(draw_->CheckCaps(), 1);
    EXPECT_FALSE(draw_->OnSoftwareRasteriser());
}

TEST(GlCaps, TheTestAsksForLargeTexturesTheBlendsAndWholeMebibytes) {
    platform::GpuCaps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = 2048;
    caps.blendFactors = caps.stageOps = caps.alphaTextures = true;
    caps.textureMemory = 128u << 20;
    EXPECT_EQ(CD3DDraw::CapsSuffice(caps), 1);
    platform::GpuCaps c = caps;
    c.textureMemory = (99u << 20) + 1048575u;  // rounded down to 99 MiB
    EXPECT_EQ(CD3DDraw::CapsSuffice(c), 0);
    c = caps;
    c.maxTextureHeight = 1024;
    EXPECT_EQ(CD3DDraw::CapsSuffice(c), 0);
    c = caps;
    c.squareOnly = true;
    EXPECT_EQ(CD3DDraw::CapsSuffice(c), 0);
    c = caps;
    c.blendFactors = false;
    EXPECT_EQ(CD3DDraw::CapsSuffice(c), 0);
}

TEST_F(GlBackEnd, InitFailsWithoutItsBackSurface) {
    // The back render target is checked: a frame the device cannot hold is a failed start.
    draw_.reset();  // one device at a time
    platform::Window window;
    ASSERT_TRUE(window.Create("big", 32, 32));
    CD3DDraw draw;
    EXPECT_EQ(draw.Init(&window, 0, CSurface::MAX_SIDE + 1, 16), 0);
    EXPECT_FALSE(draw.FailureReason().empty());
}

TEST_F(GlBackEnd, SurfacesOfTheThreeKinds) {
    CD3DSurface texture;
    ASSERT_EQ(texture.Create(640, 480, SK_TEXTURE), 1);
    EXPECT_EQ(texture.GetBufferWidth(), 1024);
    EXPECT_EQ(texture.GetBufferHeight(), 512);
    EXPECT_EQ(texture.GetPitch(), 1024);
    EXPECT_EQ(texture.GetWidth(), 640);
    EXPECT_EQ(texture.GetHeight(), 480);
    EXPECT_EQ(texture.GetClipRect().right, 640);
    EXPECT_EQ(texture.GetClipRect().bottom, 480);
    EXPECT_EQ(draw_->Surfaces().size(), 1u);  // textures are not registered

    CD3DSurface one;
    ASSERT_EQ(one.Create(1, 1, SK_TEXTURE), 1);
    EXPECT_EQ(one.GetBufferWidth(), 1);
    EXPECT_EQ(one.GetBufferHeight(), 1);

    CD3DSurface target;
    ASSERT_EQ(target.Create(80, 60, SK_RENDERTARGET), 1);
    EXPECT_EQ(target.GetBufferWidth(), 80);
    EXPECT_EQ(target.GetBufferHeight(), 60);

    {
        CD3DSurface work;
        ASSERT_EQ(work.Create(100, 30, SK_RENDERTEXTURE), 1);
        ASSERT_EQ(work.Create(100, 30, SK_RENDERTEXTURE), 1);
        EXPECT_EQ(work.GetBufferWidth(), 128);
        EXPECT_EQ(work.GetBufferHeight(), 32);
        EXPECT_EQ(std::count(draw_->Surfaces().begin(), draw_->Surfaces().end(), &work), 1);
    }
    EXPECT_EQ(draw_->Surfaces().size(), 2u);  // the back surface and target

    // A kind with nothing on the device to draw on is refused.
    CD3DSurface other;
    EXPECT_EQ(other.Create(10, 10, 0x2), 0);
    EXPECT_EQ(other.Lock(), 1);
    EXPECT_EQ(other.GetPixels(), nullptr);
}

TEST_F(GlBackEnd, LocksShowThePixelsOfEveryKind) {
    CD3DSurface texture, work;
    ASSERT_EQ(texture.Create(5, 3, SK_TEXTURE), 1);
    ASSERT_EQ(work.Create(5, 3, SK_RENDERTEXTURE), 1);
    for (CSurface* s :
         {static_cast<CSurface*>(&texture), static_cast<CSurface*>(&work), static_cast<CSurface*>(back_)}) {
        s->SetPixel(4, 2, 0x80123456u);
        EXPECT_EQ(s->GetPixel(4, 2), 0x80123456u);
        EXPECT_EQ(s->GetPixel(0, 0), 0u);
        EXPECT_EQ(s->GetPixels(), nullptr);  // only between Lock and Unlock
    }
}

TEST_F(GlBackEnd, PathsByTheKindsOfSourceAndDestination) {
    CD3DSurface a, b;
    ASSERT_EQ(a.Create(8, 8, SK_TEXTURE), 1);
    ASSERT_EQ(b.Create(8, 8, SK_TEXTURE), 1);
    FillAll(&a, 0xFF112233u);
    // Texture onto texture: the software path, which changes the destination's texture.
    a.Blt(&b, 2, 2, Rect{0, 0, 4, 4}, DM_COPY, 0);
    EXPECT_EQ(b.GetPixel(2, 2), 0xFF112233u);
    EXPECT_EQ(b.GetPixel(1, 1), 0u);
    CD3DSurface shown;
    ASSERT_EQ(shown.Create(8, 8, SK_TEXTURE), 1);
    FillAll(&shown, 0xFF000000u);
    b.BltAll(back_, 0, 0, DM_COPY, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(2, 2)), 0x112233u);

    // The back surface onto a render texture: the device's copy, whatever the mode.
    CD3DSurface work;
    ASSERT_EQ(work.Create(16, 16, SK_RENDERTEXTURE), 1);
    back_->Blt(&work, 1, 1, Rect{2, 2, 6, 6}, DM_GRAY, 0);
    EXPECT_EQ(Rgb(work.GetPixel(1, 1)), 0x112233u);
    EXPECT_EQ(Rgb(work.GetPixel(4, 4)), 0x112233u);
    EXPECT_EQ(work.GetPixel(5, 5), 0u);

    // DM_SCREENCOLOR through the alpha blits runs in software, flags or not, and matches it.
    CMemorySurface soft, softSource;
    ASSERT_EQ(soft.Create(kWidth, kHeight, 0), 1);
    ASSERT_EQ(softSource.Create(8, 8, 0), 1);
    softSource.FillRect(0, 0, 8, 8, 0x80406080u, DM_COPY, 0);
    FillAll(&a, 0x80406080u);
    for (uint32_t mode : {DM_SCREENCOLOR, DM_SCREENCOLOR | DM_MIRROR}) {
        soft.FillRect(0, 0, kWidth, kHeight, 0xFF204060u, DM_COPY, 0);
        back_->FillRect(0, 0, kWidth, kHeight, 0xFF204060u, DM_COPY, 0);
        softSource.AlphaBlt(&soft, 3, 3, Rect{0, 0, 8, 8}, mode, 0x00808080u);
        a.AlphaBlt(back_, 3, 3, Rect{0, 0, 8, 8}, mode, 0x00808080u);
        EXPECT_EQ(Rgb(back_->GetPixel(5, 5)), Rgb(soft.GetPixel(5, 5)));
    }

    // A mask blit onto a memory surface draws nothing.
    CMemorySurface memory;
    ASSERT_EQ(memory.Create(8, 8, 0), 1);
    a.StretchMaskBlt(&memory, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8}, DM_BLEND, 200);
    EXPECT_EQ(memory.GetPixel(3, 3), 0u);
    // An alpha blit onto a memory surface draws in software (text drawn into a memory frame).
    a.AlphaBlt(&memory, 0, 0, Rect{0, 0, 8, 8}, DM_COPY, 0);
    EXPECT_NE(memory.GetPixel(3, 3), 0u);
}

TEST_F(GlBackEnd, LinesAreClippedAndDrawTheirLastPixel) {
    back_->FillRect(0, 0, kWidth, kHeight, 0, DM_COPY, 0);
    back_->SetClipRect(4, 0, 60, kHeight);
    back_->HLine(-10, 10000, 7, 0x00FFFFFFu, DM_COPY, 0);
    back_->SetClipRectR(nullptr);
    EXPECT_EQ(Rgb(back_->GetPixel(3, 7)), 0u);
    EXPECT_EQ(Rgb(back_->GetPixel(4, 7)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(back_->GetPixel(59, 7)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(back_->GetPixel(60, 7)), 0u);
    // A slanted line ends on its end point too.
    back_->Line(10, 20, 20, 25, 0x00FF0000u, DM_COPY, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(10, 20)), 0xFF0000u);
    EXPECT_EQ(Rgb(back_->GetPixel(20, 25)), 0xFF0000u);
    EXPECT_EQ(Rgb(back_->GetPixel(21, 25)), 0u);
}

TEST_F(GlBackEnd, RectVerticesMeetTexelCentres) {
    CD3DSurface texture;
    ASSERT_EQ(texture.Create(640, 480, SK_TEXTURE), 1);
    platform::GpuVertex v[4];
    texture.MakeRectVertices(v, Rect{0, 0, 640, 480}, Rect{0, 0, 640, 480});
    EXPECT_FLOAT_EQ(v[3].u, 0.625f);
    EXPECT_FLOAT_EQ(v[3].v, 0.9375f);
    EXPECT_FLOAT_EQ(v[3].x, 639.5f);
    EXPECT_FLOAT_EQ(v[3].y, 479.5f);
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0xFF000000u);
}

TEST_F(GlBackEnd, ALostDeviceShowsNothingAndRebuildsItsSurfaces) {
    CD3DSurface work, picture;
    ASSERT_EQ(work.Create(16, 16, SK_RENDERTEXTURE), 1);
    ASSERT_EQ(picture.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF336699u);
    picture.BltAll(&work, 0, 0, DM_COPY, 0);
    ASSERT_EQ(Rgb(work.GetPixel(1, 1)), 0x336699u);
    platform::GpuDevice* device = draw_->GetDevice();

    draw_->SetFilter(0);
    device->SimulateState(platform::GPU_LOST);
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 0u);
    EXPECT_TRUE(device->IsLinear());  // a present of a lost device makes sampling linear again

    device->SimulateState(platform::GPU_NOT_RESET);
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 0u);  // the frame of the reset shows nothing
    EXPECT_EQ(device->TestCooperativeLevel(), platform::GPU_OK);
    // Render kinds come back cleared, still registered in their order; a texture keeps its picture.
    ASSERT_EQ(draw_->Surfaces().size(), 2u);
    EXPECT_EQ(draw_->Surfaces()[0], back_);
    EXPECT_EQ(work.GetPixel(1, 1), 0u);
    picture.BltAll(&work, 0, 0, DM_COPY, 0);
    EXPECT_EQ(Rgb(work.GetPixel(1, 1)), 0x336699u);
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 1u);
}

TEST_F(GlBackEnd, AResetTheDriverReportsOnceIsSurvived) {
    // A driver names a reset while it runs and no longer afterwards; the context is lost all the
    // same, so the back-end must make it anew even when the next look finds nothing wrong.
    CD3DSurface work, picture;
    ASSERT_EQ(work.Create(16, 16, SK_RENDERTEXTURE), 1);
    ASSERT_EQ(picture.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF336699u);
    picture.BltAll(&work, 0, 0, DM_COPY, 0);
    platform::GpuDevice* device = draw_->GetDevice();
    device->SimulateDriverReset();
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 0u);
    EXPECT_EQ(device->TestCooperativeLevel(), platform::GPU_OK);
    EXPECT_EQ(work.GetPixel(1, 1), 0u);  // made anew, empty
    picture.BltAll(&work, 0, 0, DM_COPY, 0);
    picture.BltAll(back_, 0, 0, DM_COPY, 0);
    EXPECT_EQ(Rgb(work.GetPixel(1, 1)), 0x336699u);
    EXPECT_EQ(Rgb(back_->GetPixel(1, 1)), 0x336699u);
    draw_->Present();
    EXPECT_EQ(draw_->PresentedCount(), 1u);
}

TEST_F(GlBackEnd, AStillFrameUploadsOnlyTheTexturesThatChanged) {
    CD3DSurface background, glyph;
    ASSERT_EQ(background.Create(40, 30, SK_TEXTURE), 1);
    ASSERT_EQ(glyph.Create(8, 12, SK_TEXTURE), 1);
    FillAll(&background, 0xFF204080u);
    FillAll(&glyph, 0x80FFFFFFu);
    platform::GpuDevice* device = draw_->GetDevice();
    auto frame = [&] {
        background.BltAll(back_, 0, 0, DM_COPY, 0);
        glyph.AlphaBltAll(back_, 5, 5, DM_COPY, 0);
        draw_->Present();
    };
    frame();
    const uint64_t afterFirst = device->UploadedRows();
    frame();
    EXPECT_EQ(device->UploadedRows(), afterFirst);  // nothing changed, nothing goes up
    // A glyph locked twice between frames goes up once, with its own rows only.
    glyph.SetPixel(1, 1, 0xFFFFFFFFu);
    glyph.SetPixel(2, 2, 0xFFFFFFFFu);
    frame();
    EXPECT_EQ(device->UploadedRows(), afterFirst + 12);
    // A lock that names the rows it wrote sends those rows alone; two such locks before a frame send
    // the rows between them once.
    ASSERT_EQ(background.Lock(), 1);
    background.GetPixels()[3 * background.GetPitch()] = 0xFFFFFFFFu;
    background.UnlockRows(3, 5);
    ASSERT_EQ(background.Lock(), 1);
    background.GetPixels()[9 * background.GetPitch()] = 0xFFFFFFFFu;
    background.UnlockRows(8, 10);
    frame();
    EXPECT_EQ(device->UploadedRows(), afterFirst + 12 + 7);
    // Rows beyond the picture are not sent.
    ASSERT_EQ(background.Lock(), 1);
    background.UnlockRows(28, 1000);
    frame();
    EXPECT_EQ(device->UploadedRows(), afterFirst + 12 + 7 + 2);
    EXPECT_EQ(back_->GetPixel(0, 9) | 0xFF000000u, 0xFFFFFFFFu);  // what was written is drawn
}

TEST_F(GlBackEnd, FullLevelFillsDrawAndShadowsDarken) {
    // Level 256 would be alpha 0 in the colour's alpha byte: fills stop at 255.
    back_->FillRect(0, 0, kWidth, kHeight, 0x00000000u, DM_COPY, 0);
    back_->FillRect(0, 0, 10, 10, 0x00FFFFFFu, DM_BLEND, 256);
    EXPECT_EQ(Rgb(back_->GetPixel(5, 5)), 0xFFFFFFu);
    back_->FillRect(10, 0, 20, 10, 0x00405060u, DM_ADD, 256);
    EXPECT_EQ(Rgb(back_->GetPixel(15, 5)), 0x405060u);
    back_->HLine(0, 30, 20, 0x00FFFFFFu, DM_BLEND, 256);
    EXPECT_EQ(Rgb(back_->GetPixel(15, 20)), 0xFFFFFFu);
    // A full shadow under an opaque source is black.
    CD3DSurface shape;
    ASSERT_EQ(shape.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&shape, 0xFF808080u);
    shape.AlphaBltAll(back_, 0, 0, DM_SHADOW, 256);
    EXPECT_EQ(Rgb(back_->GetPixel(1, 1)), 0u);
}

TEST_F(GlBackEnd, ARenderSurfaceDrawnOntoItselfKeepsWhatItDrew) {
    // The software path locks the surface once and reads from a copy.
    back_->FillRect(0, 0, kWidth, kHeight, 0x00000000u, DM_COPY, 0);
    back_->FillRect(0, 0, 8, 8, 0x00FF0000u, DM_COPY, 0);
    back_->AlphaBlt(back_, 20, 20, Rect{0, 0, 8, 8}, DM_COPY, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(2, 2)), 0xFF0000u);
    // (The back surface has no alpha of its own: what it shows is taken as it is.)
    back_->Blt(back_, 30, 0, Rect{0, 0, 8, 8}, DM_COPY, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(32, 2)), 0xFF0000u);
    // A render texture drawn onto itself draws from a copy of itself.
    CD3DSurface work;
    ASSERT_EQ(work.Create(32, 32, SK_RENDERTEXTURE), 1);
    work.FillRect(0, 0, 4, 4, 0x0000FF00u, DM_COPY, 0);
    work.Blt(&work, 2, 2, Rect{0, 0, 4, 4}, DM_COPY, 0);
    EXPECT_EQ(Rgb(work.GetPixel(5, 5)), 0x00FF00u);
    EXPECT_EQ(Rgb(work.GetPixel(0, 0)), 0x00FF00u);
}

TEST_F(GlBackEnd, ACopyWithinTheBackSurfaceIsWholeWhateverTheLastClip) {
    // A draw under a small clip leaves the device limited to it; the copy of a target onto itself
    // first copies the whole target aside.
    CD3DSurface picture;
    ASSERT_EQ(picture.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF00FF00u);
    back_->FillRect(0, 0, kWidth, kHeight, 0x00000000u, DM_COPY, 0);
    back_->FillRect(0, 0, 8, 8, 0x00FF0000u, DM_COPY, 0);
    back_->SetClipRect(40, 40, 42, 42);
    picture.BltAll(back_, 40, 40, DM_COPY, 0);
    back_->SetClipRectR(nullptr);
    back_->Blt(back_, 20, 10, Rect{0, 0, 8, 8}, DM_COPY, 0);
    for (int y = 10; y < 18; ++y)
        for (int x = 20; x < 28; ++x)
            ASSERT_EQ(Rgb(back_->GetPixel(x, y)), 0xFF0000u) << x << ", " << y;
    EXPECT_EQ(Rgb(back_->GetPixel(41, 41)), 0x00FF00u);
    EXPECT_EQ(Rgb(back_->GetPixel(42, 42)), 0u);
}

TEST_F(GlBackEnd, AHalfQuadLeavesTheTransparentPixelsOfItsSourceAlone) {
    // The quadrilateral alpha blit draws half mode as a blend by the source alpha at 128: a rotated
    // picture's transparent pixels stay transparent.
    CD3DSurface picture;
    ASSERT_EQ(picture.Create(8, 8, SK_TEXTURE), 1);
    FillAll(&picture, 0x00FFFFFFu);
    back_->FillRect(0, 0, kWidth, kHeight, 0x00000000u, DM_COPY, 0);
    const Point corners[4] = {{10, 10}, {18, 10}, {18, 18}, {10, 18}};
    picture.QuadAlphaBlt(back_, corners, Rect{0, 0, 8, 8}, DM_HALF, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(14, 14)), 0u);
    // An opaque one is half of each.
    FillAll(&picture, 0xFFFFFFFFu);
    picture.QuadAlphaBlt(back_, corners, Rect{0, 0, 8, 8}, DM_HALF, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(14, 14)), 0x7F7F7Fu);
}

TEST_F(GlBackEnd, APictureThatCannotBeMadeAgainAfterAResetIsNotDrawnAndSaidOnce) {
    CD3DSurface picture, other;
    ASSERT_EQ(picture.Create(4, 4, SK_TEXTURE), 1);
    ASSERT_EQ(other.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF336699u);
    FillAll(&other, 0xFF996633u);
    platform::GpuDevice* device = draw_->GetDevice();
    device->SimulateDriverReset();
    draw_->Present();  // the context and the render kinds are made anew
    ASSERT_EQ(device->TestCooperativeLevel(), platform::GPU_OK);
    back_->FillRect(0, 0, kWidth, kHeight, 0x00000000u, DM_COPY, 0);
    // The device has no room for the pictures' textures: nothing is drawn (no white box), and one line
    // says why, however many pictures and draws.
    device->SimulateRefusedTextures(true);
    testing::internal::CaptureStderr();
    picture.BltAll(back_, 0, 0, DM_COPY, 0);
    picture.AlphaBltAll(back_, 0, 0, DM_COPY, 0);
    other.BltAll(back_, 8, 0, DM_BLEND, 128);
    const std::string log = testing::internal::GetCapturedStderr();
    device->SimulateRefusedTextures(false);
    EXPECT_EQ(Rgb(back_->GetPixel(1, 1)), 0u);
    EXPECT_EQ(Rgb(back_->GetPixel(9, 1)), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("could not be made again"), std::string::npos) << log;
    // Once the device has room, the picture comes back.
    picture.BltAll(back_, 0, 0, DM_COPY, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(1, 1)), 0x336699u);
}

TEST_F(GlBackEnd, WithoutATextureThePassesTakeTheVertexColour) {
    CD3DSurface picture;
    ASSERT_EQ(picture.Create(4, 4, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF000000u);
    back_->FillRect(0, 0, kWidth, kHeight, 0x00FFFFFFu, DM_COPY, 0);
    picture.BltAll(back_, 0, 0, DM_COLOR, 0x00123456u);
    EXPECT_EQ(Rgb(back_->GetPixel(1, 1)), 0x123456u);
    picture.BltAll(back_, 10, 0, DM_HALFCOLOR, 0x00000000u);
    EXPECT_NEAR(int(back_->GetPixel(11, 1) & 0xFF), 127, 1);
    back_->FillRect(20, 0, 24, 4, 0x00FFFFFFu, DM_INVERT, 0);
    EXPECT_EQ(Rgb(back_->GetPixel(21, 1)), 0u);
}

TEST_F(GlBackEnd, MasksScreenshotsAndAlphaReachDeviceSurfaces) {
    // The shared operations lock a device surface before they look at its pixels.
    testsupport::TempDir dir;
    CD3DSurface picture;
    ASSERT_EQ(picture.Create(4, 2, SK_TEXTURE), 1);
    FillAll(&picture, 0xFF102030u);
    ASSERT_TRUE(
        testsupport::WriteFile(dir.file("m.fil"), std::string("\x00\x40\x80\xFF\x01\x02\x03\x04", 8)));
    ASSERT_EQ(picture.LoadAlphaFromFile(dir.file("m.fil").c_str(), 0, 0, 0), 1);
    EXPECT_EQ(picture.GetPixel(2, 0), 0x80102030u);
    EXPECT_EQ(picture.ClearAlpha(), 1);
    EXPECT_EQ(picture.GetPixel(2, 0), 0x00102030u);
    back_->FillRect(0, 0, kWidth, kHeight, 0x00FF0000u, DM_COPY, 0);
    ASSERT_EQ(back_->SaveBmp(dir.file("shot.bmp").c_str()), 1);
    const std::string shot = testsupport::ReadFile(dir.file("shot.bmp"));
    ASSERT_GT(shot.size(), 60u);
    EXPECT_EQ(static_cast<uint8_t>(shot[54 + 2]), 0xFF);  // the first pixel's red
}

TEST_F(GlBackEnd, TheDeviceCacheMakesDeviceSurfacesOfTheKindAsked) {
    CD3DSurfaceManager cache;
    cache.Init();
    CSurface* work = cache.Create(50, 20, SK_RENDERTEXTURE);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(static_cast<CD3DSurface*>(work)->GetKind(), SK_RENDERTEXTURE);
    EXPECT_EQ(work->GetBufferWidth(), 64);
    cache.Release(work);
    EXPECT_EQ(draw_->Surfaces().size(), 1u);
}

}  // namespace
