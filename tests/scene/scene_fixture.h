#pragma once
// A small scene for the picture objects: a screen of 64 x 48, the picture and animation caches over
// two scratch folders standing in for the system and stand archives, the object manager, and tables
// of backgrounds and standing pictures the tests fill. Pictures are drawn by the tests and written as
// PNG files (their alpha kept), animations with the project's .ani writer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/anime/anime_manager.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"
#include "tests/support/reset_globals.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"

namespace scenetest {

constexpr int W = 64, H = 48;

// The test background: every pixel different, none black.
inline uint32_t Gradient(int x, int y) {
    return 0xFF000000u | uint32_t(40 + x * 3) << 16 | uint32_t(30 + y * 4) << 8 | uint32_t(200 - x - y);
}
// A second background for cross-fades.
inline uint32_t Second(int x, int y) {
    return 0xFF000000u | uint32_t(250 - x * 2) << 16 | uint32_t(20 + x + y) << 8 | uint32_t(60 + y * 3);
}

inline ani::Picture MakePicture(int w, int h, uint32_t (*pixel)(int, int)) {
    ani::Picture picture;
    picture.width = w;
    picture.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.pixels.push_back(pixel(x, y));
    return picture;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MakeFolder(dir.file("system")));
        ASSERT_TRUE(platform::MakeFolder(dir.file("stand")));
        testsupport::ResetAllGlobals();
        g_system.screenWidth = W;
        g_system.screenHeight = H;
        ResetGameStateBlock(g_gameState);
        InitRotationTables(W, H);
        ASSERT_TRUE(surfaces.Init());
        g_surfaceManager = &surfaces;
        animes = new CAnimeManager(&surfaces);
        g_animeManager = animes;
        g_objectManager = new CObjectManager(&surfaces, W, H);
        effects.Reset(W, H);
        g_objectManager->LinkController(&effects, nullptr);
        ASSERT_TRUE(frame.Create(W, H, SK_TEXTURE));
        visuals.assign(4, VisualRecord{});
        stands.assign(4, StandRecord{});
        for (VisualRecord& v : visuals)
            v.tint[0] = v.tint[1] = v.tint[2] = 255;
        SetTables();
        WritePng("system", "Bg01.png", MakePicture(W, H, Gradient));
        WritePng("system", "Bg02.png", MakePicture(W, H, Second));
        std::strcpy(visuals[0].image, "Bg01.png");
        std::strcpy(visuals[1].image, "Bg02.png");
        Mount();
    }

    void TearDown() override {
        g_objectManager->FlushPending();
        delete g_objectManager;
        g_objectManager = nullptr;
        delete animes;
        g_animeManager = nullptr;
        surfaces.Clear();
        g_surfaceManager = nullptr;
        delete systemPack;
        delete standPack;
        g_systemPack = g_standPack = nullptr;
        // The tables are this fixture's records, not the game data's to free.
        g_visualTable = nullptr;
        g_standTable = nullptr;
        FreeRotationTables();
        testsupport::ResetAllGlobals();
    }

    void SetTables() {
        g_visualTable = visuals.data();
        g_tableRecords[TABLE_VISUAL] = int(visuals.size());
        g_standTable = stands.data();
        g_tableRecords[TABLE_STAND] = int(stands.size());
    }

    // (Re)reads the two folders; call after writing members.
    void Mount() {
        delete systemPack;
        delete standPack;
        systemPack = new CPack;
        standPack = new CPack;
        systemPack->Init();
        standPack->Init();
        ASSERT_TRUE(systemPack->AddDirectory(dir.file("system").c_str()));
        ASSERT_TRUE(standPack->AddDirectory(dir.file("stand").c_str()));
        g_systemPack = systemPack;
        g_standPack = standPack;
    }

    void WritePng(const std::string& folder, const std::string& name, const ani::Picture& picture) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::EncodePng(picture, bytes, &error)) << error;
        WriteBytes(folder, name, bytes);
    }
    void WriteBytes(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file(folder + "/" + name), std::string(bytes.begin(), bytes.end())));
    }
    // A one-cell animation over its own sheet: the cell covers the whole sheet, anchored at its
    // bottom centre.
    void WriteStandAnime(const std::string& name, const std::string& sheet, const ani::Picture& picture) {
        WritePng("stand", sheet, picture);
        ani::Anime anime;
        anime.sheet = sheet;
        anime.sprites.push_back(ani::Sprite{0, 0, picture.width, picture.height, picture.width / 2, 0, 0});
        anime.animations.push_back({ani::Frame{0, 1}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        WriteBytes("stand", name, bytes);
    }

    // One frame as the controller runs it: the update, the pending objects joining, the dead leaving,
    // then the composition and the redraw bits cleared.
    void Frame() {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        g_objectManager->DrawAll(&frame);
        g_redraw = 0;
    }
    // Joins what was created without an update (as the end of the frame of a command does).
    void Settle() {
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    uint32_t Pixel(int x, int y) { return frame.GetPixel(x, y) & 0xFFFFFFu; }

    testsupport::TempDir dir;
    CMemorySurfaceManager surfaces;
    CAnimeManager* animes = nullptr;
    CPack* systemPack = nullptr;
    CPack* standPack = nullptr;
    ScreenEffects effects = {};
    CMemorySurface frame;
    std::vector<VisualRecord> visuals;
    std::vector<StandRecord> stands;
};

}  // namespace scenetest
