/*
 * Loads a table of sprite cells and a set of animations from a stream, and draws the cells from a
 * sheet surface. The header comes first, then the sprite records, then one frame list for each
 * animation, which is spread out into an array with one sprite index per tick, so a draw finds its
 * sprite by plain indexing. The sheet is held as a bare pointer and not deleted here, so it must
 * outlive the sprites made over it. Drawing falls from rotated to stretched to plain when the
 * angle or the scales change nothing. Positions are summed in 64 bits and clamped to 32.
 */
#include "engine/anime/anime.h"

#include <cstring>

#include "engine/anime/rotation.h"
#include "engine/draw/surface.h"
#include "engine/file/file.h"
#include "engine/util/endian.h"
#include "platform/codepage.h"

namespace {

// What is left of the stream after its position.
uint64_t Remaining(CFile* stream) {
    uint64_t size = stream->GetSize(), at = stream->Tell();
    // A position past the end must give 0: the unsigned difference would wrap to a huge count and
    // let the size checks pass.
    return at < size ? size - at : 0;
}

// Saturates where a plain cast would wrap: INT32_MAX + 10 stays INT32_MAX, so a far-off cell does
// not come back on the other side.
int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool InCoordRange(int32_t v) {
    return v >= -CSprite::MAX_COORD && v <= CSprite::MAX_COORD;
}

}  // namespace

// On success the stream stands just behind the header, where ReadTables goes on. On 0 the header
// may be partly filled and must not be used.
int ReadAniHeader(CFile* stream, AniHeader* header) {
    uint8_t raw[ANI_HEADER_SIZE];
    if (!stream || stream->Read(raw, sizeof raw) != sizeof raw) return 0;
    if (std::memcmp(raw, "ANI\0", 4) != 0) return 0;
    std::memcpy(header->sheet, raw + 8, ANI_NAME_SIZE);
    // The name may fill its whole field without a terminator, so the last byte is given up for
    // one.
    header->sheet[ANI_NAME_SIZE - 1] = '\0';
    header->spriteCount = ReadLeInt32(raw + 40);
    header->animeCount = ReadLeInt32(raw + 44);
    if (header->spriteCount < 0 || header->animeCount < 0) return 0;
    // Each sprite takes its record and each animation at least its frame count.
    uint64_t least = uint64_t(header->spriteCount) * ANI_SPRITE_SIZE + uint64_t(header->animeCount) * 4;
    // Both counts are below 2^31 here, so the 64-bit sum cannot overflow.
    return least <= Remaining(stream) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// CSprite

CSprite::CSprite(CSurface* sheet, const SpriteRecord& record)
    : m_sheet(sheet),
      m_source{record.x, record.y, Clamp32(int64_t(record.x) + record.width),
               Clamp32(int64_t(record.y) + record.height)},
      m_anchorX(record.anchorX),
      m_anchorY(record.anchorY),
      m_width(record.width),
      m_height(record.height) {}

// The anchor is the point of the cell that lands on x, y. With x 100, anchor 16 and width 48 the
// cell spans 84 to 132, the right edge excluded. Mirroring and scaling are not taken into account.
void CSprite::GetRect(Rect* out, int x, int y) const {
    out->left = Clamp32(int64_t(x) - m_anchorX);
    out->top = Clamp32(int64_t(y) - m_anchorY);
    out->right = Clamp32(int64_t(x) - m_anchorX + m_width);
    out->bottom = Clamp32(int64_t(y) - m_anchorY + m_height);
}

void CSprite::GetInfo(int32_t out[6]) const {
    out[0] = m_source.left;
    out[1] = m_source.top;
    out[2] = m_width;
    out[3] = m_height;
    out[4] = m_anchorX;
    out[5] = m_anchorY;
}

// The sprite is shared by each tick that names its index, so a new anchor moves the cell in all
// the animations that use it. The area read from the sheet stays the same.
void CSprite::SetAnchor(int anchorX, int anchorY) {
    m_anchorX = anchorX;
    m_anchorY = anchorY;
}

void CSprite::Plain(CSurface* target, int x, int y, uint32_t flags, uint32_t param, Kind kind) {
    if (!m_sheet || !target) return;
    // A mirrored cell measures its anchor from the right edge, so that the anchor still lands on
    // x. With x 100, anchor 16 and width 48 the left edge is 84 normally and 100 + 16 - 48 = 68
    // mirrored. The flags go on to the blit, which gets only the corner from here.
    int64_t dx = (flags & DM_MIRROR) ? int64_t(x) + m_anchorX - m_width : int64_t(x) - m_anchorX;
    int64_t dy = (flags & DM_FLIP) ? int64_t(y) + m_anchorY - m_height : int64_t(y) - m_anchorY;
    if (kind == KIND_ALPHA)
        m_sheet->AlphaBlt(target, Clamp32(dx), Clamp32(dy), m_source, flags, param);
    else
        m_sheet->Blt(target, Clamp32(dx), Clamp32(dy), m_source, flags, param);
}

void CSprite::Draw(CSurface* target, int x, int y, uint32_t flags, uint32_t param) {
    Plain(target, x, y, flags, param, KIND_OPAQUE);
}

void CSprite::DrawAlpha(CSurface* target, int x, int y, uint32_t flags, uint32_t param) {
    Plain(target, x, y, flags, param, KIND_ALPHA);
}

// Scales are in 256ths, 256 being full size. With x 100, anchor 16, width 48 and scaleX 128 the
// cell reaches 8 before the anchor and 16 after it: 92 to 116, or 84 to 108 mirrored. A zero scale
// returns 0 and leaves the rectangle untouched.
int CSprite::StretchRect(Rect* out, int x, int y, int scaleX, int scaleY, uint32_t flags) const {
    if (scaleX == 0 || scaleY == 0) return 0;
    // Products shifted right by 8 round toward minus infinity (arithmetic shift).
    auto scaled = [](int64_t length, int scale) { return (length * scale) >> 8; };
    // The parts on either side of the anchor are scaled apart, so the anchor stays exactly on x.
    // The width can therefore come out smaller than the scaled whole: width 2, anchor 1 at scale
    // 128 gives 0 + 0, not 1.
    int64_t before = scaled(m_anchorX, scaleX), after = scaled(int64_t(m_width) - m_anchorX, scaleX);
    if (flags & DM_MIRROR) {
        out->left = Clamp32(x - after);
        out->right = Clamp32(x + before);
    } else {
        out->left = Clamp32(x - before);
        out->right = Clamp32(x + after);
    }
    before = scaled(m_anchorY, scaleY);
    after = scaled(int64_t(m_height) - m_anchorY, scaleY);
    if (flags & DM_FLIP) {
        out->top = Clamp32(y - after);
        out->bottom = Clamp32(y + before);
    } else {
        out->top = Clamp32(y - before);
        out->bottom = Clamp32(y + after);
    }
    return 1;
}

void CSprite::Stretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags, uint32_t param,
                      Kind kind) {
    if (!m_sheet || !target) return;
    // At full size StretchRect would give the very rectangle Plain uses, so the unscaled blit can
    // take over.
    if (scaleX == 256 && scaleY == 256) {
        Plain(target, x, y, flags, param, kind);
        return;
    }
    Rect dest;
    if (!StretchRect(&dest, x, y, scaleX, scaleY, flags)) return;
    if (kind == KIND_ALPHA)
        m_sheet->StretchAlphaBlt(target, dest, m_source, flags, param);
    else
        m_sheet->StretchBlt(target, dest, m_source, flags, param);
}

void CSprite::DrawStretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags,
                          uint32_t param) {
    Stretch(target, x, y, scaleX, scaleY, flags, param, KIND_OPAQUE);
}

void CSprite::DrawAlphaStretch(CSurface* target, int x, int y, int scaleX, int scaleY, uint32_t flags,
                               uint32_t param) {
    Stretch(target, x, y, scaleX, scaleY, flags, param, KIND_ALPHA);
}

void CSprite::Rotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, uint32_t flags,
                      uint32_t param, Kind kind) {
    if (!m_sheet || !target) return;
    // Reduced before the test, so that an angle equivalent to 0 also takes the unrotated path.
    angle = ReduceAngle(angle);
    if (angle == 0) {
        Stretch(target, x, y, scaleX, scaleY, flags, param, kind);
        return;
    }
    // Scaling, mirroring and flipping settle the upright rectangle first; its corners are then
    // turned about x, y, where the anchor lies. The corners run clockwise from the top left.
    Rect r;
    if (!StretchRect(&r, x, y, scaleX, scaleY, flags)) return;
    const Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    Point turned[4];
    for (int i = 0; i < 4; i++)
        RotatePoint(&turned[i], corners[i], angle, x, y);
    if (kind == KIND_ALPHA)
        m_sheet->QuadAlphaBlt(target, turned, m_source, flags, param);
    else
        m_sheet->QuadBlt(target, turned, m_source, flags, param);
}

void CSprite::DrawRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, uint32_t flags,
                          uint32_t param) {
    Rotated(target, x, y, angle, scaleX, scaleY, flags, param, KIND_OPAQUE);
}

void CSprite::DrawAlphaRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY,
                               uint32_t flags, uint32_t param) {
    Rotated(target, x, y, angle, scaleX, scaleY, flags, param, KIND_ALPHA);
}

// ---------------------------------------------------------------------------------------------------
// CAnime

CAnime::~CAnime() {
    Free();
}

// Deletes the sprites but only forgets the sheet, which belongs to the caller. The object is then
// empty and can be loaded or freed again; sprite pointers handed out earlier are dead.
void CAnime::Free() {
    for (CSprite* sprite : m_sprites)
        delete sprite;
    m_sprites.clear();
    m_timelines.clear();
    m_spriteCount = 0;
    m_animeCount = 0;
    m_sheet = nullptr;
    m_name[0] = '\0';
}

// A null sheet or name is refused before Free, so the present content survives it. After that
// point a failure leaves the object empty.
int CAnime::Load(CPack* pack, const char* name, CSurface* sheet) {
    if (!sheet || !name) return 0;
    Free();
    CFile stream;
    if (!stream.OpenPack(pack, name)) return 0;
    return LoadStream(&stream, name, sheet);
}

int CAnime::LoadStream(CFile* stream, const char* name, CSurface* sheet) {
    if (!sheet) return 0;
    Free();
    AniHeader header;
    // The sheet name in the header is not consulted: the sprites draw from the surface the caller
    // passes.
    if (!ReadAniHeader(stream, &header)) return 0;
    if (!ReadBody(stream, header, sheet)) {
        Free();
        return 0;
    }
    m_sheet = sheet;
    platform::CopyText(m_name, sizeof m_name, name ? name : "");
    return 1;
}

// ReadTables returns from many places with sprites already made; freeing them here keeps its error
// paths plain.
int CAnime::ReadBody(CFile* stream, const AniHeader& header, CSurface* sheet) {
    if (ReadTables(stream, header, sheet)) return 1;
    Free();
    return 0;
}

int CAnime::ReadTables(CFile* stream, const AniHeader& header, CSurface* sheet) {
    Free();
    const int32_t spriteCount = header.spriteCount, animeCount = header.animeCount;
    if (spriteCount < 0 || animeCount < 0) return 0;
    uint64_t need = uint64_t(spriteCount) * ANI_SPRITE_SIZE + uint64_t(animeCount) * 4;
    // The counts are held against the bytes left before anything is allocated, so a false count in
    // a short stream fails here and not in a huge allocation.
    if (need > Remaining(stream)) return 0;

    std::vector<uint8_t> raw(size_t(spriteCount) * ANI_SPRITE_SIZE);
    if (!raw.empty() && stream->Read(raw.data(), uint32_t(raw.size())) != raw.size()) return 0;
    // With the room reserved, push_back does not reallocate and so cannot throw and lose the
    // sprite just made.
    m_sprites.reserve(size_t(spriteCount));
    for (int32_t i = 0; i < spriteCount; i++) {
        const uint8_t* p = raw.data() + size_t(i) * ANI_SPRITE_SIZE;
        SpriteRecord record = {ReadLeInt32(p),      ReadLeInt32(p + 4),  ReadLeInt32(p + 8),
                               ReadLeInt32(p + 12), ReadLeInt32(p + 16), ReadLeInt32(p + 20)};
        // Positions and anchors may be negative, sizes may not; a single bad record rejects the
        // whole load.
        if (!InCoordRange(record.x) || !InCoordRange(record.y) || !InCoordRange(record.anchorX) ||
            !InCoordRange(record.anchorY) || record.width < 0 || record.width > CSprite::MAX_COORD ||
            record.height < 0 || record.height > CSprite::MAX_COORD)
            return 0;
        m_sprites.push_back(new CSprite(sheet, record));
    }
    m_spriteCount = spriteCount;

    // One budget shared by all the animations. A frame takes 8 bytes in the stream but can ask for
    // billions of ticks, and each tick takes an entry in memory.
    int64_t ticksLeft = MAX_TICKS;
    m_timelines.resize(size_t(animeCount));
    for (int32_t a = 0; a < animeCount; a++) {
        uint8_t word[4];
        if (stream->Read(word, 4) != 4) return 0;
        const int32_t frames = ReadLeInt32(word);
        // Its slot in m_timelines stays, so the animations after it keep their numbers.
        if (frames <= 0) continue;  // an empty animation
        // The frames must fit, and so must one frame count for every animation still to come.
        uint64_t frameBytes = uint64_t(frames) * 8;
        // With 3 animations and 5 frames in the first, 40 + 8 = 48 bytes must be left.
        if (frameBytes + uint64_t(animeCount - a - 1) * 4 > Remaining(stream)) return 0;
        raw.resize(size_t(frameBytes));
        if (stream->Read(raw.data(), uint32_t(frameBytes)) != frameBytes) return 0;

        Timeline& line = m_timelines[size_t(a)];
        line.starts.resize(size_t(frames));
        int64_t total = 0;
        // This first pass checks the frames and sums their starts; ticks is sized only once the
        // total is known to fit. Frames of 3, 0 and 2 ticks start at 0, 3 and 3, with a total of
        // 5.
        for (int32_t k = 0; k < frames; k++) {
            const int32_t sprite = ReadLeInt32(raw.data() + size_t(k) * 8);
            const int32_t ticks = ReadLeInt32(raw.data() + size_t(k) * 8 + 4);
            // GetSprite indexes m_sprites without a check of its own and relies on this one.
            if (sprite < 0 || sprite >= spriteCount) return 0;
            line.starts[size_t(k)] = int32_t(total);
            total += ticks > 0 ? ticks : 0;  // negative tick counts are taken as 0
            if (total > ticksLeft) return 0;
        }
        ticksLeft -= total;
        line.frameCount = frames;
        line.total = int32_t(total);
        line.ticks.resize(size_t(total));
        for (int32_t k = 0; k < frames; k++) {
            const int32_t sprite = ReadLeInt32(raw.data() + size_t(k) * 8);
            // A frame ends where the next begins. Sprites 4, 7 and 2 with 3, 0 and 2 ticks give 4
            // 4 4 2 2: a frame of no ticks is never shown.
            const int32_t end = k + 1 < frames ? line.starts[size_t(k) + 1] : line.total;
            for (int32_t t = line.starts[size_t(k)]; t < end; t++)
                line.ticks[size_t(t)] = sprite;
        }
    }
    // Set last: while it is 0, the lookups by animation find nothing in half-read timelines.
    m_animeCount = animeCount;
    return 1;
}

// The tick is not wrapped: one at or past the total gives null, so a caller that loops an
// animation must reduce the tick itself. The sprite stays owned by this object.
CSprite* CAnime::GetSprite(int animation, int tick) {
    if (animation < 0 || animation >= m_animeCount) return nullptr;
    const Timeline& line = m_timelines[size_t(animation)];
    if (tick < 0 || tick >= line.total) return nullptr;
    return m_sprites[size_t(line.ticks[size_t(tick)])];
}

// 0 stands for an unknown animation and for an empty one alike, so test it before using it as a
// divisor.
int CAnime::GetTotalTicks(int animation) const {
    if (animation < 0 || animation >= m_animeCount) return 0;
    return m_timelines[size_t(animation)].total;
}

// Frames without ticks count too, so this can be above 0 while GetTotalTicks is 0.
int CAnime::GetFrameCount(int animation) const {
    if (animation < 0 || animation >= m_animeCount) return 0;
    return m_timelines[size_t(animation)].frameCount;
}

// Takes a place in the sprite table, not an animation and tick.
CSprite* CAnime::GetSpriteAt(int index) {
    if (index < 0 || index >= m_spriteCount) return nullptr;
    return m_sprites[size_t(index)];
}

// An animation or tick out of range draws nothing; the other draw calls below behave the same.
void CAnime::Draw(CSurface* target, int x, int y, int animation, int tick, uint32_t flags, uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick)) sprite->Draw(target, x, y, flags, param);
}

void CAnime::DrawStretch(CSurface* target, int x, int y, int scaleX, int scaleY, int animation, int tick,
                         uint32_t flags, uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick))
        sprite->DrawStretch(target, x, y, scaleX, scaleY, flags, param);
}

void CAnime::DrawRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY, int animation,
                         int tick, uint32_t flags, uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick))
        sprite->DrawRotated(target, x, y, angle, scaleX, scaleY, flags, param);
}

void CAnime::DrawAlpha(CSurface* target, int x, int y, int animation, int tick, uint32_t flags,
                       uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick)) sprite->DrawAlpha(target, x, y, flags, param);
}

void CAnime::DrawAlphaStretch(CSurface* target, int x, int y, int scaleX, int scaleY, int animation, int tick,
                              uint32_t flags, uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick))
        sprite->DrawAlphaStretch(target, x, y, scaleX, scaleY, flags, param);
}

void CAnime::DrawAlphaRotated(CSurface* target, int x, int y, int angle, int scaleX, int scaleY,
                              int animation, int tick, uint32_t flags, uint32_t param) {
    if (CSprite* sprite = GetSprite(animation, tick))
        sprite->DrawAlphaRotated(target, x, y, angle, scaleX, scaleY, flags, param);
}

void CAnime::GetCellRect(Rect* out, int x, int y, int animation, int tick) {
    *out = Rect{0, 0, 0, 0};
    // Without a sprite the rectangle stays empty, and CellContains then answers 0 for any point.
    if (CSprite* sprite = GetSprite(animation, tick)) sprite->GetRect(out, x, y);
}

int CAnime::CellContains(int px, int py, int x, int y, int animation, int tick) {
    Rect r;
    GetCellRect(&r, x, y, animation, tick);
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom ? 1 : 0;
}

// Tests the cell as drawn unscaled, unturned and unmirrored, since it builds on GetCellRect.
int CAnime::HitTestCell(int px, int py, int x, int y, int animation, int tick) {
    if (!CellContains(px, py, x, y, animation, tick) || !m_sheet) return 0;
    // Cannot be null here: CellContains succeeds only on a rectangle that came from a sprite.
    CSprite* sprite = GetSprite(animation, tick);
    // The way back from target to sheet. With the cell's source at 200, anchor 16, x 100 and px 90
    // this gives 206, 6 pixels into a cell whose left edge is drawn at 84.
    const int64_t sx = int64_t(sprite->GetSource().left) + sprite->GetAnchorX() + px - x;
    const int64_t sy = int64_t(sprite->GetSource().top) + sprite->GetAnchorY() + py - y;
    // Loading does not compare a cell with the size of the sheet, so a point inside the cell can
    // still lie outside the picture.
    if (sx < 0 || sy < 0 || sx >= m_sheet->GetWidth() || sy >= m_sheet->GetHeight()) return 0;
    // Only a pixel value of exactly 0 counts as a hole.
    return m_sheet->GetPixel(int(sx), int(sy)) != 0 ? 1 : 0;
}
