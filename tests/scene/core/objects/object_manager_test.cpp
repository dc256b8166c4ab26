#include "scene/core/object_manager.h"

#include <gtest/gtest.h>

#include "engine/anime/anime.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "scene/core/object.h"
#include "scene/core/screen_effects.h"
#include "tests/scene/core/objects/probe.h"

using objtest::Events;
using objtest::Log;
using objtest::Probe;

namespace {

const int W = 64, H = 48;
const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

using Names = std::vector<std::string>;

class ObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRotationTables(W, H);
        ASSERT_TRUE(surfaces.Init());
        g_objectManager = new CObjectManager(&surfaces, W, H);
        manager = g_objectManager;
        effects.Reset(W, H);
        menuMode = false;
        manager->LinkController(&effects, [] { return menuMode; });
        ASSERT_TRUE(target.Create(W, H, SK_TEXTURE));
        Log().clear();
        g_redraw = 0;
        g_visual = g_transition = g_movie = nullptr;
        g_fillMode = 0;
        g_fillColour = 0;
        g_sceneOffsetX = g_sceneOffsetY = 0;
    }

    void TearDown() override {
        manager->FlushPending();
        delete manager;
        EXPECT_EQ(g_objectManager, nullptr);
        g_visual = g_transition = g_movie = nullptr;
        g_fillMode = 0;
        FreeRotationTables();
    }

    Probe* Add(Probe* probe, int px = 0, int py = 0) {
        ObjectParams params;
        params.word[ObjectParams::WORD_X] = px;
        params.word[ObjectParams::WORD_Y] = py;
        return static_cast<Probe*>(AddObject(probe, &params));
    }

    // One frame as the controller runs it: the update, then the draw.
    void Frame(bool drawn = true) {
        Log().push_back("-:frame");
        manager->UpdateAll();
        manager->FlushPending();
        manager->RemoveDead();
        if (drawn) manager->DrawAll(&target);
    }

    // The names of the layer's objects in list order.
    Names LayerNames(int layer) {
        Names out;
        CList* list = manager->GetLayer(layer);
        for (void* p = list->GetFirst(); p; p = list->GetNext())
            out.push_back(static_cast<Probe*>(p)->Name());
        return out;
    }

    // What happened in each frame, e.g. {{"a:update", "a:draw"}, ...}, for the entries of one object.
    std::vector<Names> PerFrame(const std::string& name) {
        std::vector<Names> frames(1);
        for (const std::string& e : Log()) {
            if (e == "-:frame")
                frames.emplace_back();
            else if (e.compare(0, name.size() + 1, name + ":") == 0)
                frames.back().push_back(e.substr(name.size() + 1));
        }
        return frames;
    }

    static bool menuMode;
    CMemorySurfaceManager surfaces;
    CObjectManager* manager = nullptr;
    ScreenEffects effects;
    CMemorySurface target;
};

bool ObjectManagerTest::menuMode = false;

TEST_F(ObjectManagerTest, ConstructionMakesLayersAndWorkSurfaces) {
    for (int i = 0; i < LAYER_COUNT; i++)
        EXPECT_EQ(manager->GetLayer(i)->GetCount(), 0);
    EXPECT_EQ(manager->GetLayer(LAYER_COUNT), nullptr);
    EXPECT_EQ(manager->GetLayer(-1), nullptr);
    ASSERT_NE(manager->workA, nullptr);
    ASSERT_NE(manager->workB, nullptr);
    EXPECT_EQ(manager->workA->GetWidth(), W);
    EXPECT_EQ(manager->workB->GetHeight(), H);
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);
    int32_t info[6];
    manager->zoomSprite->GetInfo(info);
    EXPECT_EQ(std::vector<int32_t>(info, info + 6), (std::vector<int32_t>{0, 0, W, H, W / 2, H / 2}));
    EXPECT_EQ(manager->afterimageHeld, 0);
}

// Create runs at once, before the object is in any layer; the object joins its layer at the end of the
// update, is drawn from the next draw on and updated from the next update on.
TEST_F(ObjectManagerTest, ObjectMadeBeforeTheUpdateJoinsAtItsEnd) {
    Probe* a = new Probe("a", LAYER_TEXT, 0, kRed);
    a->layer = 99;  // Init resets the base fields ...
    a->step = 7;    // ... except step and total
    ASSERT_EQ(Add(a, 4, 5), a);
    EXPECT_EQ(Log(), (Names{"a:create"}));
    EXPECT_EQ(a->step, 7);
    EXPECT_EQ(a->x, 4);
    EXPECT_EQ(manager->GetPending()->GetCount(), 1);
    EXPECT_EQ(manager->GetLayer(LAYER_TEXT)->GetCount(), 0);
    Frame();
    EXPECT_EQ(manager->GetPending()->GetCount(), 0);
    EXPECT_EQ(LayerNames(LAYER_TEXT), (Names{"a"}));
    EXPECT_EQ(target.GetPixel(4, 5) & 0xFFFFFF, kRed);
    Frame();
    EXPECT_EQ(PerFrame("a"), (std::vector<Names>{{"create"}, {"draw"}, {"update", "draw"}}));
}

// The decided order: an object made during an update joins its layer at the end of that update, so the
// frame's draw, which follows, already shows it; it is updated from the next frame on. The frame keeps
// its order (update, pending objects into their layers, dead ones out, draw) rather than holding the new
// object back from its first draw.
TEST_F(ObjectManagerTest, ObjectMadeDuringAnUpdateIsDrawnNextAndUpdatedTheFrameAfter) {
    Probe* maker = Add(new Probe("maker", LAYER_VISUAL));
    Probe* made = nullptr;
    maker->onUpdate = [&](Probe* self) {
        if (!made) made = Add(new Probe("made", LAYER_PANEL, 0, kBlue), 10, 10);
        (void)self;
    };
    Frame();  // maker joins
    Frame();  // maker makes "made" during its update
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(target.GetPixel(10, 10) & 0xFFFFFF, kBlue);
    Frame();
    Frame(false);  // a frame that is not drawn
    Frame();
    EXPECT_EQ(
        PerFrame("made"),
        (std::vector<Names>{{}, {}, {"create", "draw"}, {"update", "draw"}, {"update"}, {"update", "draw"}}));
}

TEST_F(ObjectManagerTest, KilledObjectFinishesTheUpdateAndIsGoneBeforeTheDraw) {
    Probe* killer = Add(new Probe("killer", LAYER_VISUAL));
    Probe* victim = Add(new Probe("victim", LAYER_PANEL, 0, kGreen));
    Frame();
    killer->onUpdate = [&](Probe*) { victim->Kill(); };
    target.Clear();
    Frame();
    EXPECT_EQ(PerFrame("victim"),
              (std::vector<Names>{{"create"}, {"draw"}, {"kill", "update", "release", "delete"}}));
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    EXPECT_EQ(manager->GetLayer(LAYER_PANEL)->GetCount(), 0);
}

// A Release that walks its own layer moves the list's cursor, and one may kill a neighbour: every dead
// object still goes, and no live one is lost or deleted while it is linked.
TEST_F(ObjectManagerTest, ReleaseMayWalkAndKillInItsOwnLayer) {
    Probe* a = Add(new Probe("a", LAYER_PANEL));
    Probe* b = Add(new Probe("b", LAYER_PANEL));
    Probe* c = Add(new Probe("c", LAYER_PANEL));
    Probe* d = Add(new Probe("d", LAYER_PANEL));
    Probe* e = Add(new Probe("e", LAYER_PANEL));
    Frame();
    CList* layer = manager->GetLayer(LAYER_PANEL);
    // a's Release looks for d (leaving the cursor on it) and kills e, which comes later; e's Release
    // walks the whole layer and kills c, which came earlier and goes at the next end of an update.
    a->onRelease = [&](Probe*) {
        for (void* p = layer->GetFirst(); p && p != d; p = layer->GetNext()) {
        }
        e->Kill();
    };
    e->onRelease = [&](Probe*) {
        for (void* p = layer->GetFirst(); p; p = layer->GetNext()) {
        }
        c->Kill();
    };
    a->Kill();
    b->Kill();
    Log().clear();
    Frame(false);
    EXPECT_EQ(LayerNames(LAYER_PANEL), (Names{"c", "d"}));
    EXPECT_EQ(Events(":delete"), (Names{"a", "b", "e"}));
    Frame(false);
    EXPECT_EQ(LayerNames(LAYER_PANEL), (Names{"d"}));
    EXPECT_EQ(Events(":delete"), (Names{"a", "b", "e", "c"}));
}

TEST_F(ObjectManagerTest, ObjectKilledInCreateLeavesAtTheNextEndOfAnUpdate) {
    Probe* p = new Probe("p", LAYER_TEXT, 0, kRed);
    p->onCreate = [](Probe* self) { self->Kill(); };
    Add(p);
    EXPECT_EQ(manager->GetPending()->GetCount(), 1);
    Frame();
    EXPECT_EQ(PerFrame("p"), (std::vector<Names>{{"create", "kill"}, {"release", "delete"}}));
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
}

TEST_F(ObjectManagerTest, SortedLayersKeepIdOrderAndCreationOrderForEqualIds) {
    for (int layer : {LAYER_OBJECT_BACK, LAYER_OBJECT_FRONT}) {
        SCOPED_TRACE(layer);
        std::string l = std::to_string(layer);
        Add(new Probe("five" + l, layer, 5));
        Add(new Probe("three" + l, layer, 3));
        Frame();
        Add(new Probe("three-later" + l, layer, 3));
        Add(new Probe("one" + l, layer, 1));
        Add(new Probe("nine" + l, layer, 9));
        Frame();
        EXPECT_EQ(LayerNames(layer),
                  (Names{"one" + l, "three" + l, "three-later" + l, "five" + l, "nine" + l}));
    }
    // Other layers keep creation order whatever the ids.
    Add(new Probe("b", LAYER_TEXT, 5));
    Add(new Probe("a", LAYER_TEXT, 3));
    Frame();
    EXPECT_EQ(LayerNames(LAYER_TEXT), (Names{"b", "a"}));
}

TEST_F(ObjectManagerTest, UpdateOrderOfTheLayers) {
    for (int layer = 0; layer < LAYER_COUNT; layer++) {
        if (layer != LAYER_TRANSITION) Add(new Probe(std::to_string(layer), layer));
    }
    Frame();
    Log().clear();
    manager->UpdateAll();
    EXPECT_EQ(Events(":update"), (Names{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                        "14", "0", "17", "16", "18"}));

    // While a transition is in layer 15 it comes first; the background and the standing pictures stand still.
    Add(new Probe("15", LAYER_TRANSITION));
    manager->FlushPending();
    Log().clear();
    manager->UpdateAll();
    EXPECT_EQ(Events(":update"), (Names{"15", "2", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                                        "0", "17", "16", "18"}));
}

TEST_F(ObjectManagerTest, DrawOrderOfTheLayers) {
    Probe* objects[LAYER_COUNT];
    for (int layer = 0; layer < LAYER_COUNT; layer++)
        objects[layer] = Add(new Probe(std::to_string(layer), layer));
    Add(new Probe("3b", LAYER_STAND, -1));  // the standing pictures go by slot
    manager->FlushPending();

    auto drawn = [&] {
        Log().clear();
        manager->DrawAll(&target);
        return Events(":draw");
    };
    const Names interface = {"5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "0"};
    auto with = [&](Names scene) {
        scene.insert(scene.end(), interface.begin(), interface.end());
        return scene;
    };
    // No background: no background layer and no standing pictures.
    EXPECT_EQ(drawn(), with({"2", "4"}));
    g_visual = objects[LAYER_VISUAL];
    EXPECT_EQ(drawn(), with({"1", "2", "3b", "3", "4"}));
    g_fillMode = 1;
    EXPECT_EQ(drawn(), with({"2", "4"}));
    g_fillMode = 0;
    g_transition = objects[LAYER_TRANSITION];
    EXPECT_EQ(drawn(), with({"15", "2", "4"}));
    g_movie = objects[LAYER_DEFAULT];
    EXPECT_EQ(drawn(), Names{});
}

TEST_F(ObjectManagerTest, SceneFillsAndClears) {
    Probe* bg = Add(new Probe("bg", LAYER_VISUAL, 0, kGreen));
    bg->width = 16;  // draws only its own corner
    Add(new Probe("pic", LAYER_OBJECT_FRONT, 0, kRed), 40, 0);
    manager->FlushPending();
    CMemorySurface picture;
    ASSERT_TRUE(picture.Create(W, H, SK_TEXTURE));

    // Without a background the scene is black (or the fill colour).
    target.FillRect(0, 0, W, H, kWhite, DM_COPY, 256);
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(20, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.GetPixel(40, 0) & 0xFFFFFF, kRed);
    g_fillMode = 1;
    g_fillColour = kWhite;
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(20, 20) & 0xFFFFFF, kWhite);
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, kWhite);  // the background is not drawn

    // A background whose picture covers the screen is drawn over what was there; a narrower one over
    // a cleared scene.
    g_fillMode = 0;
    g_visual = bg;
    bg->image = &picture;
    target.FillRect(0, 0, W, H, kBlue, DM_COPY, 256);
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, kGreen);
    EXPECT_EQ(target.GetPixel(20, 20) & 0xFFFFFF, kBlue);
    ASSERT_TRUE(picture.Create(W - 1, H, SK_TEXTURE));
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(20, 20), 0u);
    // A camera pan clears the scene too.
    ASSERT_TRUE(picture.Create(W * 2, H, SK_TEXTURE));
    target.FillRect(0, 0, W, H, kBlue, DM_COPY, 256);
    effects.cameraX = -3;
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(20, 20), 0u);
    effects.cameraX = 0;
    // In fill mode with a background: the fill and the script pictures.
    g_fillMode = 1;
    g_fillColour = kWhite;
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, kWhite);
    EXPECT_EQ(target.GetPixel(40, 0) & 0xFFFFFF, kRed);
    bg->image = nullptr;
}

TEST_F(ObjectManagerTest, RenderSceneCaptures) {
    Probe* bg = Add(new Probe("bg", LAYER_VISUAL, 0, kGreen));
    Add(new Probe("front", LAYER_OBJECT_FRONT, 0, kRed));
    Add(new Probe("stand", LAYER_STAND, 0, kBlue));
    Add(new Probe("panel", LAYER_PANEL, 0, kWhite));
    manager->FlushPending();
    g_visual = bg;
    CMemorySurface capture;
    ASSERT_TRUE(capture.Create(W, H, SK_TEXTURE));
    auto captured = [&](int skipLayer4) {
        Log().clear();
        manager->RenderScene(&capture, 0, 0, 0, skipLayer4);
        return Events(":draw");
    };
    EXPECT_EQ(captured(0), (Names{"bg", "stand", "front"}));
    EXPECT_EQ(captured(1), (Names{"bg", "stand"}));
    // In fill mode with a background the capture is the fill alone.
    g_fillMode = 1;
    g_fillColour = kWhite;
    EXPECT_EQ(captured(0), Names{});
    EXPECT_EQ(capture.GetPixel(5, 5) & 0xFFFFFF, kWhite);
    g_fillMode = 0;
    // During a transition: layer 15 alone.
    Probe* fade = Add(new Probe("fade", LAYER_TRANSITION));
    manager->FlushPending();
    g_transition = fade;
    EXPECT_EQ(captured(0), (Names{"fade"}));
    g_transition = nullptr;
    // Without a background layer: black and the script pictures.
    bg->Kill();
    manager->RemoveDead();
    g_visual = nullptr;
    capture.FillRect(0, 0, W, H, kWhite, DM_COPY, 256);
    EXPECT_EQ(captured(0), (Names{"front"}));
    EXPECT_EQ(capture.GetPixel(20, 20) & 0xFFFFFF, 0u);

    // withEffects 0: the scene offset is the one asked for and the camera stands at 0 while the objects
    // draw; both come back afterwards.
    g_sceneOffsetX = 7;
    effects.cameraX = 5;
    effects.cameraY = -2;
    int seenOffset = -1, seenCamera = -1;
    struct Peek : public Probe {
        Peek(int* o, int* c, ScreenEffects* fx)
            : Probe("peek", LAYER_OBJECT_BACK), offset(o), camera(c), effects(fx) {}
        void Draw(CSurface* t) override {
            *offset = g_sceneOffsetX;
            *camera = effects->cameraX;
            Probe::Draw(t);
        }
        int *offset, *camera;
        ScreenEffects* effects;
    };
    Add(new Peek(&seenOffset, &seenCamera, &effects));
    manager->FlushPending();
    manager->RenderScene(&capture, 30, 0, 0, 0);
    EXPECT_EQ(seenOffset, 30);
    EXPECT_EQ(seenCamera, 0);
    EXPECT_EQ(g_sceneOffsetX, 7);
    EXPECT_EQ(effects.cameraX, 5);
    EXPECT_EQ(effects.cameraY, -2);
    manager->RenderScene(&capture, 30, 0, 1, 0);
    EXPECT_EQ(seenOffset, 7);
    EXPECT_EQ(seenCamera, 5);
}

// A background that draws its left half red and its right half blue, and an interface object.
class EffectsTest : public ObjectManagerTest {
protected:
    void SetUp() override {
        ObjectManagerTest::SetUp();
        left = Add(new Probe("left", LAYER_VISUAL, 0, kRed));
        left->width = W / 2;
        left->height = H;
        right = Add(new Probe("right", LAYER_VISUAL, 0, kBlue), W / 2, 0);
        right->width = W / 2;
        right->height = H;
        Probe* icon = Add(new Probe("icon", LAYER_TEXT, 0, kGreen), 0, 0);
        icon->width = 2;
        icon->height = 2;
        manager->FlushPending();
        g_visual = left;
    }
    // The first column of row y whose colour is blue.
    int FirstBlue(int y) {
        for (int x = 0; x < W; x++)
            if ((target.GetPixel(x, y) & 0xFFFFFF) == kBlue) return x;
        return W;
    }

    Probe* left = nullptr;
    Probe* right = nullptr;
};

TEST_F(EffectsTest, ZoomScalesTheSceneButNotTheInterface) {
    manager->DrawAll(&target);
    EXPECT_EQ(FirstBlue(20), 32);
    // 200 % about (16, 24): destination column X shows scene column (X + 16) / 2.
    effects.zoomX = effects.zoomY = 512;
    effects.zoomCentreX = 16;
    effects.zoomCentreY = 24;
    g_redraw = 0;
    manager->DrawAll(&target);
    EXPECT_EQ(FirstBlue(20), 48);
    EXPECT_EQ(g_redraw & 0xF, 0xF);
    EXPECT_EQ(target.GetPixel(1, 1) & 0xFFFFFF, kGreen);  // the interface is not zoomed
    EXPECT_EQ(target.GetPixel(2, 2) & 0xFFFFFF, kRed);
    // The zoom stays in menu modes.
    menuMode = true;
    manager->DrawAll(&target);
    EXPECT_EQ(FirstBlue(20), 48);
    // And it goes into captures made with the effects.
    CMemorySurface capture;
    ASSERT_TRUE(capture.Create(W, H, SK_TEXTURE));
    manager->RenderScene(&capture, 0, 0, 1, 0);
    int first = W;
    for (int x = W - 1; x >= 0; x--)
        if ((capture.GetPixel(x, 20) & 0xFFFFFF) == kBlue) first = x;
    EXPECT_EQ(first, 48);
    manager->RenderScene(&capture, 0, 0, 0, 0);
    EXPECT_EQ(capture.GetPixel(40, 20) & 0xFFFFFF, kBlue);
}

TEST_F(EffectsTest, AfterimageBlendsOverThePreviousFrameAndRestartsAfterAMenu) {
    effects.afterimageLevel = 128;
    manager->DrawAll(&target);  // the first frame is copied
    EXPECT_EQ(manager->afterimageHeld, 1);
    EXPECT_EQ(target.GetPixel(10, 20) & 0xFFFFFF, kRed);
    right->width = W;  // the scene turns blue
    right->x = 0;
    manager->DrawAll(&target);
    const uint32_t blended = target.GetPixel(10, 20) & 0xFFFFFF;
    EXPECT_NE(blended, kRed);
    EXPECT_NE(blended, kBlue);
    EXPECT_GT(blended & 0xFF, 0x60u);
    EXPECT_GT(blended >> 16, 0x60u);
    // A menu stops the afterimage ...
    menuMode = true;
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(10, 20) & 0xFFFFFF, kBlue);
    EXPECT_EQ(manager->afterimageHeld, 0);
    // ... and it starts afresh when the menu closes: the first frame after is copied, not blended.
    menuMode = false;
    right->width = 0;  // red again
    manager->DrawAll(&target);
    EXPECT_EQ(target.GetPixel(10, 20) & 0xFFFFFF, kRed);
    // An afterimage switched off and on again starts afresh as well.
    effects.afterimageLevel = 256;
    manager->DrawAll(&target);
    EXPECT_EQ(manager->afterimageHeld, 0);
}

TEST_F(EffectsTest, WaveShiftsRowsOutsideMenus) {
    effects.waveAmplitude = 4;
    effects.wavePhase = 0;
    effects.waveLineFrequency = 0;
    manager->DrawAll(&target);
    // cos 0 = 1: every row starts at -(a + a) = -8 and is stretched to W + 8 columns.
    EXPECT_NE(FirstBlue(20), 32);
    menuMode = true;
    manager->DrawAll(&target);
    EXPECT_EQ(FirstBlue(20), 32);
}

// A layer number outside 0 .. 18 is refused: the object is killed at the end of the update in which it
// was made and never updated or drawn.
TEST_F(ObjectManagerTest, LayerOutsideTheRangeIsRefused) {
    Add(new Probe("high", LAYER_COUNT, 0, kRed));
    Add(new Probe("low", -1, 0, kRed));
    Add(new Probe("fine", LAYER_TEXT));
    Frame();
    Frame();
    EXPECT_EQ(PerFrame("high"), (std::vector<Names>{{"create"}, {"kill", "release", "delete"}, {}}));
    EXPECT_EQ(PerFrame("low"), (std::vector<Names>{{"create"}, {"kill", "release", "delete"}, {}}));
    EXPECT_EQ(PerFrame("fine"), (std::vector<Names>{{"create"}, {"draw"}, {"update", "draw"}}));
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
}

TEST_F(ObjectManagerTest, ShutdownKillsThenReleasesAndDeletesEveryObject) {
    Probe* a = Add(new Probe("a", LAYER_VISUAL));
    Add(new Probe("b", LAYER_VOICE));
    manager->FlushPending();
    a->onKill = [](Probe*) { Log().push_back("-:killed"); };
    Log().clear();
    Probe* late = Add(new Probe("late", LAYER_TEXT));  // pending: not touched by the manager
    delete manager;
    g_objectManager = manager = new CObjectManager(&surfaces, W, H);
    EXPECT_EQ(Log(), (Names{"late:create", "a:kill", "-:killed", "b:kill", "a:release", "a:delete",
                            "b:release", "b:delete"}));
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);  // the old work surfaces went back
    delete late;
}

TEST_F(ObjectManagerTest, AddObjectWithoutAManagerDeletesTheObject) {
    CObjectManager* keep = g_objectManager;
    g_objectManager = nullptr;
    EXPECT_EQ(AddObject(new Probe("x", LAYER_TEXT), nullptr), nullptr);
    EXPECT_EQ(Log(), (Names{"x:delete"}));
    EXPECT_EQ(AddObject(nullptr, nullptr), nullptr);
    g_objectManager = keep;
}

TEST_F(ObjectManagerTest, WithoutWorkSurfacesTheEffectsAreOff) {
    CObjectManager bare(nullptr, W, H);
    bare.LinkController(&effects, nullptr);
    effects.zoomX = 512;
    Probe* p = new Probe("p", LAYER_OBJECT_BACK, 0, kRed);
    bare.AddObject(p, nullptr);
    bare.FlushPending();
    bare.DrawAll(&target);
    EXPECT_EQ(target.GetPixel(7, 7) & 0xFFFFFF, kRed);
    EXPECT_EQ(target.GetPixel(8, 8) & 0xFFFFFF, 0u);
}

// A frame is the same as the last composed one only while every object drawn says what it draws and
// nothing of it, of the layers or of the composition's globals changed since.
TEST_F(ObjectManagerTest, AFrameIsUnchangedOnlyWhileNothingDrawnChanged) {
    Probe* a = Add(new Probe("a", LAYER_OBJECT_BACK, 1, kRed), 2, 2);
    Add(new Probe("b", LAYER_TEXT, 0, kBlue), 20, 10);
    Frame();
    EXPECT_TRUE(manager->FrameUnchanged(&target));
    Frame(false);
    EXPECT_TRUE(manager->FrameUnchanged(&target)) << "an update that changes nothing";
    CMemorySurface other;
    ASSERT_TRUE(other.Create(W, H, SK_TEXTURE));
    EXPECT_FALSE(manager->FrameUnchanged(&other)) << "another target";

    Probe* dead = nullptr;
    struct Change {
        const char* name;
        std::function<void()> change, undo;
    };
    const Change changes[] = {
        {"an object moves", [&] { a->x += 1; }, [&] { a->x -= 1; }},
        {"an object joins", [&] { dead = Add(new Probe("c", LAYER_CURSOR, 0, kGreen)); },
         [&] { dead->Kill(); }},
        {"an object that cannot tell", [&] { a->tells = false; }, [&] { a->tells = true; }},
        {"the scene's offset", [] { g_sceneOffsetX = 3; }, [] { g_sceneOffsetX = 0; }},
        {"the text's offset", [] { g_textOffsetY = 2; }, [] { g_textOffsetY = 0; }},
        {"the fill colour", [] { g_fillMode = 1, g_fillColour = kWhite; }, [] { g_fillMode = 0; }},
        {"the camera", [&] { effects.cameraX = 4; }, [&] { effects.cameraX = 0; }},
        {"a wave", [&] { effects.waveAmplitude = 3; }, [&] { effects.waveAmplitude = 0; }},
        {"a zoom", [&] { effects.zoomX = 300; }, [&] { effects.zoomX = 256; }},
        {"an afterimage", [&] { effects.afterimageLevel = 128; }, [&] { effects.afterimageLevel = 256; }},
        {"a menu comes up", [] { menuMode = true; }, [] { menuMode = false; }},
        {"something else drew on the frame", [&] { manager->InvalidateFrame(); }, nullptr},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        Frame(false);
        EXPECT_FALSE(manager->FrameUnchanged(&target));
        manager->DrawAll(&target);
        if (c.undo) {
            c.undo();
            Frame(false);
            EXPECT_FALSE(manager->FrameUnchanged(&target)) << "undone";
            manager->DrawAll(&target);
        }
        // Composed again, the frame rests (a frame through the work surfaces never does).
        Frame(false);
        EXPECT_TRUE(manager->FrameUnchanged(&target));
    }

    // An object that leaves, even when another takes its address and its place.
    a->Kill();
    Frame(false);
    Probe* again = Add(new Probe("a2", LAYER_OBJECT_BACK, 1, kRed), 2, 2);
    Frame(false);
    EXPECT_FALSE(manager->FrameUnchanged(&target)) << again->Name();
    g_movie = again;
    EXPECT_FALSE(manager->FrameUnchanged(&target)) << "a movie draws itself";
    g_movie = nullptr;
}

}  // namespace
