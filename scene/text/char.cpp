// CChar: the glyph's states, its picture and its shadow or outline pass.

#include "scene/text/char.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/text/string.h"
#include "scene/visual/stand.h"

namespace {

// A fixed text field (a face name of the settings or of the system record) in UTF-8, converted again
// only when the field changes.
class FieldUtf8 {
public:
    // The returned pointer belongs to this object and holds until a later call finds the field
    // changed. strnlen bounds the length by size, so a field filled to its last byte needs no
    // terminator.
    const char* Of(const char* field, size_t size) {
        const size_t length = strnlen(field, size);
        if (!converted_ || last_.compare(0, std::string::npos, field, length) != 0) {
            last_.assign(field, length);
            utf8_ = platform::ToUtf8(last_);
            converted_ = true;
        }
        return utf8_.c_str();
    }

private:
    bool converted_ = false;
    std::string last_;
    std::string utf8_;
};

// Each of the two face functions has its own static cache. Sharing one would convert again
// whenever a caller asked for the two faces in turn.
const char* FaceNameUtf8() {
    static FieldUtf8 face;
    return face.Of(g_config.fontFace, sizeof g_config.fontFace);
}

const char* DefaultFaceUtf8() {
    static FieldUtf8 face;
    return face.Of(g_system.defaultFont, sizeof g_system.defaultFont);
}

int Clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The eight outline offsets, or the one shadow offset.
const int kOutline[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

}  // namespace

CChar::~CChar() {
    delete sprite;
}

// The layer is set even when params is null; everything else then keeps its member defaults.
void CChar::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    if (!params) return;
    x = params->word[ObjectParams::WORD_X];
    y = params->word[ObjectParams::WORD_Y];
    cellWidth = params->word[ObjectParams::WORD_WIDTH];
    cellHeight = params->word[ObjectParams::WORD_HEIGHT];
    // frames is the length of the fade now running and Hide and Show replace it by 6; startFrames
    // keeps the created length so that Close can bring it back.
    startFrames = frames = params->word[CHAR_WORD_FADE];
    style = params->word[CHAR_WORD_STYLE];
    // While the glyph waits, value is the remaining delay; from the first fade on it counts
    // frames. Update drops 8 a call, so a delay of 32 is counted off in four updates and the fifth
    // starts the fade.
    value = params->word[CHAR_WORD_DELAY];
    // The top byte is cleared because Render puts the ink level there with a bitwise or.
    colour = static_cast<uint32_t>(params->word[CHAR_WORD_COLOUR]) & 0xFFFFFF;
    line = params->word[CHAR_WORD_LINE];
    gaiji = params->word[CHAR_WORD_GAIJI];
    parent = static_cast<CString*>(params->parent);
    const char* c = params->text ? params->text : "";
    // character starts as three zero bytes, so it stays terminated after one or two are stored. A
    // lead byte with nothing after it is kept as a single byte.
    character[0] = c[0];
    if (c[0] && platform::IsLeadByte(static_cast<unsigned char>(c[0])) && c[1]) character[1] = c[1];
    state = CHAR_WAITING;
    // The offset from the text's origin at creation is the glyph's place in the text's surface.
    relX = parent ? x - parent->x : 0;
    relY = parent ? y - parent->y : 0;
    drawX = x;
    drawY = y;
}

void CChar::Release() {
    DropSprite();
}

int CChar::Level(int full) const {
    // A fade of no frames is complete at once.
    if (frames <= 0) return full;
    // value may lie outside the fade, so it is held to 0 .. frames first. With value 3 of 6
    // frames, full 256 gives 128 and full 192 gives 96.
    int v = value < 0 ? 0 : value > frames ? frames : value;
    return static_cast<int>(static_cast<int64_t>(v) * full / frames);
}

int CChar::StandsBusy() {
    for (CObject* stand : g_stands) {
        // This relies on the order of the stand states: a stand counts when it is not idle and its
        // state comes before STAND_MOVING, so one that is merely moving does not hold the text
        // back.
        if (stand && stand->state != STAND_IDLE && stand->state < STAND_MOVING) return 1;
    }
    return 0;
}

void CChar::Update() {
    switch (state) {
        case CHAR_WAITING:
            // The delay itself stands still while a stand is busy, so message glyphs keep their
            // spacing in time and resume where they were. Other styles do not wait for stands.
            if (style == TS_MESSAGE && StandsBusy()) break;
            if (value > 0) {
                value -= 8;
            } else {
                // A backlog glyph enters its fade without a picture; it gets one only when Render
                // or RenderAndDraw is called on it.
                if (style != TS_BACKLOG) Render();
                value = 0;
                state = CHAR_FADING_IN;
            }
            break;
        case CHAR_FADING_IN:
            value += 1;
            // Skipping ends this fade in the same update. Of the other timed states only the
            // closing one does so too; hiding and reappearing run their frames.
            if (g_skip) value = frames;
            if (value >= frames) {
                state = CHAR_SHOWN;
                value = frames;
            }
            break;
        case CHAR_CLOSING:
            value -= 1;
            if (g_skip) value = 0;
            if (value <= 0) {
                value = 0;
                state = CHAR_CLOSED;
            }
            break;
        case CHAR_HIDING:
            value -= 1;
            if (value <= 0) {
                value = 0;
                state = CHAR_HIDDEN;
            }
            break;
        case CHAR_REAPPEARING:
            value += 1;
            if (value >= frames) {
                state = CHAR_SHOWN;
                value = frames;
            }
            break;
        default:
            break;
    }
    // The test comes after the switch, so the state just entered decides, not the one the update
    // began with.
    if (state == CHAR_WAITING || state == CHAR_FADING_IN || state == CHAR_CLOSING || state == CHAR_HIDING ||
        state == CHAR_REAPPEARING)
        g_redraw |= 1;
}

// A hidden glyph needs no test of its own: hiding ends with value 0 of 6 frames, so Level gives 0.
void CChar::Draw(CSurface* target) {
    if (state == CHAR_CLOSED || !sprite || !target) return;
    sprite->DrawAlpha(target, drawX + g_textOffsetX, drawY + g_textOffsetY, DM_BLEND,
                      static_cast<uint32_t>(Level(256)));
}

bool CChar::AddDrawState(DrawState& out) {
    // A derived class may draw from other data, so it gets false instead of a list that could be
    // incomplete.
    if (typeid(*this) != typeid(CChar)) return false;
    out.Add(state == CHAR_CLOSED);
    out.Add(sprite);
    if (state == CHAR_CLOSED || !sprite) return true;
    // A new sprite can be allocated at the address of the deleted one; the version tells them
    // apart where the pointer cannot.
    out.Add(m_spriteVersion);
    out.Add(drawX);
    out.Add(drawY);
    out.Add(Level(256));
    out.Add(Level(192));
    return true;
}

void CChar::DrawShadow(CSurface* target) {
    if (state == CHAR_CLOSED || !sprite || !target) return;
    // 192 is three quarters of the 256 that Draw uses, so the shadow stays in proportion to the
    // glyph through the whole fade.
    const uint32_t level = static_cast<uint32_t>(Level(192));
    const int px = drawX + g_textOffsetX, py = drawY + g_textOffsetY;
    if (g_config.glyphDecoration == 0) {
        sprite->DrawAlpha(target, px + 2, py + 2, DM_SHADOW, level);
    } else if (g_config.glyphDecoration == 1) {
        for (const auto& o : kOutline)
            sprite->DrawAlpha(target, px + o[0], py + o[1], DM_SHADOW, level);
    }
}

void CChar::Close() {
    // The closing fade starts from full level with the created length, whatever fade was running.
    // With a length of 0 the next update closes the glyph.
    value = frames = startFrames;
    // A hidden glyph goes straight to closed, since setting value to full would otherwise make it
    // flash up before fading.
    state = state == CHAR_HIDDEN ? CHAR_CLOSED : CHAR_CLOSING;
}

// value is left alone, so a glyph caught while hiding rises again from its present level: at 2 of
// 6 the next update makes it 3.
void CChar::Show() {
    frames = 6;
    state = CHAR_REAPPEARING;
}

void CChar::Hide() {
    // The old state is read before it is overwritten. A waiting glyph gets value 0, so it is
    // hidden at the next update instead of spending six frames on a fade.
    const bool waiting = state == CHAR_WAITING;
    value = frames = 6;
    if (waiting) value = 0;
    state = CHAR_HIDING;
}

void CChar::ShowNow() {
    // Render is called only for a waiting glyph because leaving that state in Update already
    // renders every style but the backlog.
    if (state == CHAR_WAITING) Render();
    value = frames;
    state = CHAR_SHOWN;
}

// relX and relY do not follow the move. A glyph that centring or stretching has shifted is still
// rendered at its first place in the surface and only drawn elsewhere.
void CChar::SetPosition(int newX, int newY) {
    x = newX;
    y = newY;
    drawX = x + originX;
    drawY = y + originY;
}

void CChar::DropSprite() {
    ++m_spriteVersion;
    delete sprite;
    sprite = nullptr;
    // Without this, Render would return at once and the glyph would stay without a picture.
    m_rendered = false;
}

// The cut is worked out from m_record on each call and m_record stays whole, so the same glyph can
// be fitted to another surface. The version rises even when no sprite results.
void CChar::MakeSprite(CSurface* surface) {
    ++m_spriteVersion;
    delete sprite;
    sprite = nullptr;
    if (!surface || m_record.width <= 0 || m_record.height <= 0) return;
    // The picture is kept inside the surface: what would lie outside it was never written.
    SpriteRecord r = m_record;
    int left = r.x < 0 ? 0 : r.x, top = r.y < 0 ? 0 : r.y;
    int right = r.x + r.width, bottom = r.y + r.height;
    if (right > surface->GetWidth()) right = surface->GetWidth();
    if (bottom > surface->GetHeight()) bottom = surface->GetHeight();
    if (right <= left || bottom <= top) return;
    // A glyph of width 20 at x -3 is cut to x 0 and width 17 with anchorX -3. Drawing subtracts
    // the anchor, so the remaining columns appear three pixels to the right, where they belong.
    r.anchorX = r.x - left;  // the anchor keeps the cut picture where the whole one would be
    r.anchorY = r.y - top;
    r.x = left;
    r.y = top;
    r.width = right - left;
    r.height = bottom - top;
    sprite = new CSprite(surface, r);
}

void CChar::MoveToSurface(CSurface* surface) {
    // A glyph without a picture needs nothing here: Render takes the surface from the parent when
    // its turn comes.
    if (sprite) MakeSprite(surface);
}

void CChar::Render() {
    if (sprite || m_rendered) return;
    // Set before the work, so a space, an unusable member or a character no face holds is not
    // tried again on each call. Only a missing surface takes it back, since the text may get one
    // later.
    m_rendered = true;
    CSurface* surface = parent ? parent->image : nullptr;
    if (!surface) {
        m_rendered = false;
        return;
    }
    // Spaces have no picture.
    if (std::strcmp(character, " ") == 0 || std::strcmp(character, GetEdition().Char(CHAR_FULL_SPACE)) == 0)
        return;
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > 1024 || cellHeight > 1024) return;

    int boxWidth = 0, boxHeight = 0;
    const unsigned char* levels = nullptr;
    std::vector<unsigned char> gaijiLevels;
    // The glyph pictures of one text are made one after another on the main thread: one buffer
    // serves them all, with no allocation per glyph.
    static platform::GlyphImage glyph;
    if (gaiji) {
        // A mask member of cell size; each byte a level. A missing or short member draws nothing.
        char name[64];
        // Character A in a 24 by 24 cell gives "GaijiA2424.fil".
        std::snprintf(name, sizeof name, "Gaiji%s%02d%02d.fil", character, cellWidth, cellHeight);
        CFile file;
        if (!g_systemPack) return;
        if (!file.OpenPack(g_systemPack, name)) {
            ReportUnusableMember(MEMBER_PICTURE, g_systemPack, name,
                                 "it is damaged (its bytes cannot be read from its archive)");
            return;
        }
        const uint64_t need = static_cast<uint64_t>(cellWidth) * static_cast<uint64_t>(cellHeight);
        if (!MemberCoversPixels(MEMBER_PICTURE, g_systemPack, name, file.GetSize(), cellWidth, cellHeight,
                                "cell"))
            return;
        gaijiLevels.resize(static_cast<size_t>(need));
        if (file.Read(gaijiLevels.data(), static_cast<uint32_t>(need)) != need) return;
        for (unsigned char& level : gaijiLevels)
            if (level > 64) level = 64;
        levels = gaijiLevels.data();
        boxWidth = cellWidth;
        boxHeight = cellHeight;
        originX = originY = 0;
    } else {
        const char* language = GetEdition().fontLanguage;
        platform::GlyphFont* font =
            platform::GetGlyphFont(FaceNameUtf8(), language, cellHeight, cellWidth / 2 - 1, 900);
        // Whichever face draws the character, it stands on the line's baseline: the chosen face's (its
        // ascent taken now: asking for other fonts may start the kept sizes over).
        const int lineAscent = font ? platform::GlyphFontAscent(font) : -1;
        const size_t length = std::strlen(character);
        const unsigned long code = platform::CharToCodePoint(character, length);
        if (!code) return;
        // A double-byte character takes its whole cell in any face, as the layout gives it one.
        const int fullCell = length == 2 ? cellWidth : 0;
        if (!font || !platform::RenderGlyph(font, code, &glyph, fullCell)) {
            // A character the chosen face lacks is drawn from the game's default face, so that a face
            // made for another language leaves no gaps in the text; one that lacks it too, from any
            // installed face that holds it.
            font = platform::GetGlyphFont(DefaultFaceUtf8(), language, cellHeight, cellWidth / 2 - 1, 900);
            if (!font || !platform::RenderGlyph(font, code, &glyph, fullCell)) {
                font = platform::GetGlyphFontFor(code, language, cellHeight, cellWidth / 2 - 1, 900);
                if (!font || !platform::RenderGlyph(font, code, &glyph, fullCell)) return;
            }
        }
        boxWidth = glyph.width;
        boxHeight = glyph.height;
        // levels points into the shared static buffer and is good only until the next RenderGlyph,
        // so the pixels are written within this call.
        levels = glyph.levels.data();
        originX = glyph.originX;
        // The glyph is lowered by what its top lacks to the line's ascent: ascent 20 and
        // glyph.originY 15 give originY 5. If the chosen face gave no font, the ascent of the face
        // that drew is used.
        originY = (lineAscent >= 0 ? lineAscent : platform::GlyphFontAscent(font)) - glyph.originY;
    }
    if (boxWidth <= 0 || boxHeight <= 0 || !levels) return;

    const bool bold = g_config.textBold != 0;
    // Bold smears the glyph one pixel to the right, which needs one more column.
    const int width = boxWidth + (bold ? 1 : 0);
    const int r = static_cast<int>((colour >> 16) & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
              b = static_cast<int>(colour & 0xFF);
    const int sw = surface->GetWidth(), sh = surface->GetHeight();
    if (!surface->Lock()) return;
    uint32_t* pixels = surface->GetPixels();
    const int pitch = surface->GetPitch();
    // The columns of the box inside the surface.
    const int first = relX < 0 ? -relX : 0;
    const int last = relX + width > sw ? sw - relX : width;
    // Null pixels skip the loop but not the unlock below, which must pair with Lock.
    for (int row = 0; row < boxHeight && pixels; ++row) {
        const int sy = relY + row;
        if (sy < 0 || sy >= sh) continue;
        uint32_t rowColour = colour & 0xFFFFFF;
        if (g_config.textGradient) {
            // Lighter at the top, darker at the bottom, by up to 64 a channel.
            const int tr = Clamp255(r + 64), tg = Clamp255(g + 64), tb = Clamp255(b + 64);
            const int br = Clamp255(r - 64), bg = Clamp255(g - 64), bb = Clamp255(b - 64);
            // For a channel of 128 the ends are 192 and 64; in a box of 16 rows, row 8 gives 128
            // and row 15 gives 72. A channel of 255 has its top clamped and runs from 255 towards
            // 191.
            const int cr = tr + (br - tr) * row / boxHeight, cg = tg + (bg - tg) * row / boxHeight,
                      cb = tb + (bb - tb) * row / boxHeight;
            rowColour = static_cast<uint32_t>((cr << 16) | (cg << 8) | cb);
        }
        const unsigned char* src = levels + static_cast<size_t>(row) * static_cast<size_t>(boxWidth);
        uint32_t* dst = pixels + static_cast<ptrdiff_t>(sy) * pitch + relX;
        // A pixel without ink keeps what the surface holds there.
        if (!bold) {
            for (int col = first; col < last; ++col) {
                const uint32_t level = src[col] > 64 ? 64u : src[col];
                // Levels 1 to 64 become 0 to 63 in the top six bits. Without the minus one, 64
                // shifted by 26 would leave the 32 bits and full ink would turn into none.
                dst[col] = level ? ((level - 1) << 26) | rowColour : dst[col];
            }
            continue;
        }
        for (int col = first; col < last; ++col) {
            // Each column adds its left neighbour's ink, capped at full: 40 and 30 give 64. The
            // extra last column has only the neighbour's, as src holds boxWidth levels a row.
            int level = col < boxWidth ? src[col] : 0;
            if (col > 0) level += src[col - 1];
            if (level > 64) level = 64;
            if (level) dst[col] = (static_cast<uint32_t>(level - 1) << 26) | rowColour;
        }
    }
    // Only the glyph's rows changed.
    surface->UnlockRows(relY, relY + boxHeight);
    m_record = SpriteRecord{relX, relY, width, boxHeight, 0, 0};
    MakeSprite(surface);
    // The origin is known only once the glyph is rendered, so a draw position set earlier is
    // corrected here.
    drawX = x + originX;
    drawY = y + originY;
}

// Neither the fade level nor the text offset is applied, so the picture lands at full strength
// whatever the state.
void CChar::RenderAndDraw(CSurface* target) {
    Render();
    if (sprite && target) sprite->Draw(target, drawX, drawY, DM_COPY, 256);
}

void DrawShadowed(CSurface* dst, CSurface* src, int x, int y, int alpha) {
    if (!dst || !src) return;
    // Alpha 256 gives 192, the same share that CChar::DrawShadow uses. The shadow goes down first
    // so that the picture covers its middle.
    const uint32_t level = static_cast<uint32_t>((alpha * 3) >> 2);
    if (g_config.glyphDecoration == 0) {
        src->AlphaBltAll(dst, x + 2, y + 2, DM_SHADOW, level);
    } else if (g_config.glyphDecoration == 1) {
        for (const auto& o : kOutline)
            src->AlphaBltAll(dst, x + o[0], y + o[1], DM_SHADOW, level);
    }
    src->AlphaBltAll(dst, x, y, DM_BLEND, static_cast<uint32_t>(alpha));
}
