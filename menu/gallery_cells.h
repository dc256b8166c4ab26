#pragma once
// The cells of the extra mode's galleries: 20 picture cells (CCGThumbnail) for the picture and the
// scene gallery, 24 rows for the music gallery (CBGMThumbnail) and for the event gallery
// (CEventThumbnail). A cell knows its index in the grid, reads the gallery's saved row from the
// settings and decides by itself whether it holds an entry, whether that entry is unlocked and what it
// shows. Every cell fades in and out, glows while focused and answers hit tests.

#include <cstdint>
#include <vector>

#include "scene/core/object.h"

class CAnime;

// What the three cells share: the fade and glow machine over the base object's value (the level) and
// state, the hover glow and the creation words (1 index, 3 x, 4 y).
class CGalleryCell : public CObject {
public:
    enum { FADING_IN = 0, SHOWN = 1, CLOSING = 2, HIDING = 3, HIDDEN = 4 };
    enum { LAYER = 8, FADE_STEP = 32, FULL = 256 };

    void Create(ObjectParams* params) override;
    void Update() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    int hovered = 0;
    int valid = 0;  // the cell's index falls on an entry of the gallery
    int pulse = 0;
    int pulseStep = 0;
    uint32_t glowColour = 0;

protected:
    // Loads the cell's pictures (Create, before Refresh).
    virtual void Load() {}
    // DM_COPY while shown, DM_BLEND at the level while fading; the level as the blend's parameter.
    uint32_t Mode() const;
    uint32_t Level() const;
    // The row picture, the title (animation row of anime, tick 0) centred on it, and the glow:
    // what the music and event rows draw; icon draws between the picture and the title.
    void DrawRow(CSurface* target, bool titled, CAnime* icon, int iconRow);
};

class CCGThumbnail : public CGalleryCell {
public:
    enum { PICTURES = 16, WIDTH = 144, HEIGHT = 108, CYCLE = 64 };

    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Refresh() override;
    int HitTest(int px, int py) override;

    // The number of small pictures loaded (the base total): 0 refuses the viewer.
    int Count() const { return total; }
    // Moves the small pictures' references into out (the caller gives them back) and forgets them, so
    // that the next Refresh takes its own before the old ones go.
    void HandOverThumbs(std::vector<CSurface*>& out);

    CSurface* thumbs[PICTURES] = {};
    int visuals[PICTURES] = {};  // the Visual records that the viewer shows
    int current = 0;
    int cycle = 0;

protected:
    void Load() override;

private:
    void DropThumbs();
    // Reads the entry and takes its pictures (the cell holds none when it is called).
    void RefreshEntry();
};

class CBGMThumbnail : public CGalleryCell {
public:
    void Release() override;
    void Draw(CSurface* target) override;
    void Refresh() override;
    int HitTest(int px, int py) override;

    int heard = 0;

protected:
    void Load() override;
};

class CEventThumbnail : public CGalleryCell {
public:
    void Release() override;
    void Draw(CSurface* target) override;
    void Refresh() override;
    int HitTest(int px, int py) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    CAnime* icons = nullptr;
    int firstCharacter = 0;  // the event's first character, 0 none
    int unlocked = 0;        // the event's state is 1

protected:
    void Load() override;

private:
    void ShowChip();
};

// A row picture's hit test shared by the music and event rows: inside the picture at (x, y).
int HitRowPicture(const CObject& cell, int px, int py);
