// The gallery cells: their lock rules as one table over the four galleries, the picture cycle of a
// group (also of one without a single picture seen), the fade and glow machine, and the event row's
// chip above or below the row.

#include "menu/gallery_cells.h"

#include <algorithm>
#include <string>

#include "engine/draw/memory_surface.h"
#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "tests/menu/gallery_fixture.h"
#include "tools/pac/pac_writer.h"

namespace menutest {
namespace {

class GalleryCellsTest : public GalleryTest {};

TEST_F(GalleryCellsTest, LockRulesOfTheFourGalleries) {
    // Pictures: group 0 three of five seen, 1 none seen, 2 lists a record the table lacks and one
    // with an overlay, 3 lies in the reserve (no record).
    SetPictureGroups({{1, 2, 3, 4, 6}, {7, 8}, {99, -1, 5}}, 1);
    for (int v : {1, 3, 6, 5})
        cgSeen[size_t(v)] = 1;
    // Scenes: 0 replayed, 1 not replayed (its record lists pictures), 2 in the reserve.
    SetScenes({{10, -1, 11}, {12}, {13}}, 1);
    replaySeen[0] = 1;
    replaySeen[2] = 1;
    // Music: slot 0 heard, 1 never heard, 2 names a track beyond the heard flags.
    SetTracks({4, 5, 77});
    bgmHeard[4] = 1;
    bgmHeard[5] = 0;
    // Events: slot 0 state 1, 1 state 2, 2 not met, 3 names an event beyond the table.
    SetEventList({6, 7, 8, 500});
    eventStates[6] = 1;
    eventStates[7] = 2;
    events[6].chars[0] = 3;

    struct Case {
        int mode, page, index;
        int valid, count;  // count: small pictures (grids); heard or unlocked (lists)
        int row;           // the title's animation row when heard or unlocked
    } cases[] = {
        {GMODE_CG_GALLERY, 0, 0, 1, 3, 0},     {GMODE_CG_GALLERY, 0, 1, 1, 0, 0},
        {GMODE_CG_GALLERY, 0, 2, 1, 1, 0},     {GMODE_CG_GALLERY, 0, 3, 1, 0, 0},
        {GMODE_CG_GALLERY, 0, 4, 0, 0, 0},     {GMODE_CG_GALLERY, 1, 0, 0, 0, 0},
        {GMODE_REPLAY_GALLERY, 0, 0, 1, 2, 0}, {GMODE_REPLAY_GALLERY, 0, 1, 1, 0, 0},
        {GMODE_REPLAY_GALLERY, 0, 2, 0, 0, 0}, {GMODE_MUSIC_GALLERY, 0, 0, 1, 1, 4},
        {GMODE_MUSIC_GALLERY, 0, 1, 1, 0, 0},  {GMODE_MUSIC_GALLERY, 0, 2, 1, 0, 0},
        {GMODE_MUSIC_GALLERY, 0, 3, 0, 0, 0},  {GMODE_MUSIC_GALLERY, 1, 1, 0, 0, 0},
        {GMODE_EVENT_GALLERY, 0, 0, 1, 1, 6},  {GMODE_EVENT_GALLERY, 0, 1, 1, 0, 0},
        {GMODE_EVENT_GALLERY, 0, 2, 1, 0, 0},  {GMODE_EVENT_GALLERY, 0, 3, 1, 0, 0},
        {GMODE_EVENT_GALLERY, 0, 4, 0, 0, 0},  {GMODE_EVENT_GALLERY, 1, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode << std::dec << " page " << c.page
                                        << " cell " << c.index);
        g_mode = c.mode;
        g_config.cgGalleryPage = g_config.replayGalleryPage = 0;
        g_config.musicGalleryPage = g_config.eventGalleryPage = 0;
        (c.mode == GMODE_MUSIC_GALLERY   ? g_config.musicGalleryPage
         : c.mode == GMODE_EVENT_GALLERY ? g_config.eventGalleryPage
         : c.mode == GMODE_CG_GALLERY    ? g_config.cgGalleryPage
                                         : g_config.replayGalleryPage) = c.page;
        CGalleryCell* cell = nullptr;
        int count = 0;
        if (c.mode == GMODE_CG_GALLERY || c.mode == GMODE_REPLAY_GALLERY) {
            CCGThumbnail* grid = MakeCell<CCGThumbnail>(c.index, 100, 100);
            count = grid->Count();
            cell = grid;
        } else if (c.mode == GMODE_MUSIC_GALLERY) {
            CBGMThumbnail* row = MakeCell<CBGMThumbnail>(c.index, 100, 100);
            count = row->heard;
            cell = row;
        } else {
            CEventThumbnail* row = MakeCell<CEventThumbnail>(c.index, 100, 100);
            count = row->unlocked;
            cell = row;
            if (row->unlocked) {
                EXPECT_EQ(row->firstCharacter, 3);
            }
        }
        EXPECT_EQ(cell->valid, c.valid);
        EXPECT_EQ(count, c.count);
        if (c.row) {
            EXPECT_EQ(cell->animeRow, c.row);
        }
        // Only a cell on an entry can be hit.
        EXPECT_EQ(cell->HitTest(110, 110), c.valid);
        cell->Kill();
        Settle();
    }
}

TEST_F(GalleryCellsTest, PicturesOfAGroupAreTheSeenOnesWithTheirThumbnails) {
    SetPictureGroups({{1, 2, 5, 4}});
    for (int v : {2, 5, 4})
        cgSeen[size_t(v)] = 1;
    g_mode = GMODE_CG_GALLERY;
    CCGThumbnail* cell = MakeCell<CCGThumbnail>(0, 100, 100);
    ASSERT_EQ(cell->Count(), 3);
    EXPECT_EQ(cell->visuals[0], 2);
    EXPECT_EQ(cell->visuals[1], 5);
    EXPECT_EQ(cell->visuals[2], 4);
    // Visual 5 has an overlay: its thumbnail is named after it.
    ASSERT_NE(cell->thumbs[1], nullptr);
    EXPECT_EQ(cell->thumbs[1]->GetPixel(0, 0) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(cell->thumbs[0]->GetPixel(0, 0) & 0xFFFFFFu, 3u);
}

TEST_F(GalleryCellsTest, AGroupCyclesItsPicturesEvery64UpdatesAndOneWithoutPicturesStays) {
    SetPictureGroups({{1, 2, 3, 4, 6}, {7}});
    for (int v : {1, 3, 6})
        cgSeen[size_t(v)] = 1;
    g_mode = GMODE_CG_GALLERY;
    CCGThumbnail* three = MakeCell<CCGThumbnail>(0, 100, 100);
    CCGThumbnail* none = MakeCell<CCGThumbnail>(1, 300, 100);
    // Cell 0 starts its count at 20, cell 1 at 19: each changes 44 and 45 updates in.
    std::vector<int> changes;
    for (int update = 1; update <= 44 + 3 * 64; ++update) {
        const int before = three->current;
        Step();
        if (three->current != before) changes.push_back(update);
        EXPECT_EQ(none->current, 0);  // no division by a count of 0
    }
    EXPECT_EQ(changes, (std::vector<int>{44, 108, 172, 236}));
    EXPECT_EQ(three->current, 1);  // 0, 1, 2, back to 0, 1
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->valid, 1);
}

TEST_F(GalleryCellsTest, FadesInGlowsWhileFocusedHidesAndCloses) {
    SetTracks({1});
    g_system.highlightColour[0] = g_system.highlightColour[1] = g_system.highlightColour[2] = 255;
    CBGMThumbnail* row = MakeCell<CBGMThumbnail>(0, 100, 100);
    for (int i = 1; i <= 7; ++i) {
        Step();
        EXPECT_EQ(row->state, CGalleryCell::FADING_IN);
        EXPECT_EQ(row->value, 32 * i);
    }
    Step();
    EXPECT_EQ(row->state, CGalleryCell::SHOWN);
    EXPECT_EQ(row->value, 0);
    row->OnMouseEnter();
    for (int i = 0; i < 6; ++i)
        Step();
    EXPECT_EQ(row->value, 192);
    EXPECT_EQ(row->glowColour, 0xC0C0C0u);
    Step();
    EXPECT_EQ(row->pulse, 4);
    row->Hide();
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(row->state, CGalleryCell::HIDDEN);
    row->Show();
    EXPECT_EQ(row->state, CGalleryCell::FADING_IN);
    row->Close();
    for (int i = 0; i < 7; ++i)
        Step();
    EXPECT_EQ(row->dead, 0);
    g_objectManager->UpdateAll();
    EXPECT_EQ(row->dead, 1);
    Settle();
}

// The rows' titles and icons as they reach the screen: a row shows the title of its own track or
// event, and an event row the icon of its own first character, only when heard or unlocked; a locked
// row shows its bare picture, whatever it showed before.
TEST_F(GalleryCellsTest, ALockedRowDrawsNeitherTitleNorIconAndAnOpenOneItsOwn) {
    // Ten titles (animation r a 20 x 10 patch centred on the point) and four icons (an 8 x 3 patch
    // from the point), each animation in a colour of its own.
    auto title = [](int r) { return 0xFF000000u | uint32_t(0x10 * (r + 1)) << 8; };
    auto icon = [](int c) { return 0xFF000000u | uint32_t(0x30 * (c + 1)); };
    auto patches = [&](const std::string& name, int count, int w, int h, bool centred, auto colour) {
        ani::Picture sheet = Sheet(w * count, h, 0);
        std::vector<ani::Sprite> sprites;
        for (int k = 0; k < count; ++k) {
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px)
                    sheet.pixels[size_t(py) * size_t(w * count) + size_t(k * w + px)] = colour(k);
            sprites.push_back({k * w, 0, w, h, centred ? w / 2 : 0, centred ? h / 2 : 0, 0});
        }
        WritePng(name + ".png", sheet);
        WriteAni(name + ".ani", OnePerSprite(name + ".png", sprites));
    };
    patches("ExtraModeBGMName", 10, 20, 10, true, title);
    patches("ExtraModeEventName", 10, 20, 10, true, title);
    patches("ExtraModeEventIcon", 4, 8, 3, false, icon);
    Mount();
    SetTracks({4, 5});
    bgmHeard[4] = 1;
    // Events: 6 unlocked with character 3 first, 7 met (state 2), 8 not met, 9 unlocked without one.
    SetEventList({6, 7, 8, 9});
    eventStates[6] = eventStates[9] = 1;
    eventStates[7] = 2;
    events[6].chars[0] = 3;
    events[7].chars[0] = 2;
    events[9].chars[0] = 0;
    const uint32_t musicRow = 0x203040, eventRow = 0x402030;
    const struct {
        const char* name;
        bool music;
        int index;
        uint32_t centre, iconSpot;  // at the picture's centre and at (40, 33) + 1 within the row
    } rows[] = {
        {"a heard track", true, 0, title(4) & 0xFFFFFF, musicRow},
        {"a track never heard", true, 1, musicRow, musicRow},
        {"an unlocked event", false, 0, title(6) & 0xFFFFFF, icon(2) & 0xFFFFFF},
        {"an event met but locked", false, 1, eventRow, eventRow},
        {"an event not met", false, 2, eventRow, eventRow},
        {"an unlocked event without a character", false, 3, title(9) & 0xFFFFFF, eventRow},
    };
    CMemorySurface screen;
    ASSERT_TRUE(screen.Create(SW, SH, SK_TEXTURE));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        g_mode = r.music ? GMODE_MUSIC_GALLERY : GMODE_EVENT_GALLERY;
        CGalleryCell* cell = r.music ? static_cast<CGalleryCell*>(MakeCell<CBGMThumbnail>(r.index, 20, 100))
                                     : MakeCell<CEventThumbnail>(r.index, 20, 100);
        // A row that showed another entry before keeps nothing of it once it shows a locked one.
        cell->animeRow = 1;
        cell->Refresh();
        for (int i = 0; i < 8; ++i)
            Step();
        ASSERT_EQ(cell->state, CGalleryCell::SHOWN);
        screen.Clear();
        cell->Draw(&screen);
        EXPECT_EQ(screen.GetPixel(20 + 180, 100 + 18) & 0xFFFFFF, r.centre);
        EXPECT_EQ(screen.GetPixel(20 + 41, 100 + 34) & 0xFFFFFF, r.iconSpot);
        EXPECT_EQ(screen.GetPixel(20 + 300, 100 + 5) & 0xFFFFFF, r.music ? musicRow : eventRow);
        cell->Kill();
        Settle();
    }
}

TEST_F(GalleryCellsTest, AnEventRowOpensItsChipAboveOrBelowAndFollowsTheList) {
    SetEventList({6, 7, 8});
    eventStates[6] = eventStates[8] = 1;
    g_mode = GMODE_EVENT_GALLERY;
    CEventThumbnail* low = MakeCell<CEventThumbnail>(0, 20, 300);
    CEventThumbnail* high = MakeCell<CEventThumbnail>(0, 20, 100);
    low->OnMouseEnter();
    high->OnMouseEnter();
    EXPECT_TRUE(host.Called("chip 6 at 200,298 above"));
    EXPECT_TRUE(host.Called("chip 6 at 200,138 below"));
    // The list scrolls by one row under the focused row: the chip shows the new event.
    host.calls.clear();
    g_config.eventGalleryPage = 1;
    high->Refresh();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chip 8 at 200,138 below"}));
    high->OnMouseLeave();
    EXPECT_TRUE(host.Called("close chip"));
    // A locked row opens no chip.
    host.calls.clear();
    CEventThumbnail* locked = MakeCell<CEventThumbnail>(1, 20, 100);
    locked->OnMouseEnter();
    EXPECT_TRUE(host.calls.empty());
}

// A thumbnail that is not found is named, unless the thumbnails' own archive is absent: the start-up
// has said so once, and an update archive mounted beside it changes nothing.
TEST_F(GalleryCellsTest, AThumbnailMissingFromAnAbsentThumbnailArchiveIsNotNamed) {
    const std::string update = dir.file(std::string(GetEdition().updateArchives[3]) + ".pac");
    const std::string thumbnails = dir.file("Thumbnail.pac");
    std::string error;
    ASSERT_TRUE(pac::WriteArchive(update, {{"Readme.txt", {'x'}}}, pac::Options(), &error)) << error;
    ASSERT_TRUE(pac::WriteArchive(thumbnails, {{"T_Bg1.png", {'x'}}}, pac::Options(), &error)) << error;
    std::snprintf(visuals[7].image, 32, "Gone.png");
    SetPictureGroups({{7}});
    cgSeen[7] = 1;
    g_mode = GMODE_CG_GALLERY;
    const struct {
        const char* what;
        std::vector<std::string> archives;
        bool named;
    } cases[] = {
        {"no archive", {}, false},
        {"an update archive alone", {update}, false},
        {"the thumbnails' archive", {thumbnails}, true},
        {"both", {update, thumbnails}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPack pack;
        pack.Init();
        for (const std::string& archive : c.archives)
            ASSERT_TRUE(pack.AddArchive(archive.c_str()));
        g_thumbnailPack = &pack;
        ForgetReportedMembers();
        testing::internal::CaptureStderr();
        CCGThumbnail* cell = MakeCell<CCGThumbnail>(0, 100, 100);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cell->Count(), 1);
        EXPECT_EQ(cell->thumbs[0], nullptr);
        EXPECT_EQ(log.find("picture: \"T_Gone.png\" is not shown: it is not found in ") == 0, c.named) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.named ? 1 : 0) << log;
        cell->Kill();
        Settle();
        g_thumbnailPack = nullptr;
    }
}

}  // namespace
}  // namespace menutest
