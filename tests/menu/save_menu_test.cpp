// The save panels: the slide in and out frame by frame, the collapsed panels following the save bar,
// the texts' layout on the panel (the empty-slot notice counted in code-page bytes, a speaker outside
// the characters in the default colour, hidden texts), the slot numbers and their digits, the mark's
// background, the new badge and the cached composition.

#include <cstring>
#include <string>
#include <vector>

#include "game/data/edition.h"
#include "game/data/save_file.h"
#include "menu/save_bar.h"
#include "menu/save_menu.h"
#include "platform/codepage.h"
#include "scene/core/input_poll.h"
#include "scene/text/string.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

constexpr int PANEL_W = 160, PANEL_H = 30, DIGIT = 4;
constexpr uint32_t BACK_NORMAL = 0xFF102030, BACK_MARKED = 0xFF304050;

class SaveMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        platform::SetCodePage(platform::kCodePage932);
        // The background: animation 0 normal, 1 marked.
        ani::Picture back = Sheet(2 * PANEL_W, PANEL_H, BACK_NORMAL);
        for (int y = 0; y < PANEL_H; ++y)
            for (int x = PANEL_W; x < 2 * PANEL_W; ++x)
                back.pixels[size_t(y) * back.width + x] = BACK_MARKED;
        WritePng("SaveMenu.png", back);
        WriteAni("SaveMenu.ani", OnePerSprite("SaveMenu.png", {{0, 0, PANEL_W, PANEL_H, 0, 0, 0},
                                                               {PANEL_W, 0, PANEL_W, PANEL_H, 0, 0, 0}}));
        // The digits: a cell of its own colour each; animation 0 the manual digits (tick d shows d), 1
        // the auto digits, 2 the auto prefix.
        digits = ani::GridSheet(10, 3, DIGIT, DIGIT);
        WritePng("SaveMenuNo.png", digits);
        ani::Anime numbers;
        numbers.sheet = "SaveMenuNo.png";
        for (int cell = 0; cell < 21; ++cell)
            numbers.sprites.push_back({(cell % 10) * DIGIT, (cell / 10) * DIGIT, DIGIT, DIGIT, 0, 0, 0});
        for (int row = 0; row < 2; ++row) {
            numbers.animations.emplace_back();
            for (int d = 0; d < 10; ++d)
                numbers.animations.back().push_back(ani::Frame{row * 10 + d, 1});
        }
        numbers.animations.push_back({ani::Frame{20, 1}});
        WriteAni("SaveMenuNo.ani", numbers);
        // The badge: rows 0 and 1, three ticks each.
        WritePng("NewIcon.png", Sheet(8, 8, 0xFFFFFFFF));
        ani::Anime badge = OnePerSprite("NewIcon.png", {{0, 0, 8, 8, 0, 0, 0}});
        badge.animations = {{ani::Frame{0, 3}}, {ani::Frame{0, 3}}};
        WriteAni("NewIcon.ani", badge);
        Mount();
        LoadSystemAnimes();
        g_systemAnimes[SYSANIME_SAVEMENU] = animes->Get(systemPack, "SaveMenu.ani", SK_TEXTURE);
        g_systemAnimes[SYSANIME_SAVEMENU_NO] = animes->Get(systemPack, "SaveMenuNo.ani", SK_TEXTURE);
        g_systemAnimes[SYSANIME_NEWICON] = animes->Get(systemPack, "NewIcon.ani", SK_TEXTURE);
        ASSERT_NE(g_systemAnimes[SYSANIME_SAVEMENU_NO], nullptr);

        g_config = ConfigBlock{};
        g_config.lastSavedSlot = -1;
        g_mode = GMODE_SAVEMENU;
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{12, 12, 0, 0};
        g_system.fontPresets[9] = FontPreset{20, 20, 0, 0};
        g_system.fontPresets[12] = FontPreset{24, 22, 0, 0};
        g_system.fontPresets[13] = FontPreset{16, 14, 0, 0};
        g_system.charCount = 2;
        g_charColours = colours;
        for (SaveHeader& header : g_saveHeaders)
            ClearSaveHeader(header);
        for (int i = 0; i < CSaveMenu::PANELS; ++i)
            Entry(CSaveMenu::FIRST_ID + i, BTN_SAVESLOT, 0, 35 + i * PANEL_H, -1, "");
        controller = FakeController{};
        g_controller = &controller;
        bar.x = W - BAR;
        g_saveBar = &bar;
    }
    void TearDown() override {
        g_saveBar = nullptr;
        g_charColours = nullptr;
        MenuTest::TearDown();
    }

    void MakePanels() {
        for (int i = 0; i < CSaveMenu::PANELS; ++i) {
            ObjectParams p;
            p.word[ObjectParams::WORD_ID] = i;
            panels[i] = static_cast<CSaveMenu*>(g_objectManager->AddObject(new CSaveMenu, &p));
            objects[size_t(CSaveMenu::FIRST_ID + i)] = panels[i];
        }
        Settle();
    }
    uint32_t DigitColour(int cell) const {
        return digits.pixels[size_t((cell / 10) * DIGIT) * digits.width + (cell % 10) * DIGIT] & 0xFFFFFF;
    }

    CSaveBar bar;  // where the collapsed panels stand; never updated
    FakeController controller;
    CSaveMenu* panels[CSaveMenu::PANELS] = {};
    ani::Picture digits;
    int32_t colours[2] = {0x102030, 0x00FF00};
};

TEST_F(SaveMenuTest, PanelsSlideInOneAfterAnotherAndBackFrameByFrame) {
    MakePanels();
    for (CSaveMenu* panel : panels) {
        EXPECT_EQ(panel->x, W - BAR);
        EXPECT_EQ(panel->state, CSaveMenu::COLLAPSED);
    }
    EXPECT_EQ(panels[3]->y, 35 + 3 * PANEL_H);
    EXPECT_EQ(panels[3]->panelWidth, PANEL_W);
    for (CSaveMenu* panel : panels)
        panel->StartAppear();
    EXPECT_EQ(panels[0]->state, CSaveMenu::SLIDING_IN);
    EXPECT_EQ(panels[1]->state, CSaveMenu::WAITING);
    // Panel 0's eased slide of 12 frames from beside the bar to the left edge (W 200, bar 20):
    // x = 200 - 180 * value / 78 - 20 with value 12, 23, 33, ... 78.
    const int slide[12] = {153, 127, 104, 84, 65, 49, 35, 24, 14, 7, 3, 0};
    for (int update = 1; update <= 22; ++update) {
        Step();
        if (update <= 12) {
            EXPECT_EQ(panels[0]->x, slide[update - 1]) << "update " << update;
        }
        for (int i = 1; i < CSaveMenu::PANELS; ++i) {
            // Panel i counts its delay for i updates, starts on update i + 1 and slides on i + 2 .. i + 13.
            const int expected = update <= i       ? CSaveMenu::WAITING
                                 : update < i + 13 ? CSaveMenu::SLIDING_IN
                                                   : CSaveMenu::OPEN;
            EXPECT_EQ(panels[i]->state, expected) << "panel " << i << " update " << update;
            if (update == i + 1) {
                EXPECT_EQ(panels[i]->x, W - BAR) << "no move on its first sliding update";
            }
            if (update >= i + 2 && update <= i + 13) {
                EXPECT_EQ(panels[i]->x, slide[update - i - 2]);
            }
        }
    }
    for (CSaveMenu* panel : panels)
        EXPECT_EQ(panel->x, 0);

    for (CSaveMenu* panel : panels)
        panel->Close();
    // Out: x = the bar's x - value * 200 / 78 with value 66, 55, ... 0.
    const int out[12] = {11, 39, 65, 88, 109, 127, 142, 155, 165, 173, 178, 180};
    for (int update = 1; update <= 12; ++update) {
        Step();
        EXPECT_EQ(panels[5]->x, out[update - 1]) << "update " << update;
        EXPECT_EQ(panels[5]->state, update < 12 ? CSaveMenu::SLIDING_OUT : CSaveMenu::COLLAPSED);
    }
}

TEST_F(SaveMenuTest, InstantSlidesOpenAndCloseAtOnceAndCollapsedPanelsFollowTheBar) {
    MakePanels();
    g_config.instantSlides = 1;
    for (CSaveMenu* panel : panels)
        panel->StartAppear();
    for (CSaveMenu* panel : panels) {
        EXPECT_EQ(panel->state, CSaveMenu::OPEN);
        EXPECT_EQ(panel->x, 0);
    }
    panels[0]->Close();
    EXPECT_EQ(panels[0]->state, CSaveMenu::COLLAPSED);
    EXPECT_EQ(panels[0]->x, W);

    g_config.instantSlides = 0;
    g_mode = GMODE_PLAY;
    Step();
    EXPECT_EQ(panels[0]->x, W - 5) << "5 pixels a frame toward the bar";
    Step();
    Step();
    Step();
    EXPECT_EQ(panels[0]->x, W - BAR);
    Step();
    EXPECT_EQ(panels[0]->x, W - BAR) << "resting beside the bar";
    // In the settings the panels leave the screen, and never come back while it is open.
    g_mode = GMODE_CONFIG;
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(panels[0]->x, W);
    bar.x = 0;
    Step();
    EXPECT_EQ(panels[0]->x, W);
}

TEST_F(SaveMenuTest, TextsAreLaidOutByTheirBytesAndTheSystemRecordsPositions) {
    g_system.screenWidth = 800;
    g_system.barSize = 40;
    g_system.slotCounterPos = 60;
    g_system.slotTextPos = 150;
    g_system.slotDatePos = 560;
    char scratch[2][64];
    PanelText texts[3];

    // The empty slot's notice is 22 bytes of the code page (not its UTF-8 length), centred between the
    // bars at half the preset's full-width cell per byte.
    ASSERT_EQ(LayOutPanelTexts(nullptr, 60, scratch, texts), 1);
    EXPECT_STREQ(texts[0].text, GetEdition().Text(TEXT_NO_DATA));
    EXPECT_EQ(std::strlen(texts[0].text), 22u);
    EXPECT_EQ(texts[0].x, 40 + (800 - 80 - 22 * 20 / 2) / 2);
    EXPECT_EQ(texts[0].y, (60 - 20) / 2);
    EXPECT_EQ(texts[0].colour, 0xFF6000u);

    SaveHeader header{};
    header.saveSpeaker = 1;
    header.gameMonth = 3;
    header.gameDay = 14;
    std::strcpy(header.summary, "A summary");
    const int32_t at[6] = {2026, 7, 5, 9, 3, 1};
    std::memcpy(header.savedAt, at, sizeof at);
    ASSERT_EQ(LayOutPanelTexts(&header, 60, scratch, texts), 3);
    EXPECT_STREQ(texts[0].text, "3/14");
    EXPECT_EQ(texts[0].x, 60 + (6 - 4) * 24 / 4);
    EXPECT_EQ(texts[0].y, (60 - 22) / 2);
    EXPECT_EQ(texts[0].colour, 0x00FFFFu);
    EXPECT_STREQ(texts[1].text, "A summary");
    EXPECT_EQ(texts[1].x, 150);
    EXPECT_EQ(texts[1].colour, 0x00FF00u) << "the speaker's colour";
    EXPECT_STREQ(texts[2].text, "2026/07/05 09:03:01");
    EXPECT_EQ(texts[2].x, 560);
    EXPECT_EQ(texts[2].y, (60 - 14) / 2);
    EXPECT_EQ(texts[2].style, TS_SLOT_DATE);

    // Before the story's calendar starts the date is the edition's dash (two bytes); a speaker that
    // the characters do not have shows the default colour.
    header.gameMonth = 0;
    header.saveSpeaker = 7;
    ASSERT_EQ(LayOutPanelTexts(&header, 60, scratch, texts), 3);
    EXPECT_STREQ(texts[0].text, GetEdition().Char(CHAR_DASH));
    EXPECT_EQ(texts[0].x, 60 + (6 - 2) * 24 / 4);
    EXPECT_EQ(texts[1].colour, 0xFFFFFFu);

    // A negative position hides its text.
    g_system.slotCounterPos = -1;
    g_system.slotDatePos = -1;
    ASSERT_EQ(LayOutPanelTexts(&header, 60, scratch, texts), 1);
    EXPECT_STREQ(texts[0].text, "A summary");
}

TEST_F(SaveMenuTest, SlotNumbersAndTheMarksBackground) {
    MakePanels();
    struct Case {
        int page, panel;
        std::vector<std::vector<int>> cells;  // {cell, dx, dy}
    } cases[] = {
        {0, 6, {{7, 15, 25}}},                                // number 7: one digit
        {0, 9, {{1, 10, 25}, {0, 19, 25}}},                   // number 10
        {95, 3, {{9, 10, 25}, {9, 19, 25}}},                  // number 99, the last manual slot
        {95, 4, {{20, 15, 19}, {11, 15, 33}}},                // auto slot 1: the prefix and digit 1
        {99, 9, {{20, 15, 19}, {11, 10, 33}, {10, 19, 33}}},  // auto slot 10: two digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 100 + c.panel);
        g_config.savePage = c.page;
        CSaveMenu* panel = panels[c.panel];
        panel->x = 10;
        panel->y = 20;
        frame.Clear();
        panel->Draw(&frame);
        for (const std::vector<int>& cell : c.cells)
            EXPECT_EQ(Pixel(10 + cell[1], 20 + cell[2]), DigitColour(cell[0]));
    }
    // The mark chooses the background, collapsed too.
    g_config.savePage = 0;
    CSaveMenu* panel = panels[2];
    panel->x = 10;
    frame.Clear();
    panel->Draw(&frame);
    EXPECT_EQ(Pixel(10 + 100, panel->y + 2), BACK_NORMAL & 0xFFFFFF);
    g_config.slotMarks[2] = 1;
    frame.Clear();
    panel->Draw(&frame);
    EXPECT_EQ(Pixel(10 + 100, panel->y + 2), BACK_MARKED & 0xFFFFFF);
}

TEST_F(SaveMenuTest, TheBadgeStandsOnTheLastSavedSlotOnlyWhileItsPanelRests) {
    MakePanels();
    g_config.lastSavedSlot = 2;
    g_mode = GMODE_PLAY;
    Step();
    CNewIcon* badge = panels[2]->newIcon;
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(panels[1]->newIcon, nullptr);
    Settle();
    EXPECT_EQ(badge->x, W - BAR - 4);
    EXPECT_EQ(badge->animeRow, 0);
    // Its fade of 8 frames, then the bob: a pixel every 6 frames, three down and back.
    const int y0 = badge->y;
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(badge->state, CNewIcon::BOBBING);
    EXPECT_EQ(badge->value, 36);
    for (int i = 0; i < 18; ++i)
        Step();
    EXPECT_EQ(badge->y, y0 + 3);
    for (int i = 0; i < 18; ++i)
        Step();
    EXPECT_EQ(badge->y, y0);

    // Opening: the moving panel closes its badge; at rest on the left a new one stands on row 1.
    g_mode = GMODE_SAVEMENU;
    for (CSaveMenu* panel : panels)
        panel->StartAppear();
    Step();
    EXPECT_EQ(panels[2]->newIcon, nullptr);
    EXPECT_EQ(badge->state, CNewIcon::CLOSING);
    for (int i = 0; i < 30; ++i)
        Step();
    ASSERT_NE(panels[2]->newIcon, nullptr);
    EXPECT_EQ(panels[2]->newIcon->x, 28);
    EXPECT_EQ(panels[2]->newIcon->animeRow, 1);
    // Another page: the slot is no longer shown there.
    g_config.savePage = 1;
    Step();
    EXPECT_EQ(panels[2]->newIcon, nullptr);
    ASSERT_NE(panels[1]->newIcon, nullptr);
}

// The badge eases in over eight updates (value 8, 15, 21, 26, 30, 33, 35, 36 of 36), bobs while
// shown, and once closed eases out over eight more before it is gone; closed while still coming in,
// it goes at once.
TEST_F(SaveMenuTest, TheBadgeEasesInAndOutOverEightUpdatesEach) {
    auto badgeAt = [](int px, int py) {
        ObjectParams p;
        p.word[ObjectParams::WORD_X] = px;
        p.word[ObjectParams::WORD_Y] = py;
        return static_cast<CNewIcon*>(g_objectManager->AddObject(new CNewIcon, &p));
    };
    auto badges = [] { return g_objectManager->GetLayer(CNewIcon::LAYER)->GetCount(); };
    CNewIcon* badge = badgeAt(50, 60);
    Settle();
    EXPECT_EQ(badge->state, CNewIcon::APPEARING);
    EXPECT_EQ(badge->value, 0);
    EXPECT_EQ(badge->total, 36);
    for (int value : {8, 15, 21, 26, 30, 33, 35, 36}) {
        Step();
        EXPECT_EQ(badge->value, value);
    }
    EXPECT_EQ(badge->state, CNewIcon::BOBBING);
    for (int i = 0; i < 6; ++i)
        Step();
    EXPECT_EQ(badge->y, 61) << "a pixel down after six frames";
    badge->Close();
    EXPECT_EQ(badge->state, CNewIcon::CLOSING);
    EXPECT_EQ(badge->value, 36);
    for (int value : {28, 21, 15, 10, 6, 3, 1}) {
        Step();
        EXPECT_EQ(badge->value, value);
        EXPECT_EQ(badge->y, 61) << "no bob while closing";
    }
    EXPECT_EQ(badges(), 1);
    Step();
    EXPECT_EQ(badges(), 0);

    CNewIcon* early = badgeAt(50, 60);
    Settle();
    Step();
    early->Close();
    Settle();
    EXPECT_EQ(badges(), 0) << "closed while appearing: gone at once";
}

TEST_F(SaveMenuTest, AnOpenPanelIsComposedOnceUntilARedrawOrTheGlow) {
    MakePanels();
    CSaveMenu* panel = panels[0];
    g_config.instantSlides = 1;
    panel->StartAppear();
    frame.Clear();
    panel->Draw(&frame);
    EXPECT_EQ(panel->cacheValid, 1);
    // What the cache holds is drawn, even when the slot's mark changed behind it.
    g_config.slotMarks[0] = 1;
    frame.Clear();
    panel->Draw(&frame);
    EXPECT_EQ(Pixel(100, panel->y + 2), BACK_NORMAL & 0xFFFFFF);
    g_redraw = 1;
    frame.Clear();
    panel->Draw(&frame);
    g_redraw = 0;
    EXPECT_EQ(panel->cacheValid, 0);
    EXPECT_EQ(Pixel(100, panel->y + 2), BACK_MARKED & 0xFFFFFF);
    // The glow composes afresh every frame.
    panel->OnMouseEnter();
    Step();
    frame.Clear();
    panel->Draw(&frame);
    EXPECT_EQ(panel->cacheValid, 0);
    // The hit test ends at the screen's edge.
    EXPECT_TRUE(panel->HitTest(5, panel->y + 1));
    panel->x = W - 10;
    EXPECT_FALSE(panel->HitTest(W, panel->y + 1));
}

}  // namespace
}  // namespace menutest
