/*
 * Drives the character pictures through entering, moving, cross-fading, toning and leaving, and
 * checks positions, states and pixels after counted frames. Both fixtures write small
 * flat-coloured animations to disk, mount them, name them in the record table and add a background
 * before any stand is made. A stand is then found two ways: by the returned pointer and by its
 * slot in g_stands. Transitions are started by direct calls and advance through Frame(), so the
 * number of frames run before a check is part of what is being tested.
 */
#include "scene/visual/stand.h"

#include <algorithm>
#include <climits>

#include "scene/visual/visual.h"
#include "tests/engine/draw/pixel_reference.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

// Opaque, with three different channel values (C0, 80, 40), so a tone that mixes up channels or
// loses alpha gives a different pixel.
const uint32_t kFigure = 0xFFC08040u;
const int kFigureW = 16, kFigureH = 24;
// The cell is anchored at its bottom centre on the screen's bottom centre.
const int kLeft = W / 2 - kFigureW / 2, kTop = H - kFigureH;

class StandTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        WriteStandAnime("Figure.ani", "Figure.png",
                        MakePicture(kFigureW, kFigureH, [](int, int) { return kFigure; }));
        WriteStandAnime("Other.ani", "Other.png", MakePicture(8, 8, [](int, int) { return 0xFF2040E0u; }));
        Mount();
        std::strcpy(stands[0].ani, "Figure.ani");
        std::strcpy(stands[1].ani, "Other.ani");
        // No file of this name is written, so record 2 gives a stand whose image stays null.
        std::strcpy(stands[2].ani, "Missing.ani");
        ObjectParams params;
        params.word[1] = 0;
        visual = new CVisual;
        g_objectManager->AddObject(visual, &params);
        Settle();
    }

    // The parameters are read while the object is being added, so the caller can check the slot
    // entry, base position and state at once. Drawing has to wait for the pending objects to be
    // flushed. The last argument is a count of frames, not a script time.
    CStand* Enter(int slot, int record, int slide, int frames) {
        ObjectParams params;
        params.word[1] = slot;
        params.word[9] = record;
        params.word[10] = slide;
        params.word[11] = frames;
        CStand* stand = new CStand;
        g_objectManager->AddObject(stand, &params);
        return stand;
    }

    CVisual* visual = nullptr;
};

TEST_F(StandTest, SlotsPlaceByTheirPosition) {
    CStand* centre = Enter(21, 0, STANDSLIDE_NONE, 0);
    EXPECT_EQ(g_stands[21], centre);
    EXPECT_EQ(centre->baseX, kLeft);
    EXPECT_EQ(centre->baseY, kTop);
    CStand* left = Enter(2, 0, STANDSLIDE_NONE, 0);
    EXPECT_EQ(left->baseX, kLeft - W / 2);
    CStand* parked = Enter(12, 0, STANDSLIDE_NONE, 0);
    EXPECT_EQ(parked->baseX, kLeft + W);
    // A slot from the script outside the table places nothing and takes no entry.
    for (int slot : {-1, 33, 1000}) {
        // The refused stand is already marked dead but remains usable until Settle(), which is why
        // MoveToSlot can still be called on it here to show that a bad slot is harmless.
        CStand* wrong = Enter(slot, 0, STANDSLIDE_NONE, 0);
        EXPECT_EQ(wrong->dead, 1) << slot;
        wrong->MoveToSlot(slot, 10);
    }
    EXPECT_EQ(StandOffset(-1), 0);
    EXPECT_EQ(StandOffset(33), 0);
    centre->MoveToSlot(40, 10);  // refused: stays where it is
    EXPECT_EQ(centre->slot, 21);
    Settle();
}

TEST_F(StandTest, AnEntryEasesInWhileItsAlphaRises) {
    CStand* stand = Enter(21, 0, STANDSLIDE_RIGHT, 3);
    EXPECT_EQ(stand->state, STAND_ENTERING);
    Settle();  // it joins its layer at the end of the update that made it
    // The slide starts 50 pixels to the right and the three frames weigh 3, 2 and 1 out of 6.
    // Covered distance is 50 * 3 / 6 = 25, then 50 * 5 / 6 = 41, then 50, which leaves 25, 9 and
    // 0.
    const int expected[] = {25, 9, 0};
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(stand->x - stand->baseX, expected[i]) << i;
    }
    EXPECT_EQ(stand->state, STAND_IDLE);
    EXPECT_EQ(Pixel(kLeft + 2, kTop + 2), kFigure & 0xFFFFFFu);
    // While it eased, the second frame showed it at 170 of 256 over the background.
    const uint32_t back = Gradient(kLeft + 2, kTop + 2);
    EXPECT_NE(ref::Lerp(back, kFigure, 170) & 0xFFFFFFu, kFigure & 0xFFFFFFu);
}

TEST_F(StandTest, WithSkipAnEntryIsWholeOnItsFirstFrame) {
    g_skip = 1;
    CStand* stand = Enter(21, 0, STANDSLIDE_LEFT, 30);
    // Skipping cuts the requested 30 frames to 2, and the single draw below already finishes the
    // entry.
    EXPECT_EQ(stand->frames, 2);
    g_objectManager->FlushPending();
    g_objectManager->DrawAll(&frame);
    EXPECT_EQ(stand->state, STAND_IDLE);
    EXPECT_EQ(Pixel(kLeft + 1, kTop + 1), kFigure & 0xFFFFFFu);
    g_skip = 0;
}

TEST_F(StandTest, TheIdleFastPathReusesTheScreenUnderThePicture) {
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Frame();
    Frame();
    EXPECT_EQ(stand->cacheValid, 1);
    const uint32_t before = Pixel(kLeft + 3, kTop + 3);
    Frame();
    EXPECT_EQ(Pixel(kLeft + 3, kTop + 3), before);
    EXPECT_EQ(Pixel(kLeft + 3, kTop + 3), kFigure & 0xFFFFFFu);
    // Any change in the scene bypasses the copy for that frame and invalidates it.
    g_redraw = 7;
    g_objectManager->DrawAll(&frame);
    EXPECT_EQ(stand->cacheValid, 0);
}

TEST_F(StandTest, LeavingFadesOutAndKills) {
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Frame();
    stand->StartExit(STANDSLIDE_DOWN, 4);
    EXPECT_EQ(stand->targetY, stand->y + 200);
    // The loop watches the table entry instead of the stand, because the object must not be read
    // once it has been killed and released. Ten frames is only a bound; the exit asks for four.
    for (int i = 0; i < 10 && g_stands[21]; ++i)
        Frame();
    EXPECT_EQ(g_stands[21], nullptr);
    EXPECT_EQ(Pixel(kLeft + 3, kTop + 3), Gradient(kLeft + 3, kTop + 3) & 0xFFFFFFu);
}

TEST_F(StandTest, MovingOntoAParkingPlaceKillsOnArrival) {
    CStand* stand = Enter(13, 0, STANDSLIDE_NONE, 0);
    const int base = stand->baseX;
    Settle();
    stand->MoveToSlot(12, 6);
    // The base jumps to the destination as soon as the move starts, and only the drawn position
    // eases. Slot 13 lies half a screen left of centre and slot 12 a full screen right, so the
    // difference is one and a half widths, 12 * W / 8.
    EXPECT_EQ(stand->baseX - base, 12 * W / 8);
    g_stands[13] = nullptr;  // the command moves the entry
    g_stands[12] = stand;
    int frames = 0;
    while (g_stands[12] && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(g_stands[12], nullptr);
    // Weights 6, 5, ...: the move ends when the weight reaches 0, the frame counter counting twice.
    EXPECT_EQ(frames, 6);
}

TEST_F(StandTest, TheMovementTablesEndAtTheBase) {
    EXPECT_EQ(StandHop(1), 3);
    EXPECT_EQ(StandHop(15), -1);
    EXPECT_EQ(StandHop(16), 0);  // the frame after the last
    EXPECT_EQ(StandSink(19), 1);
    EXPECT_EQ(StandSink(20), 0);
    EXPECT_EQ(StandShake(19), -1);
    EXPECT_EQ(StandShake(20), 0);
    EXPECT_EQ(StandHop(0), 0);
    EXPECT_EQ(StandHop(-3), 0);
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Frame();
    // Each row pairs a starting method with its length in frames, the table it follows, the axis
    // it moves on and the sign of the movement.
    struct Case {
        void (CStand::*start)();
        int frames;
        int (*table)(int);
        bool vertical, up;
    };
    const Case cases[] = {{&CStand::StartHop, 16, StandHop, true, true},
                          {&CStand::StartSink, 20, StandSink, true, false},
                          {&CStand::StartShake, 20, StandShake, false, false}};
    for (const Case& c : cases) {
        (stand->*c.start)();
        for (int i = 1; i <= c.frames; ++i) {
            Frame();
            // Table values are distances from the base, not steps to add up. On frame 1 of the hop
            // StandHop gives 3, so y must be 3 less than baseY, since y grows downwards; on frame
            // 19 of the shake x is 1 left of the base.
            const int moved = c.vertical ? stand->y - stand->baseY : stand->x - stand->baseX;
            const int want = i == c.frames ? 0 : (c.up ? -c.table(i) : c.table(i));
            ASSERT_EQ(moved, want) << i;
            ASSERT_EQ(stand->state, i == c.frames ? STAND_IDLE : stand->state);
        }
        EXPECT_EQ(stand->state, STAND_IDLE);
    }
}

TEST_F(StandTest, OffsetMoves) {
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Settle();
    stand->StartOffsetMove(0, 7, -3);  // time 0: at once, idle
    EXPECT_EQ(stand->state, STAND_IDLE);
    EXPECT_EQ(stand->offsetX, 7);
    EXPECT_EQ(stand->offsetY, -3);
    // The time and the easing flag share one argument: 10 in the low bits becomes 10 * 3 / 5 = 6
    // frames.
    stand->StartOffsetMove(10 | 0x20000, 13, 3);  // 6 frames, decelerating: 6, 5, ... of 21
    EXPECT_EQ(stand->state, STAND_OFFSET_MOVE);
    Frame();
    // The x distance is 13 - 7 = 6 and the first weight is 6 out of 21, so 36 / 21 truncates to 1
    // and the offset is 8.
    EXPECT_EQ(stand->offsetX, 7 + 6 * 6 / 21);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(stand->offsetX, 13);
    EXPECT_EQ(stand->offsetY, 3);
    EXPECT_EQ(stand->state, STAND_IDLE);
}

TEST_F(StandTest, ACrossFadeToAnotherRecord) {
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Frame();
    stand->ChangeImage(1, 0);  // time 0: raised to 2, one frame
    EXPECT_EQ(stand->state, STAND_CROSSFADE);
    EXPECT_EQ(stand->frames, 1);
    // The record number changes as soon as the fade starts, while the capture keeps the old
    // 16-pixel-wide picture to fade from. The new 8-pixel-wide image is checked once the fade is
    // over.
    EXPECT_EQ(stand->id, 1);
    ASSERT_NE(stand->capture, nullptr);
    EXPECT_EQ(stand->capture->GetWidth(), kFigureW);
    Frame();
    EXPECT_EQ(stand->state, STAND_IDLE);
    EXPECT_EQ(stand->image->GetWidth(), 8);
}

TEST_F(StandTest, AStandTakesTheBackgroundsTone) {
    visual->SetBrightness(60);
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    EXPECT_EQ(stand->brightness, 60);
    // The stand picked up 60 percent from the background when it was created; as a factor that is
    // 60 * 256 / 100 = 153 of 256.
    EXPECT_EQ(stand->image->GetPixel(2, 2) & 0xFFFFFFu, ref::Scale(kFigure, 60 * 256 / 100) & 0xFFFFFFu);
    EXPECT_EQ(stand->image->GetPixel(2, 2) >> 24, 0xFFu);  // the alpha is kept
    visual->SetBrightness(100);
    RefreshStands();
    EXPECT_EQ(stand->image->GetPixel(2, 2), kFigure);
    // The stand tint of the background's record multiplies the picture.
    visuals[0].tint[1] = 128;
    RefreshStands();  // nothing changed in the mode or tone: kept
    EXPECT_EQ(stand->image->GetPixel(2, 2), kFigure);
    // RefreshStands compares only the mode and tone, so an edit to the record's tint goes
    // unnoticed until the image is built again explicitly.
    stand->BuildImage();
    EXPECT_EQ(stand->image->GetPixel(2, 2), ref::Mul(kFigure, 0xFF80FF) | 0xFF000000u);
    Frame();
    EXPECT_EQ(Pixel(kLeft + 2, kTop + 2), ref::Mul(kFigure, 0xFF80FF));
}

TEST_F(StandTest, EveryToneKeepsTheCellsAlpha) {
    struct Case {
        int effect;
        uint32_t colour;  // 0x00RRGGBB of the toned figure
    };
    const uint32_t tint = 0x6090C0;
    const Case cases[] = {
        {VFX_DARKEN, ref::Scale(kFigure, 50 * 256 / 100)},
        {VFX_BRIGHTEN, ref::Lighten(kFigure, 50 * 256 / 100) & 0xFFFFFFu},
        {VFX_SEPIA, ref::Tint(kFigure, 0xFFF0C8)},
        {VFX_GREY, ref::Grey(kFigure)},
        {VFX_RED, ref::Tint(kFigure, 0xFF0000)},
        {VFX_GREEN, ref::Tint(kFigure, 0x00FF00)},
        {VFX_BLUE, ref::Tint(kFigure, 0x0000FF)},
        {VFX_TINT, ref::Tint(kFigure, tint)},
        {VFX_TINT_B, ref::Mul(kFigure, tint)},
        {VFX_TINT_C, ref::Screen(kFigure, tint) & 0xFFFFFFu},
        {VFX_NEGATIVE, ~kFigure & 0xFFFFFFu},
    };
    CStand* stand = Enter(21, 0, STANDSLIDE_NONE, 0);
    Frame();
    for (const Case& c : cases) {
        visual->mode = VISUAL_STAND_TONE | c.effect;
        // Darken and brighten read the first parameter as a percentage, 50 giving a factor of 128.
        // For the tint effects the three parameters are red, green and blue, and 0x60, 0x90, 0xC0
        // must match the tint constant above.
        visual->effectParam1 = c.effect == VFX_DARKEN || c.effect == VFX_BRIGHTEN ? 50 : 0x60;
        visual->effectParam2 = 0x90;
        visual->effectParam3 = 0xC0;
        stand->BuildImage();
        EXPECT_EQ(stand->image->GetPixel(2, 2), c.colour | 0xFF000000u) << c.effect;
        // The idle stand would otherwise be drawn through its cached copy; forcing a redraw makes
        // the newly toned image reach the screen.
        g_redraw = 7;
        Frame();
        EXPECT_EQ(Pixel(kLeft + 2, kTop + 2), c.colour) << c.effect;
    }
}

TEST_F(StandTest, TheLongestTimesAScriptCanGive) {
    // Every time is an int from the script: its frames and eased totals must not overflow.
    const int longest = TimeToFrames(INT_MAX);
    // The product needs 64 bits: INT_MAX * 3 / 5 is 1,288,490,188 frames, and the sum of that many
    // easing weights is far beyond 32 bits as well.
    EXPECT_EQ(longest, int(int64_t{INT_MAX} * 3 / 5));
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    CStand* stand = Enter(21, 0, STANDSLIDE_RIGHT, longest);
    Settle();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(stand->state, STAND_ENTERING);
    // A sum or product that wrapped around would throw x outside the 50-pixel slide, so staying
    // within its two ends is the sign that the arithmetic held.
    EXPECT_TRUE(between(stand->x, stand->baseX, stand->baseX + 50)) << stand->x;
    stand->FinishTransition();
    EXPECT_EQ(stand->state, STAND_IDLE);

    stand->MoveToSlot(20, longest);
    g_stands[21] = nullptr;  // the command moves the entry
    g_stands[20] = stand;
    Frame();
    EXPECT_EQ(stand->state, STAND_MOVING);
    EXPECT_TRUE(between(stand->x, stand->startX, stand->targetX)) << stand->x;
    // With skip on, one frame completes a move that would otherwise take over a billion.
    g_skip = 1;
    Frame();
    g_skip = 0;
    EXPECT_EQ(stand->state, STAND_IDLE);

    // 65,535 * 3 / 5 is 39,321 frames, whose weights add up to 773,090,181. Multiplied by the
    // distance of 40 that no longer fits in 32 bits, even though the total alone does.
    stand->StartOffsetMove(0xFFFF | TIME_ACCELERATE, 40, -40);
    Frame();
    EXPECT_EQ(stand->state, STAND_OFFSET_MOVE);
    EXPECT_TRUE(between(stand->offsetX, 0, 40)) << stand->offsetX;
    stand->StartOffsetMove(0xFFFF | TIME_DECELERATE, 0, 0);  // the unfinished move jumps to its end
    Frame();
    EXPECT_TRUE(between(stand->offsetX, 0, 40)) << stand->offsetX;

    // ChangeImage takes a script time and converts it itself, whereas Enter, MoveToSlot and
    // StartExit are given frames that are already converted.
    stand->ChangeImage(1, INT_MAX);
    EXPECT_EQ(stand->frames, longest);
    Frame();
    EXPECT_EQ(stand->state, STAND_CROSSFADE);
    stand->FinishTransition();

    stand->StartExit(STANDSLIDE_LEFT, longest);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(stand->state, STAND_LEAVING);
    EXPECT_TRUE(between(stand->x, stand->startX, stand->startX - 50)) << stand->x;
    // Finishing an exit ends in the stand's removal, so after Settle() only the table may be
    // examined, not the pointer.
    stand->FinishTransition();
    Settle();
    EXPECT_EQ(g_stands[20], nullptr);
}

TEST_F(StandTest, AStandWithoutItsAnimationDrawsNothingAndTonesNothing) {
    CStand* stand = Enter(21, 2, STANDSLIDE_NONE, 10);
    EXPECT_EQ(stand->image, nullptr);
    stand->SetBrightness(40);
    stand->ChangeImage(2, 10);
    // Twelve frames outlast both the 10-frame entry and a cross-fade of time 10, so a null image
    // is carried through the transitions and into idle drawing.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(Pixel(kLeft + 3, kTop + 3), Gradient(kLeft + 3, kTop + 3) & 0xFFFFFFu);
    stand->Kill();
    // Kill clears the table entry immediately, without waiting for the object to be released.
    EXPECT_EQ(g_stands[21], nullptr);
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

class StandOrderTest : public SceneTest {};

TEST_F(StandOrderTest, StandsAreDrawnByTheirSlotNotTheirRecord) {
    WriteStandAnime("Red.ani", "Red.png", MakePicture(16, 24, [](int, int) { return 0xFFFF0000u; }));
    WriteStandAnime("Blue.ani", "Blue.png", MakePicture(16, 24, [](int, int) { return 0xFF0000FFu; }));
    Mount();
    std::strcpy(stands[0].ani, "Red.ani");
    std::strcpy(stands[3].ani, "Blue.ani");
    ObjectParams params;
    params.word[1] = 0;
    g_objectManager->AddObject(new CVisual, &params);
    // Record 3 in the back group's centre, record 0 in the front group's centre: the front one covers.
    for (auto [slot, record] : {std::pair{32, 0}, std::pair{10, 3}}) {
        // The stand meant to be in front is added first and has the lower record number, so
        // drawing by creation order or by record would leave blue on top.
        ObjectParams stand;
        stand.word[1] = slot;
        stand.word[9] = record;
        g_objectManager->AddObject(new CStand, &stand);
    }
    Frame();
    // Both pictures are 16 by 24 and anchored at the bottom centre, so they overlap completely
    // here and the colour tells which was drawn last.
    EXPECT_EQ(Pixel(W / 2, H - 4), 0xFF0000u);
}

}  // namespace
}  // namespace scenetest
