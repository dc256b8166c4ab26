/*
 * Keeps the scene objects in one list per layer, carries them from creation to deletion and draws
 * the frame from those lists. A new object waits in pending until FlushPending files it under its
 * layer, and RemoveDead later takes out the ones whose dead flag is 1. DrawAll and FrameState read
 * the same globals and effects and branch over the same layers, so a change to what one draws has
 * to be repeated in the other, or FrameUnchanged compares the wrong things. A CList carries its
 * own cursor, so the update, draw and removal walks go over a Snapshot copy.
 */
#include "scene/core/object_manager.h"

#include <cstddef>

#include "engine/anime/anime.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "scene/core/object.h"
#include "scene/core/screen_effects.h"

CObjectManager* g_objectManager = nullptr;
int g_redraw = 0;
CObject* g_visual = nullptr;
CObject* g_transition = nullptr;
CObject* g_movie = nullptr;
int g_fillMode = 0;
uint32_t g_fillColour = 0;

namespace {

// The update order of the layers without and with a transition.
const int kUpdateOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 17, 16, 18};
// Takes over from the table above as soon as layer 15 holds an object; the other table can leave
// 15 out because it is used only while that layer is empty.
const int kUpdateOrderTransition[] = {15, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 17, 16, 18};
// The interface layers, drawn over the scene and its effects; the cursor last.
const int kInterfaceLayers[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};

// These two layers are kept in id order by FlushPending as objects join. LAYER_STAND is not among
// them: it is appended to, and sorted just before it is drawn or recorded.
bool Sorted(int layer) {
    return layer == LAYER_OBJECT_BACK || layer == LAYER_OBJECT_FRONT;
}

}  // namespace

// Not a three-way comparison: equal and smaller both give 0, so the result only says whether the
// pair is out of order. Depths 5 and 3 give 1; 3 and 5, or 3 and 3, give 0.
int CompareStandOrder(void* a, void* b) {
    const CObject* first = static_cast<CObject*>(a);
    const CObject* second = static_cast<CObject*>(b);
    return first->StandOrder() > second->StandOrder() ? 1 : 0;
}

CObjectManager::CObjectManager(CSurfaceManager* surfaces, int screenWidth, int screenHeight)
    : m_surfaces(surfaces), m_width(screenWidth), m_height(screenHeight) {
    for (CList*& list : layers)
        list = new CList;
    pending = new CList;
    // Stands in for the controller's effects so that the drawing code can bind a reference without
    // testing for null; it has to be reset before the first draw reads it.
    m_idle = new ScreenEffects;
    m_idle->Reset(screenWidth, screenHeight);
    if (m_surfaces) {
        workA = m_surfaces->Create(screenWidth, screenHeight, SK_RENDERTEXTURE);
        workB = m_surfaces->Create(screenWidth, screenHeight, SK_RENDERTEXTURE);
    }
    if (workA) {
        // The record covers the whole surface, and its last two values are half the screen size,
        // 400 and 300 for 800 by 600. RenderScene sets its own anchor before it draws this sprite.
        SpriteRecord whole = {0, 0, screenWidth, screenHeight, screenWidth / 2, screenHeight / 2};
        zoomSprite = new CSprite(workA, whole);
    }
    afterimageHeld = 0;
}

// Works in two passes: the objects of every layer are killed before the first one is released or
// deleted, so a Kill that reaches for an object in another layer still finds it allocated.
CObjectManager::~CObjectManager() {
    std::vector<CObject*> objects;
    for (CList* list : layers) {
        Snapshot(list, objects);
        for (CObject* object : objects)
            object->Kill();
    }
    for (CList* list : layers) {
        Snapshot(list, objects);
        for (CObject* object : objects) {
            object->Release();
            delete object;
        }
        delete list;
    }
    delete pending;
    if (m_surfaces) {
        m_surfaces->Release(workA);
        m_surfaces->Release(workB);
    }
    delete zoomSprite;
    delete m_idle;
    // Cleared only when it names this manager, so destroying one leaves a pointer to another
    // intact.
    if (g_objectManager == this) g_objectManager = nullptr;
}

void CObjectManager::LinkController(ScreenEffects* effects, bool (*inMenuMode)()) {
    m_effects = effects;
    m_inMenuMode = inMenuMode;
}

bool CObjectManager::MenuMode() const {
    return m_inMenuMode && m_inMenuMode();
}

void CObjectManager::Snapshot(CList* list, std::vector<CObject*>& out) {
    // Clearing first lets a caller reuse one vector for layer after layer.
    out.clear();
    out.reserve(size_t(list->GetCount()));
    for (void* p = list->GetFirst(); p; p = list->GetNext())
        out.push_back(static_cast<CObject*>(p));
}

// The object is in pending before Init and Create run, and its layer field is read only in
// FlushPending, so either call may still set it. Null is returned at once, with nothing queued.
CObject* CObjectManager::AddObject(CObject* object, ObjectParams* params) {
    if (!object) return nullptr;
    pending->AddTail(object);
    object->Init();
    object->Create(params);
    return object;
}

// The dead flag is not tested here: an object killed earlier in the same pass still gets its
// Update call and has to cope with it.
void CObjectManager::UpdateLayer(int layer) {
    std::vector<CObject*> objects;
    Snapshot(layers[layer], objects);
    for (CObject* object : objects)
        object->Update();
}

void CObjectManager::UpdateAll() {
    // The order is chosen once per call. A transition created during this pass is still in
    // pending, so it changes the order only after the next FlushPending.
    if (layers[LAYER_TRANSITION]->GetCount() == 0) {
        for (int layer : kUpdateOrder)
            UpdateLayer(layer);
    } else {
        for (int layer : kUpdateOrderTransition)
            UpdateLayer(layer);
    }
}

void CObjectManager::FlushPending() {
    for (void* p = pending->GetFirst(); p; p = pending->GetNext()) {
        CObject* object = static_cast<CObject*>(p);
        int layer = object->layer;
        if (layer < 0 || layer >= LAYER_COUNT) {
            // No layer to join: the object goes the way of the dead at the end of this update, after its
            // Kill has cleared whatever slot it took in Create.
            object->Kill();
            // Set here as well, so that RemoveDead collects the object whatever its Kill did with
            // the flag.
            object->dead = 1;
            layers[LAYER_DEFAULT]->AddTail(object);
            ++m_generation;
            continue;
        }
        CList* list = layers[layer];
        if (Sorted(layer)) {
            // With ids 3, 5, 5, 9 in the list and a new 5, the cursor passes 3 and both 5s and
            // stops on 9, so the new object lands after its equals. The test has to stay "less or
            // equal" for creation order to hold among equal ids.
            void* q = list->GetFirst();
            while (q && static_cast<CObject*>(q)->id <= object->id)
                q = list->GetNext();
            list->InsertBefore(object);  // the cursor is on the first greater id, or past the end
        } else {
            list->AddTail(object);
        }
        ++m_generation;
    }
    // Emptied only now: a Create during the walk above cannot happen (nothing is created here).
    while (pending->GetFirst())
        pending->RemoveCurrent();
}

void CObjectManager::RemoveDead() {
    // A Release may walk or kill in its own layer, which moves the list's cursor: the walk goes over a
    // snapshot, and each dead object leaves the list before its Release runs. One killed by a Release
    // goes in this pass when it comes later in the snapshot, else at the next end of an update.
    std::vector<CObject*> objects;
    for (CList* list : layers) {
        // Taken as each layer is reached, so an object that a Release kills in a layer still to
        // come is collected in this same pass.
        Snapshot(list, objects);
        for (CObject* object : objects) {
            if (object->dead != 1) continue;
            list->Remove(object);
            object->Release();
            delete object;
            ++m_generation;
        }
    }
}

void CObjectManager::DrawList(CSurface* target, CList* list) {
    std::vector<CObject*> objects;
    Snapshot(list, objects);
    for (CObject* object : objects)
        object->Draw(target);
}

void CObjectManager::DrawListCapture(CSurface* target, CList* list, int withEffects) {
    std::vector<CObject*> objects;
    Snapshot(list, objects);
    for (CObject* object : objects)
        object->DrawCapture(target, withEffects);
}

void CObjectManager::FillScene(CSurface* d) {
    d->FillRect(0, 0, m_width, m_height, g_fillMode ? g_fillColour : 0, DM_COPY, 256);
}

// The count goes in ahead of the objects so that the flat record keeps the border between lists:
// an object moving from the end of one list to the start of the next changes the values. This
// walks the list itself, not a snapshot, so AddDrawState must not move that list's cursor.
bool CObjectManager::AddListState(CList* list, DrawState& out) {
    out.Add(list->GetCount());
    for (void* p = list->GetFirst(); p; p = list->GetNext()) {
        CObject* object = static_cast<CObject*>(p);
        out.Add(object);
        if (!object->AddDrawState(out)) return false;
    }
    return true;
}

// On false, out may be half filled and must not be compared; DrawAll keeps the result in
// m_lastValid for that reason, and FrameUnchanged gives up at once.
bool CObjectManager::FrameState(CSurface* target, DrawState& out) {
    out.Clear();
    if (g_movie || !target) return false;
    const ScreenEffects& fx = m_effects ? *m_effects : *m_idle;
    const bool menu = MenuMode();
    // A frame through the work surfaces (wave, zoom, afterimage) is always composed.
    if (workA && workB && EffectsUseWorkSurface(fx, menu)) return false;
    out.Add(target);
    out.Add(target->GetWidth());
    out.Add(target->GetHeight());
    out.Add(m_generation);
    out.Add(menu);
    out.Add(g_visual);
    // Only the pointer is recorded, so a change of pixels within the same surface has to show
    // through the object's own AddDrawState.
    out.Add(g_visual ? g_visual->image : nullptr);
    out.Add(g_transition);
    out.Add(g_fillMode);
    out.Add(g_fillColour);
    out.Add(g_sceneOffsetX);
    out.Add(g_sceneOffsetY);
    out.Add(g_textOffsetX);
    out.Add(g_textOffsetY);
    out.Add(fx.cameraX);
    out.Add(fx.cameraY);
    out.Add(fx.zoomX);
    out.Add(fx.zoomY);
    out.Add(fx.waveAmplitude);
    out.Add(fx.afterimageLevel);
    // The lists in the order DrawAll draws them.
    if (g_transition) {
        for (int layer : {LAYER_TRANSITION, LAYER_OBJECT_BACK, LAYER_OBJECT_FRONT})
            if (!AddListState(layers[layer], out)) return false;
    } else if (g_visual && !g_fillMode) {
        // Sorted before recording, so that the order compared is the order DrawAll draws.
        layers[LAYER_STAND]->Sort(CompareStandOrder);
        for (int layer : {LAYER_VISUAL, LAYER_OBJECT_BACK, LAYER_STAND, LAYER_OBJECT_FRONT})
            if (!AddListState(layers[layer], out)) return false;
    } else {
        // Serves both fill mode and a missing background, since DrawAll draws the same object
        // layers in both; g_visual and g_fillMode, recorded above, tell them apart.
        for (int layer : {LAYER_OBJECT_BACK, LAYER_OBJECT_FRONT})
            if (!AddListState(layers[layer], out)) return false;
    }
    for (int layer : kInterfaceLayers)
        if (!AddListState(layers[layer], out)) return false;
    return true;
}

// The comparison is with the last DrawAll, not the last call of this: m_now is scratch space and
// m_last is left alone.
bool CObjectManager::FrameUnchanged(CSurface* target) {
    if (!m_lastValid || target != m_lastTarget) return false;
    if (!FrameState(target, m_now)) return false;
    return m_now.values == m_last.values;
}

void CObjectManager::DrawAll(CSurface* target) {
    if (g_movie || !target) {
        // The movie draws onto the frame itself.
        m_lastValid = false;
        return;
    }
    // What this frame draws, taken before drawing (a Draw may move an object's own state on).
    m_lastValid = FrameState(target, m_last);
    m_lastTarget = target;
    ScreenEffects& fx = m_effects ? *m_effects : *m_idle;
    const bool menu = MenuMode();
    const bool useWork = workA && workB && EffectsUseWorkSurface(fx, menu);
    CSurface* d = target;
    if (useWork) {
        workA->Clear();
        g_redraw |= 0xF;
        d = workA;
    }

    // A panned scene can leave part of the surface uncovered, where the previous frame would show
    // through without a Clear.
    const bool panned = fx.cameraX != 0 || fx.cameraY != 0;
    if (g_transition) {
        if (panned) d->Clear();
        DrawList(d, layers[LAYER_TRANSITION]);
        DrawList(d, layers[LAYER_OBJECT_BACK]);
        DrawList(d, layers[LAYER_OBJECT_FRONT]);
    } else if (g_visual) {
        if (g_fillMode) {
            d->FillRect(0, 0, m_width, m_height, g_fillColour, DM_COPY, 256);
            DrawList(d, layers[LAYER_OBJECT_BACK]);
            DrawList(d, layers[LAYER_OBJECT_FRONT]);
        } else {
            CSurface* picture = g_visual->image;
            // A picture of 640 by 480 on a screen of 800 by 600 leaves 160 columns and 120 rows
            // uncovered, so old pixels must go first. A picture that fills an unpanned screen
            // saves the Clear.
            if (panned || !picture || picture->GetWidth() < m_width || picture->GetHeight() < m_height)
                d->Clear();
            DrawList(d, layers[LAYER_VISUAL]);
            DrawList(d, layers[LAYER_OBJECT_BACK]);
            // Needed although FrameState sorts too, because FrameState can return before it
            // reaches its own sort.
            layers[LAYER_STAND]->Sort(CompareStandOrder);
            DrawList(d, layers[LAYER_STAND]);
            DrawList(d, layers[LAYER_OBJECT_FRONT]);
        }
    } else {
        FillScene(d);
        DrawList(d, layers[LAYER_OBJECT_BACK]);
        DrawList(d, layers[LAYER_OBJECT_FRONT]);
    }

    if (useWork) {
        // The scene is complete in workA by now and reaches target through this call.
        // afterimageHeld goes by address because its value has to last from frame to frame.
        ComposeScreenEffects(fx, menu, workA, workB, target, &afterimageHeld, g_cosTable);
    } else {
        // No frame went through workB: the next afterimage starts afresh.
        afterimageHeld = 0;
    }

    for (int layer : kInterfaceLayers)
        DrawList(target, layers[layer]);
}

// Without effects, the scene offset and camera are overwritten for the length of the call and put
// back at the end, so no return may be added between the two places.
void CObjectManager::RenderScene(CSurface* target, int offsetX, int offsetY, int withEffects,
                                 int skipLayer4) {
    if (g_movie || !target) return;
    ScreenEffects& fx = m_effects ? *m_effects : *m_idle;
    const int savedOffsetX = g_sceneOffsetX, savedOffsetY = g_sceneOffsetY;
    const int savedCameraX = fx.cameraX, savedCameraY = fx.cameraY;
    // A factor of 256 on both axes means no scaling, so such a capture needs no detour through
    // workA.
    const bool zoomed = fx.zoomX != 256 || fx.zoomY != 256;
    CSurface* d = target;
    if (!withEffects) {
        g_sceneOffsetX = offsetX;
        g_sceneOffsetY = offsetY;
        fx.cameraX = 0;
        fx.cameraY = 0;
    } else if (zoomed && workA) {
        workA->Clear();
        g_redraw |= 0xF;
        d = workA;
    }

    if (g_transition) {
        DrawListCapture(d, layers[LAYER_TRANSITION], withEffects);
    } else if (layers[LAYER_VISUAL]->GetCount() > 0) {
        if (g_fillMode) {
            d->FillRect(0, 0, m_width, m_height, g_fillColour, DM_COPY, 256);
        } else {
            // The branch was chosen by the layer's count, not by g_visual, so the slot may be
            // empty here.
            CSurface* picture = g_visual ? g_visual->image : nullptr;
            // A positive camera value opens a gap at the left or top; a negative one can pull the
            // far edge into view. On a screen 800 wide, a picture of 1000 at -100 still reaches
            // 900, but at -300 it ends at 700 and the surface is cleared. The sums are 64-bit so
            // that extreme camera values cannot overflow.
            if (fx.cameraX > 0 || fx.cameraY > 0 || !picture ||
                int64_t(picture->GetWidth()) + fx.cameraX < m_width ||
                int64_t(picture->GetHeight()) + fx.cameraY < m_height)
                d->Clear();
            DrawListCapture(d, layers[LAYER_VISUAL], withEffects);
            DrawListCapture(d, layers[LAYER_OBJECT_BACK], withEffects);
            layers[LAYER_STAND]->Sort(CompareStandOrder);
            DrawListCapture(d, layers[LAYER_STAND], withEffects);
            if (!skipLayer4) DrawListCapture(d, layers[LAYER_OBJECT_FRONT], withEffects);
        }
    } else {
        FillScene(d);
        DrawListCapture(d, layers[LAYER_OBJECT_BACK], withEffects);
        if (!skipLayer4) DrawListCapture(d, layers[LAYER_OBJECT_FRONT], withEffects);
    }

    if (withEffects) {
        if (d == workA && zoomSprite) {
            // The zoom centre is both the anchor within workA and the position on target, so that
            // point stays where it is while the rest scales around it.
            zoomSprite->SetAnchor(fx.zoomCentreX, fx.zoomCentreY);
            zoomSprite->DrawStretch(target, fx.zoomCentreX, fx.zoomCentreY, fx.zoomX, fx.zoomY, DM_COPY, 256);
        }
    } else {
        g_sceneOffsetX = savedOffsetX;
        g_sceneOffsetY = savedOffsetY;
        fx.cameraX = savedCameraX;
        fx.cameraY = savedCameraY;
    }
}
