/*
 * Exercises the scene object's base class and its parameter block directly, with objects on the
 * stack and no object manager running. The checks go from the zeroed parameters and the state Init
 * resets, through the two hit tests, to the eased fade. In the fade the state, value and dead
 * fields change together: an Ease call picks the direction, each EaseUpdate moves value one step,
 * and a finished close sets dead.
 */
#include "scene/core/object.h"

#include <gtest/gtest.h>

#include "engine/anime/anime.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/file.h"
#include "tools/ani/ani_writer.h"

namespace {

TEST(ObjectParams, StartsAtZeroWithTypedPointers) {
    ObjectParams params;
    for (int32_t w : params.word)
        EXPECT_EQ(w, 0);
    EXPECT_EQ(params.text, nullptr);
    EXPECT_EQ(params.record, nullptr);
    EXPECT_EQ(params.parent, nullptr);
    CObject owner;
    params.parent = &owner;
    params.text = "name";
    EXPECT_EQ(params.parent, &owner);
}

TEST(Object, DefaultsOfTheBase) {
    CObject o;
    // These four start away from their defaults so that the checks can tell what Init resets
    // (layer to 13, dead to 0) from what it leaves alone (step and total).
    o.layer = 2;
    o.dead = 1;
    o.step = 3;
    o.total = 6;
    o.Init();
    EXPECT_EQ(o.layer, 13);
    EXPECT_EQ(o.dead, 0);
    EXPECT_EQ(o.step, 3);
    EXPECT_EQ(o.total, 6);
    o.SetPosition(3, 4);
    EXPECT_EQ(o.GetX(), 3);
    EXPECT_EQ(o.GetY(), 4);
    o.SetX(9);
    o.SetY(8);
    o.SetId(5);
    EXPECT_EQ(o.x, 9);
    EXPECT_EQ(o.y, 8);
    EXPECT_EQ(o.id, 5);
    o.Kill();
    EXPECT_EQ(o.dead, 1);
}

TEST(Object, HitTestRectExcludesTheFarEdgesAndMissesWithoutAPicture) {
    CObject o;
    o.SetPosition(10, 20);
    EXPECT_EQ(o.HitTestRect(10, 20), 0);  // no picture: outside
    EXPECT_EQ(o.HitTest(10, 20), 0);
    CMemorySurface picture;
    ASSERT_TRUE(picture.Create(4, 3, SK_TEXTURE));
    o.image = &picture;
    EXPECT_EQ(o.HitTestRect(10, 20), 1);
    // A 4 x 3 picture at (10, 20) covers x 10 to 13 and y 20 to 22, so this is its last pixel.
    EXPECT_EQ(o.HitTestRect(13, 22), 1);
    EXPECT_EQ(o.HitTestRect(14, 22), 0);
    EXPECT_EQ(o.HitTestRect(13, 23), 0);
    EXPECT_EQ(o.HitTestRect(9, 20), 0);
    EXPECT_EQ(o.HitTest(13, 22), 1);  // no animation: the rectangle
}

TEST(Object, HitTestWithAnAnimationLooksAtTheCellsPixels) {
    ani::Anime a;
    a.sheet = "s.bmp";
    ani::Sprite s;
    s.width = 4;
    s.height = 4;
    a.sprites = {s};
    a.animations = {{{0, 1}}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_NONE, bytes, nullptr));
    CFile stream;
    ASSERT_TRUE(stream.OpenMemory(bytes.data(), bytes.size()));
    CMemorySurface sheet;
    ASSERT_TRUE(sheet.Create(4, 4, SK_TEXTURE));
    sheet.SetPixel(1, 1, 0xFF123456);
    CAnime anime;
    ASSERT_TRUE(anime.LoadStream(&stream, "a.ani", &sheet));
    CObject o;
    o.anime = &anime;
    o.SetPosition(10, 10);
    // Screen (11, 11) less the position (10, 10) is cell pixel (1, 1), the only one painted.
    EXPECT_EQ(o.HitTest(11, 11), 1);
    EXPECT_EQ(o.HitTest(12, 11), 0);  // transparent black
    o.animeTick = 1;                  // past the animation: nothing shows
    EXPECT_EQ(o.HitTest(11, 11), 0);
}

TEST(Object, EasedFade) {
    CObject o;
    o.EaseShow(12, false);
    EXPECT_EQ(o.state, CObject::EASE_APPEARING);
    // The total is the sum of the steps, 12 + 11 + ... + 1 = 78. Each update adds the next smaller
    // step, so value rises fast and then settles: 12, 23, 33 and so on.
    EXPECT_EQ(o.total, 78);
    std::vector<int> values;
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(o.EaseUpdate(), 1);
        values.push_back(o.value);
    }
    EXPECT_EQ(values, (std::vector<int>{12, 23, 33, 42, 50, 57, 63, 68, 72, 75, 77, 78}));
    EXPECT_EQ(o.state, CObject::EASE_SHOWN);
    EXPECT_EQ(o.EaseUpdate(), 0);
    EXPECT_EQ(o.EaseLevel(256), 256);

    o.EaseHide(12, false);
    for (int i = 0; i < 11; i++)
        o.EaseUpdate();
    EXPECT_EQ(o.state, CObject::EASE_HIDING);
    // Hiding subtracts the same falling steps: after eleven updates 78 - (12 + ... + 2) = 1 is
    // left.
    EXPECT_EQ(o.value, 1);
    o.EaseUpdate();
    EXPECT_EQ(o.state, CObject::EASE_HIDDEN);
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(o.dead, 0);

    // Closing a hidden object kills it at once.
    o.EaseClose(12, false);
    EXPECT_EQ(o.dead, 1);

    CObject c;
    // With true the fade skips its updates and stands at the end at once, at 6 * 7 / 2 = 21.
    c.EaseShow(6, true);
    EXPECT_EQ(c.state, CObject::EASE_SHOWN);
    EXPECT_EQ(c.value, 21);
    c.EaseClose(6, false);
    EXPECT_EQ(c.state, CObject::EASE_CLOSING);
    std::vector<int> closing;
    while (!c.dead) {
        c.EaseUpdate();
        closing.push_back(c.value);
    }
    EXPECT_EQ(closing, (std::vector<int>{15, 10, 6, 3, 1, 0}));
    CObject d;
    d.EaseShow(6, false);
    d.EaseHide(6, true);
    EXPECT_EQ(d.state, CObject::EASE_HIDDEN);
    d.EaseShow(6, false);
    d.EaseClose(6, true);
    EXPECT_EQ(d.dead, 1);
}

}  // namespace
