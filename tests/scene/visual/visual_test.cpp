/*
 * These tests show backgrounds through the object manager and compare the resulting pixels with
 * values computed independently from the source pictures. They look at two stages: the picture
 * held by the background object, read directly, and the finished frame, which needs a call to
 * Frame first. Tests that show several backgrounds in turn kill the old one and call Settle before
 * adding the next. The vignette choice is also checked on its own, as a plain function from mode
 * bits to a file, a draw mode and a parameter.
 */
#include "scene/visual/visual.h"

#include "tests/engine/draw/pixel_reference.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

class VisualTest : public SceneTest {
protected:
    // The background gets its settings only through numbered parameter words: 1 holds the record,
    // 9 the mode and 10 to 12 the effect's arguments. The caller gets a pointer to use but not to
    // delete; a test ends a background with Kill.
    CVisual* Show(int record, int mode = 0, int p1 = 0, int p2 = 0, int p3 = 0) {
        ObjectParams params;
        params.word[1] = record;
        params.word[9] = mode;
        params.word[10] = p1;
        params.word[11] = p2;
        params.word[12] = p3;
        CVisual* visual = new CVisual;
        g_objectManager->AddObject(visual, &params);
        return visual;
    }
    // The top byte is masked off, so a transparent pixel and an opaque black one can both read as
    // 0. The image must not be null.
    uint32_t Composed(CVisual* v, int x, int y) { return v->image->GetPixel(x, y) & 0xFFFFFFu; }
};

TEST_F(VisualTest, TheBackgroundsPixelsReachTheFrame) {
    CVisual* visual = Show(0);
    EXPECT_EQ(g_visual, visual);
    EXPECT_EQ(g_redraw & 0xF, 0xF);
    Frame();
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 5)
            ASSERT_EQ(Pixel(x, y), Gradient(x, y) & 0xFFFFFFu) << x << "," << y;
    visual->Kill();
    // Kill has to clear the global at once, before another frame runs.
    EXPECT_EQ(g_visual, nullptr);
    Frame();
    EXPECT_EQ(Pixel(10, 10), 0u);  // without a background the scene is black
}

TEST_F(VisualTest, EffectsColourEveryPictureDrawnOntoIt) {
    struct Case {
        int mode, p1, p2, p3;
        uint32_t (*expect)(uint32_t);
    };
    // Percentages become 256ths: darkening by 50 gives 50 * 256 / 100 = 128, and brightening by 25
    // gives 64. The tint's three arguments are red, green and blue: 128, 255 and 64 make 0x80FF40.
    const Case cases[] = {
        {VFX_DARKEN, 50, 0, 0, [](uint32_t s) { return ref::Scale(s, 128); }},
        {VFX_BRIGHTEN, 25, 0, 0, [](uint32_t s) { return ref::Lighten(s, 64) & 0xFFFFFFu; }},
        {VFX_GREY, 0, 0, 0, [](uint32_t s) { return ref::Grey(s); }},
        {VFX_NEGATIVE, 0, 0, 0, [](uint32_t s) { return ~s & 0xFFFFFFu; }},
        {VFX_TINT_B, 128, 255, 64, [](uint32_t s) { return ref::Mul(s, 0x80FF40); }},
    };
    for (const Case& c : cases) {
        CVisual* visual = Show(0, c.mode, c.p1, c.p2, c.p3);
        ASSERT_NE(visual->image, nullptr);
        for (int y = 0; y < H; y += 11)
            for (int x = 0; x < W; x += 9)
                ASSERT_EQ(Composed(visual, x, y), c.expect(Gradient(x, y)))
                    << c.mode << " at " << x << "," << y;
        // A picture the script adds later gets the same treatment.
        visual->DrawImage("Bg02.png", 0, 0, 1);
        EXPECT_EQ(Composed(visual, 3, 4), c.expect(Second(3, 4))) << c.mode;
        visual->Kill();
        Settle();
    }
    // 12 and above 13 draw no picture at all.
    CVisual* none = Show(0, 12);
    // The image must still exist in this mode, since it is read here; only its colour is empty.
    EXPECT_EQ(Composed(none, 5, 5), 0u);
}

TEST_F(VisualTest, MirrorsPlaceAboutTheScreen) {
    WritePng("system", "Wide.png", MakePicture(W + 16, H, Gradient));
    Mount();
    std::strcpy(visuals[2].image, "Wide.png");
    CVisual* visual = Show(2, VISUAL_MIRROR_X);
    ASSERT_EQ(visual->image->GetWidth(), W + 16);
    // Drawn at x = W - (W + 16) = -16: the 16 rightmost columns stay transparent.
    EXPECT_EQ(visual->image->GetPixel(W + 4, 3), 0u);
    // Mirrored, column k shows source column W + 15 - k. The shift by -16 puts k = 16 at screen
    // column 0, hence source column W - 1.
    EXPECT_EQ(Composed(visual, 0, 3), Gradient(W - 1, 3) & 0xFFFFFFu);
    visual->Kill();
    Settle();
    CVisual* flipped = Show(0, VISUAL_MIRROR_X | VISUAL_MIRROR_Y);
    EXPECT_EQ(Composed(flipped, 0, 0), Gradient(W - 1, H - 1) & 0xFFFFFFu);
}

TEST_F(VisualTest, BrightnessIsAlwaysRedrawnFromTheUntintedPicture) {
    CVisual* visual = Show(0);
    // The order of the values matters: 150 after 50, or 100 after 150, matches only if each call
    // starts from the source, because toning the previous result would add up and lose clipped
    // colours. Above 100 the excess counts: 150 lightens by 50 * 256 / 100 = 128.
    visual->SetBrightness(50);
    EXPECT_EQ(Composed(visual, 7, 9), ref::Scale(Gradient(7, 9), 128));
    visual->SetBrightness(150);
    EXPECT_EQ(Composed(visual, 7, 9), ref::Lighten(Gradient(7, 9), 128) & 0xFFFFFFu);
    visual->SetBrightness(100);
    EXPECT_EQ(Composed(visual, 7, 9), Gradient(7, 9) & 0xFFFFFFu);
    visual->SetBrightness(0);
    EXPECT_EQ(Composed(visual, 7, 9), 0u);
    visual->SetBrightness(200);
    EXPECT_EQ(Composed(visual, 7, 9), 0xFFFFFFu);
    // State 1 draws the untinted picture once (the capture of a tone change), then the toned one.
    visual->state = 1;
    Frame();
    EXPECT_EQ(Pixel(7, 9), Gradient(7, 9) & 0xFFFFFFu);
    // The brightness of 200 set above still holds, so the toned picture is plain white and can't
    // be mistaken for the untinted one.
    Frame();
    EXPECT_EQ(Pixel(7, 9), 0xFFFFFFu);
}

TEST_F(VisualTest, ABackgroundWithoutAPictureDrawsAndTonesNothing) {
    CVisual* missing = Show(3);  // a record whose picture is not in the archive
    EXPECT_EQ(missing->image, nullptr);
    missing->SetBrightness(50);
    missing->DrawImage("Missing.png", 0, 0, 1);
    Frame();
    EXPECT_EQ(Pixel(1, 1), 0u);
    missing->Kill();
    Settle();
    // With no record at all, asking for a vignette must not create an image either.
    CVisual* none = Show(-1, VISUAL_SPOT_BLACK);
    none->SetBrightness(150);
    EXPECT_EQ(none->image, nullptr);
}

TEST_F(VisualTest, TheZoomEffectStaysInsideASmallPicture) {
    WritePng("system", "Small.png", MakePicture(W / 2, H / 2, Gradient));
    Mount();
    std::strcpy(visuals[2].image, "Small.png");
    CVisual* visual = Show(2, VFX_ZOOM, 200, 200);
    ASSERT_NE(visual->image, nullptr);
    // The sprite is the picture itself (not the screen's rectangle) with its anchor at the screen
    // centre, its bottom-right corner: doubled, the composed corner shows the picture's middle.
    EXPECT_EQ(Composed(visual, 0, 0), Gradient(W / 4, H / 4) & 0xFFFFFFu);
    // This pixel is next to the anchor, where doubling moves it by only half a pixel, so it still
    // shows the picture's last column and row.
    EXPECT_EQ(Composed(visual, W / 2 - 1, H / 2 - 1), Gradient(W / 2 - 1, H / 2 - 1) & 0xFFFFFFu);
}

TEST_F(VisualTest, VignettesByTheirBits) {
    struct Case {
        int mode;
        const char* file;
        uint32_t drawMode, param;
    };
    // The combined rows fix the precedence, which differs by colour: with both white bits the
    // half-strength blend wins, with both black bits the full copy does. Half black also wins over
    // cinema.
    const Case cases[] = {
        {VISUAL_SPOT_BLACK, "SpotB.png", DM_COPY, 256},
        {VISUAL_SPOT_BLACK_HALF, "SpotB.png", DM_BLEND, 128},
        {VISUAL_SPOT_WHITE, "SpotW.png", DM_COPY, 256},
        {VISUAL_SPOT_WHITE_HALF, "SpotW.png", DM_BLEND, 128},
        {VISUAL_CINEMA, "Cinema.png", DM_COPY, 256},
        {VISUAL_SPOT_WHITE | VISUAL_SPOT_WHITE_HALF, "SpotW.png", DM_BLEND, 128},
        {VISUAL_SPOT_BLACK | VISUAL_SPOT_BLACK_HALF, "SpotB.png", DM_COPY, 256},
        {VISUAL_SPOT_BLACK_HALF | VISUAL_CINEMA, "SpotB.png", DM_BLEND, 128},
    };
    for (const Case& c : cases) {
        // Starting at 99, which is neither 128 nor 256, makes a parameter left unwritten fail the
        // comparison.
        uint32_t mode = 99, param = 99;
        const char* file = VisualVignette(c.mode, &mode, &param);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file, c.file) << std::hex << c.mode;
        EXPECT_EQ(mode, c.drawMode) << std::hex << c.mode;
        EXPECT_EQ(param, c.param) << std::hex << c.mode;
    }
    uint32_t mode = 0, param = 0;
    EXPECT_EQ(VisualVignette(VISUAL_MIRROR_X | VISUAL_STAND_TONE | 0xFFFF, &mode, &param), nullptr);

    // The vignette is stretched over the whole composed picture.
    ani::Picture spot = MakePicture(4, 4, [](int, int) { return 0x80FFFFFFu; });
    WritePng("system", "SpotW.png", spot);
    Mount();
    CVisual* visual = Show(0, VISUAL_SPOT_WHITE);
    const uint32_t s = Gradient(W - 1, H - 1);
    // The far corner is tested because a 4 by 4 picture drawn unstretched at the origin would
    // never reach it.
    EXPECT_NE(Composed(visual, W - 1, H - 1), s & 0xFFFFFFu);
}

}  // namespace
}  // namespace scenetest
