#pragma once
// CObject: the base of every scene object (backgrounds, standing pictures, texts and glyphs, windows,
// bars, menus, transitions, sound players, the cursor). The object manager owns the objects: AddObject
// hands a newly constructed object to it, which resets the base fields (Init) and calls Create at once;
// the object joins its layer at the end of that frame's update, is updated and drawn every frame from
// then on, and after Kill it is released and deleted at the end of the frame's update.

#include <cstdint>
#include <vector>

#include "engine/util/base.h"

class CAnime;
class CObject;
class CSurface;

// The creation record, filled by the creator and read only inside Create. Each class reads some of
// the words and may give a word a meaning of its own. Every field starts at zero.
struct ObjectParams {
    enum {
        WORD_LAYER = 0,
        WORD_ID = 1,
        WORD_ROW = 2,  // animation row
        WORD_X = 3,
        WORD_Y = 4,
        WORD_WIDTH = 5,
        WORD_HEIGHT = 6,
        WORDS = 17,  // words 0 .. 16; 9 .. 16 are values of the class's own
    };
    int32_t word[WORDS] = {};
    const char* text = nullptr;    // word 17: a name or text
    const void* record = nullptr;  // word 18: a record of the creator's
    CObject* parent = nullptr;     // word 19: the parent or owner object
};

// What a frame draws, as a list of numbers: two frames whose lists are equal draw the same pixels, so
// the second need not be composed again. Objects add what their Draw reads.
struct DrawState {
    std::vector<int64_t> values;
    void Add(int64_t v) { values.push_back(v); }
    void Add(const void* p) { values.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(p))); }
    void Clear() { values.clear(); }
};

class CObject : public CBase, public CCommon {
public:
    CObject() = default;
    ~CObject() override = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Reads the creation record (null: nothing to read), sets layer, id and position, loads pictures.
    virtual void Create(ObjectParams* params) {}
    // Gives back what Create took (pictures and animations to their caches, sounds, child objects).
    virtual void Release() {}
    virtual void Update() {}
    virtual void Draw(CSurface* target) {}
    // Adds to out everything Draw reads (fields, pictures and their contents' versions, the globals
    // it looks at) and returns true. The default, false, says the object cannot tell: every frame it is
    // drawn in is composed afresh.
    virtual bool AddDrawState(DrawState& out) { return false; }
    // Draws into a capture of the scene; withEffects 0 leaves out the camera pan.
    virtual void DrawCapture(CSurface* target, int withEffects) { Draw(target); }
    // Starts the closing animation, after which the object kills itself.
    virtual void Close() {}
    virtual void Show() {}
    virtual void Hide() {}
    // The pointer or the keyboard focus moved onto or off the object.
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    // Rebuilds the contents after a setting, page or scroll change.
    virtual void Refresh() {}
    virtual void Reserved(int) {}
    // The drawing order in the standing pictures' layer: a standing picture's slot (its id is its
    // record), any other object's id.
    virtual int StandOrder() const { return id; }
    // With an animation: the cell shown now, drawn at (x, y), has an opaque pixel under the point.
    // Without one: HitTestRect.
    virtual int HitTest(int px, int py);
    // Inside the main picture drawn at (x, y), right and bottom exclusive; outside when there is no
    // picture.
    virtual int HitTestRect(int px, int py);
    // Marks the object for deletion at the end of the frame's update.
    virtual void Kill() { dead = 1; }
    virtual void SetId(int newId) { id = newId; }
    virtual void SetPosition(int newX, int newY) {
        x = newX;
        y = newY;
    }
    virtual void SetX(int newX) { x = newX; }
    virtual void SetY(int newY) { y = newY; }
    virtual int GetX() { return x; }
    virtual int GetY() { return y; }

    // The base fields' start values; step and total are left as they are.
    void Init();

    // The eased fade of windows, boxes, chips, icons and titles over state, value, step and total, for
    // the class's constant n (total n(n+1)/2). instant: the class's condition for opening and closing at
    // once (the skip flag, the instant-window setting, ...). Each returns 1 when state or value changed,
    // so that the class raises its redraw bits.
    int EaseShow(int n, bool instant);
    int EaseHide(int n, bool instant);
    // Closing kills at once when the object is hidden or instant holds.
    int EaseClose(int n, bool instant);
    // One update: appearing and hiding end in shown and hidden, closing ends in Kill.
    int EaseUpdate();
    // value scaled to 0 .. full (0 while total is 0).
    int EaseLevel(int full) const;
    // One update of the same machine run by a fixed step: value climbs by `by` to full while appearing
    // and falls by it to 0 while closing or hiding (the face, the day window, the rules).
    int StepUpdate(int by, int full);

    enum { EASE_APPEARING = 0, EASE_SHOWN = 1, EASE_CLOSING = 2, EASE_HIDING = 3, EASE_HIDDEN = 4 };

    CSurface* image = nullptr;  // the main picture
    void* extra = nullptr;      // a second picture or resource of the class's own
    CAnime* anime = nullptr;    // the cell animation
    int layer = 13;             // 0 .. 18
    int id = 0;                 // number by which menus and commands address it; sort key in layers 2 and 4
    int x = 0;
    int y = 0;
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
    int param4 = 0;
    int animeRow = 0;
    int animeTick = 0;
    int blendMode = 0;  // draw mode
    int alpha = 0;      // 0 .. 256
    int state = 0;
    int value = 0;
    int step = 0;
    int total = 0;
    int dead = 0;
};

// Hands a newly constructed object to the object manager (g_objectManager): Init, then Create(params)
// at once; the object joins its layer at the end of the update. Returns the object (NULL for NULL, or
// when there is no object manager, in which case the object is deleted).
CObject* AddObject(CObject* object, ObjectParams* params);
