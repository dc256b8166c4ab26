#pragma once
// Sprites and .ani animations. A CSprite is one rectangle of a sheet picture with an anchor point; it
// draws itself plain, stretched or rotated so that the anchor lands on the given point. A CAnime is an
// .ani member: the sprites of one sheet and numbered animations, each a timeline of frames saying which
// sprite shows at each tick (1/60 second).
//
// .ani member (int32 little-endian):
//   0   "ANI\0"               magic, all four bytes
//   4   4 bytes               not examined
//   8   char[32]              sheet: member name of the sheet picture in the same pack
//   40  int32 S               sprite count
//   44  int32 A               animation count
//   48  S x 28 bytes          sprites: x, y, width, height, anchor x, anchor y, one word not examined
//   ..  A timelines           frame count F, then F x (sprite index, ticks)
//
// Every count, index and tick count is checked before it allocates or indexes: a file whose counts do
// not fit its size, whose frames name a sprite it does not have, or whose timelines would need more
// tick-table entries than MAX_TICKS allows, is refused whole.

#include <cstdint>
#include <vector>

#include "engine/draw/rect.h"

class CFile;
class CPack;
class CSurface;

// The first six words of a sprite record. Game objects also fill one to cut sprites from their own
// pictures.
struct SpriteRecord {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t anchorX;  // relative to the sprite's top-left corner
    int32_t anchorY;
};

enum {
    ANI_HEADER_SIZE = 48,
    ANI_SPRITE_SIZE = 28,
    ANI_NAME_SIZE = 32,
};

// The 48-byte header of an .ani member, read and checked. The sheet name is always terminated.
struct AniHeader {
    char sheet[ANI_NAME_SIZE];
    int32_t spriteCount;
    int32_t animeCount;
};

// Reads the header at the stream's position. 0 when the stream is short, the magic does not match, a
// count is negative, or the sprite records and one frame count per animation cannot fit in what
// remains of the stream.
int ReadAniHeader(CFile* stream, AniHeader* header);

class CSprite {
public:
    // Sprite coordinates, sizes and anchors beyond this are refused when a file is read, so that the
    // placement arithmetic of every draw stays well inside 32 bits.
    enum { MAX_COORD = 1 << 16 };

    CSprite(CSurface* sheet, const SpriteRecord& record);
    virtual ~CSprite() = default;

    // {x - anchor x, y - anchor y, x - anchor x + width, y - anchor y + height}; mirror and flip play
    // no part.
    void GetRect(Rect* out, int x, int y) const;
    // x, y, width, height, anchor x, anchor y.
    void GetInfo(int32_t out[6]) const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetAnchorX() const { return m_anchorX; }
    int GetAnchorY() const { return m_anchorY; }
    void SetAnchor(int anchorX, int anchorY);
    const Rect& GetSource() const { return m_source; }
    CSurface* GetSheet() const { return m_sheet; }

    // flags is the draw mode (with DM_MIRROR and DM_FLIP), param its level or colour; both go to the
    // sheet's blit unchanged. The sprite only places the destination so the anchor stays at (x, y).
    void Draw(CSurface* target, int x, int y, uint32_t flags, uint32_t param);
    void DrawAlpha(CSurface* target, int x, int y, uint32_t flags, uint32_t param);
    // Scales in 1/256 (256 = 100 %); a scale of 0 draws nothing, 256 on both axes is the plain draw.
    void DrawStretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags, uint32_t param);
    void DrawAlphaStretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags,
                          uint32_t param);
    // Angle in 1/65536 of a turn, clockwise on screen, taken modulo a turn; 0 is the stretched draw.
    void DrawRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, uint32_t flags,
                     uint32_t param);
    void DrawAlphaRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, uint32_t flags,
                          uint32_t param);

private:
    enum Kind { KIND_OPAQUE, KIND_ALPHA };
    void Plain(CSurface* target, int x, int y, uint32_t flags, uint32_t param, Kind kind);
    // The destination rectangle of a stretched draw; 0 when a scale is 0.
    int StretchRect(Rect* out, int x, int y, int scaleX, int scaleY, uint32_t flags) const;
    void Stretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags, uint32_t param,
                 Kind kind);
    void Rotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, uint32_t flags,
                 uint32_t param, Kind kind);

    CSurface* m_sheet;  // not owned
    Rect m_source;
    int32_t m_anchorX;
    int32_t m_anchorY;
    int32_t m_width;
    int32_t m_height;
};

class CAnime {
public:
    // The most tick-table entries one file may need, over all its animations (4 Mi entries, about 19
    // hours of frames): a larger claim is a damaged file, not an animation.
    enum { MAX_TICKS = 1 << 22 };
    enum { MAX_NAME = 32 };

    CAnime() = default;
    virtual ~CAnime();
    CAnime(const CAnime&) = delete;
    CAnime& operator=(const CAnime&) = delete;

    // Opens the member, checks the header and reads the body; keeps the sheet (not owned) and the
    // name. 0 (and an empty animation) when there is no sheet or the member is missing or bad.
    int Load(CPack* pack, const char* name, CSurface* sheet);
    // The same from a stream positioned at the start of an .ani (used by the loader and the fuzzer).
    int LoadStream(CFile* stream, const char* name, CSurface* sheet);
    // Reads the sprite records and timelines that follow a header read by ReadAniHeader.
    int ReadBody(CFile* stream, const AniHeader& header, CSurface* sheet);
    // Deletes the sprites and tables; the sheet is left alone.
    void Free();

    // The sprite of (animation, tick); NULL outside the animation or for an empty one.
    CSprite* GetSprite(int animation, int tick);
    // The animation's total ticks (0 for an empty or unknown animation).
    int GetTotalTicks(int animation) const;
    int GetFrameCount(int animation) const;
    int GetSpriteCount() const { return m_spriteCount; }
    int GetAnimeCount() const { return m_animeCount; }
    // Sprite i of the sheet, NULL outside 0 .. S - 1.
    CSprite* GetSpriteAt(int index);
    CSurface* GetSheet() const { return m_sheet; }
    const char* GetName() const { return m_name; }

    void Draw(CSurface* target, int x, int y, int animation, int tick, uint32_t flags, uint32_t param);
    void DrawStretch(CSurface* target, int x, int y, int scaleX, int scaleY, int animation, int tick,
                     uint32_t flags, uint32_t param);
    void DrawRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, int animation,
                     int tick, uint32_t flags, uint32_t param);
    void DrawAlpha(CSurface* target, int x, int y, int animation, int tick, uint32_t flags, uint32_t param);
    void DrawAlphaStretch(CSurface* target, int x, int y, int scaleX, int scaleY, int animation, int tick,
                          uint32_t flags, uint32_t param);
    void DrawAlphaRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, int animation,
                          int tick, uint32_t flags, uint32_t param);

    // The cell's rectangle drawn at (x, y); all zero when (animation, tick) shows nothing.
    void GetCellRect(Rect* out, int x, int y, int animation, int tick);
    // 1 when (px, py) lies in that rectangle (right and bottom exclusive).
    int CellContains(int px, int py, int x, int y, int animation, int tick);
    // CellContains, and the sheet pixel under the point is not 0x00000000 (a point whose pixel lies
    // off the sheet misses).
    int HitTestCell(int px, int py, int x, int y, int animation, int tick);

private:
    int ReadTables(CFile* stream, const AniHeader& header, CSurface* sheet);

    struct Timeline {
        int32_t frameCount = 0;
        int32_t total = 0;
        std::vector<int32_t> starts;  // start tick of each frame
        std::vector<int32_t> ticks;   // sprite index of every tick, total entries
    };

    CSurface* m_sheet = nullptr;
    std::vector<CSprite*> m_sprites;
    std::vector<Timeline> m_timelines;
    int32_t m_spriteCount = 0;
    int32_t m_animeCount = 0;
    char m_name[MAX_NAME] = {};
};
