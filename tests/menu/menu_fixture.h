#pragma once
// A small interface scene for the controls: a screen of 200 x 160 with bars of 20 pixels, the picture
// and animation caches over a scratch folder standing in for the system archive, the object manager,
// a button table of the tests' own entries, and the system animations of the slider and the scroll
// bar. Pictures are drawn by the tests and written as PNG files, animations with the .ani writer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "platform/file.h"
#include "scene/core/controller.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "tests/support/reset_globals.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"

namespace menutest {

constexpr int W = 200, H = 160, BAR = 20;
// The settings strip of this screen: drawn from y 35, hit from y BAR, both up to H - BAR - 35.
constexpr int STRIP_BOTTOM = H - BAR - 35;

// The button sheet: cell 0 (10 x 10) NORMAL, cell 1 (10 x 10) OFF, cell 2 (20 x 10) HOVER with a
// transparent 5 x 5 corner at its top left. Every cell is anchored at its top-left corner.
constexpr uint32_t NORMAL = 0xFF204060, OFF = 0xFF602040, HOVER = 0xFF808080;
enum { CELL_NORMAL = 0, CELL_OFF = 1, CELL_HOVER = 2 };

// A parent that stands still unless the test moves it.
class CParent : public CObject {
public:
    CParent(int px, int py, int a, int s) {
        x = px;
        y = py;
        alpha = a;
        state = s;
    }
};

// The one door to the controller, with the slider drag the test sets.
class FakeController final : public CController {
public:
    virtual ~FakeController() = default;
    ScreenEffects& Effects() override { return effects; }
    CObject* Focus() override { return focus; }
    void ClearFocus() override {
        focus = nullptr;
        ++focusCleared;
    }
    int SliderDrag() override { return sliderDrag; }
    int RunScriptEvent(int, int) override { return 0; }
    int SkipCommand() override { return 0; }
    int IsTextRead() override { return 0; }
    void PushHistory(const GameState*) override {}
    void SetChoiceFlag(int) override {}
    int GetChoiceFlag(int) override { return 0; }
    void AddBacklog(int, int, const char*) override {}

    ScreenEffects effects = {};
    int sliderDrag = 0;
    CObject* focus = nullptr;
    int focusCleared = 0;
};

class MenuTest : public ::testing::Test {
protected:
    enum { ENTRIES = 52 };

    void SetUp() override {
        ASSERT_TRUE(platform::MakeFolder(dir.file("system")));
        testsupport::ResetAllGlobals();
        g_system.screenWidth = W;
        g_system.screenHeight = H;
        g_system.barSize = BAR;
        g_system.buttonCount = ENTRIES;
        entries.assign(ENTRIES, ButtonEntry{});
        objects.assign(ENTRIES, nullptr);
        g_buttonTable = entries.data();
        g_buttonObjects = objects.data();
        ASSERT_TRUE(surfaces.Init());
        g_surfaceManager = &surfaces;
        animes = new CAnimeManager(&surfaces);
        g_animeManager = animes;
        g_objectManager = new CObjectManager(&surfaces, W, H);
        g_objectManager->LinkController(&effects, nullptr);
        ASSERT_TRUE(frame.Create(W, H, SK_TEXTURE));
        WriteButtonAnime();
        WriteSliderAnime();
        WriteScrollBarAnime(10);
        Mount();
        LoadSystemAnimes();
    }

    void TearDown() override {
        g_controller = nullptr;
        g_objectManager->FlushPending();
        delete g_objectManager;
        g_objectManager = nullptr;
        DropSystemAnimes();
        delete animes;
        g_animeManager = nullptr;
        surfaces.Clear();
        g_surfaceManager = nullptr;
        delete systemPack;
        g_systemPack = nullptr;
        // The table is this fixture's, not the game data's to free.
        g_buttonTable = nullptr;
        g_buttonObjects = nullptr;
        testsupport::ResetAllGlobals();
    }

    void Mount() {
        delete systemPack;
        systemPack = new CPack;
        systemPack->Init();
        ASSERT_TRUE(systemPack->AddDirectory(dir.file("system").c_str()));
        g_systemPack = systemPack;
    }
    void LoadSystemAnimes() {
        g_systemAnimes[SYSANIME_SLIDER] = animes->Get(systemPack, "Slider.ani", SK_TEXTURE);
        g_systemAnimes[SYSANIME_SCROLLBAR] = animes->Get(systemPack, "ScrollBar.ani", SK_TEXTURE);
    }
    void DropSystemAnimes() {
        for (CAnime*& a : g_systemAnimes) {
            if (a) animes->Release(a);
            a = nullptr;
        }
    }

    void WritePng(const std::string& name, const ani::Picture& picture) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::EncodePng(picture, bytes, &error)) << error;
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("system/" + name), std::string(bytes.begin(), bytes.end())));
    }
    void WriteAni(const std::string& name, const ani::Anime& anime) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("system/" + name), std::string(bytes.begin(), bytes.end())));
    }
    static ani::Picture Sheet(int w, int h, uint32_t colour) {
        ani::Picture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w) * h, colour);
        return p;
    }
    // An animation of one-frame animations, one per sprite.
    static ani::Anime OnePerSprite(const std::string& sheet, const std::vector<ani::Sprite>& sprites) {
        ani::Anime anime;
        anime.sheet = sheet;
        anime.sprites = sprites;
        for (size_t i = 0; i < sprites.size(); ++i)
            anime.animations.push_back({ani::Frame{int32_t(i), 1}});
        return anime;
    }

    void WriteButtonAnime() {
        ani::Picture sheet = Sheet(40, 10, NORMAL);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x) {
                uint32_t& p = sheet.pixels[size_t(y) * 40 + x];
                if (x >= 10) p = x < 20 ? OFF : x < 25 && y < 5 ? 0x00000000 : HOVER;
            }
        WritePng("Button.png", sheet);
        WriteAni("Button.ani",
                 OnePerSprite("Button.png",
                              {{0, 0, 10, 10, 0, 0, 0}, {10, 0, 10, 10, 0, 0, 0}, {20, 0, 20, 10, 0, 0, 0}}));
    }
    // The knob (animation 0, 6 x 6 centred on the point) and the two key arrows (1 and 2).
    void WriteSliderAnime() {
        WritePng("Slider.png", Sheet(18, 6, 0xFFC0C0C0));
        WriteAni("Slider.ani",
                 OnePerSprite("Slider.png",
                              {{0, 0, 6, 6, 3, 3, 0}, {6, 0, 6, 6, 3, 3, 0}, {12, 0, 6, 6, 3, 3, 0}}));
    }
    // The track's caps (4 high) and middle, the thumb's, and the two arrow highlights, each BAR wide;
    // `middle` is the height of the two middle pieces.
    void WriteScrollBarAnime(int middle) {
        WritePng("ScrollBar.png", Sheet(BAR, 64, 0xFF406080));
        std::vector<ani::Sprite> sprites = {{0, 0, BAR, 4, 0, 0, 0},       {0, 4, BAR, middle, 0, 0, 0},
                                            {0, 20, BAR, 4, 0, 0, 0},      {0, 24, BAR, 4, 0, 0, 0},
                                            {0, 28, BAR, middle, 0, 0, 0}, {0, 44, BAR, 4, 0, 0, 0},
                                            {0, 48, BAR, 8, 0, 0, 0},      {0, 56, BAR, 8, 0, 0, 0}};
        WriteAni("ScrollBar.ani", OnePerSprite("ScrollBar.png", sprites));
    }

    // Entry `id` as a bar or menu would have it.
    ButtonEntry& Entry(int id, int kind, int ex, int ey, int cellHover = -1, const char* ani = "Button.ani") {
        ButtonEntry& e = entries[size_t(id)];
        e = ButtonEntry{};
        e.kind = kind;
        e.x = ex;
        e.y = ey;
        std::snprintf(e.ani, sizeof e.ani, "%s", ani);
        e.cellNormal = CELL_NORMAL;
        e.cellOff = CELL_OFF;
        e.cellHover = cellHover;
        return e;
    }
    template <class T>
    T* Make(int id, CObject* parent, int layer = LAYER_WIDGET, int word9 = 0, int word10 = 0) {
        ObjectParams params;
        params.word[ObjectParams::WORD_LAYER] = layer;
        params.word[ObjectParams::WORD_ID] = id;
        params.word[9] = word9;
        params.word[10] = word10;
        params.parent = parent;
        T* object = new T;
        g_objectManager->AddObject(object, &params);
        objects[size_t(id)] = object;
        return object;
    }
    // One update of the object manager with the pending objects joining and the dead leaving.
    void Step() {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    void Settle() {
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    uint32_t Pixel(int x, int y) { return frame.GetPixel(x, y) & 0xFFFFFFu; }

    testsupport::TempDir dir;
    CMemorySurfaceManager surfaces;
    CAnimeManager* animes = nullptr;
    CPack* systemPack = nullptr;
    ScreenEffects effects = {};
    CMemorySurface frame;
    std::vector<ButtonEntry> entries;
    std::vector<CObject*> objects;
};

}  // namespace menutest
