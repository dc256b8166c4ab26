#pragma once
// CHelpChip: the tool tip that names what the pointer is on, a one-line framed box centred on a point
// and kept 8 pixels inside the screen. It is the base of the event and save chips, which share its
// frame, its fade and its drawing. The controller keeps the one chip shown in g_popup.

#include <cstdint>

#include "scene/core/object.h"

class CSprite;
class CString;

enum {
    HELP_CHIP_TEXT_SIZE = 128,  // the chip's copy of its text: 127 bytes and the terminator
    CHIP_EASE = 6,              // the eased fade's n: 21 in 6 steps
};

class CHelpChip : public CObject {
public:
    ~CHelpChip() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void Refresh() override;

    // The nine-part frame of the help-chip animation drawn into a new box surface of w x h, and the
    // sprite over it anchored at its middle.
    void RenderBox();

    char text[HELP_CHIP_TEXT_SIZE] = {};
    CString* child = nullptr;  // the chip's own text; null after Close
    int left = 0, top = 0, right = 0, bottom = 0;
    int w = 0, h = 0;
    int cx = 0, cy = 0;
    CSurface* box = nullptr;
    CSprite* sprite = nullptr;

protected:
    // The fade from nothing: state appearing, value 0, step 6, total 21.
    void StartFade();
    // Gives back the box surface and deletes the sprite.
    void ReleaseBox();
    // A text that only renders into a picture of the chip's: never handed to the object manager, so
    // DropText deletes it.
    static CString* MakeText(int x, int y, uint32_t colour, int style, int wrap, const char* text);
    static void DropText(CString*& text);
};
