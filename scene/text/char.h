#pragma once
// CChar: one glyph of a text object. It renders its picture once into its text's surface (from the
// system font through the platform's glyph fonts, or from a ".fil" member for a gaiji), waits for its
// start delay, fades in, can be hidden and shown again and fades out, and draws itself over a shadow
// or outline pass. Its text creates, updates, draws and deletes it; glyphs never enter the object
// manager. DrawShadowed gives any prepared picture the same shadow or outline.

#include <cstdint>

#include "engine/anime/anime.h"
#include "scene/core/object.h"

class CString;

enum {
    CHAR_WAITING = 0,
    CHAR_FADING_IN = 1,
    CHAR_SHOWN = 2,
    CHAR_CLOSING = 3,
    CHAR_HIDING = 4,
    CHAR_HIDDEN = 5,
    CHAR_REAPPEARING = 6,
    CHAR_CLOSED = 7,
};

// Creation record words of a glyph.
enum {
    CHAR_WORD_FADE = 7,
    CHAR_WORD_STYLE = 9,
    CHAR_WORD_DELAY = 11,  // eighths of a frame
    CHAR_WORD_COLOUR = 12,
    CHAR_WORD_LINE = 13,
    CHAR_WORD_GAIJI = 14,
};

class CChar : public CObject {
public:
    CChar() = default;
    ~CChar() override;

    // params->text is the character (its first one or two bytes are taken), params->parent the text.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // What Draw and DrawShadow read (the text calls both).
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void SetPosition(int newX, int newY) override;

    void DrawShadow(CSurface* target);
    void ShowNow();
    int IsShown() const { return state == CHAR_SHOWN; }
    // Renders the picture into the text's surface unless it has one already.
    void Render();
    // Render, then the picture copied onto target at the draw position, its alpha with it (a text drawn
    // into a picture of its owner's).
    void RenderAndDraw(CSurface* target);
    // Forgets the picture (the text's surface is going or being cleared); Render makes it again.
    void DropSprite();
    // The text's surface was replaced by a larger copy: the picture now lives there.
    void MoveToSurface(CSurface* surface);
    // 1 when a standing picture is entering, leaving or changing.
    static int StandsBusy();

    CString* parent = nullptr;
    char character[3] = {};
    int cellWidth = 0, cellHeight = 0;
    int style = 0;
    uint32_t colour = 0;
    int line = 0;
    int gaiji = 0;
    int startFrames = 0;
    int frames = 0;
    int relX = 0, relY = 0;        // where the picture lies in the text's surface
    int originX = 0, originY = 0;  // the picture's offset from the cell
    int drawX = 0, drawY = 0;
    CSprite* sprite = nullptr;

private:
    // The level of the current fade, 0 .. full.
    int Level(int full) const;
    void MakeSprite(CSurface* surface);
    SpriteRecord m_record = {};
    bool m_rendered = false;  // the picture was written (or there is none to write)
    int m_spriteVersion = 0;  // counts the changes of sprite
};

// src drawn onto dst at (x, y) with alpha (0 .. 256), over the glyph shadow or outline the settings
// choose, at three quarters of alpha.
void DrawShadowed(CSurface* dst, CSurface* src, int x, int y, int alpha);
