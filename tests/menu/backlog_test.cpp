// The backlog screen: the entries stacked from the bottom of the screen newest first, their heights
// from the text and the face, the colours and faces of records whose numbers the game does not have,
// the scroll range and the centring of a selection at either end, the keys' wrap and pages, the voice
// replayed on decide, and the fades of opening and closing.

#include "menu/backlog.h"

#include <memory>
#include <new>

#include "engine/input/input.h"
#include "engine/util/list.h"
#include "menu/scroll_bar.h"
#include "platform/codepage.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/text/string.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

constexpr int GLYPH = 16;
constexpr int LINE_ENTRY = GLYPH + 22;  // a one-line entry without a face
constexpr int FACE_H = 50;

// The voice hook of the texts: records what it was asked to play and stands in as g_voice.
struct VoiceLog {
    std::vector<std::string> played;
    CObject voice;
};
VoiceLog* g_log = nullptr;
CObject* StartVoice(const char* name, int) {
    g_log->played.push_back(name);
    g_log->voice.dead = 0;
    g_voice = &g_log->voice;
    return g_voice;
}

class BacklogTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        platform::SetCodePage(platform::kCodePage932);
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{GLYPH, GLYPH, 0, 0};
        g_system.messageTextWidth = 150;
        g_system.backlogSpacing = 10;
        g_system.backlogIconX = 20;
        g_system.backlogIconY = -1;
        g_system.backlogVoiceIconX = -1;
        g_system.charCount = 2;
        colours[0] = 0x112233;
        colours[1] = 0x445566;
        g_charColours = colours;
        stands.assign(1, StandRecord{});
        std::snprintf(stands[0].face, sizeof stands[0].face, "%s", "Face.png");
        g_standTable = stands.data();
        g_system.standCount = 1;
        WritePng("Face.png", Sheet(20, FACE_H, 0xFF808080));
        WritePng("BackLog.png", Sheet(W - BAR, 20, 0xFF102030));
        WriteAni("BackLog.ani", OnePerSprite("BackLog.png", {{0, 0, W - BAR, 4, 0, 0, 0},
                                                             {0, 4, W - BAR, 10, 0, 0, 0},
                                                             {0, 14, W - BAR, 4, 0, 0, 0},
                                                             {0, 18, 4, 2, 0, 0, 0}}));
        Mount();
        g_facePack = systemPack;
        g_systemAnimes[SYSANIME_BACKLOG] = animes->Get(systemPack, "BackLog.ani", SK_TEXTURE);
        ASSERT_NE(g_systemAnimes[SYSANIME_BACKLOG], nullptr);
        log = std::make_unique<VoiceLog>();
        g_log = log.get();
        g_textVoice.start = StartVoice;
        g_mouseActive = 0;
    }
    void TearDown() override {
        for (BacklogRecord* r : owned)
            delete r;
        g_voice = nullptr;
        g_facePack = nullptr;
        g_charColours = nullptr;
        g_standTable = nullptr;
        g_scrollBar = nullptr;
        g_log = nullptr;
        MenuTest::TearDown();
    }

    void Add(int speaker, int stand, const char* text) {
        BacklogRecord* r = new BacklogRecord{};
        r->speaker = speaker;
        r->stand = stand;
        platform::CopyText(r->text, sizeof r->text, text);
        owned.push_back(r);
        records.AddTail(r);
    }
    CBackLogManager* Open() {
        ObjectParams p;
        p.record = &records;
        manager = static_cast<CBackLogManager*>(g_objectManager->AddObject(new CBackLogManager, &p));
        Settle();
        return manager;
    }
    // The entries fade in over 8 frames; the screen takes input from then on.
    void OpenFully() {
        Open();
        for (int i = 0; i < 9; ++i)
            Step();
        ASSERT_EQ(manager->state, CBackLogManager::OPEN);
    }
    void Press(int bits) {
        g_trigger = bits;
        Step();
        g_trigger = 0;
    }

    int32_t colours[2] = {};
    std::vector<StandRecord> stands;
    std::vector<BacklogRecord*> owned;
    CList records;
    CBackLogManager* manager = nullptr;
    std::unique_ptr<VoiceLog> log;
};

TEST_F(BacklogTest, EntriesStackUpFromTheBottomNewestFirst) {
    Add(0, -1, "Oldest");
    Add(1, 0, "Middle");  // with a face taller than its text
    Add(-1, -1, "Newest");
    Open();
    ASSERT_EQ(manager->EntryCount(), 3);
    const struct {
        const char* text;
        int top, height;
        uint32_t colour;
        bool face;
    } want[] = {
        {"Newest", H - LINE_ENTRY, LINE_ENTRY, 0xFFFF00, false},
        {"Middle", H - LINE_ENTRY - (FACE_H + 24), FACE_H + 24, 0x445566, true},
        {"Oldest", H - 2 * LINE_ENTRY - (FACE_H + 24), LINE_ENTRY, 0x112233, false},
    };
    for (int i = 0; i < 3; ++i) {
        CBackLog* e = manager->Entry(i);
        EXPECT_STREQ(e->record.text, want[i].text) << i;
        EXPECT_EQ(e->id, i);
        EXPECT_EQ(e->y, want[i].top) << want[i].text;
        EXPECT_EQ(e->height, want[i].height) << want[i].text;
        EXPECT_EQ(e->LayoutBottom(), want[i].top + want[i].height) << want[i].text;
        EXPECT_EQ(e->width, W - BAR);
        EXPECT_EQ(e->text->colour & 0xFFFFFFu, want[i].colour) << want[i].text;
        EXPECT_EQ(e->face != nullptr, want[i].face) << want[i].text;
        // The text is centred in its entry.
        EXPECT_EQ(e->text->y, e->y + (e->height - GLYPH) / 2) << want[i].text;
        EXPECT_EQ(e->text->x, 10);
    }
    EXPECT_EQ(manager->ListTop(), want[2].top);
    // A list shorter than the screen does not scroll.
    ASSERT_EQ(g_scrollBar, manager->scrollBar);
    EXPECT_EQ(objects[0], manager->scrollBar);
    EXPECT_EQ(g_scrollBar->position, 0);
}

TEST_F(BacklogTest, NumbersTheGameDoesNotHaveShowNoFaceAndTheDefaultColour) {
    Add(2, 1, "Past both");
    Add(-1, -5, "A choice");
    Add(99999, 99999, "Far past both");
    Open();
    for (int i = 0; i < 3; ++i) {
        CBackLog* e = manager->Entry(i);
        EXPECT_EQ(e->face, nullptr) << e->record.text;
        EXPECT_EQ(e->height, LINE_ENTRY) << e->record.text;
    }
    EXPECT_EQ(manager->Entry(0)->text->colour & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(manager->Entry(1)->text->colour & 0xFFFFFFu, 0xFFFF00u);
    EXPECT_EQ(manager->Entry(2)->text->colour & 0xFFFFFFu, 0xFFFFFFu);
    Step();
    manager->Entry(0)->Draw(&frame);
}

TEST_F(BacklogTest, TheListOpensAtItsEndAndASelectionIsCentredWithinTheRange) {
    for (int i = 0; i < 10; ++i)
        Add(0, -1, ("Line " + std::to_string(i)).c_str());
    Open();
    const int listTop = H - 10 * LINE_ENTRY;
    ASSERT_EQ(manager->ListTop(), listTop);
    CScrollBar* bar = manager->scrollBar;
    ASSERT_NE(bar, nullptr);
    // The position asked for lies past the end: the bar keeps it at total - page.
    EXPECT_EQ(bar->total, H - listTop);
    EXPECT_EQ(bar->page, H);
    EXPECT_EQ(bar->position, -listTop);
    // Opened from the keys, the newest entry is selected where it stands.
    EXPECT_EQ(manager->selected, manager->Entry(0));
    EXPECT_EQ(manager->Entry(0)->y, H - LINE_ENTRY);

    struct Case {
        int select;
        int position;  // the bar's position after the selection
    };
    const Case cases[] = {
        {9, 0},  // the oldest: the list's top end
        {5, (H - 5 * LINE_ENTRY) - (LINE_ENTRY + H) / 2 - listTop},
        {0, -listTop},  // the newest: back to the bottom end
    };
    for (const Case& c : cases) {
        manager->Select(c.select);
        const int want = std::max(0, std::min(-listTop, c.position));
        EXPECT_EQ(bar->position, want) << c.select;
        // Every entry stands where its layout puts it, moved by the scroll.
        for (int i = 0; i < 10; ++i) {
            CBackLog* e = manager->Entry(i);
            EXPECT_EQ(e->y + e->height, e->LayoutBottom() - listTop - want) << c.select << " " << i;
        }
    }
    // The middle entry is centred on the screen.
    manager->Select(5);
    CBackLog* middle = manager->Entry(5);
    EXPECT_EQ(middle->y, (H - LINE_ENTRY) / 2);
    EXPECT_EQ(middle->hovered, 1);
    EXPECT_EQ(manager->Entry(0)->hovered, 0);
}

TEST_F(BacklogTest, KeysWrapAroundAndPageByFourWithinTheList) {
    for (int i = 0; i < 6; ++i)
        Add(0, -1, "Line");
    OpenFully();
    struct Case {
        int input, want;
    };
    const Case cases[] = {
        {INPUT_DOWN, 5},                     // newer from the newest wraps to the oldest
        {INPUT_UP, 0},                       // older from the oldest wraps to the newest
        {INPUT_UP, 1},    {INPUT_LEFT, 5},   // four older, held at the oldest
        {INPUT_RIGHT, 1}, {INPUT_RIGHT, 0},  // four newer, held at the newest
    };
    for (const Case& c : cases) {
        Press(c.input);
        EXPECT_EQ(manager->selectedIndex, c.want) << c.input;
        EXPECT_EQ(manager->selected, manager->Entry(c.want)) << c.input;
        EXPECT_EQ(manager->Entry(c.want)->hovered, 1);
    }
}

TEST_F(BacklogTest, DecideReplaysTheVoiceOfTheSelectedEntryOnly) {
    Add(0, -1, "@vab01Spoken line");
    Add(0, -1, "A line without a voice");
    OpenFully();
    // The entry's text only records the voice while it is laid out.
    EXPECT_TRUE(log->played.empty());
    EXPECT_EQ(manager->Entry(0)->hasVoice, 0);
    EXPECT_EQ(manager->Entry(1)->hasVoice, 1);

    Press(INPUT_DECIDE);  // the newest, without a voice
    EXPECT_TRUE(log->played.empty());

    Press(INPUT_UP);
    CObject older;
    g_voice = &older;  // a voice still speaking is stopped first
    Press(INPUT_DECIDE);
    ASSERT_EQ(log->played.size(), 1u);
    EXPECT_EQ(log->played[0], "ab01");
    EXPECT_EQ(older.dead, 1);
    EXPECT_EQ(g_voice, &log->voice);

    // The pointer, when the mouse is in use, selects the entry under it and a click replays it.
    g_mouseActive = 1;
    g_mouseX = 5;
    g_mouseY = manager->Entry(1)->y + 1;
    Step();
    EXPECT_EQ(manager->selected, manager->Entry(1));
    g_mouseLeft = MOUSE_PRESSED;
    Step();
    g_mouseLeft = 0;
    EXPECT_EQ(log->played.size(), 2u);
    // Off every entry the selection goes.
    g_mouseY = -50;
    Step();
    EXPECT_EQ(manager->selected, nullptr);
    g_mouseActive = 0;
}

// Voices made one after the other in one place, each where the last one was: an allocator may give a
// new voice the address of the one just deleted.
struct VoiceInOnePlace {
    alignas(CVoice) unsigned char storage[sizeof(CVoice)];
    CVoice* live = nullptr;
    CVoice* Make() {
        if (live) live->~CVoice();
        live = new (storage) CVoice;
        g_voice = live;
        return live;
    }
    ~VoiceInOnePlace() {
        if (live) live->~CVoice();
    }
};
VoiceInOnePlace* g_place = nullptr;
CObject* StartVoiceInPlace(const char*, int) {
    return g_place->Make();
}

TEST_F(BacklogTest, ClosingFadesAReplayedVoiceEvenAtTheAddressOfTheOneThatSpokeBefore) {
    struct Case {
        const char* what;
        bool replay;
        bool fades;
    };
    const Case cases[] = {
        {"the voice speaking when the screen opened goes on", false, false},
        {"a voice replayed in the screen fades out with it", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VoiceInOnePlace place;
        g_place = &place;
        g_textVoice.start = StartVoiceInPlace;
        while (records.GetCount() > 0)
            records.Remove(records.GetFirst());
        Add(0, -1, "@vab01Spoken line");
        CVoice* before = place.Make();  // the message's voice, still speaking
        OpenFully();
        if (c.replay) {
            Press(INPUT_DECIDE);
            ASSERT_EQ(manager->selected, manager->Entry(0));
            ASSERT_NE(g_voice, nullptr);
            // The replayed voice is a new one where the old one was.
            ASSERT_EQ(static_cast<void*>(g_voice), static_cast<void*>(before));
        }
        CVoice* speaking = place.live;
        manager->Close();
        EXPECT_EQ(speaking->state, c.fades ? VOICE_FADING_OUT : VOICE_PLAYING);
        EXPECT_EQ(g_voice, c.fades ? nullptr : speaking);
        for (int i = 0; i < 20; ++i)
            Step();
        g_voice = nullptr;
        g_place = nullptr;
        manager = nullptr;
    }
    g_textVoice.start = StartVoice;
}

TEST_F(BacklogTest, AClickReplaysTheEntryItIsMadeOnInTheUpdateThePointerGetsThere) {
    Add(0, -1, "@vab01The older line");
    Add(0, -1, "@vab02The newer line");
    OpenFully();
    ASSERT_EQ(manager->selected, manager->Entry(0)) << "the keys' selection: the newest";
    // The pointer moves onto the older entry and the button goes down in the same update: the click
    // is the older entry's, not the selection's; then back onto the newer one.
    for (const auto& [entry, voice] : {std::pair{1, "ab01"}, {0, "ab02"}}) {
        SCOPED_TRACE(voice);
        log->played.clear();
        g_mouseActive = 1;
        g_mouseX = 5;
        g_mouseY = manager->Entry(entry)->y + 1;
        g_mouseLeft = MOUSE_PRESSED;
        Step();
        g_mouseLeft = 0;
        EXPECT_EQ(manager->selected, manager->Entry(entry));
        ASSERT_EQ(log->played.size(), 1u);
        EXPECT_EQ(log->played[0], voice);
    }
    // A click off every entry replays nothing, and drops the selection.
    log->played.clear();
    g_mouseY = -50;
    g_mouseLeft = MOUSE_PRESSED;
    Step();
    g_mouseLeft = 0;
    EXPECT_TRUE(log->played.empty());
    EXPECT_EQ(manager->selected, nullptr);
    g_mouseActive = 0;
}

TEST_F(BacklogTest, InputWaitsForTheNewestEntryAndClosingFadesEverythingOut) {
    Add(0, -1, "One");
    Add(0, -1, "Two");
    Open();
    CBackLog* newest = manager->Entry(0);
    for (int frame = 1; frame <= 8; ++frame) {
        EXPECT_EQ(manager->state, CBackLogManager::OPENING) << frame;
        Press(INPUT_UP);  // ignored while opening
        EXPECT_EQ(manager->selectedIndex, 0);
        EXPECT_EQ(newest->value, frame * 32 > 256 ? 256 : frame * 32);
    }
    Step();
    EXPECT_EQ(manager->state, CBackLogManager::OPEN);

    // A voice replayed in the backlog fades out with the screen; the one that played before stays.
    manager->Close();
    EXPECT_EQ(g_scrollBar, nullptr);
    EXPECT_EQ(objects[0], nullptr);
    EXPECT_EQ(manager->state, CBackLogManager::CLOSING);
    int frames = 0;
    while (g_objectManager->GetLayer(LAYER_PANEL)->GetCount() > 0 && frames < 20) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_DEFAULT)->GetCount(), 1);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_DEFAULT)->GetCount(), 0);
}

}  // namespace
}  // namespace menutest
