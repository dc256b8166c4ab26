// The extra mode headless: the keyboard's moves between cells, rows and bar buttons as one table, the
// focus that comes back to a replayed scene, the pointer's focus, every choice of the four galleries
// (refused, a track, a scene or an event handed to the runner), the picture viewer with its pan, and
// the close that fades to black and goes once the fade has ended.

#include "menu/extra_mode.h"

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "menu/gallery_cells.h"
#include "menu/scroll_bar.h"
#include "menu/title_bar.h"
#include "tests/menu/gallery_fixture.h"

namespace menutest {
namespace {

class ExtraModeTest : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        g_system.buttonCount = ENTRIES;
        g_replayScene = g_eventScene = -1;
    }
    void TearDown() override {
        g_visual = nullptr;
        g_transition = nullptr;
        GalleryTest::TearDown();
    }
    // The mode opened on gallery and run until it takes input.
    CExtraMode* Open(int gallery) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = gallery;
        CExtraMode* mode = new CExtraMode;
        g_objectManager->AddObject(mode, &p);
        Settle();
        for (int i = 0; i < 7; ++i)
            Frame();
        EXPECT_EQ(mode->state, CExtraMode::INTERACTIVE);
        return mode;
    }
    int FocusedCell(const CExtraMode* mode) const { return mode->focus ? mode->focus->id : -1; }
    int FocusedButton() const {
        for (int id = 0; id < ENTRIES; ++id)
            if (controller.focus && objects[size_t(id)] == controller.focus) return id;
        return -1;
    }
    // 23 picture groups, each of one seen picture.
    void TwentyThreeGroups() {
        std::vector<std::vector<int>> groups;
        for (int g = 0; g < 23; ++g)
            groups.push_back({g % VISUALS});
        SetPictureGroups(groups);
        for (int32_t& seen : cgSeen)
            seen = 1;
    }
};

TEST_F(ExtraModeTest, KeyboardMovesOfThePictureGridAndTheBars) {
    TwentyThreeGroups();
    struct Move {
        const char* what;
        int page;    // the gallery's saved row before
        int cell;    // the focused cell, or -1
        int button;  // the focused bar button when no cell is focused
        int focusIndex;
        int key;
        int pageAfter, cellAfter, buttonAfter;
    } moves[] = {
        {"down from 17 scrolls and keeps the cell", 0, 17, -1, 0, INPUT_DOWN, 1, 17, -1},
        {"down at the end leaves for the sound bar", 1, 17, -1, 0, INPUT_DOWN, 1, -1, 42},
        {"down onto an empty cell takes the last entry", 1, 13, -1, 0, INPUT_DOWN, 1, 17, -1},
        {"right past the last entry wraps to the row's first", 1, 17, -1, 0, INPUT_RIGHT, 1, 15, -1},
        {"left from the first column wraps to the last entry", 1, 15, -1, 0, INPUT_LEFT, 1, 17, -1},
        {"left in a full row wraps to its last cell", 0, 0, -1, 0, INPUT_LEFT, 0, 4, -1},
        {"right in a full row wraps to its first cell", 0, 4, -1, 0, INPUT_RIGHT, 0, 0, -1},
        {"up within the grid", 0, 7, -1, 0, INPUT_UP, 0, 2, -1},
        {"up in the top row scrolls", 1, 2, -1, 0, INPUT_UP, 0, 2, -1},
        {"up at the top leaves for the tabs", 0, 2, -1, 0, INPUT_UP, 0, -1, 45},
        {"left on the first tab wraps to the last", 0, -1, 45, 0, INPUT_LEFT, 0, -1, 48},
        {"right on the last tab wraps to the first", 0, -1, 48, 0, INPUT_RIGHT, 0, -1, 45},
        {"right on the exit wraps to the first sound button", 0, -1, 44, 0, INPUT_RIGHT, 0, -1, 40},
        {"left on the first sound button wraps to the exit", 0, -1, 40, 0, INPUT_LEFT, 0, -1, 44},
        {"up from the tabs wraps to the sound bar", 0, -1, 46, 0, INPUT_UP, 0, -1, 42},
        {"down from the sound bar wraps to the tabs", 0, -1, 41, 0, INPUT_DOWN, 0, -1, 45},
        {"down from the tabs enters the top row", 1, -1, 46, 13, INPUT_DOWN, 0, 3, -1},
        {"up from the sound bar enters the last row", 0, -1, 42, 2, INPUT_UP, 1, 17, -1},
        {"up from the sound bar onto an empty cell takes the last entry", 0, -1, 42, 4, INPUT_UP, 1, 17, -1},
        {"any key without a focus enters at the last cell", 0, -1, -1, 8, INPUT_RIGHT, 0, 8, -1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        g_config.cgGalleryPage = m.page;
        CExtraMode* mode = Open(GMODE_CG_GALLERY);
        ASSERT_EQ(g_scrollBar->position, m.page);
        mode->OnMouseLeave();
        controller.focus = nullptr;
        if (m.cell >= 0) mode->FocusCell(m.cell);
        if (m.button >= 0) controller.focus = objects[size_t(m.button)];
        mode->focusIndex = m.focusIndex;
        Frame(m.key);
        EXPECT_EQ(g_config.cgGalleryPage, m.pageAfter);
        EXPECT_EQ(g_scrollBar->position, m.pageAfter);
        EXPECT_EQ(FocusedCell(mode), m.cellAfter);
        EXPECT_EQ(FocusedButton(), m.buttonAfter);
        if (mode->focus) {
            EXPECT_EQ(mode->focus->hovered, 1);
        }
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
    }
}

// A page key, a page click or a thumb drag sets the scroll bar and refreshes the cells (as the
// controller does): near the gallery's end the focused cell may fall beyond the last entry, and the
// focus then moves to the last cell that holds one, which decide opens.
TEST_F(ExtraModeTest, AScrollThatLeavesTheFocusBeyondTheEntriesMovesItToTheLastEntry) {
    TwentyThreeGroups();
    std::vector<int> tracks;
    for (int i = 0; i < 27; ++i)
        tracks.push_back(i % BGMS);
    SetTracks(tracks);
    SetEventList(tracks);
    for (int32_t& heard : bgmHeard)
        heard = 1;
    struct Case {
        const char* what;
        int gallery;
        int page, cell, pageAfter, cellAfter;
    } cases[] = {
        {"pictures: a page down from the last row", GMODE_CG_GALLERY, 0, 18, 1, 17},
        {"pictures: a page down from the first row's end", GMODE_CG_GALLERY, 0, 19, 1, 17},
        {"pictures: a cell that stays on an entry stays", GMODE_CG_GALLERY, 0, 16, 1, 16},
        {"pictures: up keeps the cell", GMODE_CG_GALLERY, 1, 19, 0, 19},
        {"music: to the end from the right column", GMODE_MUSIC_GALLERY, 0, 23, 2, 22},
        {"music: a row on an entry stays", GMODE_MUSIC_GALLERY, 0, 20, 2, 20},
        {"events: to the end from the right column", GMODE_EVENT_GALLERY, 0, 23, 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.cgGalleryPage = g_config.musicGalleryPage = g_config.eventGalleryPage = c.page;
        CExtraMode* mode = Open(c.gallery);
        mode->OnMouseLeave();
        mode->FocusAt(c.cell);
        ASSERT_EQ(FocusedCell(mode), c.cell);
        g_scrollBar->SetScrollPos(c.pageAfter);
        mode->RefreshItems();
        EXPECT_EQ(g_scrollBar->position, c.pageAfter);
        EXPECT_EQ(FocusedCell(mode), c.cellAfter);
        ASSERT_NE(mode->focus, nullptr);
        EXPECT_EQ(mode->focus->valid, 1);
        EXPECT_EQ(mode->focus->hovered, 1);
        if (c.gallery == GMODE_CG_GALLERY) {
            // Decide opens the entry's picture, with no refusal.
            host.calls.clear();
            Frame(INPUT_DECIDE);
            EXPECT_FALSE(host.Called("info " + Text(TEXT_CG_LOCKED) + " (error)"));
            EXPECT_EQ(g_mode, GMODE_CG_VIEWER);
        }
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
    }
}

// A scroll step of the picture grid keeps every small picture that only moves to another cell: each
// is the same picture in the cache (a mark drawn into it stays), not one decoded again.
TEST_F(ExtraModeTest, AScrollStepKeepsThePicturesThatOnlyMoveToAnotherCell) {
    TwentyThreeGroups();
    g_config.cgGalleryPage = 0;
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    auto mark = [](CSurface* picture, uint32_t value) {
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->Lock());
        picture->GetPixels()[0] = value;
        picture->Unlock();
    };
    auto marked = [](CSurface* picture) {
        if (!picture || !picture->Lock()) return 0u;
        const uint32_t v = picture->GetPixels()[0];
        picture->Unlock();
        return v;
    };
    for (int step : {1, -1}) {
        SCOPED_TRACE(step > 0 ? "down" : "up");
        for (int i = 0; i < 20; ++i)
            if (mode->cgCells[i]->valid) mark(mode->cgCells[i]->thumbs[0], 0x12345600u + uint32_t(i));
        g_scrollBar->SetScrollPos(g_scrollBar->position + step);
        mode->RefreshItems();
        for (int i = 0; i < 20; ++i) {
            const int from = i + 5 * step;  // the cell that showed this entry before the step
            if (from < 0 || from >= 20) continue;
            const CCGThumbnail* cell = mode->cgCells[i];
            if (!cell->valid) continue;
            EXPECT_EQ(marked(cell->thumbs[0]), 0x12345600u + uint32_t(from)) << "cell " << i;
        }
    }
    mode->Kill();
    g_mode = GMODE_PLAY;
    Frame();
}

TEST_F(ExtraModeTest, TheLastTabIsTheSceneTabWhenTheEventTabHasNoButton) {
    TwentyThreeGroups();
    objects[48]->Kill();
    objects[48] = nullptr;
    Settle();
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    mode->OnMouseLeave();
    controller.focus = objects[45];
    Frame(INPUT_LEFT);
    EXPECT_EQ(FocusedButton(), 47);
    Frame(INPUT_RIGHT);
    EXPECT_EQ(FocusedButton(), 45);
}

TEST_F(ExtraModeTest, KeyboardMovesOfTheLists) {
    std::vector<int> tracks;
    for (int i = 0; i < 27; ++i)
        tracks.push_back(i % BGMS);
    SetTracks(tracks);  // 14 rows of two; the last row holds one entry
    struct Move {
        const char* what;
        int page, row, key, pageAfter, rowAfter, buttonAfter;
    } moves[] = {
        {"down within the list", 0, 3, INPUT_DOWN, 0, 5, -1},
        {"down from the last row scrolls", 0, 22, INPUT_DOWN, 1, 22, -1},
        {"down onto the last entry's empty neighbour takes row 22", 2, 21, INPUT_DOWN, 2, 22, -1},
        {"down at the end leaves for the sound bar", 2, 22, INPUT_DOWN, 2, -1, 42},
        {"up from the top row scrolls", 1, 1, INPUT_UP, 0, 1, -1},
        {"up at the top leaves for the tabs", 0, 1, INPUT_UP, 0, -1, 45},
        {"right from the left column", 0, 4, INPUT_RIGHT, 0, 5, -1},
        {"left from the right column", 0, 5, INPUT_LEFT, 0, 4, -1},
        {"right beside an empty row stays", 2, 22, INPUT_RIGHT, 2, 22, -1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        g_config.musicGalleryPage = m.page;
        CExtraMode* mode = Open(GMODE_MUSIC_GALLERY);
        mode->OnMouseLeave();
        controller.focus = nullptr;
        mode->FocusMusicRow(m.row);
        Frame(m.key);
        EXPECT_EQ(g_config.musicGalleryPage, m.pageAfter);
        EXPECT_EQ(FocusedCell(mode), m.rowAfter);
        EXPECT_EQ(FocusedButton(), m.buttonAfter);
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
    }
}

// Lists shorter than a page and a gallery without entries: the keys never leave the focus on a row
// that holds nothing, nor lose it.
TEST_F(ExtraModeTest, ShortListsAndEmptyGalleriesKeepTheFocusOnSomethingThere) {
    SetTracks({0, 1, 0});  // rows 0, 1 and 2
    struct Move {
        const char* what;
        int row, button, key, rowAfter, buttonAfter;
    } moves[] = {
        {"up from the sound bar takes the last row there is", -1, 42, INPUT_UP, 2, -1},
        {"down onto a row that is not there leaves for the sound bar", 1, -1, INPUT_DOWN, -1, 42},
        {"down within the list", 0, -1, INPUT_DOWN, 2, -1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        CExtraMode* mode = Open(GMODE_MUSIC_GALLERY);
        mode->OnMouseLeave();
        controller.focus = nullptr;
        if (m.row >= 0) mode->FocusMusicRow(m.row);
        if (m.button >= 0) controller.focus = objects[size_t(m.button)];
        Frame(m.key);
        EXPECT_EQ(FocusedCell(mode), m.rowAfter);
        EXPECT_EQ(FocusedButton(), m.buttonAfter);
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
    }

    SetPictureGroups({});
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    EXPECT_EQ(FocusedCell(mode), -1);
    Frame(INPUT_RIGHT);
    EXPECT_EQ(FocusedButton(), 45) << "no cell to enter: the tabs";
    Frame(INPUT_DOWN);
    EXPECT_EQ(FocusedButton(), 42) << "down from the tabs, the sound bar";
    Frame(INPUT_UP);
    EXPECT_EQ(FocusedButton(), 45) << "and up again";
    EXPECT_EQ(FocusedCell(mode), -1);
    Frame(INPUT_DECIDE);
    EXPECT_EQ(mode->state, CExtraMode::INTERACTIVE) << "decide without a cell chooses nothing";
}

TEST_F(ExtraModeTest, TheFocusComesBackToTheSceneOrEventReplayedWhenItIsOnTheSavedRow) {
    std::vector<std::vector<int>> scenes(40, std::vector<int>{1});
    SetScenes(scenes);
    SetEventList(std::vector<int>(60, 1));
    const struct {
        int gallery, replay, event;
        int focus;
    } cases[] = {
        // The saved row is 1: the scene gallery shows scenes 5..24, the event gallery events 2..25.
        {GMODE_REPLAY_GALLERY, 12, -1, 7}, {GMODE_REPLAY_GALLERY, 30, -1, 0},
        {GMODE_REPLAY_GALLERY, -1, -1, 0}, {GMODE_EVENT_GALLERY, -1, 12, 10},
        {GMODE_EVENT_GALLERY, -1, 25, 23}, {GMODE_EVENT_GALLERY, -1, 26, 0},
        {GMODE_EVENT_GALLERY, -1, 1, 0},   {GMODE_EVENT_GALLERY, 12, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.gallery << std::dec << " scene " << c.replay << " event " << c.event);
        g_config.replayGalleryPage = g_config.eventGalleryPage = 1;
        g_replayScene = c.replay;
        g_eventScene = c.event;
        CExtraMode* mode = Open(c.gallery);
        EXPECT_EQ(FocusedCell(mode), c.focus);
        mode->Kill();
        Frame();
    }
}

TEST_F(ExtraModeTest, ARowFromADamagedFileBeyondTheListOpensAtItsEnd) {
    // 23 groups in five columns: five rows, of which the page shows four, so the last first row is 1.
    TwentyThreeGroups();
    for (int saved : {1 << 30, 3, -7}) {
        g_config.cgGalleryPage = saved;
        CExtraMode* mode = Open(GMODE_CG_GALLERY);
        EXPECT_EQ(g_config.cgGalleryPage, saved < 0 ? 0 : 1) << saved;
        ASSERT_NE(g_scrollBar, nullptr);
        EXPECT_EQ(g_scrollBar->position, g_config.cgGalleryPage) << saved;
        mode->Kill();
        Frame();
    }
}

TEST_F(ExtraModeTest, ThePointerFocusesTheCellUnderItAndLetsGoOutside) {
    TwentyThreeGroups();
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    g_mouseActive = 1;
    g_mouseX = 3 * 152 + 12 + 10;
    g_mouseY = 64 + 116 + 10;  // cell 8
    Frame();
    EXPECT_EQ(FocusedCell(mode), 8);
    g_mouseX = 5;
    Frame();
    EXPECT_EQ(FocusedCell(mode), -1);
    EXPECT_EQ(mode->focusIndex, 8);
    // While the scroll bar's thumb is dragged the cells stay as they are.
    host.dragging = 1;
    g_mouseX = 3 * 152 + 12 + 10;
    Frame();
    EXPECT_EQ(FocusedCell(mode), -1);
}

TEST_F(ExtraModeTest, EveryChoiceOfTheFourGalleries) {
    SetPictureGroups({{}, {1}});
    cgSeen[1] = 1;
    SetTracks({2, 3});
    bgmHeard[3] = 1;
    SetScenes({{1}, {2}});
    replaySeen[1] = 1;
    SetEventList({4, 5});
    eventStates[4] = 2;
    eventStates[5] = 1;
    struct Choice {
        int gallery, cell;
        std::string info;  // the refusal, empty when taken
        int closes, replay, event;
    } choices[] = {
        {GMODE_CG_GALLERY, 0, Text(TEXT_CG_LOCKED), 0, -1, -1},
        {GMODE_MUSIC_GALLERY, 0, Text(TEXT_MUSIC_LOCKED), 0, -1, -1},
        {GMODE_MUSIC_GALLERY, 1, "", 0, -1, -1},
        {GMODE_REPLAY_GALLERY, 0, Text(TEXT_SCENE_LOCKED), 0, -1, -1},
        {GMODE_REPLAY_GALLERY, 1, "", 1, 1, -1},
        {GMODE_EVENT_GALLERY, 0, Text(TEXT_SCENE_LOCKED), 0, -1, -1},
        {GMODE_EVENT_GALLERY, 1, "", 1, -1, 1},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(testing::Message() << std::hex << c.gallery << std::dec << " cell " << c.cell);
        g_replayScene = g_eventScene = -1;
        g_gameState.bgmA = 7;
        g_gameState.bgmALevel = 100;
        CExtraMode* mode = Open(c.gallery);
        mode->FocusAt(c.cell);
        host.calls.clear();
        Frame(INPUT_DECIDE);
        if (!c.info.empty()) {
            EXPECT_EQ(host.calls, (std::vector<std::string>{"info " + c.info + " (error)"}));
            EXPECT_EQ(mode->state, CExtraMode::INTERACTIVE);
        } else if (!c.closes) {
            EXPECT_EQ(g_gameState.bgmA, 3);  // the track plays and the screen stays
            EXPECT_EQ(mode->state, CExtraMode::INTERACTIVE);
            EXPECT_EQ(g_mode, c.gallery);
        } else {
            EXPECT_EQ(g_extraScene, 1);
            EXPECT_EQ(g_replayScene, c.replay);
            EXPECT_EQ(g_eventScene, c.event);
            EXPECT_EQ(mode->state, CExtraMode::CLOSING);
            EXPECT_TRUE(host.Called("fade to black"));
            EXPECT_EQ(g_mode, GMODE_PLAY);
            EXPECT_EQ(g_gameState.bgmA, -1);
            EXPECT_EQ(g_gameState.bgmALevel, 0);
            EXPECT_EQ(g_scrollBar, nullptr);
            EXPECT_EQ(g_titleBar, nullptr);
            EXPECT_EQ(objects[0], nullptr);
        }
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
        EXPECT_EQ(g_extraMode, nullptr);
    }
}

TEST_F(ExtraModeTest, ClosingWaitsForTheFadeToEndAndLeavesTheMusicOff) {
    TwentyThreeGroups();
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    EXPECT_TRUE(host.Called("clear history"));
    Frame(0, 0, MOUSE_PRESSED);  // the right button
    EXPECT_EQ(mode->state, CExtraMode::CLOSING);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_gameState.bgmA, -1);
    for (CCGThumbnail* cell : mode->cgCells)
        EXPECT_EQ(cell, nullptr);
    CParent fade(0, 0, 0, 0);
    g_transition = &fade;
    Frame();
    EXPECT_EQ(g_extraMode, mode);
    g_transition = nullptr;
    Frame();
    EXPECT_EQ(g_extraMode, nullptr);
}

TEST_F(ExtraModeTest, AModeKilledFromOutsideBuildsNothingAndAGoneScrollBarIsNotReached) {
    TwentyThreeGroups();
    // Killed before its first update (a cleared scene): it builds no gallery and takes no mode.
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = GMODE_MUSIC_GALLERY;
    CExtraMode* killed = new CExtraMode;
    g_objectManager->AddObject(killed, &p);
    Settle();
    killed->Kill();
    Frame();
    EXPECT_EQ(g_extraMode, nullptr);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_scrollBar, nullptr);
    // A scroll bar that goes without the gallery's closer clears its slot, so the next gallery
    // built does not reach it.
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    ASSERT_NE(g_scrollBar, nullptr);
    g_scrollBar->Kill();
    Frame();
    EXPECT_EQ(g_scrollBar, nullptr);
    mode->SwitchGallery(GMODE_MUSIC_GALLERY);
    Frame();
    EXPECT_NE(g_scrollBar, nullptr);
    EXPECT_EQ(g_mode, GMODE_MUSIC_GALLERY);
}

TEST_F(ExtraModeTest, TheViewerShowsTheGroupsPicturesInTurnAndReturns) {
    SetPictureGroups({{3, 4, 9, 6}});
    for (int v : {3, 4, 6})
        cgSeen[size_t(v)] = 1;
    for (const int before : {-1, 11}) {
        SCOPED_TRACE(before);
        CParent background(0, 0, 256, 0);
        background.id = before;
        g_visual = before < 0 ? nullptr : &background;
        CExtraMode* mode = Open(GMODE_CG_GALLERY);
        CGalleryCell* cell = mode->focus;
        ASSERT_EQ(FocusedCell(mode), 0);
        host.calls.clear();
        Frame(INPUT_DECIDE);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"visual 3", "cross-fade"}));
        EXPECT_EQ(g_mode, GMODE_CG_VIEWER);
        EXPECT_EQ(g_scrollBar, nullptr);
        EXPECT_EQ(g_titleBar, nullptr);
        EXPECT_EQ(cell->state, CGalleryCell::HIDING);
        host.calls.clear();
        Frame(INPUT_DECIDE);
        Frame(0, MOUSE_PRESSED);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"visual 4", "cross-fade", "visual 6", "cross-fade"}));
        host.calls.clear();
        Frame(INPUT_DECIDE);
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{before < 0 ? "kill visual" : "visual 11", "cross-fade"}));
        EXPECT_EQ(g_mode, GMODE_CG_GALLERY);
        EXPECT_EQ(mode->state, CExtraMode::BACK_FROM_VIEWER);
        EXPECT_NE(g_scrollBar, nullptr);
        EXPECT_NE(g_titleBar, nullptr);
        EXPECT_EQ(mode->focus, cell);  // the cells survive the viewer
        EXPECT_EQ(cell->state, CGalleryCell::FADING_IN);
        for (int i = 0; i < 16; ++i)
            Frame();
        EXPECT_EQ(mode->state, CExtraMode::INTERACTIVE);
        // Cancel returns at once.
        Frame(INPUT_DECIDE);
        host.calls.clear();
        Frame(INPUT_CANCEL);
        EXPECT_EQ(host.calls.size(), 2u);
        EXPECT_EQ(g_mode, GMODE_CG_GALLERY);
        mode->Kill();
        g_mode = GMODE_PLAY;
        Frame();
    }
}

TEST_F(ExtraModeTest, TheViewerPansUpToEightPixelsAndStopsAtThePicturesEdge) {
    SetPictureGroups({{3}});
    cgSeen[3] = 1;
    CParent background(0, 0, 256, 0);
    background.image = surfaces.Create(1200, 600, SK_TEXTURE);
    ASSERT_NE(background.image, nullptr);
    g_visual = &background;
    g_controller = &controller;
    CExtraMode* mode = Open(GMODE_CG_GALLERY);
    g_mouseX = 400;
    g_mouseY = 300;
    Frame(INPUT_DECIDE);
    ASSERT_EQ(g_mode, GMODE_CG_VIEWER);
    std::vector<int> xs;
    for (int i = 0; i < 60; ++i) {
        Frame(0, 0, 0, INPUT_RIGHT);
        xs.push_back(controller.effects.cameraX);
    }
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.begin() + 10),
              (std::vector<int>{1, 3, 6, 10, 15, 21, 28, 36, 44, 52}));
    EXPECT_EQ(xs.back(), 400);
    EXPECT_EQ(mode->panSpeedX, 8);
    Frame();
    EXPECT_EQ(mode->panSpeedX, 7);
    // The pointer at the left edge pans back; the picture is as high as the screen.
    g_mouseX = 10;
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(mode->panSpeedX, 3);
    EXPECT_EQ(controller.effects.cameraY, 0);
    // The pointer in the bottom right corner: right again, and down too (the picture has no room
    // below).
    g_mouseX = 790;
    g_mouseY = 590;
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(mode->panSpeedX, 6);
    EXPECT_EQ(mode->panSpeedY, 3);
    // Back in the gallery while panning, and the viewer opened again: it starts still, from the
    // picture's origin, and gathers speed from nothing.
    Frame(INPUT_CANCEL);
    ASSERT_EQ(g_mode, GMODE_CG_GALLERY);
    for (int i = 0; i < 16; ++i)
        Frame();
    g_mouseX = 400;
    g_mouseY = 300;
    Frame(INPUT_DECIDE);
    ASSERT_EQ(g_mode, GMODE_CG_VIEWER);
    Frame(0, 0, 0, INPUT_RIGHT);
    EXPECT_EQ(mode->panSpeedX, 1);
    EXPECT_EQ(mode->panSpeedY, 0);
    EXPECT_EQ(controller.effects.cameraX, 1);
    EXPECT_EQ(controller.effects.cameraY, 0);
    g_visual = nullptr;
    surfaces.Release(background.image);
    background.image = nullptr;
}

}  // namespace
}  // namespace menutest
