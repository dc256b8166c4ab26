// The settings: the four pictures stacked into one page with the controls and labels placed on it,
// the slide in and out with the controls and labels following, the labels' texts, colours and sizes in
// code-page bytes, opening with the scroll bar, title and keyboard focus, and every kind of control's
// effect on the settings and on the "Save\Config.dat" that closing writes.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "engine/input/input.h"
#include "engine/sound/dsound.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "menu/config_menu.h"
#include "menu/scroll_bar.h"
#include "menu/slider.h"
#include "menu/title_bar.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/visual/mouse_cursor.h"
#include "tests/support/reset_globals.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"
#include "tools/game_data/gamedata_tool.h"

namespace {

// Shift-JIS bytes of the texts the labels show.
#define SJ_WHITE "\x94\x92"  // a colour named with one double-byte character
#define SJ_Z "\x82\x79"      // the key name of Z (full-width)
#define SJ_X "\x82\x77"
#define SJ_C "\x82\x62"

constexpr int SW = 800, SH = 600, BAR = 24;
constexpr int GLYPH = 20;  // the labels' preset: 20 pixels a full-width glyph
const int kHeights[4] = {150, 400, 300, 250};
enum { COLOUR_BASE = 147, VOICE_SWITCH = 155, SYSTEM_VOICE_LOCKED = 156, SYSTEM_VOICE_NONE = 157 };

nlohmann::ordered_json Game() {
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    auto control = [&](int id, int y, int track = -1) {
        buttons.push_back({{"id", id},
                           {"x", 10},
                           {"y", y},
                           {"ani", "Cell.ani"},
                           {"cellNormal", 0},
                           {"cellOff", 1},
                           {"cellHover", track}});
    };
    for (int id : {52,  53,  54,  55,  56,  57,  58,  67,  68,  77,  78,  104,
                   105, 106, 107, 108, 109, 110, 123, 124, 126, 129, 130, 131})
        control(id, 20);
    for (int id : {93, 94, 113, 115, 116, 117, 118, 119})
        control(id, 20, 64);
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 3; ++c)
            control(COLOUR_BASE + 4 * k + c, 40, 64);
        control(COLOUR_BASE + 4 * k + 3, 40);
    }
    control(VOICE_SWITCH, 30);
    control(SYSTEM_VOICE_LOCKED, 30);
    control(SYSTEM_VOICE_NONE, 30);
    nlohmann::ordered_json labels = nlohmann::ordered_json::array();
    for (int i = 0; i < 9; ++i)
        labels.push_back({{"centreX", 100 + i}, {"centreY", 40}});
    std::vector<int> presets;
    for (int i = 0; i < 16; ++i)
        presets.insert(presets.end(), {GLYPH, GLYPH, 0, 0});
    return {{"codepage", 932},
            {"system",
             {{"appName", "ZeralConfig"},
              {"screenWidth", SW},
              {"screenHeight", SH},
              {"barSize", BAR},
              {"defaultFont",
               "\u3042\u3044\u3046\u3048\u304a\u304b\u304d\u304f\u3051\u3053\u3055\u3057\u3059"
               "\u305b\u305d\u305f"},
              {"voiceSwitchCount", 1},
              {"fontPresets", presets},
              {"firstScript", "Start.bin"}}},
            {"tables",
             {{"BGM.dat", nlohmann::ordered_json::array()},
              {"CGMode.dat", nlohmann::ordered_json::array()},
              {"MusicMode.dat", nlohmann::ordered_json::array()},
              {"ReplayMode.dat", nlohmann::ordered_json::array()},
              {"EventMode.dat", nlohmann::ordered_json::array()},
              {"EventSheet.dat", nlohmann::ordered_json::array()},
              {"Visual.dat", nlohmann::ordered_json::array()},
              {"Event.dat", nlohmann::ordered_json::array()},
              {"EventGroup.dat", nlohmann::ordered_json::array()},
              {"Stand.dat", {nlohmann::ordered_json::object()}},
              {"Char.dat",
               {{{"name", "A"}, {"fontColorIndex", 0}, {"voiceSwitch", 0}},
                {{"name", "B"}, {"fontColorIndex", 1}}}},
              {"FontColor.dat",
               {{{"name", "\u767d"}, {"r", 16}, {"g", 8}, {"b", 0}},
                {{"name", "ABCDEFGH"}, {"r", 1}, {"g", 2}, {"b", 3}}}},
              {"SystemVoice.dat", {{{"voiceChar", 3}, {"flag", 5}}, {{"voiceChar", -1}, {"flag", 6}}}},
              {"ConfigString.dat", labels},
              {"Button.dat", buttons}}}};
}

class ConfigMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        platform::SetCodePage(platform::kCodePage932);
        testsupport::ResetAllGlobals();
        gamedata::Members members;
        std::string error;
        ASSERT_TRUE(gamedata::BuildMembers(Game().dump(), members, error)) << error;
        ASSERT_TRUE(platform::MakeFolder(dir.file("Config")));
        for (const auto& m : members)
            ASSERT_TRUE(testsupport::WriteFile(dir.file("Config/" + m.first), m.second));
        ASSERT_TRUE(LoadGameData());
        ASSERT_EQ(g_system.fontColorButtonBase, COLOUR_BASE);
        ASSERT_EQ(g_system.voiceSwitchButtonBase, VOICE_SWITCH);
        ASSERT_EQ(g_system.systemVoiceButtonBase, SYSTEM_VOICE_LOCKED);
        ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
        SetConfigDefaults();
        WriteSystem();

        g_surfaceManager = new CMemorySurfaceManager;
        g_surfaceManager->Init();
        g_animeManager = new CAnimeManager(g_surfaceManager);
        g_objectManager = new CObjectManager(g_surfaceManager, SW, SH);
        g_systemPack = new CPack;
        g_systemPack->Init();
        ASSERT_TRUE(g_systemPack->AddDirectory(dir.file("system").c_str()));
        for (int a : {SYSANIME_SLIDER, SYSANIME_SCROLLBAR, SYSANIME_TITLEBAR})
            g_systemAnimes[a] = g_animeManager->Get(g_systemPack, "Cell.ani", SK_TEXTURE);
        main = new CMain;
        InstallController(main);
        main->fontNames = &faces;
        main->fontsListed = 1;
        g_configMenu = AddObject(new CConfigMenu, nullptr);
        menu = static_cast<CConfigMenu*>(g_configMenu);
        Settle();
        ASSERT_TRUE(frame.Create(SW, SH, SK_TEXTURE));
    }
    void TearDown() override {
        g_objectManager->FlushPending();
        delete g_objectManager;
        g_objectManager = nullptr;
        for (CAnime*& a : g_systemAnimes) {
            if (a) g_animeManager->Release(a);
            a = nullptr;
        }
        delete g_animeManager;
        g_animeManager = nullptr;
        delete g_surfaceManager;
        g_surfaceManager = nullptr;
        delete g_systemPack;
        g_systemPack = nullptr;
        main->fontNames = nullptr;
        delete main;
        InstallController(nullptr);
        FreeGameData();
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }

    void WritePng(const std::string& name, int w, int h, uint32_t colour) {
        ani::Picture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w) * h, colour);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::EncodePng(p, bytes, &error)) << error;
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("system/" + name), std::string(bytes.begin(), bytes.end())));
    }
    void WriteSystem() {
        ASSERT_TRUE(platform::MakeFolder(dir.file("system")));
        for (int k = 0; k < 4; ++k)
            WritePng("ConfigMenu0" + std::to_string(k + 1) + ".png", SW - BAR, kHeights[k], 0xFF203040 + k);
        WritePng("Cell.png", 30, 10, 0xFF808080);
        ani::Anime anime;
        anime.sheet = "Cell.png";
        anime.sprites = {{0, 0, 10, 10, 0, 0, 0}, {10, 0, 10, 10, 0, 0, 0}, {20, 0, 10, 10, 0, 0, 0}};
        for (int i = 0; i < 8; ++i)
            anime.animations.push_back({ani::Frame{i % 3, 1}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("system/Cell.ani"), std::string(bytes.begin(), bytes.end())));
    }

    void Settle() {
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    void Step() {
        g_objectManager->UpdateAll();
        Settle();
    }
    void OpenFully() {
        main->OpenConfigMenu();
        Settle();
        for (int i = 0; i < 8; ++i)
            Step();
        ASSERT_EQ(menu->state, CConfigMenu::OPEN);
    }
    std::string LabelText(int i) {
        char text[80];
        uint32_t colour = 0;
        CConfigString::TextOf(i, text, sizeof text, &colour);
        return text;
    }
    // The settings as the file that closing wrote has them.
    ConfigBlock Written() {
        const ConfigBlock live = g_config;
        EXPECT_EQ(LoadConfig(), 1);
        const ConfigBlock file = g_config;
        g_config = live;
        return file;
    }

    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    CConfigMenu* menu = nullptr;
    CList faces;
    CMemorySurface frame;
};

TEST_F(ConfigMenuTest, TheFourPicturesMakeOnePageWithTheControlsAndLabelsOnIt) {
    EXPECT_EQ(menu->TotalHeight(), 1100);
    EXPECT_EQ(menu->PageHeight(0), 0);
    EXPECT_EQ(menu->PageHeight(1), 150);
    EXPECT_EQ(menu->PageHeight(3), 850);
    // Each control's y is counted from the top of the first picture.
    const struct {
        int id, y;
    } places[] = {{52, 20},        {93, 20 + 150},           {COLOUR_BASE + 1, 40 + 150},
                  {115, 20 + 550}, {VOICE_SWITCH, 30 + 550}, {SYSTEM_VOICE_NONE, 30 + 550},
                  {123, 20 + 850}, {131, 20 + 850}};
    for (const auto& p : places)
        EXPECT_EQ(GetButton(p.id)->y, p.y) << p.id;
    const struct {
        int label, centreY;
    } labels[] = {{0, 40 + 150}, {1, 40 + 850}, {3, 40 + 850}, {6, 40 + 850}, {7, 40 + 150}, {8, 40 + 150}};
    for (const auto& l : labels)
        EXPECT_EQ(g_configStringTable[l.label].centreY, l.centreY) << l.label;

    OpenFully();
    CObject* control = g_buttonObjects[115];
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetY(), menu->y + 570);
    CConfigString* key = menu->Label(3);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->image, nullptr);
    EXPECT_EQ(key->y + key->image->GetHeight() / 2, 890);
}

TEST_F(ConfigMenuTest, LabelsShowTheSettingsInTheirColoursMeasuredInCodePageBytes) {
    OpenFully();
    const struct {
        int label;
        std::string text;
        uint32_t colour;
    } want[] = {
        {1, SJ_Z, 0xFFFFFF},       {2, SJ_X, 0xFFFFFF},      {3, SJ_C, 0xFFFFFF},
        {4, "BUTTON1", 0xFFFFFF},  {6, "BUTTON3", 0xFFFFFF}, {7, SJ_WHITE, 0xFF8000},
        {8, "ABCDEFGH", 0x102030},
    };
    for (const auto& w : want) {
        char text[80];
        uint32_t colour = 0;
        CConfigString::TextOf(w.label, text, sizeof text, &colour);
        EXPECT_EQ(text, w.text) << w.label;
        EXPECT_EQ(colour, w.colour) << w.label;
        CConfigString* label = menu->Label(w.label);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->image, nullptr);
        // A label is as wide as its bytes at half a glyph each, and centred on its point.
        const int width = static_cast<int>(w.text.size()) * GLYPH / 2;
        EXPECT_EQ(label->image->GetWidth(), width) << w.label;
        EXPECT_EQ(label->x, 100 + w.label - width / 2) << w.label;
    }
    // The default face is longer than the font field: cut before the character that does not fit.
    EXPECT_EQ(std::strlen(g_config.fontFace), 30u);
    EXPECT_EQ(LabelText(0).size(), 30u);
    EXPECT_EQ(menu->Label(0)->image->GetWidth(), 30 * GLYPH / 2);
}

TEST_F(ConfigMenuTest, TheOpeningSlidesInWithItsBarTitleAndTheRememberedFocus) {
    g_mouseActive = 0;
    g_config.focusConfig = 115;
    main->OpenConfigMenu();
    Settle();
    ASSERT_NE(g_scrollBar, nullptr);
    EXPECT_EQ(g_buttonObjects[0], g_scrollBar);
    EXPECT_EQ(g_scrollBar->page, SH - BAR - 70);
    EXPECT_EQ(g_scrollBar->total, 1100);
    ASSERT_NE(g_titleBar, nullptr);
    EXPECT_EQ(g_titleBar->animeRow, 2);
    // The keys open on the remembered control, scrolled 220 pixels below the strip's top.
    EXPECT_EQ(main->focus, g_buttonObjects[115]);
    EXPECT_EQ(g_config.configScroll, 570 - 220);
    EXPECT_EQ(g_scrollBar->position, 350);
    EXPECT_EQ(menu->y, 35 - 350);

    const int xs[] = {-42, -36, -30, -24, -18, -12, -6, 0};
    for (int x : xs) {
        Step();
        EXPECT_EQ(menu->x, x);
        EXPECT_EQ(menu->alpha, x * 256 / 48 + 256);
        EXPECT_EQ(g_buttonObjects[115]->GetX(), x + 10);
    }
    EXPECT_EQ(menu->state, CConfigMenu::OPEN);

    main->CloseConfigMenu();
    EXPECT_EQ(g_scrollBar, nullptr);
    EXPECT_EQ(g_buttonObjects[0], nullptr);
    EXPECT_EQ(g_buttonObjects[115], nullptr);
    EXPECT_EQ(menu->Label(0), nullptr);
    EXPECT_EQ(main->focus, nullptr);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(menu->state, CConfigMenu::CLOSED);
    Step();
    // The controls and labels have gone with the page's fade; the page stays for the next opening.
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_WIDGET)->GetCount(), 0);
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_TEXT)->GetCount(), 0);
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_PANEL)->GetCount(), 1);

    // With instant slides the page is there in one update; from the mouse nothing takes the focus.
    g_config.instantSlides = 1;
    g_mouseActive = 1;
    main->OpenConfigMenu();
    Settle();
    Step();
    EXPECT_EQ(menu->state, CConfigMenu::OPEN);
    EXPECT_EQ(main->focus, nullptr);
    main->CloseConfigMenu();
    Step();
    EXPECT_EQ(menu->state, CConfigMenu::CLOSED);
}

TEST_F(ConfigMenuTest, AScrollBeyondThePageFromTheFileOpensAtThePagesEnd) {
    g_mouseActive = 1;
    for (int remembered : {100000, -5}) {
        g_config.configScroll = remembered;
        main->OpenConfigMenu();
        Settle();
        const int end = remembered < 0 ? 0 : 1100 - (SH - BAR - 70);
        EXPECT_EQ(g_scrollBar->position, end) << remembered;
        EXPECT_EQ(g_config.configScroll, end) << remembered;
        EXPECT_EQ(menu->y, 35 - end) << remembered;
        main->CloseConfigMenu();
        for (int i = 0; i < 9; ++i)
            Step();
    }
}

TEST_F(ConfigMenuTest, TheOpenPageIsComposedOnceThenTakenFromItsCache) {
    g_config.useDirect3D = 0;
    OpenFully();
    g_redraw = 0;
    menu->Draw(&frame);
    EXPECT_EQ(menu->cacheValid, 1);
    const uint32_t drawn = frame.GetPixel(5, 100);
    frame.Clear();
    menu->Draw(&frame);
    EXPECT_EQ(frame.GetPixel(5, 100), drawn);
    // A scroll asks for the page again; so does the accelerated drawing every frame.
    menu->Refresh();
    EXPECT_EQ(menu->cacheValid, 0);
    g_config.useDirect3D = 1;
    menu->Draw(&frame);
    EXPECT_EQ(menu->cacheValid, 0);
    // Nothing is drawn over the title strip or the bottom strip.
    frame.Clear();
    menu->Draw(&frame);
    EXPECT_EQ(frame.GetPixel(5, 34) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.GetPixel(5, SH - BAR - 35) & 0xFFFFFF, 0u);
}

TEST_F(ConfigMenuTest, EveryKindOfControlChangesItsSettingAndClosingWritesThem) {
    CDSound sound;
    g_dsound = &sound;
    OpenFully();
    static const char* const kFaces[] = {"FaceA", "FaceB", "FaceC"};
    for (const char* face : kFaces)
        faces.AddTail(const_cast<char*>(face));
    platform::CopyText(g_config.fontFace, sizeof g_config.fontFace, "FaceB");
    g_flags[5] = 0;

    struct Case {
        const char* what;
        int id;
        int32_t* field;
        int32_t before, after;
    };
    const Case cases[] = {
        {"full screen: the window button", 53, &g_config.fullScreen, 1, 0},
        {"the cursor's style", 55, &g_config.cursorMode, 0, 1},
        {"bars only under the pointer", 58, &g_config.barsOnHover, 1, 0},
        {"a choice already made changes nothing", 57, &g_config.barsOnHover, 1, 1},
        {"run in the background: a check box on", 67, &g_config.runInBackground, 0, 1},
        {"and off again", 67, &g_config.runInBackground, 1, 0},
        {"sound in the background", 68, &g_config.soundInBackground, 0, 1},
        {"ask before saving in the menu", 78, &g_config.askSaveInMenu, 1, 0},
        {"outlined glyphs", 107, &g_config.glyphDecoration, 0, 1},
        {"the gradient off", 110, &g_config.textGradient, 1, 0},
        {"the right button skips", 131, &g_config.actionRightButton, 1, 4},
        {"a character's voice off", VOICE_SWITCH, &g_voiceSwitches[0], 1, 0},
        {"a locked system voice is refused", SYSTEM_VOICE_LOCKED, &g_config.systemVoiceChar, -1, -1},
        {"no system voice is always allowed", SYSTEM_VOICE_NONE, &g_config.systemVoiceChar, -1, -1},
    };
    for (const Case& c : cases) {
        *c.field = c.before;
        main->ExecuteCommand(c.id);
        EXPECT_EQ(*c.field, c.after) << c.what;
    }
    // The sound device follows the background setting for every buffer made from now on.
    EXPECT_EQ(g_waveFocus, SOUND_GLOBAL_FOCUS);
    g_flags[5] = 1;
    main->ExecuteCommand(SYSTEM_VOICE_LOCKED);
    EXPECT_EQ(g_config.systemVoiceChar, 3);

    // The font walks the list both ways and wraps; the label shows the new face.
    const struct {
        int id;
        const char* from;
        const char* to;
    } fonts[] = {
        {104, "FaceB", "FaceA"}, {104, "FaceA", "FaceC"}, {105, "FaceC", "FaceA"}, {105, "FaceA", "FaceB"}};
    for (const auto& f : fonts) {
        platform::CopyText(g_config.fontFace, sizeof g_config.fontFace, f.from);
        main->ExecuteCommand(f.id);
        EXPECT_STREQ(g_config.fontFace, f.to) << f.from;
        EXPECT_EQ(LabelText(0), f.to);
        EXPECT_EQ(menu->Label(0)->image->GetWidth(), 5 * GLYPH / 2);
    }
    EXPECT_EQ(main->configChanged, 1);

    // A slider moved by the keys stores its value with its effect: a text colour recolours its
    // characters and its label.
    auto nudge = [&](int id) {
        main->focus = g_buttonObjects[id];
        g_trigger = INPUT_DECIDE;  // the decide key starts a drag by the keys
        main->ExecuteCommand(id);
        EXPECT_EQ(main->sliderDrag, 2);
        g_hold = INPUT_DECIDE;
        g_trigger = INPUT_RIGHT;
        main->HandleInput();
        g_hold = g_trigger = 0;
        main->HandleInput();
        EXPECT_EQ(main->sliderDrag, 0);
        main->focus = nullptr;
    };
    const int speed = g_config.textSpeed;
    nudge(93);
    EXPECT_EQ(g_config.textSpeed, speed + 1);
    nudge(COLOUR_BASE + 4 + 2);  // colour 1's blue, 3 -> 4
    EXPECT_EQ(g_fontColors[1].b, 4);
    EXPECT_EQ(static_cast<uint32_t>(g_charColours[1]), 0x102040u);
    uint32_t colour = 0;
    char text[80];
    CConfigString::TextOf(8, text, sizeof text, &colour);
    EXPECT_EQ(colour, 0x102040u);
    // Its reset button: the colour as the data has it, and the sliders with it.
    main->ExecuteCommand(COLOUR_BASE + 4 + 3);
    EXPECT_EQ(g_fontColors[1].b, 3);
    EXPECT_EQ(static_cast<CSlider*>(g_buttonObjects[COLOUR_BASE + 4 + 2])->value, 3);

    // A tab scrolls the page to its picture, held within the range.
    main->ExecuteCommand(32);
    EXPECT_EQ(g_config.configScroll, 150);
    main->ExecuteCommand(34);
    EXPECT_EQ(g_config.configScroll, 1100 - (SH - BAR - 70));
    EXPECT_EQ(g_scrollBar->position, g_config.configScroll);
    EXPECT_EQ(menu->y, 35 - g_config.configScroll);

    // The key of another function: the two functions swap keys, and both labels follow.
    main->focus = g_buttonObjects[123];
    main->ExecuteCommand(123);
    EXPECT_NE(g_messageBox, nullptr);
    main->HandleInput();  // nothing is held: the prompt waits for a key
    g_keyDown[DIK_X] = 1;
    main->HandleInput();
    g_keyDown[DIK_X] = 0;
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 0);
    EXPECT_EQ(g_config.keyMap[4], DIK_X);
    EXPECT_EQ(g_config.keyMap[5], DIK_Z);
    EXPECT_EQ(LabelText(1), SJ_X);
    EXPECT_EQ(LabelText(2), SJ_Z);
    EXPECT_EQ(menu->Label(1)->image->GetWidth(), GLYPH);
    main->focus = nullptr;

    const ConfigBlock live = g_config;
    main->CloseConfigMenu();
    const ConfigBlock file = Written();
    EXPECT_EQ(std::memcmp(&file, &live, sizeof file), 0) << "the file holds every change";
    EXPECT_EQ(file.fullScreen, 0);
    EXPECT_EQ(file.actionRightButton, 4);
    EXPECT_EQ(file.keyMap[4], DIK_X);
    EXPECT_EQ(file.textSpeed, speed + 1);
    EXPECT_STREQ(file.fontFace, "FaceB");
    g_dsound = nullptr;
    SetWaveDevice(nullptr, 0);
}

TEST_F(ConfigMenuTest, ClosingWritesTheFileEvenWhenNothingChanged) {
    platform::RemoveFile(dir.file("Save/Config.dat"));
    OpenFully();
    main->CloseConfigMenu();
    EXPECT_TRUE(platform::FileExists(dir.file("Save/Config.dat")));
}

// Settings that cannot be written (here the file's place is taken by a folder that is not empty, so
// the write's last step fails, as on a full disk) are said on screen in the edition's language, as a
// save that cannot be written is: when the settings close, and when the game marks a flag that lasts.
std::vector<std::pair<std::string, int>> g_shown;
TEST_F(ConfigMenuTest, SettingsThatCannotBeWrittenAreSaidOnScreen) {
    SetSaveMessageRecorder([](const char* text, int isError) { g_shown.push_back({text, isError}); });
    g_shown.clear();
    platform::RemoveFile(dir.file("Save/Config.dat"));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Save/Config.dat")));
    ASSERT_TRUE(testsupport::WriteFile(dir.file("Save/Config.dat/inside"), "x"));
    const std::pair<std::string, int> failure = {GetEdition().Text(TEXT_CONFIG_SAVE_FAILED), 1};
    OpenFully();
    testing::internal::CaptureStderr();
    main->CloseConfigMenu();
    main->CmdSetFlag(7, 1);
    main->CmdSetFlag(7, 1);  // unchanged: nothing is written, nothing said
    const std::string log = testing::internal::GetCapturedStderr();
    const std::vector<std::pair<std::string, int>> twice(2, failure);
    EXPECT_EQ(g_shown, twice);
    EXPECT_NE(log.find("Config.dat"), std::string::npos) << log;
    // Written again, nothing more is said.
    g_shown.clear();
    ASSERT_GT(std::filesystem::remove_all(dir.file("Save/Config.dat")), 0u);
    main->CmdSetFlag(7, 0);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_TRUE(platform::FileExists(dir.file("Save/Config.dat")));
    SetSaveMessageRecorder(nullptr);
}

// The cursor's three choices set the setting and the pointer's mode at once: the system pointer shows
// over the window in mode 2 while the mouse is in use, and hides again for the game's pointers.
TEST_F(ConfigMenuTest, TheCursorChoicesSwitchThePointerItself) {
    auto counter = [] {
        const int c = platform::ShowCursor(true);
        platform::ShowCursor(false);
        return c - 1;
    };
    const int before = counter();
    main->cursor = static_cast<CMouseCursor*>(AddObject(new CMouseCursor, nullptr));
    Settle();
    main->cursor->SetId(0);
    main->cursor->Show();
    g_mouseActive = 1;
    g_mouseX = 100;
    g_mouseY = 100;
    OpenFully();
    const struct {
        int id;
        int mode;
        bool systemPointer;
    } steps[] = {{55, 1, false}, {56, 2, true}, {56, 2, true}, {54, 0, false}, {56, 2, true}, {55, 1, false}};
    for (const auto& s : steps) {
        main->ExecuteCommand(s.id);
        EXPECT_EQ(g_config.cursorMode, s.mode) << s.id;
        EXPECT_EQ(main->cursor->id, s.mode) << s.id;
        EXPECT_EQ(counter() - before >= 0, s.systemPointer) << s.id;
    }
    main->cursor->Kill();
    main->cursor = nullptr;
    Settle();
    EXPECT_EQ(counter(), before) << "the pointer's counter is given back";
}

}  // namespace
