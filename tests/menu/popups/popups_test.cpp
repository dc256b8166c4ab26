// The pop-ups: where the chips stand (kept inside the screen), their frame and contents, the eased
// fades frame by frame, the status message and the message box, and the script's commands 21, 97 and
// 98 through the dispatcher.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "game/controller/main.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/event_info.h"
#include "menu/help_chip.h"
#include "menu/save_info.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/support/reset_globals.h"
#include "tests/support/script_args.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"

namespace {

#define SJ_GOTHIC "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"
#define SJ_PAREN_OPEN "\x81\x69"
#define SJ_PAREN_CLOSE "\x81\x6A"
#define SJ_SEPARATOR "\x81\x43"
#define SJ_KIND3 "\x8F\xF0\x8C\x8F\x95\x74\x82\xAB\x8B\xAD\x90\xA7\x83\x43\x83\x78\x83\x93\x83\x67"

constexpr int SCREEN_W = 800, SCREEN_H = 600;
constexpr int T = 8;  // the side of each part of the chip's frame

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        ASSERT_TRUE(platform::MakeFolder(dir.file("system")));
        platform::SetCodePage(platform::kCodePage932);
        testsupport::ResetAllGlobals();
        g_system.screenWidth = SCREEN_W;
        g_system.screenHeight = SCREEN_H;
        g_system.messageLineBytes = 256;
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{24, 24, 0, 4};
        g_system.fontPresets[9] = FontPreset{20, 20, 0, 0};   // the help chip: W 20, G 20
        g_system.fontPresets[14] = FontPreset{25, 25, 0, 0};  // event and save texts: a line is 25 high
        g_system.messageBoxX = 200;
        g_system.messageBoxY = 250;
        std::memcpy(g_config.fontFace, SJ_GOTHIC, sizeof SJ_GOTHIC);
        g_config.textSpeed = 16;
        g_config.showHelpChips = 1;
        g_config.showInfoMessages = 1;
        g_config.glyphDecoration = 0;
        ResetGameStateBlock(g_gameState);
        g_wait = SWAIT_RUN;
        g_surfaceManager = new CMemorySurfaceManager;
        g_surfaceManager->Init();
        g_objectManager = new CObjectManager(g_surfaceManager, SCREEN_W, SCREEN_H);
        g_animeManager = new CAnimeManager(g_surfaceManager);
        WriteSystemPictures();
        g_systemPack = new CPack;
        g_systemPack->Init();
        ASSERT_TRUE(g_systemPack->AddDirectory(dir.file("system").c_str()));
        g_systemAnimes[SYSANIME_HELPCHIP] = g_animeManager->Get(g_systemPack, "HelpChip.ani", SK_TEXTURE);
        ASSERT_NE(g_systemAnimes[SYSANIME_HELPCHIP], nullptr);
        main = new CMain;
        InstallController(main);
        ASSERT_TRUE(frame.Create(SCREEN_W, SCREEN_H, SK_TEXTURE));
        chars.assign(12, CharRecord{});
        for (size_t i = 0; i < chars.size(); ++i)
            std::snprintf(chars[i].name, sizeof chars[i].name, "C%zu", i);
        g_charTable = chars.data();
        g_tableRecords[TABLE_CHAR] = static_cast<int32_t>(chars.size());
        g_system.charCount = 2;
        g_charColours = colours;
        events.assign(3, EventRecord{});
        for (EventRecord& e : events)
            e.chars[0] = -1;
        std::strcpy(events[0].title, "First");
        std::strcpy(events[1].title, "Second");
        g_eventTable = events.data();
        g_tableRecords[TABLE_EVENT] = static_cast<int32_t>(events.size());
        g_system.eventCount = static_cast<int32_t>(events.size());
        for (SaveHeader& header : g_saveHeaders)
            ClearSaveHeader(header);
    }
    void TearDown() override {
        // The tables are this test's own, not the game data's to free.
        g_charTable = nullptr;
        g_charColours = nullptr;
        g_eventTable = nullptr;
        g_buttonTable = nullptr;
        g_buttonObjects = nullptr;
        g_tableRecords[TABLE_CHAR] = g_tableRecords[TABLE_EVENT] = 0;
        delete main;
        InstallController(nullptr);
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("system/" + name), std::string(bytes.begin(), bytes.end())));
    }
    void WritePng(const std::string& name, const ani::Picture& picture) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::EncodePng(picture, bytes, &error)) << error;
        WriteFile(name, bytes);
    }
    // The chip's frame: nine parts of T x T, each a colour of its own, in one sheet; the message box
    // picture of one colour.
    void WriteSystemPictures() {
        sheet = ani::GridSheet(9, 1, T, T);
        WritePng("HelpChip.png", sheet);
        ani::Anime anime;
        anime.sheet = "HelpChip.png";
        for (int part = 0; part < 9; ++part) {
            anime.sprites.push_back(ani::Sprite{part * T, 0, T, T, 0, 0, 0});
            anime.animations.push_back({ani::Frame{part, 1}});
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        WriteFile("HelpChip.ani", bytes);
        ani::Picture box;
        box.width = 100;
        box.height = 60;
        box.pixels.assign(100 * 60, 0xFF8040C0u);
        WritePng("MessageBox.png", box);
    }
    uint32_t PartColour(int part) const { return sheet.pixels[size_t(part * T)] & 0xFFFFFF; }

    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        const ScriptArgs args = testsupport::MakeScriptArgs(values, texts);
        return main->Dispatch(id, &args);
    }
    // One update of the scene objects, the new ones joining and the dead leaving.
    void Frame() {
        g_objectManager->FlushPending();
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    uint32_t DrawnAt(CObject* object, int px, int py) {
        frame.Clear();
        object->Draw(&frame);
        return frame.GetPixel(px, py) & 0xFFFFFF;
    }

    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    CMemorySurface frame;
    ani::Picture sheet;
    std::vector<CharRecord> chars;
    std::vector<EventRecord> events;
    int32_t colours[2] = {0x102030, 0x00FF00};
};

// Each channel of colour scaled by level / 256, as a blend onto black gives it.
bool NearScaled(uint32_t got, uint32_t colour, int level) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int want = int((colour >> shift) & 0xFF) * level / 256;
        if (std::abs(int((got >> shift) & 0xFF) - want) > 2) return false;
    }
    return true;
}

CHelpChip* Chip() {
    return dynamic_cast<CHelpChip*>(g_popup);
}

TEST_F(PopupTest, HelpChipsStandOnThePointAndStayInsideTheScreen) {
    struct Case {
        int x, y;
        int left, top, right, bottom;
    } cases[] = {
        {400, 300, 342, 286, 458, 314},  // centred on the point
        {5, 300, 8, 286, 124, 314},      // the left edge: starts at 8
        {790, 300, 676, 286, 792, 314},  // the right edge: ends 8 inside, width kept
        {400, 595, 342, 564, 458, 592},  // the bottom: ends 8 above it, height kept
        {400, 2, 342, 8, 458, 36},       // the top: starts at 8
        {799, 599, 676, 564, 792, 592},  // the bottom-right corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        main->ShowHelpChip(c.x, c.y, "          ");  // 10 bytes
        CHelpChip* chip = Chip();
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->layer, LAYER_WIDGET);
        EXPECT_EQ(chip->left, c.left);
        EXPECT_EQ(chip->top, c.top);
        EXPECT_EQ(chip->right, c.right);
        EXPECT_EQ(chip->bottom, c.bottom);
        EXPECT_EQ(chip->w, 116);
        EXPECT_EQ(chip->h, 28);
        EXPECT_EQ(chip->cx, (c.left + c.right) / 2);
        EXPECT_EQ(chip->cy, (c.top + c.bottom) / 2);
        ASSERT_NE(chip->child, nullptr);
        EXPECT_EQ(chip->child->x, c.left + 8);
        EXPECT_EQ(chip->child->y, c.top + 4);
        EXPECT_EQ(chip->child->style, TS_HELP);
    }
}

TEST_F(PopupTest, HelpChipsFollowTheSettingAndReplaceEachOther) {
    g_config.showHelpChips = 0;
    main->ShowHelpChip(400, 300, "Help");
    EXPECT_EQ(g_popup, nullptr);
    g_config.showHelpChips = 1;
    main->ShowHelpChip(400, 300, "");
    EXPECT_EQ(g_popup, nullptr);
    main->ShowHelpChip(400, 300, "Help");
    CHelpChip* first = Chip();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->text, "Help");
    main->ShowHelpChip(100, 100, "More");
    EXPECT_NE(g_popup, first);
    EXPECT_EQ(first->state, CObject::EASE_CLOSING);
    EXPECT_EQ(first->child, nullptr);
    // A text longer than the chip's copy keeps 127 bytes.
    const std::string longText(200, 'a');
    main->ShowHelpChip(400, 300, longText.c_str());
    ASSERT_NE(Chip(), nullptr);
    EXPECT_EQ(std::strlen(Chip()->text), 127u);
}

TEST_F(PopupTest, TheChipsFrameIsDrawnFromItsNineParts) {
    main->ShowHelpChip(400, 300, "          ");
    CHelpChip* chip = Chip();
    ASSERT_NE(chip, nullptr);
    ASSERT_NE(chip->box, nullptr);
    ASSERT_EQ(chip->box->GetWidth(), chip->w);
    ASSERT_EQ(chip->box->GetHeight(), chip->h);
    const int w = chip->w, h = chip->h;
    struct Case {
        int x, y, part;
    } cases[] = {
        {0, 0, 0},         {T, 0, 1},     {w - T, 0, 2},     {0, T, 3},         {T + 1, T + 1, 4},
        {w - 1, T + 1, 5}, {0, h - 1, 6}, {w / 2, h - 1, 7}, {w - 1, h - 1, 8}, {w - T - 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        EXPECT_EQ(chip->box->GetPixel(c.x, c.y) & 0xFFFFFF, PartColour(c.part));
    }
}

// The shared eased fade of the chips and the message box: values after each update.
const int kOpening[] = {6, 11, 15, 18, 20, 21};
const int kClosing[] = {15, 10, 6, 3, 1, 0};

TEST_F(PopupTest, TheChipFadesInAndOutFrameByFrame) {
    main->ShowHelpChip(400, 300, "          ");
    CHelpChip* chip = Chip();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->value, 0);
    EXPECT_EQ(chip->total, 21);
    const uint32_t middle = PartColour(4);
    for (size_t i = 0; i < std::size(kOpening); ++i) {
        SCOPED_TRACE(testing::Message() << "opening frame " << i + 1);
        Frame();
        EXPECT_EQ(chip->value, kOpening[i]);
        EXPECT_EQ(chip->state, i + 1 < std::size(kOpening) ? CObject::EASE_APPEARING : CObject::EASE_SHOWN);
        if (chip->state == CObject::EASE_APPEARING) {
            EXPECT_TRUE(NearScaled(DrawnAt(chip, chip->cx, chip->cy), middle, kOpening[i] * 256 / 21));
            // Scaled from 112.5 % toward 100 % about the centre.
            const int zoom = 288 - kOpening[i] * 32 / 21;
            const int halfWidth = chip->w / 2 * zoom / 256;
            EXPECT_NE(frame.GetPixel(chip->cx - halfWidth + 1, chip->cy) & 0xFFFFFF, 0u);
            EXPECT_EQ(frame.GetPixel(chip->cx - halfWidth - 2, chip->cy) & 0xFFFFFF, 0u);
        }
    }
    EXPECT_EQ(DrawnAt(chip, chip->cx, chip->cy), middle);  // shown: copied whole
    EXPECT_EQ(frame.GetPixel(chip->left - 1, chip->cy) & 0xFFFFFF, 0u);
    main->CloseHelpChip();
    EXPECT_EQ(g_popup, nullptr);
    EXPECT_EQ(chip->state, CObject::EASE_CLOSING);
    EXPECT_EQ(chip->value, 21);
    for (size_t i = 0; i < std::size(kClosing); ++i) {
        SCOPED_TRACE(testing::Message() << "closing frame " << i + 1);
        g_objectManager->UpdateAll();
        EXPECT_EQ(chip->value, kClosing[i]);
        EXPECT_EQ(chip->dead, i + 1 == std::size(kClosing) ? 1 : 0);
        if (!chip->dead) {
            EXPECT_TRUE(NearScaled(DrawnAt(chip, chip->cx, chip->cy), middle, kClosing[i] * 256 / 21));
        }
    }
}

TEST_F(PopupTest, TheMessageBoxFadesToAtMost224AndTheStatusMessageLeavesAfter140Frames) {
    Call(21, {0}, {"Box"});
    CObject* box = g_messageBox;
    ASSERT_NE(box, nullptr);
    const int px = g_system.messageBoxX + 2, py = g_system.messageBoxY + 2;
    for (size_t i = 0; i < std::size(kOpening); ++i) {
        SCOPED_TRACE(testing::Message() << "opening frame " << i + 1);
        Frame();
        EXPECT_EQ(box->value, kOpening[i]);
        const int level = box->state == CObject::EASE_SHOWN ? 224 : kOpening[i] * 224 / 21;
        EXPECT_TRUE(NearScaled(DrawnAt(box, px, py), 0x8040C0, level));
    }
    EXPECT_EQ(box->state, CObject::EASE_SHOWN);
    EXPECT_NE(DrawnAt(box, px, py), 0x8040C0u);  // never fully opaque
    box->Close();
    for (size_t i = 0; i < std::size(kClosing); ++i) {
        g_objectManager->UpdateAll();
        EXPECT_EQ(box->value, kClosing[i]);
    }
    EXPECT_EQ(box->dead, 1);
    Frame();

    // The status message: 6 frames in (its counter then restarts at 0), 128 shown, 6 out.
    main->ShowInfoMessage("Saved", 0);
    CObject* info = g_infoMessage;
    ASSERT_NE(info, nullptr);
    std::vector<int> values, states;
    int frames = 0;
    g_objectManager->FlushPending();
    while (!info->dead && frames < 400) {
        g_objectManager->UpdateAll();
        if (!info->dead) {
            values.push_back(info->value);
            states.push_back(info->state);
        }
        ++frames;
    }
    EXPECT_EQ(frames, 6 + 128 + 6);
    ASSERT_GE(values.size(), 139u);
    const std::vector<int> opening(values.begin(), values.begin() + 6);
    EXPECT_EQ(opening, (std::vector<int>{6, 11, 15, 18, 20, 0}));
    EXPECT_EQ(states[5], CObject::EASE_SHOWN);
    EXPECT_EQ(values[6], 1);
    EXPECT_EQ(values[132], 127);
    EXPECT_EQ(states[133], CObject::EASE_CLOSING);
    const std::vector<int> closing(values.begin() + 133, values.end());
    EXPECT_EQ(closing, (std::vector<int>{21, 15, 10, 6, 3, 1}));
}

// The extent of what is not black along a row or a column of the frame: first and one past the last.
std::pair<int, int> Extent(CMemorySurface& surface, bool row, int at, int length) {
    int first = -1, last = -1;
    for (int i = 0; i < length; ++i) {
        const uint32_t pixel = (row ? surface.GetPixel(i, at) : surface.GetPixel(at, i)) & 0xFFFFFF;
        if (!pixel) continue;
        if (first < 0) first = i;
        last = i + 1;
    }
    return {first, last};
}

TEST_F(PopupTest, TheStatusMessageOpensFromItsMiddleLineAndNarrowsToItsWidth) {
    main->ShowInfoMessage("Saved", 0);
    CInfoMessage* info = static_cast<CInfoMessage*>(g_infoMessage);
    ASSERT_NE(info, nullptr);
    const int w = 5 * 7 + 12, h = 28;
    ASSERT_EQ(info->width, w);
    g_objectManager->FlushPending();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "opening frame " << i + 1);
        g_objectManager->UpdateAll();
        ASSERT_EQ(info->state, CObject::EASE_APPEARING);
        const int v = kOpening[i], d = v * 32 / 21, f = v * (h / 2) / 21;
        frame.Clear();
        info->Draw(&frame);
        EXPECT_EQ(Extent(frame, false, 20, SCREEN_H),
                  std::make_pair(SCREEN_H - h / 2 - f, SCREEN_H - h / 2 + f));
        EXPECT_EQ(Extent(frame, true, SCREEN_H - h / 2, SCREEN_W), std::make_pair(0, w - d + 32));
    }
    g_objectManager->UpdateAll();
    ASSERT_EQ(info->state, CObject::EASE_SHOWN);
    frame.Clear();
    info->Draw(&frame);
    EXPECT_EQ(Extent(frame, false, 20, SCREEN_H), std::make_pair(SCREEN_H - h, SCREEN_H));
    EXPECT_EQ(Extent(frame, true, SCREEN_H - 10, SCREEN_W), std::make_pair(0, w));
    EXPECT_EQ(frame.GetPixel(0, SCREEN_H - 1) & 0xFFFFFF, 0x000040u);  // the frame, copied
}

TEST_F(PopupTest, EventChipsStandBelowOrAboveThePointInsideTheScreen) {
    std::strcpy(events[1].text, "A");
    std::strcpy(events[1].text2, "B");
    struct Case {
        int event, x, y, above;
        int left, top, h;
    } cases[] = {
        {0, 400, 300, 0, 230, 300, 60},   // neither text: 60 high, under the point
        {0, 5, 300, 0, 10, 300, 60},      // the left edge: starts at 10
        {0, 795, 300, 0, 450, 300, 60},   // the right edge: ends 10 inside, width kept
        {0, 400, 300, 1, 230, 240, 60},   // above the point
        {1, 400, 100, 1, 230, 10, 120},   // above a point at 100, 120 high: starts at 10
        {1, 400, 590, 0, 230, 470, 120},  // the bottom: ends 10 above it, height kept
        {0, 400, 5, 0, 230, 10, 60},      // the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " at " << c.x << ", " << c.y);
        CObject* shown = main->ShowEventInfo(c.x, c.y, c.event, c.above);
        CEventInfo* chip = dynamic_cast<CEventInfo*>(shown);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(g_popup, shown);
        EXPECT_EQ(chip->layer, LAYER_DEFAULT);
        EXPECT_EQ(chip->left, c.left);
        EXPECT_EQ(chip->right, c.left + 340);
        EXPECT_EQ(chip->top, c.top);
        EXPECT_EQ(chip->bottom, c.top + c.h);
        EXPECT_EQ(chip->h, c.h);
        EXPECT_EQ(chip->cx, c.left + 170);
        ASSERT_NE(chip->info, nullptr);
        EXPECT_EQ(chip->info->GetHeight(), c.h);
        EXPECT_EQ(chip->info->GetPixel(100, 30), 0xFFFFFFFFu);    // the rule under the title
        EXPECT_EQ(chip->info->GetPixel(100, 58) != 0, c.h > 60);  // and over the first text
    }
}

TEST_F(PopupTest, TheKindLineNamesTheCharactersWhole) {
    EventRecord event{};
    event.kind = 3;  // the longest kind name: 20 bytes
    for (int i = 0; i < 8; ++i) {
        event.chars[i] = i;
        std::memset(chars[size_t(i)].name, 'a' + i, 31);  // names of 31 bytes fill their field
        chars[size_t(i)].name[31] = '\0';
    }
    std::string want = SJ_KIND3 SJ_PAREN_OPEN;
    for (int i = 0; i < 8; ++i) {
        if (i) want += SJ_SEPARATOR;
        want += std::string(31, char('a' + i));
    }
    want += SJ_PAREN_CLOSE;
    EXPECT_EQ(want.size(), 286u);
    EXPECT_EQ(EventKindLine(event), want);

    struct Case {
        int kind;
        std::vector<int> who;
        std::string line;
    } cases[] = {
        {3, {-1}, SJ_KIND3},  // no characters: no brackets
        {3,
         {9, 10, -1, 2},
         SJ_KIND3 SJ_PAREN_OPEN "C9" SJ_SEPARATOR "C10" SJ_PAREN_CLOSE},  // up to the first negative
        {3,
         {1, 40, 2, -1},
         SJ_KIND3 SJ_PAREN_OPEN "C1" SJ_SEPARATOR "C2" SJ_PAREN_CLOSE},  // one the table lacks
        {12, {-1}, ""},                                                  // a kind without a name
    };
    for (int i = 0; i < 8; ++i)
        std::snprintf(chars[size_t(i)].name, sizeof chars[size_t(i)].name, "C%d", i);
    for (const Case& c : cases) {
        EventRecord e{};
        e.kind = c.kind;
        for (int& ch : e.chars)
            ch = -1;
        for (size_t i = 0; i < c.who.size(); ++i)
            e.chars[i] = c.who[i];
        EXPECT_EQ(EventKindLine(e), c.line);
    }
    EXPECT_EQ(EventKindColour(1), 0xFF2020u);
    EXPECT_EQ(EventKindColour(8), 0xFF6000u);
    EXPECT_EQ(EventKindColour(12), 0xFFFFFFu);
}

TEST_F(PopupTest, SaveChipsTakeTheirColourAndTitleOnlyFromWhatTheGameHas) {
    SaveHeader header{};
    struct SpeakerCase {
        int speaker;
        uint32_t colour;
    } speakers[] = {{0, 0x102030}, {1, 0x00FF00}, {2, 0xFFFFFF}, {100000, 0xFFFFFF}, {-5, 0xFFFFFF}};
    for (const SpeakerCase& c : speakers) {
        header.saveSpeaker = c.speaker;
        EXPECT_EQ(SaveSummaryColour(header), c.colour) << c.speaker;
    }
    struct TitleCase {
        int event;
        std::string title;
    } titles[] = {{-1, "\x81\x7C"}, {0, "First"}, {1, "Second"}, {3, ""}, {0x7FFFFFFF, ""}};
    for (const TitleCase& c : titles) {
        header.saveEvent = c.event;
        EXPECT_EQ(SaveTitle(header), c.title) << c.event;
    }
}

TEST_F(PopupTest, SaveChipsShowTheSlotAroundThePoint) {
    SaveHeader& header = g_saveHeaders[5];
    header.saveSpeaker = 1000;  // a speaker the game lacks: shown, in white
    header.saveEvent = 1000;    // an event the game lacks: no title
    std::strcpy(header.summary, "Summary");
    for (int row = 0; row < SAVE_THUMB_HEIGHT; ++row)
        for (int col = 0; col < SAVE_THUMB_WIDTH; ++col)
            header.thumbnail[row][col] = 0x203040 + row;
    // Around the point, kept 8 pixels inside the screen on every side, its size (340 x 140) kept; on a
    // screen narrower than the chip and its margins the left side wins.
    struct Case {
        int screenW, x, y, left, top;
    } cases[] = {
        {800, 604, 300, 434, 230}, {800, 604, 20, 434, 8},  {800, 604, 590, 434, 452},
        {800, 700, 300, 452, 230}, {800, 100, 300, 8, 230}, {800, 799, 599, 452, 452},
        {800, 622, 300, 452, 230},  // its right side just at the margin: where it was asked
        {800, 623, 300, 452, 230},  // a pixel past the margin: back inside
        {800, 178, 300, 8, 230},    // its left side just at the margin
        {800, 177, 300, 8, 230},    // a pixel past it
        {800, 179, 300, 9, 230},    // a pixel inside
        {640, 604, 300, 292, 230},  // the right edge of a smaller screen
        {356, 300, 300, 8, 230},    // a screen just as wide as the chip and its margins
        {300, 150, 300, 8, 230},    // narrower than the chip: at the left margin
        {300, 299, 300, 8, 230},   {300, 0, 300, 8, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screenW << ", point " << c.x << ", " << c.y);
        g_system.screenWidth = c.screenW;
        main->ShowSaveInfo(c.x, c.y, 5);
        g_system.screenWidth = SCREEN_W;
        CSaveInfo* chip = dynamic_cast<CSaveInfo*>(g_popup);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->layer, LAYER_DIALOG);
        EXPECT_EQ(chip->left, c.left);
        EXPECT_EQ(chip->right, c.left + 340);
        EXPECT_EQ(chip->top, c.top);
        EXPECT_EQ(chip->bottom, c.top + 140);
        EXPECT_EQ(chip->cx, c.left + 170);
        for (int i = 0; i < 6; ++i)
            Frame();
        ASSERT_EQ(chip->state, CObject::EASE_SHOWN);
        // The thumbnail, copied whole where the chip puts it.
        EXPECT_EQ(DrawnAt(chip, c.left + 6, chip->cy - 35), 0x203040u);
        EXPECT_EQ(frame.GetPixel(c.left + 6, chip->cy - 35 + 99) & 0xFFFFFF, 0x203040u + 99);
        // Drawn on a frame of the screen's own size: what overhangs a narrow one is cut at its edge.
        CMemorySurface screen;
        ASSERT_TRUE(screen.Create(c.screenW, SCREEN_H, SK_TEXTURE));
        chip->Draw(&screen);
        EXPECT_EQ(screen.GetPixel(c.left + 6, chip->cy - 35) & 0xFFFFFF, 0x203040u);
    }
    // A bad slot number is an empty slot.
    main->ShowSaveInfo(400, 300, 500);
    ASSERT_NE(dynamic_cast<CSaveInfo*>(g_popup), nullptr);
}

// The rows of a picture that hold ink (any pixel not fully transparent) below the rule under the title.
std::vector<int> InkRows(CSurface* picture) {
    std::vector<int> rows;
    for (int y = 32; y < picture->GetHeight(); ++y) {
        for (int x = 0; x < picture->GetWidth(); ++x) {
            if (picture->GetPixel(x, y) >> 24) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(PopupTest, AnEmptySlotsNoticeStandsLowerInTheSaveMenuAndWithoutTheHint) {
    g_mode = GMODE_PLAY;
    main->ShowSaveInfo(400, 300, 7);
    CSaveInfo* outside = dynamic_cast<CSaveInfo*>(g_popup);
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(outside->info, nullptr);
    const std::vector<int> rowsOutside = InkRows(outside->info);
    g_mode = GMODE_SAVEMENU;
    main->ShowSaveInfo(400, 300, 7);
    CSaveInfo* inside = dynamic_cast<CSaveInfo*>(g_popup);
    ASSERT_NE(inside, nullptr);
    const std::vector<int> rowsInside = InkRows(inside->info);
    g_mode = GMODE_PLAY;
    ASSERT_FALSE(rowsOutside.empty());
    ASSERT_FALSE(rowsInside.empty());
    EXPECT_EQ(rowsInside.front() - rowsOutside.front(), 20);
    // Outside the menu the hint's two lines reach further down than the notice alone.
    EXPECT_GT(rowsOutside.back(), rowsInside.back());
}

TEST_F(PopupTest, ARefreshShowsTheFocusedPanelsSlotWhereTheChipStood) {
    std::vector<ButtonEntry> table(BUTTON_FIXED_COUNT);
    std::vector<CObject*> objects(BUTTON_FIXED_COUNT, nullptr);
    table[15].kind = BTN_SAVESLOT;
    table[30].kind = BTN_CONFIG;
    g_buttonTable = table.data();
    g_buttonObjects = objects.data();
    g_system.buttonCount = BUTTON_FIXED_COUNT;
    CObject panel, other;
    objects[15] = &panel;
    objects[30] = &other;
    g_config.savePage = 10;

    main->focus = &panel;
    main->ShowSaveInfo(604, 200, 12);
    CObject* old = g_popup;
    main->RefreshSaveInfo();
    CSaveInfo* chip = dynamic_cast<CSaveInfo*>(g_popup);
    ASSERT_NE(chip, nullptr);
    EXPECT_NE(chip, old);
    EXPECT_EQ(old->state, CObject::EASE_CLOSING);
    EXPECT_EQ(chip->id, 10 + 15 - 13);
    EXPECT_EQ(chip->GetX(), 604);
    EXPECT_EQ(chip->GetY(), 200);

    // Another kind of button, or no pop-up: nothing changes.
    main->focus = &other;
    CObject* before = g_popup;
    main->RefreshSaveInfo();
    EXPECT_EQ(g_popup, before);
    main->focus = &panel;
    main->CloseHelpChip();
    main->RefreshSaveInfo();
    EXPECT_EQ(g_popup, nullptr);
    main->focus = nullptr;
}

TEST_F(PopupTest, CommandsShowAndCloseTheEventChipAndTheMessageBox) {
    std::strcpy(events[2].text, "A");
    Call(97, {400, 300, 2});
    CEventInfo* chip = dynamic_cast<CEventInfo*>(g_popup);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->id, 2);
    EXPECT_EQ(chip->top, 300);  // 97 opens it under the point
    EXPECT_EQ(chip->h, 60 + 25 + 5);

    // An event the game lacks is refused; the chip shown goes.
    testing::internal::CaptureStderr();
    Call(97, {400, 300, 3});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_popup, chip);

    Call(98, {});
    EXPECT_EQ(g_popup, nullptr);
    EXPECT_EQ(chip->state, CObject::EASE_CLOSING);

    // Both act while fast-forwarding too; the message box does not.
    g_headless = 1;
    Call(97, {100, 100, 0});
    EXPECT_NE(dynamic_cast<CEventInfo*>(g_popup), nullptr);
    Call(98, {});
    EXPECT_EQ(g_popup, nullptr);
    Call(21, {0}, {"Box"});
    EXPECT_EQ(g_messageBox, nullptr);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    g_headless = 0;

    Call(21, {0}, {"Box"});
    CMessageBox* box = dynamic_cast<CMessageBox*>(g_messageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(g_wait, SWAIT_MESSAGE_BOX);
    EXPECT_EQ(box->layer, LAYER_DIALOG);
    ASSERT_NE(box->text, nullptr);
    EXPECT_STREQ(box->text->Source(), "Box");
    EXPECT_EQ(box->text->style, TS_MESSAGE_BOX);
}

}  // namespace
