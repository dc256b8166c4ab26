// The event chart: a button for each event met with the cell of its state, the slide in and out with
// its fade, the highlight's pulse, and the page and highlight following the scroll, also out of the
// kept picture of the open page.

#include "menu/event_sheet.h"

#include "engine/draw/surface.h"
#include "menu/button.h"
#include "scene/core/system_sounds.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

constexpr uint32_t PAGE1 = 0xFF102030, PAGE2 = 0xFF302010, CURSOR = 0xFF000080;
enum { BASE = 30, EVENTS = 6, GROUP_Y = 50 };

class EventSheetTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        WritePng("EventSheet01.png", Sheet(180, 100, PAGE1));
        WritePng("EventSheet02.png", Sheet(180, 100, PAGE2));
        WritePng("EventSheetCursor.png", Sheet(180, 4, CURSOR));
        // The bar is a bitmap in the game; the cache finds the member by its name only.
        WriteAni("EventSheetButton.ani",
                 OnePerSprite("Button.png", {{0, 0, 10, 10, 0, 0, 0}, {10, 0, 10, 10, 0, 0, 0}}));
        Mount();
        std::rename(dir.file("system/EventSheetCursor.png").c_str(),
                    dir.file("system/EventSheetCursor.bmp").c_str());
        Mount();
        records = {{0, 0, 1, 10, 10}, {1, 0, 1, 40, 10}, {2, 0, 1, 10, 60}};
        g_eventSheetTable = records.data();
        g_tableRecords[TABLE_EVENTSHEET] = int(records.size());
        g_system.eventSheetCount = int(records.size());
        g_system.eventSheetButtonBase = BASE;
        for (int i = 0; i < 3; ++i) {
            ButtonEntry& e = Entry(BASE + i, BTN_EVENTSHEET, records[size_t(i)].x, records[size_t(i)].y, -1,
                                   "EventSheetButton.ani");
            e.cellNormal = -1;
        }
        states = {1, 0, 2, 0, 0, 0};
        g_eventStates = states.data();
        g_system.eventCount = EVENTS;
        groups.assign(2, EventGroupRecord{});
        groups[1].values[0] = GROUP_Y;
        g_eventGroupTable = groups.data();
        g_tableRecords[TABLE_EVENTGROUP] = 2;
        g_config = ConfigBlock{};
        g_redraw = 0;
    }
    void TearDown() override {
        g_eventSheetTable = nullptr;
        g_eventGroupTable = nullptr;
        g_eventStates = nullptr;
        for (int32_t& records_ : g_tableRecords)
            records_ = 0;
        MenuTest::TearDown();
    }
    CEventSheet* MakeSheet() {
        CEventSheet* sheet = new CEventSheet;
        g_objectManager->AddObject(sheet, nullptr);
        Settle();
        return sheet;
    }
    void Open(CEventSheet* sheet) {
        sheet->CreateButtons(1);
        Settle();
        while (sheet->state != CEventSheet::OPEN)
            Step();
    }
    void DrawSheet(CEventSheet* sheet) {
        frame.FillRect(0, 0, W, H, 0, DM_COPY, 0);
        sheet->Draw(&frame);
        g_redraw = 0;
    }

    std::vector<EventSheetRecord> records;
    std::vector<int32_t> states;
    std::vector<EventGroupRecord> groups;
};

TEST_F(EventSheetTest, EventsMetGetAButtonWithTheCellOfTheirState) {
    CEventSheet* sheet = MakeSheet();
    EXPECT_EQ(sheet->pageHeight, 200);
    sheet->CreateButtons(1);
    Settle();
    ASSERT_NE(objects[BASE], nullptr);
    EXPECT_EQ(objects[BASE + 1], nullptr);  // not met: the slot stays empty
    ASSERT_NE(objects[BASE + 2], nullptr);
    EXPECT_EQ(objects[BASE]->animeRow, 0);      // state 1: the record's first cell
    EXPECT_EQ(objects[BASE + 2]->animeRow, 1);  // state 2: its other cell
    EXPECT_EQ(static_cast<CButton*>(objects[BASE])->parent, sheet);
    sheet->Close();
    EXPECT_EQ(objects[BASE], nullptr);
    EXPECT_EQ(objects[BASE + 2], nullptr);
    EXPECT_EQ(sheet->state, CEventSheet::SLIDING_OUT);
}

TEST_F(EventSheetTest, SlidesInOverEightUpdatesOrAtOnceAndPulsesItsHighlight) {
    CEventSheet* sheet = MakeSheet();
    sheet->CreateButtons(1);
    std::vector<int> xs, alphas;
    while (sheet->state == CEventSheet::SLIDING_IN) {
        Step();
        xs.push_back(sheet->x);
        alphas.push_back(sheet->alpha);
    }
    EXPECT_EQ(xs, (std::vector<int>{-42, -36, -30, -24, -18, -12, -6, 0}));
    EXPECT_EQ(alphas.front(), 32);
    EXPECT_EQ(alphas.back(), 256);
    // Open: 0 -> 128 -> 0 by 2.
    std::vector<int> pulse;
    for (int i = 0; i < 130; ++i) {
        Step();
        pulse.push_back(sheet->cursorPulse);
    }
    EXPECT_EQ(pulse[0], 2);
    EXPECT_EQ(pulse[63], 128);
    EXPECT_EQ(pulse[64], 126);
    EXPECT_EQ(pulse[127], 0);
    EXPECT_EQ(pulse[128], 2);
    sheet->Close();
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(sheet->state, CEventSheet::CLOSED);
    EXPECT_EQ(sheet->x, -48);

    g_config.instantSlides = 1;
    sheet->CreateButtons(1);
    Step();
    EXPECT_EQ(sheet->state, CEventSheet::OPEN);
}

TEST_F(EventSheetTest, PageAndHighlightFollowTheScrollAlsoFromTheKeptPicture) {
    CEventSheet* sheet = MakeSheet();
    Open(sheet);
    for (int i = 0; i < 32; ++i)
        Step();  // the pulse at 64
    ASSERT_EQ(sheet->cursorPulse, 64);
    // A pending redraw draws directly and keeps nothing.
    g_redraw = 3;
    sheet->Draw(&frame);
    EXPECT_EQ(sheet->cacheValid, 0);
    g_redraw = 0;
    const uint32_t lit = 0x102030 + (0x80 * 64 / 256);
    // Drawn directly, then from the kept picture: the same frame, the bar at 35 + 50.
    for (int pass = 0; pass < 2; ++pass) {
        DrawSheet(sheet);
        EXPECT_EQ(sheet->cacheValid, 1);
        EXPECT_EQ(Pixel(5, 85), lit) << pass;
        EXPECT_EQ(Pixel(5, 84), 0x102030u) << pass;
        EXPECT_EQ(Pixel(5, 30), 0u) << pass;   // above the strip
        EXPECT_EQ(Pixel(5, 105), 0u) << pass;  // below it
    }
    // Scrolled by 40: the second picture from y 95, the bar at 45.
    g_config.eventSheetScroll = 40;
    sheet->Refresh();
    DrawSheet(sheet);
    EXPECT_EQ(Pixel(5, 45), lit);
    EXPECT_EQ(Pixel(5, 94), 0x102030u);
    EXPECT_EQ(Pixel(5, 95), 0x302010u);
    DrawSheet(sheet);
    EXPECT_EQ(Pixel(5, 95), 0x302010u);
}

}  // namespace
}  // namespace menutest
