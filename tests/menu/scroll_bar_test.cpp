// The scroll bar: the thumb for a position, page and total, with an empty list and a track of no
// height; scrolling and dragging with their clamps; where the bar and its thumb are hit as it slides;
// the slide in and out; the arrow highlights beside the save bar's arrows.

#include "menu/scroll_bar.h"

#include "menu/button.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

// The list screens' rectangle on this screen: x 180 .. 200, y 35 .. 105, a track of 70.
constexpr int LEFT = W - BAR, TOP = 35, RIGHT = W, BOTTOM = H - BAR - 35;

// The tests here create each bar through the object manager and register it in objects[0] and
// g_scrollBar. Both slots hold a single bar, so a case in a table empties them before the next
// MakeBar.
class ScrollBarTest : public MenuTest {
protected:
    // The WIDTH and HEIGHT words carry the right and bottom edges, not sizes: a bottom of 105
    // gives a bar 105 - 35 = 70 high. Words 9 to 11 pass the scroll state unclamped, so a case can
    // start outside the list.
    CScrollBar* MakeBar(int position, int page, int total, int bottom = BOTTOM) {
        ObjectParams params;
        params.word[ObjectParams::WORD_X] = LEFT;
        params.word[ObjectParams::WORD_Y] = TOP;
        params.word[ObjectParams::WORD_WIDTH] = RIGHT;
        params.word[ObjectParams::WORD_HEIGHT] = bottom;
        params.word[9] = position;
        params.word[10] = page;
        params.word[11] = total;
        CScrollBar* bar = new CScrollBar;
        g_objectManager->AddObject(bar, &params);
        objects[0] = bar;
        g_scrollBar = bar;
        Settle();
        return bar;
    }
    // The bar must not be used after this. Tests that read the bar's own cleanup of the slots
    // cannot end with it, since it empties them itself.
    void Drop(CScrollBar* bar) {
        bar->Kill();
        Settle();
        objects[0] = nullptr;
        g_scrollBar = nullptr;
    }
    // Counts whatever lies on the widget layer, so it stands for the bar only in a test that puts
    // nothing else there.
    int Bars() { return g_objectManager->GetLayer(LAYER_WIDGET)->GetCount(); }
};

// For a list with items the numbers follow from the track of 70, rounded down: top 35 + 70 *
// position / total, bottom 35 + 70 * (position + page) / total + 1, height 70 * page / total + 1.
// Position 99 of 109 gives 98, 106 and 7, so bottom less top can be one more than the height.
TEST_F(ScrollBarTest, TheThumbShowsThePageWithinTheList) {
    struct Case {
        const char* what;
        int bottom, position, page, total;
        int wantPosition, wantPage, thumbTop, thumbBottom, thumbHeight;
    };
    // The page is limited to the total and the position to 0 .. total - page: 200 becomes 109 - 10
    // = 99, and a page of 20 over 5 items becomes 5 at position 0.
    const Case cases[] = {
        {"109 items, a page of 10, at the top", BOTTOM, 0, 10, 109, 0, 10, 35, 42, 7},
        {"a position past the end: the last page", BOTTOM, 200, 10, 109, 99, 10, 98, 106, 7},
        {"a position before the start", BOTTOM, -3, 10, 109, 0, 10, 35, 42, 7},
        {"a page larger than the list", BOTTOM, 2, 20, 5, 0, 5, 35, 106, 71},
        {"an empty list: a thumb over the whole track", BOTTOM, 3, 10, 0, 0, 0, 35, 106, 71},
        {"a track of no height", TOP, 1, 2, 10, 1, 2, 35, 36, 1},
    };
    for (const Case& c : cases) {
        CScrollBar* bar = MakeBar(c.position, c.page, c.total, c.bottom);
        EXPECT_EQ(bar->position, c.wantPosition) << c.what;
        EXPECT_EQ(bar->page, c.wantPage) << c.what;
        EXPECT_EQ(bar->thumbTop, c.thumbTop) << c.what;
        EXPECT_EQ(bar->thumbBottom, c.thumbBottom) << c.what;
        ASSERT_NE(bar->thumbImage, nullptr) << c.what;
        EXPECT_EQ(bar->thumbImage->GetHeight(), c.thumbHeight) << c.what;
        EXPECT_EQ(bar->thumbImage->GetWidth(), BAR) << c.what;
        Drop(bar);
    }
}

// A drag turns pixels into items by total / track height and cuts the fraction toward zero: 35 *
// 109 / 70 = 54.5 gives 54, and -7 * 109 / 70 = -10.9 gives -10, so 20 becomes 10, not 9. The sum
// is then held to 0 .. 99. Without a track height there is no ratio, and the start position
// stands.
TEST_F(ScrollBarTest, ScrollingAndDraggingStayWithinTheList) {
    struct Case {
        const char* what;
        int bottom, page, total;
        bool drag;
        int start, by;  // SetScrollPos(by), or a drag by `by` pixels from position `start`
        int position;
    };
    const Case cases[] = {
        {"scrolled past the end", BOTTOM, 10, 109, false, 0, 200, 99},
        {"scrolled before the start", BOTTOM, 10, 109, false, 0, -1, 0},
        {"scrolled within", BOTTOM, 10, 109, false, 0, 50, 50},
        {"scrolling an empty list", BOTTOM, 10, 0, false, 0, 5, 0},
        {"half the track down", BOTTOM, 10, 109, true, 0, 35, 54},
        {"up by a part of an item", BOTTOM, 10, 109, true, 20, -7, 10},
        {"down past the end", BOTTOM, 10, 109, true, 90, 70, 99},
        {"up past the start", BOTTOM, 10, 109, true, 5, -70, 0},
        {"dragging along a track of no height", TOP, 10, 109, true, 30, 50, 30},
        {"dragging an empty list", BOTTOM, 10, 0, true, 0, 50, 0},
    };
    for (const Case& c : cases) {
        // The bar itself is at 0 whatever `start` says: a drag counts from the position passed to
        // it.
        CScrollBar* bar = MakeBar(0, c.page, c.total, c.bottom);
        if (c.drag)
            bar->DragThumb(c.by, c.start);
        else
            bar->SetScrollPos(c.by);
        EXPECT_EQ(bar->position, c.position) << c.what;
        Drop(bar);
    }
}

// Once shown, the bar stands 4 pixels left of its rectangle: columns 176 .. 195 and rows 35 .. 104
// are hit, the right and bottom edges being exclusive. Before its first update it lies at the
// screen's edge, where x 200 hits and 180 does not.
TEST_F(ScrollBarTest, TheBarAndItsThumbAreHitWhereTheyStand) {
    // At position 0 of 109 with a page of 10 the thumb covers y 35 .. 42.
    struct Case {
        const char* what;
        int updates, px, py, hit;
    };
    const Case cases[] = {
        {"sliding in: the bar is still off its place", 0, LEFT, 50, 0},
        {"sliding in: the bar's place beyond the edge", 0, RIGHT, 50, 1},
        {"shown: the left edge", 6, LEFT - 4, 50, 1},
        {"shown: left of it", 6, LEFT - 5, 50, 0},
        {"shown: the right edge", 6, RIGHT - 5, 50, 1},
        {"shown: right of it", 6, RIGHT - 4, 50, 0},
        {"shown: above the track", 6, LEFT, TOP - 1, 0},
        {"shown: the track's last row", 6, LEFT, BOTTOM - 1, 1},
        {"shown: below the track", 6, LEFT, BOTTOM, 0},
    };
    for (const Case& c : cases) {
        CScrollBar* bar = MakeBar(0, 10, 109);
        for (int i = 0; i < c.updates; ++i)
            bar->Update();
        EXPECT_EQ(bar->HitTest(c.px, c.py), c.hit) << c.what;
        Drop(bar);
    }
    CScrollBar* bar = MakeBar(0, 10, 109);
    // Unlike the track's bottom, the thumb's bottom row is inclusive: 42 is on it, 43 below. An x
    // of 0 is far from the bar, yet y still decides.
    const int thumb[][2] = {{TOP - 1, CScrollBar::ABOVE_THUMB},
                            {TOP, CScrollBar::ON_THUMB},
                            {42, CScrollBar::ON_THUMB},
                            {43, CScrollBar::BELOW_THUMB}};
    for (const auto& t : thumb)
        EXPECT_EQ(bar->HitTestThumb(0, t[0]), t[1]) << t[0];
}

// A full slide takes six updates, `value` going from 0 to 6 and, after Close, back to 0, where the
// bar is removed. With instantSlides one update covers the whole way.
TEST_F(ScrollBarTest, TheBarSlidesInAndOutOrAppearsAtOnce) {
    // The bar's state and slide after n updates (its creation took the frame of delay).
    struct Case {
        int instant;
        bool closed;
        int updates, state, slide;
        // When false, the row's state and slide are not compared, because the bar can no longer be
        // read.
        bool alive;
    };
    const Case cases[] = {
        {0, false, 0, CScrollBar::SLIDING_IN, 0, true},  {0, false, 5, CScrollBar::SLIDING_IN, 5, true},
        {0, false, 6, CScrollBar::SHOWN, 6, true},       {1, false, 1, CScrollBar::SHOWN, 6, true},
        {0, true, 5, CScrollBar::SLIDING_OUT, 1, true},  {0, true, 6, CScrollBar::SLIDING_OUT, 0, false},
        {1, true, 1, CScrollBar::SLIDING_OUT, 0, false},
    };
    for (const Case& c : cases) {
        // An earlier case may have left this at 1. The setup runs with normal slides, and the
        // case's own setting applies only to the counted updates.
        g_config.instantSlides = 0;
        CScrollBar* bar = MakeBar(0, 10, 109);
        if (c.closed) {
            for (int i = 0; i < 6; ++i)
                Step();
            ASSERT_EQ(bar->state, CScrollBar::SHOWN);
            bar->Close();
        }
        g_config.instantSlides = c.instant;
        for (int i = 0; i < c.updates; ++i)
            Step();
        EXPECT_EQ(Bars(), c.alive ? 1 : 0) << c.instant << c.closed << c.updates;
        if (c.alive) {
            EXPECT_EQ(bar->state, c.state) << c.instant << c.closed << c.updates;
            EXPECT_EQ(bar->value, c.slide) << c.instant << c.closed << c.updates;
            Drop(bar);
        } else {
            objects[0] = nullptr;
            g_scrollBar = nullptr;
        }
    }
}

// Up needs a position above 0, down one below 99. The sampled pixels lie 5 right of and 4 below
// each button's corner: 100 + 10 + 5 = 115, 40 + 4 = 44, 120 + 4 = 124.
TEST_F(ScrollBarTest, TheArrowHighlightsShowWhileThereIsMoreToScroll) {
    g_config.instantSlides = 1;
    CParent saveBar(100, 0, 256, 0);
    Entry(12, BTN_SAVEBAR, 10, 40);
    Entry(23, BTN_SAVEBAR, 10, 120);
    Make<CButton>(12, &saveBar);
    Make<CButton>(23, &saveBar);
    struct Case {
        int position;
        bool up, down;
    };
    const Case cases[] = {{0, false, true}, {50, true, true}, {99, true, false}};
    for (const Case& c : cases) {
        CScrollBar* bar = MakeBar(c.position, 10, 109);
        for (int i = 0; i < 4; ++i)
            bar->Update();  // shown, the highlights pulsing at 12
        ASSERT_EQ(bar->state, CScrollBar::SHOWN);
        // Without this the down highlight drawn for position 50 would still be there when 99
        // expects none.
        frame.Clear();
        bar->Draw(&frame);
        EXPECT_EQ(Pixel(LEFT, 50) != 0, true) << c.position;  // the track
        EXPECT_EQ(Pixel(115, 44) != 0, c.up) << c.position;
        EXPECT_EQ(Pixel(115, 124) != 0, c.down) << c.position;
        // The highlights follow the save bar.
        saveBar.x = 60;
        frame.Clear();
        bar->Draw(&frame);
        EXPECT_EQ(Pixel(75, 44) != 0, c.up) << c.position;
        saveBar.x = 100;
        Drop(bar);
    }
}

// A middle piece of height 0 cannot fill the track, so the picture keeps its full 70 rows with
// only the caps drawn, in rows 0 and 69 among others.
TEST_F(ScrollBarTest, APictureWhoseMiddlePieceHasNoHeightStillMakesABar) {
    DropSystemAnimes();
    WriteScrollBarAnime(0);
    Mount();
    LoadSystemAnimes();
    ASSERT_NE(g_systemAnimes[SYSANIME_SCROLLBAR], nullptr);
    CScrollBar* bar = MakeBar(0, 10, 109);
    ASSERT_NE(bar->image, nullptr);
    EXPECT_EQ(bar->image->GetHeight(), BOTTOM - TOP);
    EXPECT_NE(bar->image->GetPixel(0, 0), 0u);                 // the top cap
    EXPECT_NE(bar->image->GetPixel(0, BOTTOM - TOP - 1), 0u);  // the bottom cap
    EXPECT_EQ(bar->image->GetPixel(0, 30), 0u);                // nothing between
}

// Drop is avoided here, as it would empty both slots itself and hide whether the bar's removal
// did.
TEST_F(ScrollBarTest, ABarTakenDownWithoutItsCloseLeavesNoSlotBehind) {
    // As at shutdown, when the object manager deletes every object of its layers.
    CScrollBar* bar = MakeBar(0, 10, 109);
    ASSERT_EQ(g_scrollBar, bar);
    bar->Kill();
    Settle();
    EXPECT_EQ(g_scrollBar, nullptr);
    EXPECT_EQ(objects[0], nullptr);
}

}  // namespace
}  // namespace menutest
