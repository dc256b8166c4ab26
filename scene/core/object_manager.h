#pragma once
// CObjectManager: owns every scene object. It keeps them in 19 layers, takes newly created objects into
// a pending list until the end of the update, updates the layers in a fixed order once per frame,
// deletes killed objects, and composes the frame: the scene layers, then the screen effects, then the
// interface layers. It also renders the scene alone into a surface for captures (transitions, the
// backlog's backdrop, save thumbnails).
//
// Each frame the controller calls UpdateAll, FlushPending and RemoveDead in this order, then DrawAll on
// frames that are drawn. Objects may be created and killed while the layers are updated: creating only
// appends to the pending list and killing only sets a flag, so no layer changes during its update.

#include <cstdint>
#include <vector>

#include "engine/util/base.h"
#include "engine/util/list.h"
#include "scene/core/object.h"

class CObject;
class CSprite;
class CSurface;
class CSurfaceManager;
struct ObjectParams;
struct ScreenEffects;

enum {
    LAYER_CURSOR = 0,        // mouse cursor; drawn last of all
    LAYER_VISUAL = 1,        // background picture
    LAYER_OBJECT_BACK = 2,   // script pictures behind the standing pictures; sorted by id
    LAYER_STAND = 3,         // standing pictures; sorted by slot whenever the scene is drawn
    LAYER_OBJECT_FRONT = 4,  // script pictures in front; sorted by id
    LAYER_PANEL = 5,         // backlog, bars of the extra mode, settings page, name and day windows, choices
    LAYER_MESSAGE_WINDOW = 6,
    LAYER_BAR = 7,           // control, system, auto-mode and save bars, save panels
    LAYER_TEXT = 8,          // texts and glyphs, mode icons, thumbnails, status message
    LAYER_WIDGET = 9,        // sliders, scroll bars, help chips
    LAYER_DIALOG = 10,       // confirmation window, message box, save information pop-up
    LAYER_DIALOG_TEXT = 11,  // texts of the message box and of the save information pop-up
    LAYER_UNUSED = 12,
    LAYER_DEFAULT = 13,     // classes that set no layer
    LAYER_BADGE = 14,       // the "new" badge of the last save
    LAYER_TRANSITION = 15,  // the running transition; drawn instead of layers 1 and 3
    LAYER_SE = 16,          // sound-effect players; never drawn
    LAYER_BGM = 17,         // music players; never drawn
    LAYER_VOICE = 18,       // voice players; never drawn
    LAYER_COUNT = 19,
};

// Redraw bits: objects raise them when what they draw changes (0x1 glyphs and text positions; 0x3
// windows, panels, bars, menus, the backlog; 0x7 standing pictures; 0xF backgrounds, transitions, script
// pictures, screen effects and every frame composed through a work surface). The controller clears the
// word after each drawn frame.
extern int g_redraw;

// The single-instance scene objects the composition looks at. Each object sets its slot in Create and
// clears it when it is killed or released.
extern CObject* g_visual;      // the background picture (its image is the composed picture)
extern CObject* g_transition;  // the running transition, at most one
extern CObject* g_movie;       // the playing movie: while set, nothing is drawn
// The screen-fill state a fade to black or white leaves: while g_fillMode is 1 the scene shows
// g_fillColour (0x00RRGGBB) instead of the background and the standing pictures.
extern int g_fillMode;
extern uint32_t g_fillColour;

// 1 when a's depth is greater than b's (CObject::StandOrder): layer 3 is drawn from the smallest slot
// to the largest.
int CompareStandOrder(void* a, void* b);

class CObjectManager : public CCommon {
public:
    // The layers, the pending list, and the two screen-size work surfaces (SK_RENDERTEXTURE) from the
    // picture cache, with the sprite that draws the first one scaled. Without work surfaces (no cache,
    // or it could not make them) the scene is drawn straight onto the frame and the effects are off.
    CObjectManager(CSurfaceManager* surfaces, int screenWidth, int screenHeight);
    // Kills every object of every layer, then releases and deletes them; the pending list is not
    // touched (the controller flushes it first). The work surfaces go back to the cache.
    ~CObjectManager() override;
    CObjectManager(const CObjectManager&) = delete;
    CObjectManager& operator=(const CObjectManager&) = delete;

    // The controller's state the composition reads: its screen-effect fields, and whether a menu screen
    // is up (a bit of GMODE_MENU_MASK in g_mode). Until linked the effects are off and no menu is up.
    void LinkController(ScreenEffects* effects, bool (*inMenuMode)());

    // Appends to the pending list, Init, Create(params); returns the object.
    CObject* AddObject(CObject* object, ObjectParams* params);
    // Update on every object, layer by layer: 1 .. 14, 0, 17, 16, 18; while a transition is in layer 15:
    // 15, 2, 4 .. 14, 0, 17, 16, 18 (the background and the standing pictures stand still).
    void UpdateAll();
    // The pending objects join their layers in creation order: in layers 2 and 4 before the first object
    // with a greater id (equal ids keep creation order), elsewhere at the end. An object whose layer is
    // outside 0 .. 18 is refused: it is killed and removed with the dead.
    void FlushPending();
    // Every dead object of the layers is released, deleted and taken out (pending ones are not looked at).
    void RemoveDead();
    // Composes the frame onto target.
    void DrawAll(CSurface* target);
    // Whether DrawAll onto target now would draw what the last DrawAll drew there: every object it
    // would draw says what it draws (CObject::AddDrawState), the same as then, no object joined or left
    // a layer since, and the scene's globals and the effects are as they were. False whenever any of it
    // cannot be told.
    bool FrameUnchanged(CSurface* target);
    // The next FrameUnchanged is false: something other than DrawAll drew onto the frame, or the window
    // lost its picture.
    void InvalidateFrame() { m_lastValid = false; }
    // Draws the scene layers into target for a capture; withEffects 0: at the scene offset (offsetX,
    // offsetY) without the camera pan; otherwise with the zoom (offsets unused). skipLayer4 leaves out
    // the front script pictures.
    void RenderScene(CSurface* target, int offsetX, int offsetY, int withEffects, int skipLayer4);
    void DrawList(CSurface* target, CList* list);
    void DrawListCapture(CSurface* target, CList* list, int withEffects);

    CList* GetLayer(int layer) { return layer >= 0 && layer < LAYER_COUNT ? layers[layer] : nullptr; }
    CList* GetPending() { return pending; }

    CSurface* workA = nullptr;  // the scene while a screen effect is on
    CSurface* workB = nullptr;  // the previous composed frame, for the afterimage
    CSprite* zoomSprite = nullptr;
    CList* layers[LAYER_COUNT] = {};
    CList* pending = nullptr;
    int afterimageHeld = 0;

private:
    // The objects of a list at the moment of the call, so that a nested walk of the same list (a
    // capture made during an update) does not disturb the outer one.
    static void Snapshot(CList* list, std::vector<CObject*>& out);
    void UpdateLayer(int layer);
    bool MenuMode() const;
    // Fills d with the fill colour in fill mode, else black.
    void FillScene(CSurface* d);
    // What DrawAll onto target would draw, into out; false when some object cannot tell.
    bool FrameState(CSurface* target, DrawState& out);
    bool AddListState(CList* list, DrawState& out);

    CSurfaceManager* m_surfaces = nullptr;
    int m_width = 0;
    int m_height = 0;
    ScreenEffects* m_effects = nullptr;
    ScreenEffects* m_idle = nullptr;  // the effects while none are linked: all off
    bool (*m_inMenuMode)() = nullptr;
    // Counts the objects that joined or left a layer, so that a new object at a freed address is not
    // taken for the old one.
    uint64_t m_generation = 0;
    DrawState m_last;  // what the last DrawAll drew, while m_lastValid
    DrawState m_now;
    bool m_lastValid = false;
    CSurface* m_lastTarget = nullptr;
};

// The program's one object manager, made at start-up after the picture cache.
extern CObjectManager* g_objectManager;
