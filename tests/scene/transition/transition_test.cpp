/*
 * Checks the screen transitions against reference pixels computed apart from the code under test.
 * Cases() pairs transition classes and their parameter words with a function giving the colour a
 * pixel must have at a frame counter; Start shows the background and adds the transition, and
 * Check jumps it to a counter, draws and compares the screen. The later tests run real frames or
 * kill a transition early to see its length, its removal and the fill left on the screen. The
 * background, the running transition, the fill mode and the skip flag are globals, so a test that
 * runs several transitions in a row kills the last one and resets the fill mode before the next.
 */
#include "scene/transition/transition.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "engine/anime/anime.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"
#include "tests/engine/draw/pixel_reference.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

// The one colour of the whole curtain picture that SetUp writes, so the curtain reference needs no
// position inside a tile.
const uint32_t kTile = 0x405060;

// Drops the alpha byte, so that only colour is compared: 0xFF405060 becomes 0x405060.
uint32_t Rgb(uint32_t c) {
    return c & 0xFFFFFFu;
}
// The picture of background record 0. Coordinates off the screen give black, which lets the scroll
// and ripple references ask for displaced pixels without a range check of their own.
uint32_t Old(int x, int y) {
    return x >= 0 && x < W && y >= 0 && y < H ? Rgb(Gradient(x, y)) : 0;
}
// The picture of record 1, which the cross-fades lead to, with the same black surround.
uint32_t New(int x, int y) {
    return x >= 0 && x < W && y >= 0 && y < H ? Rgb(Second(x, y)) : 0;
}
// The mask value of a pixel, wrapping at 256: (60, 10) gives 270, kept as 14. SetUp writes the
// mask file from this same function, so file and reference agree.
int Mask(int x, int y) {
    return (x * 4 + y * 3) & 0xFF;
}

// The four darken or lighten kinds at progress p.
uint32_t Faded(int kind, uint32_t s, int p) {
    const int q = 256 - p;
    // Kinds 0 and 1 bring the picture in from black and from white; the other two take it out to
    // them. At p = 64 kind 0 scales by 64 and kind 2 by 192.
    switch (kind) {
        case 0:
            return Rgb(ref::Scale(s, p));
        case 1:
            return Rgb(ref::Lighten(s, q));
        case 2:
            return Rgb(ref::Scale(s, q));
        default:
            return Rgb(ref::Lighten(s, p));
    }
}

// The mask ramps of the mask draw modes: c = A + 2L - 256 (darken, lighten), 512 - A - 2L (blend).
uint32_t MaskDarken(uint32_t s, int a, int level) {
    // With a mask value from 0 to 255, level 0 gives at most -1 and level 256 at least 256, so
    // both ends are fully black or fully the picture whatever the mask. In between, a = 100 at
    // level 128 gives c = 100, a scale by 100.
    int c = a + 2 * level - 256;
    return c > 255 ? Rgb(s) : Rgb(ref::Scale(s, std::clamp(c, 0, 255)));
}
uint32_t MaskLighten(uint32_t s, int a, int level) {
    // The same ramp read the other way: a low c leaves the picture alone and a c above 255 is
    // plain white.
    int c = a + 2 * level - 256;
    return c > 255 ? 0xFFFFFFu : Rgb(ref::Lighten(s, std::clamp(c, 0, 255)));
}

// Whole pixels of v, rounded down; both sides where v lies within a hair of a whole number, where the
// fixed-point tables (which move a product by less than 1/150 of a pixel) may fall on either.
std::set<int> Floors(double v) {
    const double hair = 1.0 / 128;
    // 3.5 gives {3}, but 3.0 gives {2, 3} and -0.001 gives {-1, 0}. The margin of 1/128 is wider
    // than the tables' error, so a correct result is not refused at a whole number.
    return {int(std::floor(v - hair)), int(std::floor(v + hair))};
}

// Where the ripple takes screen pixel (x, y) from, from the rings' geometry alone: rings 64 pixels
// apart (a pixel's ring is its distance from the centre (W / 2, H / 2) in whole pixels) run outwards
// four times while c goes from 0 to 256; a ring's height is 32 pixels x factor / 256 x the sine of its
// phase, in whole pixels; the pixel is taken that many pixels toward the centre (along x at the centre
// itself), each component rounded down with y pointing up.
std::set<std::pair<int, int>> RippleSources(int x, int y, int c, int factor) {
    const double pi = std::acos(-1.0);
    // The vector from the pixel to the centre. Screen y grows downwards, so the vertical part is y
    // - H / 2 once y points up.
    const int toX = W / 2 - x, toY = y - H / 2;  // y up
    const double distance = std::sqrt(double(toX) * toX + double(toY) * toY);
    const int ring = int(distance);
    // At the centre the distance is 0 and has no direction, so the division is skipped and the x
    // axis is used.
    const double ux = distance > 0 ? toX / distance : 1, uy = distance > 0 ? toY / distance : 0;
    // For c = 64 and ring 48 this is 1 - 0.75 = 0.25 turns, the crest of the sine. With a factor
    // of 192 the height is then 24, and the pixel comes from 24 pixels nearer the centre.
    const double turns = 4.0 * c / 256 - ring / 64.0;
    // In floating point the sine of a whole or half turn is a tiny number rather than 0. Passed on
    // to Floors it would admit neighbouring pixels, hence the small threshold below.
    const double height = 32.0 * factor / 256 * std::sin(2 * pi * turns);
    // No amplitude, or a ring at a zero of its wave: the pixel stays where it is.
    if (std::abs(height) < 1e-9) return {{x, y}};
    // The height is rounded first and each component after it, so there are up to eight
    // candidates; the set merges equal ones. dy is subtracted because it points up.
    std::set<std::pair<int, int>> sources;
    for (int whole : Floors(height))
        for (int dx : Floors(whole * ux))
            for (int dy : Floors(whole * uy))
                sources.insert({x + dx, y - dy});
    return sources;
}

// A frame counter and the length it counts towards; frames must not be 0.
struct Moment {
    int value, frames;
    // Progress from 0 to 256 in whole numbers, rounded down: 13 of 30 frames gives 3328 / 30 =
    // 110.
    int P() const { return value * 256 / frames; }
};

// The colour a pixel must have, or the few it may have where the reference cannot tell.
struct Want {
    // Left implicit so that a lambda returning a plain uint32_t can serve as a Reference.
    Want(uint32_t colour) : any{colour} {}  // most references give one colour
    explicit Want(std::set<uint32_t> colours) : any(std::move(colours)) {}
    bool Holds(uint32_t colour) const { return any.count(colour) != 0; }
    std::string Text() const {
        std::ostringstream out;
        out << std::hex;
        // The values in a set differ, so comparing with the first one is enough to tell where no "
        // or " belongs.
        for (uint32_t c : any)
            out << (c == *any.begin() ? "" : " or ") << c;
        return out.str();
    }
    std::set<uint32_t> any;
};

using Reference = std::function<Want(int x, int y, const Moment& m)>;

// One row of the pixel test. It holds a factory instead of an object because each run hands a new
// transition to the object manager.
struct Case {
    const char* name;
    std::function<CTransition*()> make;  // the class with its parameters
    ObjectParams params;
    bool crossFade;  // the background changes to record 1 first
    Reference expect;
};

// Builds parameters from pairs of word number and value; words not listed keep what ObjectParams
// starts with, and a repeated number takes its last value.
ObjectParams Words(std::initializer_list<std::pair<int, int>> words) {
    ObjectParams params;
    for (auto [word, value] : words)
        params.word[word] = value;
    return params;
}

class TransitionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // One byte for each pixel, row by row from the top, with no header.
        std::vector<uint8_t> mask;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                mask.push_back(uint8_t(Mask(x, y)));
        // Mask number 0, as the mask cases pass it in word 1, has the file name 01: names count
        // from one.
        WriteBytes("system", "FadeFilter01.fil", mask);
        WriteBytes("system", "CurtainFade.bmp",
                   ani::EncodeBmp(MakePicture(20, 20, [](int, int) { return 0xFF000000u | kTile; })));
        // Mounting follows the writing of both files. A test that adds a picture later has to
        // mount again.
        Mount();
        g_gameState.visualLevel = 100;
    }

    // Replaces the background: the present one is killed, and the new one takes its record number
    // from word 1. The object goes to the manager and the tests do not delete it.
    CVisual* ShowVisual(int record) {
        if (g_visual) g_visual->Kill();
        ObjectParams params;
        params.word[1] = record;
        CVisual* visual = new CVisual;
        g_objectManager->AddObject(visual, &params);
        return visual;
    }

    // The order matters for the cross-fades. Record 0 is settled and drawn first, then record 1
    // and the transition are added with no frame between them, so the last picture drawn is still
    // the old one.
    CTransition* Start(const Case& c) {
        ShowVisual(0);
        Settle();
        Frame();
        if (c.crossFade) ShowVisual(1);
        // AddObject takes a pointer to non-const parameters and the case is const, so it gets a
        // copy.
        ObjectParams params = c.params;
        CTransition* t = c.make();
        g_objectManager->AddObject(t, &params);
        return t;
    }

    // Draws the transition at a given frame counter and compares every pixel.
    void Check(const Case& c, CTransition* t, int value) {
        // Setting the counter directly reaches a frame without the updates before it, so the
        // frames can be checked one by one.
        t->value = value;
        t->state = 0;
        // Without this, pixels left from an earlier drawing could pass for ones the transition
        // failed to draw.
        frame.Clear();
        g_objectManager->DrawAll(&frame);
        const Moment m{value, t->frames};
        // Three wrong pixels end both loops, which keeps a broken transition from reporting the
        // whole screen.
        int wrong = 0;
        for (int y = 0; y < H && wrong < 3; ++y)
            for (int x = 0; x < W && wrong < 3; ++x) {
                const Want want = c.expect(x, y, m);
                if (!want.Holds(Pixel(x, y))) {
                    ++wrong;
                    ADD_FAILURE() << c.name << " at value " << value << "/" << t->frames << " pixel " << x
                                  << "," << y << ": " << std::hex << Pixel(x, y) << " instead of "
                                  << want.Text();
                }
            }
    }
};

// Word numbers depend on the class. The single fades take their kind in word 9 and their time in
// word 10, while the cross-fades take the time in word 9.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int kind = 0; kind < 4; ++kind) {
        // Centred on the screen with zooms of 100, the camera does not move the picture, so each
        // pixel is compared with the same pixel of the background.
        cases.push_back({"fade", [] { return new CFade; },
                         Words({{3, W / 2}, {4, H / 2}, {9, kind}, {10, 50}, {12, 100}, {13, 100}}), false,
                         [kind](int x, int y, const Moment& m) { return Faded(kind, Old(x, y), m.P()); }});
    }
    for (int kind = 4; kind < 6; ++kind) {
        cases.push_back({"white add", [] { return new CFade; },
                         Words({{9, kind}, {10, 50}, {12, 100}, {13, 100}}), false,
                         [kind](int x, int y, const Moment& m) {
                             // Kind 4 starts with full white and lets it fall; kind 5 raises it
                             // from nothing. The white is added and saturates, so bright channels
                             // reach 255 before dark ones, unlike in the lightening fades.
                             const int level = kind == 4 ? 256 - m.P() : m.P();
                             return Rgb(ref::SatAdd(Old(x, y), ref::Scale(0xFFFFFF, level)));
                         }});
    }
    cases.push_back({"tone", [] { return new CFade; },
                     Words({{9, 6}, {10, 50}, {12, 100}, {13, 100}, {14, 40}}), false,
                     [](int x, int y, const Moment& m) {
                         // The tone runs from 100, the plain picture, to the 40 of word 14. At
                         // frame 13 it is 100 - 26 = 74, a scale by 189; at frame 30 it is 40, a
                         // scale by 102.
                         const int t = 100 + (40 - 100) * m.value / m.frames;
                         return t > 99 ? Rgb(ref::Lighten(Old(x, y), (t - 100) * 256 / 100))
                                       : Rgb(ref::Scale(Old(x, y), t * 256 / 100));
                     }});
    cases.push_back({"cross-fade", [] { return new CCrossFade; },
                     Words({{3, W / 2},
                            {4, H / 2},
                            {5, W / 2},
                            {6, H / 2},
                            {9, 50},
                            {11, 100},
                            {12, 100},
                            {14, 100},
                            {15, 100}}),
                     true,
                     [](int x, int y, const Moment& m) {
                         // The last frame must be the new picture itself, not a blend that could
                         // be off by a rounding.
                         if (m.value >= m.frames) return New(x, y);
                         return Rgb(ref::Lerp(Old(x, y), New(x, y), m.P()));
                     }});
    for (int kind : {0, 2}) {
        cases.push_back({"curtain", [] { return new CCurtainFade; }, Words({{9, kind}, {10, 50}}), false,
                         [kind](int x, int y, const Moment& m) {
                             // The front travels the screen's width plus the 256 steps a column
                             // needs to change, so the rightmost column finishes too.
                             const int p = m.value * (W + 256) / m.frames;
                             if (p >= W + 256) return kind == 0 ? Old(x, y) : 0u;
                             const int column = x / 20 * 20;
                             // How dark a column is, from 0 (untouched) to 256 (black); x = 45
                             // belongs to the column at 40. With p = 140, kind 2 gives 100 and
                             // kind 0 gives 156.
                             const int l = kind == 0 ? 256 + column - p : p - column;
                             if (l >= 256) return 0u;
                             // The first half of the ramp subtracts a growing share of the tile,
                             // the second half lightens the tile towards white, and subtracting
                             // white leaves black. So 100 subtracts the tile scaled by 200, and
                             // 156 the tile lightened by 56.
                             if (l > 128)
                                 return Rgb(ref::SatSub(Old(x, y), ref::Lighten(kTile, 2 * l - 256)));
                             if (l > 0) return Rgb(ref::SatSub(Old(x, y), ref::Scale(kTile, 2 * l)));
                             return Old(x, y);
                         }});
    }
    for (int kind = 0; kind < 4; ++kind) {
        cases.push_back({"mask fade", [] { return new CFilterFade; }, Words({{1, 0}, {9, kind}, {10, 50}}),
                         false,
                         [kind](int x, int y, const Moment& m) {
                             const int p = m.P(), q = 256 - p;
                             // Toward white the mask runs inverted, in the same order as toward black.
                             const int a = kind == 1 || kind == 3 ? 255 - Mask(x, y) : Mask(x, y);
                             // Kinds 0 and 3 run their level up and the other two run it down.
                             // With the inversion, high mask values lead in all four: a pixel of
                             // mask 200 first shows the plain picture at p = 156 both from black
                             // and from white.
                             switch (kind) {
                                 case 0:
                                     return MaskDarken(Old(x, y), a, p);
                                 case 1:
                                     return MaskLighten(Old(x, y), a, q);
                                 case 2:
                                     return MaskDarken(Old(x, y), a, q);
                                 default:
                                     return MaskLighten(Old(x, y), a, p);
                             }
                         }});
    }
    cases.push_back({"mask cross-fade", [] { return new CFilterCrossFade; }, Words({{1, 0}, {9, 50}}), true,
                     [](int x, int y, const Moment& m) {
                         if (m.value >= m.frames) return New(x, y);
                         // The weight of the old picture, which is why New comes first in the
                         // blend below. A pixel of mask 200 stays old up to p = 28, blends from 29
                         // and is new from 156.
                         const int c = 512 - Mask(x, y) - 2 * m.P();
                         if (c <= 0) return New(x, y);
                         if (c > 255) return Old(x, y);
                         return Rgb(ref::Lerp(New(x, y), Old(x, y), c));
                     }});
    for (int kind = 0; kind < 4; ++kind) {
        cases.push_back({"scroll", [] { return new CScrollFade; },
                         Words({{9, kind}, {10, 50}, {11, SCROLLDIR_RIGHT}}), false,
                         [kind](int x, int y, const Moment& m) {
                             // How far out the picture is: kinds 0 and 1 count down as it slides
                             // in, the others count up as it leaves.
                             const int t = kind <= 1 ? m.frames - m.value : m.value;
                             const int ox = t * W / m.frames;
                             // The strip the picture does not cover is black, in the white kinds
                             // as well.
                             if (x - ox < 0 || x - ox >= W) return 0u;
                             return Faded(kind, Old(x - ox, y), m.P());
                         }});
    }
    for (int oldDirection : {SCROLLDIR_NONE, SCROLLDIR_UP}) {
        cases.push_back({"scroll cross-fade", [] { return new CScrollCrossFade; },
                         Words({{9, 50}, {10, SCROLLDIR_LEFT}, {11, oldDirection}}), true,
                         [oldDirection](int x, int y, const Moment& m) {
                             if (m.value >= m.frames) return New(x, y);
                             const int p = m.P();
                             // The old picture either stays in place undimmed or moves up and
                             // darkens as it goes; the rows it uncovers at the bottom read as
                             // black through Old.
                             uint32_t base =
                                 oldDirection == SCROLLDIR_NONE
                                     ? Old(x, y)
                                     : Rgb(ref::Scale(Old(x, y + m.value * H / m.frames), 256 - p));
                             // The new picture starts a whole width to the left and moves right
                             // into place, so at first no pixel is covered and the base shows
                             // alone.
                             const int nx = x + (m.frames - m.value) * W / m.frames;
                             if (nx < 0 || nx >= W) return base;
                             return Rgb(ref::Lerp(base, New(nx, y), p));
                         }});
    }
    for (int kind = 0; kind < 4; ++kind) {
        cases.push_back({"ripple", [] { return new CWaveFade; }, Words({{9, kind}, {10, 50}}), false,
                         [kind](int x, int y, const Moment& m) {
                             const int p = m.P();
                             // Kinds 1 and 2 run c backwards, so their rings travel inwards.
                             const int c = kind == 0 || kind == 3 ? p : 256 - p;
                             // The waves calm down while a picture comes in (kinds 0 and 1) and
                             // grow while it goes out (kinds 2 and 3).
                             const int factor = kind == 0 || kind == 2 ? 256 - c : c;
                             std::set<uint32_t> colours;
                             // Where rounding leaves several source pixels possible, the colour of
                             // each one is accepted.
                             for (const auto& [sx, sy] : RippleSources(x, y, c, factor)) {
                                 const uint32_t s = Old(sx, sy);
                                 colours.insert(kind == 0 || kind == 2 ? Rgb(ref::Scale(s, c))
                                                                       : Rgb(ref::Lighten(s, c)));
                             }
                             return Want(colours);
                         }});
    }
    return cases;
}

TEST_F(TransitionTest, EveryClassAtItsFirstMiddleAndLastFrame) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CTransition* t = Start(c);
        ASSERT_EQ(g_transition, t);
        ASSERT_EQ(t->frames, 30);  // time 50 in frames
        Check(c, t, 0);
        Check(c, t, 13);
        Check(c, t, 30);
        g_objectManager->RemoveDead();
        t->Kill();
        if (g_visual) g_visual->Kill();
        Settle();
        // An outward transition leaves a fill behind when it ends, which would otherwise carry
        // over into the next case.
        g_fillMode = 0;
    }
}

// Kept out of Cases() because only sample pixels are compared here, not the whole screen.
TEST_F(TransitionTest, TheMosaicShrinksAndGrowsItsBlocks) {
    for (int kind = 0; kind < 4; ++kind) {
        Case c{"mosaic", [] { return new CMosaicFade; }, Words({{9, kind}, {10, 50}}), false, nullptr};
        CTransition* t = Start(c);
        for (int value : {0, 15, 30}) {
            t->value = value;
            t->state = 0;
            g_objectManager->DrawAll(&frame);
            const int p = value * 256 / 30;
            // Blocks shrink from 65 pixels to 1 on the way in and grow from 1 to 65 on the way
            // out; halfway, p = 128 gives 33 in both directions.
            const int block = kind <= 1 ? 65 - p / 4 : p / 4 + 1;
            if (block == 1) {
                // Full resolution: the plain fade.
                EXPECT_EQ(Pixel(17, 9), Faded(kind, Old(17, 9), p)) << kind << " " << value;
            } else {
                // Blocks larger than the screen: one colour, faded.
                EXPECT_EQ(Pixel(0, 0), Pixel(W - 1, H - 1)) << kind << " " << value;
                // The block takes its colour from the background's top left pixel.
                EXPECT_EQ(Pixel(0, 0), Faded(kind, Old(0, 0), p)) << kind << " " << value;
            }
        }
        t->Kill();
        g_visual->Kill();
        Settle();
        g_fillMode = 0;
    }
}

TEST_F(TransitionTest, LengthEndAndKill) {
    ShowVisual(0);
    Settle();
    ObjectParams params = Words({{9, FADEKIND_IN_BLACK}, {10, 50}, {12, 100}, {13, 100}});
    CFade* fade = new CFade;
    g_objectManager->AddObject(fade, &params);
    EXPECT_EQ(fade->frames, 30);
    int drawn = 0;
    // The limit of 100 ends the loop if the transition is never removed.
    while (g_transition && drawn < 100) {
        Frame();
        ++drawn;
    }
    // Thirty drawn frames; the update after the last removes it and the scene shows again.
    EXPECT_EQ(drawn, 31);
    EXPECT_EQ(Pixel(5, 5), Old(5, 5));
    EXPECT_EQ(g_fillMode, 0);

    // A time that gives no frame, and a negative one, end on their first drawing.
    for (int time : {1, 0, -40}) {
        params = Words({{9, FADEKIND_OUT_BLACK}, {10, time}, {12, 100}, {13, 100}});
        CFade* once = new CFade;
        g_objectManager->AddObject(once, &params);
        EXPECT_EQ(once->frames, 1) << time;
        Frame();
        EXPECT_EQ(Pixel(5, 5), 0u) << time;  // out to black, already at its end
        Frame();
        EXPECT_EQ(g_transition, nullptr) << time;
        // Once the transition is gone, the fill keeps the screen in the colour it ended on.
        EXPECT_EQ(g_fillMode, 1);
        EXPECT_EQ(g_fillColour, 0u);
        g_fillMode = 0;
    }
}

TEST_F(TransitionTest, SkippingShowsTheEndAtOnceUnlessNotSkippable) {
    ShowVisual(0);
    Settle();
    // With skipping on and word 15 set, a time of 500 gives one frame instead of 300.
    g_skip = 1;
    ObjectParams params = Words({{9, FADEKIND_OUT_WHITE}, {10, 500}, {12, 100}, {13, 100}, {15, 1}});
    CFade* fade = new CFade;
    g_objectManager->AddObject(fade, &params);
    EXPECT_EQ(fade->frames, 1);
    Frame();
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
    Frame();
    EXPECT_EQ(g_transition, nullptr);
    EXPECT_EQ(g_fillMode, 1);
    EXPECT_EQ(g_fillColour, 0xFFFFFFu);

    params.word[15] = 0;  // not skippable: the whole length runs
    CFade* full = new CFade;
    g_objectManager->AddObject(full, &params);
    EXPECT_EQ(full->frames, 300);
    Frame();
    EXPECT_EQ(g_transition, full);
    // The flag is global and would shorten transitions in whatever runs next.
    g_skip = 0;
}

TEST_F(TransitionTest, TheFillStateEachClassLeaves) {
    struct FillCase {
        const char* name;
        std::function<CTransition*()> make;
        int kind;
        bool background;
        int fill;  // -1 none, else the colour
    };
    // Without a background, a plain fade in still leaves black, while the curtain leaves no fill.
    const FillCase cases[] = {
        {"fade out black", [] { return new CFade; }, 2, true, 0},
        {"fade out white", [] { return new CFade; }, 3, true, 0xFFFFFF},
        {"white add out", [] { return new CFade; }, 5, true, 0xFFFFFF},
        {"fade in", [] { return new CFade; }, 0, true, -1},
        {"fade in without background", [] { return new CFade; }, 0, false, 0},
        {"mosaic out", [] { return new CMosaicFade; }, 2, true, 0},
        {"curtain out", [] { return new CCurtainFade; }, 2, true, 0},
        {"curtain in without background", [] { return new CCurtainFade; }, 0, false, -1},
        {"ripple out white", [] { return new CWaveFade; }, 3, true, 0xFFFFFF},
        {"scroll out", [] { return new CScrollFade; }, 2, true, 0},
    };
    for (const FillCase& c : cases) {
        // The cases without a background rely on the end of the previous pass having killed it.
        if (c.background) ShowVisual(0);
        Settle();
        g_fillMode = 0;
        // A level other than 100 makes a reset to 100 visible in the check of the white fills.
        g_gameState.visualLevel = 60;
        ObjectParams params = Words({{9, c.kind}, {10, 50}, {12, 100}, {13, 100}});
        CTransition* t = c.make();
        g_objectManager->AddObject(t, &params);
        t->Kill();  // killed early: the same fill as at its end
        EXPECT_EQ(g_transition, nullptr) << c.name;
        EXPECT_EQ(g_fillMode, c.fill >= 0 ? 1 : 0) << c.name;
        if (c.fill >= 0) {
            EXPECT_EQ(g_fillColour, uint32_t(c.fill)) << c.name;
        }
        if (c.fill == 0xFFFFFF) {
            EXPECT_EQ(g_gameState.visualLevel, c.background ? 60 : 100) << c.name;
        }
        if (g_visual) g_visual->Kill();
        Settle();
    }
}

TEST_F(TransitionTest, MaskNamesAndScrollVectors) {
    char name[32];
    // The mirror flag does not reach the name. The low 16 bits plus one do, with at least two
    // digits: 2 becomes 03 and 0xFFFF becomes 65536.
    FilterMaskName(2 | FILTER_MIRROR, name, sizeof name);
    EXPECT_STREQ(name, "FadeFilter03.fil");
    FilterMaskName(0xFFFF, name, sizeof name);
    EXPECT_STREQ(name, "FadeFilter65536.fil");
    // Starting at 9, a value no direction here expects, shows that both components are really
    // written.
    int dx = 9, dy = 9;
    EXPECT_TRUE(ScrollVector(SCROLLDIR_DOWN_LEFT, &dx, &dy));
    EXPECT_EQ(dx, -1);
    EXPECT_EQ(dy, 1);
    EXPECT_FALSE(ScrollVector(9, &dx, &dy));
    EXPECT_FALSE(ScrollVector(-1, &dx, &dy));
}

TEST_F(TransitionTest, ARotatingFadeOverABackgroundSizedCaptureStaysInside) {
    // A background smaller than the screen: with zooms of 100 % the capture has its size, and the
    // sprite of the camera move must not reach past it.
    WritePng("system", "Small.png", MakePicture(W / 2, H / 2, Gradient));
    Mount();
    // Record 2 is pointed at the small picture before ShowVisual loads it.
    std::strcpy(visuals[2].image, "Small.png");
    ShowVisual(2);
    Settle();
    ObjectParams params = Words(
        {{3, W / 2}, {4, H / 2}, {9, FADEKIND_OUT_BLACK}, {10, 50}, {11, 0x4000}, {12, 100}, {13, 100}});
    CFade* fade = new CFade;
    g_objectManager->AddObject(fade, &params);
    ASSERT_NE(fade->image, nullptr);
    EXPECT_EQ(fade->image->GetWidth(), W / 2);
    ASSERT_NE(fade->sprite, nullptr);
    EXPECT_EQ(fade->sprite->GetWidth(), W / 2);
    EXPECT_EQ(fade->sprite->GetHeight(), H / 2);
    // Thirty drawn frames and the update that removes the fade, so the sprite is exercised at each
    // step of its move.
    for (int i = 0; i < 31 && g_transition; ++i)
        Frame();
    EXPECT_EQ(g_transition, nullptr);
}

}  // namespace
}  // namespace scenetest
