#pragma once
// The scene a script picture needs: the rotation tables, a picture cache, an animation cache and an
// object manager over a system pack made by the project's tools (an 8 x 8 picture "pic.png", and
// "cells.ani" with one row of two 4 x 4 cells of 2 ticks each), a 64 x 48 screen, and the random
// generator seeded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anime/anime_manager.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "game/controller/main.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/random.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/script_object.h"
#include "tests/support/reset_globals.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"
#include "tools/pac/pac_writer.h"

namespace objtest {

class SceneTest : public ::testing::Test {
protected:
    enum { SCREEN_W = 64, SCREEN_H = 48 };

    void SetUp() override {
        InitRotationTables(SCREEN_W, SCREEN_H);
        platform::SeedRandom(1234);
        testsupport::ResetAllGlobals();
        g_system.screenWidth = SCREEN_W;
        g_system.screenHeight = SCREEN_H;
        ani::Picture pic = ani::GridSheet(1, 1, 8, 8);
        ani::Picture sheet = ani::GridSheet(2, 1, 4, 4);
        ani::Anime a;
        a.sheet = "cells.png";
        ani::Sprite s;
        s.width = s.height = 4;
        a.sprites = {s, s};
        a.sprites[1].x = 4;
        a.animations = {{{0, 2}, {1, 2}}};
        std::vector<pac::Member> members(3);
        members[0].name = "cells.ani";
        ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_NONE, members[0].data, nullptr));
        members[1].name = "cells.png";
        ASSERT_TRUE(ani::EncodePng(sheet, members[1].data, nullptr));
        members[2].name = "pic.png";
        ASSERT_TRUE(ani::EncodePng(pic, members[2].data, nullptr));
        std::string error;
        ASSERT_TRUE(pac::WriteArchive(dir.file("system.pac"), members, pac::Options(), &error)) << error;
        ASSERT_TRUE(pack.Init());
        ASSERT_TRUE(pack.AddArchive(dir.file("system.pac").c_str()));
        g_systemPack = &pack;
        surfaces.Init();
        g_surfaceManager = &surfaces;
        g_animeManager = new CAnimeManager(&surfaces);
        g_objectManager = new CObjectManager(&surfaces, SCREEN_W, SCREEN_H);
        ASSERT_TRUE(frame.Create(SCREEN_W, SCREEN_H, SK_TEXTURE));
    }
    void TearDown() override {
        g_objectManager->FlushPending();
        delete g_objectManager;
        g_objectManager = nullptr;
        EXPECT_EQ(g_animeManager->GetTotalRefs(), 0);
        delete g_animeManager;
        g_animeManager = nullptr;
        EXPECT_EQ(surfaces.GetTotalRefs(), 0);
        g_surfaceManager = nullptr;
        g_systemPack = nullptr;
        FreeRotationTables();
        testsupport::ResetAllGlobals();
    }

    // One frame of the scene: update, join, remove the dead.
    void Frame() {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }

    // A script picture made as a creating command makes it.
    CScriptObject* Make(int slot, const char* file, int row, int px, int py, int flags, int w = 0, int h = 0,
                        int colour = 0) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = slot;
        p.word[ObjectParams::WORD_ROW] = row;
        p.word[ObjectParams::WORD_X] = px << 8;
        p.word[ObjectParams::WORD_Y] = py << 8;
        p.word[ObjectParams::WORD_WIDTH] = w;
        p.word[ObjectParams::WORD_HEIGHT] = h;
        p.word[SOBJ_WORD_FLAGS] = flags;
        p.word[SOBJ_WORD_COLOUR] = colour;
        p.text = file;
        return static_cast<CScriptObject*>(AddObject(new CScriptObject, &p));
    }

    testsupport::TempDir dir;
    CPack pack;
    CMemorySurfaceManager surfaces;
    CMemorySurface frame;
};

}  // namespace objtest
