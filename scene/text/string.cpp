// CString: the text object, its styles, its control codes, the reveal and the player's advance.

#include "scene/text/string.h"

#include <cstring>
#include <typeinfo>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/core/tween.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/visual/stand.h"

// Voice playback is reached only through these hooks. They start out null, so each is tested
// before it is called: start for "@v" and ReplayVoice, positionMs and seekMs when Advance catches
// a voice up to its mark.
TextVoiceHooks g_textVoice = {nullptr, nullptr, nullptr};

namespace {

// CENTRE_WITHOUT_WINDOW is settled once, in CString::Create, by whether a message window exists at
// that moment.
enum Centring { CENTRE_NEVER, CENTRE_WITHOUT_WINDOW, CENTRE_ALWAYS };

// What a style fixes for its string: font preset, layer, reveal speed, fade length and centring.
// CString::Create copies these, and control codes may change some of them later for that one
// string.
struct StyleRow {
    int style;
    int preset;
    int layer;
    int speed;  // -1: the configured speed
    int fade;
    Centring centring;
};
// TS_CAPTION has to stay in this table: Create falls back to it for an unknown style and then uses
// the row without a null test. ChoiceWrapWidth likewise indexes the presets with the TS_CHOICE
// row.
const StyleRow kStyles[] = {
    {TS_MESSAGE, 2, LAYER_TEXT, -1, 6, CENTRE_WITHOUT_WINDOW},
    {TS_MESSAGE_INSTANT, 2, LAYER_TEXT, 32, 6, CENTRE_WITHOUT_WINDOW},
    {TS_NAME, 7, LAYER_TEXT, 32, 6, CENTRE_NEVER},
    {TS_CHOICE, 8, LAYER_TEXT, 32, 6, CENTRE_NEVER},
    {TS_BACKLOG, 2, LAYER_TEXT, 32, 6, CENTRE_NEVER},
    {TS_HELP, 9, LAYER_WIDGET, 32, 6, CENTRE_NEVER},
    {TS_CAPTION, 10, LAYER_TEXT, 32, 6, CENTRE_NEVER},
    {TS_SLOT, 12, LAYER_TEXT, 32, 1, CENTRE_NEVER},
    {TS_SLOT_DATE, 13, LAYER_TEXT, 32, 1, CENTRE_NEVER},
    {TS_SAVE_INFO, 14, LAYER_DIALOG_TEXT, 32, 1, CENTRE_NEVER},
    {TS_CENTRED, 14, LAYER_DIALOG_TEXT, 32, 1, CENTRE_ALWAYS},
    {TS_CONFIG_LABEL, 11, LAYER_TEXT, 32, 1, CENTRE_NEVER},
    {TS_MESSAGE_BOX, 15, LAYER_DIALOG_TEXT, 32, 6, CENTRE_ALWAYS},
};

const StyleRow* FindStyle(int style) {
    for (const StyleRow& row : kStyles)
        if (row.style == style) return &row;
    return nullptr;
}

// Numbers from the text end up here, so the index is held to 0..15: "@s0020" asks for index 19 and
// gets preset 15.
const FontPreset& Preset(int index) {
    if (index < 0) index = 0;
    if (index > 15) index = 15;
    return g_system.fontPresets[index];
}

bool IsNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name of a standing-picture record that "@h" compares: the overlay's or the animation's,
// without its extension.
std::string RecordName(const StandRecord& r) {
    const char* name;
    if (r.ani[0]) {
        name = r.overlay[0] ? r.overlay : r.ani;
    } else {
        // Without an animation name the face name is compared, as a whole name.
        name = r.face;
    }
    std::string s(name, strnlen(name, sizeof r.face));
    // Only the part from the last dot on is removed, so "a.b.ani" is compared as "a.b".
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    return s;
}

}  // namespace

// Gives -1 for a style without a row, which a caller must not use as an index.
int StylePreset(int style) {
    const StyleRow* row = FindStyle(style);
    return row ? row->preset : -1;
}

CString::~CString() {
    DeleteGlyphs();
}

// The string owns its glyphs, so each is released and then deleted. Clearing the list lets Kill,
// Release and the destructor follow one another without deleting a glyph twice.
void CString::DeleteGlyphs() {
    for (CChar* glyph : chars) {
        glyph->Release();
        delete glyph;
    }
    chars.clear();
}

// Sets up the pen and the style, then lays out the text as far as the first code that stops Parse.
// The rest waits in source from parsePos on, for Advance or Append.
void CString::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    if (!params) {
        Kill();
        return;
    }
    x = params->word[ObjectParams::WORD_X];
    y = params->word[ObjectParams::WORD_Y];
    colour = static_cast<uint32_t>(params->word[STRING_WORD_COLOUR]) & 0xFFFFFF;
    style = params->word[STRING_WORD_STYLE];
    wrapWidth = params->word[STRING_WORD_WRAP];
    owner = params->word[STRING_WORD_OWNER];
    penX = x;
    penY = lastLineY = y;
    lineCount = 0;
    parsePos = 0;
    firstUncentred = 0;
    voiceName[0] = '\0';
    centred = readInstant = voiceStarted = quoteDepth = justWrapped = 0;
    voicePercent = 100;
    plainLimit = g_system.messageLineBytes > 0 ? static_cast<size_t>(g_system.messageLineBytes) : 0;
    // A copy of its own, because parsing goes on in later calls when the caller's buffer may be
    // gone.
    source = params->text ? params->text : "";
    plainText.clear();

    // A style that is none of the listed values is taken as a plain message line without codes of
    // the message (it has no row to read).
    const StyleRow* row = FindStyle(style);
    if (!row) {
        style = TS_CAPTION;
        row = FindStyle(style);
    }
    const FontPreset& p = Preset(row->preset);
    glyphWidth = p.glyphWidth;
    glyphHeight = p.glyphHeight;
    charGap = p.charGap;
    lineGap = p.lineGap;
    layer = row->layer;
    fadeFrames = row->fade;
    if (row->speed >= 0) {
        speed = row->speed;
    } else if (g_config.readTextInstant && g_controller && g_controller->IsTextRead()) {
        speed = 32;
        // Besides the speed of 32, this makes the codes "@f", "@m" and "@w" lose their effect, so
        // that they cannot slow down text already read.
        readInstant = 1;
    } else {
        speed = g_config.textSpeed;
    }
    centred = row->centring == CENTRE_ALWAYS || (row->centring == CENTRE_WITHOUT_WINDOW && !g_messageWindow);

    // The first line is lowered for the ruby above it.
    if (MessageStyle()) {
        penY += g_system.messageIndent;
        lastLineY = y;
    } else if (style == TS_BACKLOG) {
        // Walked by characters: the trail byte of a double-byte character may be 0x40.
        const char* at = source.c_str();
        // Looks through the first line only, up to "@n" or the first "@r". "ab@rcd" is lowered for
        // its ruby, while "ab@ncd@r" is not, since its ruby belongs to a later line.
        while (*at && !(at[0] == '@' && (at[1] == 'n' || at[1] == 'r'))) {
            const bool lead =
                at[0] != '@' && platform::IsLeadByte(static_cast<unsigned char>(at[0])) && at[1];
            at += lead ? 2 : 1;
        }
        if (at[0] == '@' && at[1] == 'r') {
            penY += g_system.messageIndent;
            lastLineY = y;
        }
    }
    Parse();
    if (centred) CentreLine();
    // Tested after Parse, because a code in the text may just have set g_wait. While skipping, the
    // glyphs appear at once unless the text ended in SWAIT_TEXT_END.
    if (g_skip && MessageStyle() && g_wait != SWAIT_TEXT_END) {
        for (CChar* glyph : chars)
            glyph->ShowNow();
    }
}

// Reads exactly count characters as decimal digits, so the argument of "@w0150" gives 150. If the
// text ends first it returns false and leaves *out alone, with parsePos at the terminator.
bool CString::ReadNumber(int count, int* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char c = source[parsePos];
        if (!c) return false;
        n = n * 10 + (static_cast<unsigned char>(c) - '0');
        ++parsePos;
    }
    *out = n;
    return true;
}

// Collects the text without its layout, up to plainLimit bytes. A two-byte character goes in whole
// or not at all: with a limit of 4 and 3 bytes used it is left out. The "@g" mark raises the limit
// by its own two bytes, so it takes no room from the text.
void CString::AppendPlain(const char* c, int length, int isGaiji) {
    if (length == 2) {
        if (plainText.size() + 1 < plainLimit) {
            if (isGaiji) {
                plainText += "@g";
                plainLimit += 2;
            }
            plainText.append(c, 2);
        }
    } else if (plainText.size() < plainLimit) {
        plainText += c[0];
    }
}

// Goes on from parsePos, making glyphs and running codes, until the text ends or a code sets
// m_stopParse. Each call starts with no reveal delay, so delays from an earlier part do not carry
// over.
void CString::Parse() {
    revealDelay = 0;
    pageChars = 0;
    m_stopParse = false;
    int nextGaiji = 0;
    while (parsePos < source.size() && source[parsePos] && !m_stopParse) {
        const char c = source[parsePos];
        if (c != '@') {
            // A lead byte right before the end counts as one byte, which keeps parsePos from
            // passing the terminator.
            const bool lead = platform::IsLeadByte(static_cast<unsigned char>(c)) && source[parsePos + 1];
            AddChar(source.c_str() + parsePos, nextGaiji);
            nextGaiji = 0;
            parsePos += lead ? 2 : 1;
            continue;
        }
        const char code = source[parsePos + 1];
        if (!code) {
            // A lone "@" ends the text.
            parsePos += 1;
            break;
        }
        // Moved past the code first, because ControlCode reads its arguments from parsePos and
        // moves it on itself.
        parsePos += 2;
        if (code == 'g') {
            nextGaiji = 1;
            continue;
        }
        ControlCode(code);
    }
    // Backlog strings get no surface here; Update gives them one only while they are on the
    // screen.
    if (style != TS_BACKLOG) RemakeSurface();
}

// Makes the surface large enough for the text laid out so far and does not shrink it. With
// wrapWidth 640, the pen 60 below y and glyphHeight 24 it needs 656 by 100. If the size is out of
// range or no surface can be made, the old one stays in use.
void CString::RemakeSurface() {
    if (!g_surfaceManager) return;
    // The sums are done in 64 bits, so large values reach the range test below without
    // overflowing.
    const int64_t w = static_cast<int64_t>(wrapWidth) + 16;
    const int64_t h = static_cast<int64_t>(penY) - y + glyphHeight + 16;
    CSurface* old = image;
    if (old && old->GetWidth() >= w && old->GetHeight() >= h) return;
    if (w < 1 || h < 1 || w > CSurface::MAX_SIDE || h > CSurface::MAX_SIDE) return;
    CSurface* made = g_surfaceManager->Create(static_cast<int>(w), static_cast<int>(h), SK_TEXTURE);
    if (!made) return;
    made->Clear();
    if (old) {
        // Lines already drawn are carried over, since a paused text grows while its first part is
        // still shown.
        old->BltAll(made, 0, 0, DM_COPY, 256);
        g_surfaceManager->Release(old);
    }
    image = made;
    ++surfaceVersion;
    for (CChar* glyph : chars)
        glyph->MoveToSurface(made);
}

// Runs one code, with its arguments starting at parsePos. Codes meant only for message text still
// read their digits in other styles; otherwise the digits would appear as text. A number cut off
// by the end of the text leaves the code without effect.
void CString::ControlCode(char code) {
    int n = 0;
    switch (code) {
        case 'a':
            // This wait does not stop Parse, so what follows the code is laid out in the same
            // pass, unlike after "@p" and "@t".
            if (MessageText()) g_wait = SWAIT_TEXT_AUTO;
            break;
        case 'c':
            centred = 1;
            break;
        case 'e':
            if (MessageText()) g_wait = SWAIT_TEXT_END;
            break;
        case 'f':
            if (!ReadNumber(2, &n)) return;
            if (MessageText() && !readInstant) fadeFrames = TimeToFrames(n);
            break;
        case 'h': {
            // The name ends at the first byte that is not an ASCII letter, digit or underscore, so
            // a double-byte character or the next "@" closes it.
            size_t end = parsePos;
            while (end < source.size() && IsNameByte(static_cast<unsigned char>(source[end])))
                ++end;
            if (end == parsePos) {
                // The name has at least one byte: whatever stands there.
                if (!source[parsePos]) return;
                end = parsePos + 1;
            }
            std::string name = source.substr(parsePos, end - parsePos);
            parsePos = end;
            ExpressionChange(name);
            break;
        }
        case 'i':
            if (!ReadNumber(2, &n)) return;
            // The colour of a character the game has.
            if (g_charColours && g_system.charCount > 0) {
                // A number past the last character takes the last one: with 40 characters "@i99"
                // reads entry 39.
                if (n < 0) n = 0;
                if (n >= g_system.charCount) n = g_system.charCount - 1;
                colour = static_cast<uint32_t>(g_charColours[n]) & 0xFFFFFF;
            }
            break;
        case 'k':
            if (MessageText()) g_wait = SWAIT_RUN;
            break;
        case 'm':
            if (!ReadNumber(2, &n)) return;
            if (MessageText() && !readInstant) speed = n;
            break;
        case 'n':
            // After an automatic wrap the pen is already on a new line, so the "@n" is used up
            // without adding an empty one.
            if (!justWrapped) NewLine();
            justWrapped = 0;
            break;
        case 'o':
            if (!ReadNumber(3, &n)) return;
            // Used when a voice is started, so "@o" has to stand before the "@v" it is meant for.
            voicePercent = n;
            break;
        case 'p':
            if (MessageText()) {
                g_wait = SWAIT_TEXT_PAUSE;
                m_stopParse = true;
            }
            break;
        case 'r':
            Ruby();
            break;
        case 's': {
            int w = 0, h = 0;
            if (!ReadNumber(2, &w) || !ReadNumber(2, &h)) return;
            if (!LaidOut()) break;
            const int oldHeight = glyphHeight;
            // "@s2430" sets a cell of 24 by 30 and keeps the gaps, while a width of 00 selects a
            // whole preset counted from one: "@s0003" takes preset 2.
            if (w != 0) {
                glyphWidth = w;
                glyphHeight = h;
            } else {
                const FontPreset& p = Preset(h - 1);
                glyphWidth = p.glyphWidth;
                glyphHeight = p.glyphHeight;
                charGap = p.charGap;
                lineGap = p.lineGap;
            }
            // In the middle of a line the pen moves by the difference in height, so old and new
            // glyphs share a bottom edge: going from 24 to 32 raises it by 8. At the start of a
            // line there is nothing to line up with.
            if (penX != x) penY += oldHeight - glyphHeight;
            break;
        }
        case 't':
            if (!ReadNumber(4, &n)) return;
            if (MessageText()) {
                // The mark is in hundredths of a second, as Advance multiplies it by 10 for
                // milliseconds: "@t0150" means 1500 ms. Without a voice there is nothing to wait
                // for, and the code acts as a plain pause.
                if (g_voice) {
                    voiceMark = n;
                    g_wait = SWAIT_VOICE_SYNC;
                } else {
                    g_wait = SWAIT_TEXT_PAUSE;
                }
                m_stopParse = true;
            }
            break;
        case 'v': {
            size_t end = parsePos;
            while (end < source.size() &&
                   ((source[end] >= '0' && source[end] <= '9') || (source[end] >= 'a' && source[end] <= 'z')))
                ++end;
            // The field holds 31 bytes; a longer name is cut (its bytes are ASCII, so any cut is a
            // character boundary).
            platform::CopyText(voiceName, sizeof voiceName, source.substr(parsePos, end - parsePos).c_str());
            parsePos = end;
            // The name is stored before this test, so ReplayVoice can still play a voice that was
            // skipped or switched off here.
            if (MessageStyle() && !g_skip && g_textVoice.start) {
                bool on = true;
                if (g_charTable && owner >= 0 && owner < g_system.charCount && g_voiceSwitches) {
                    const int sw = g_charTable[owner].voiceSwitch;
                    // A character whose switch index is out of range has no switch to turn it off,
                    // so its voice plays.
                    on = sw >= 0 && sw < g_system.charCount ? g_voiceSwitches[sw] != 0 : true;
                }
                if (on) {
                    if (g_voice) g_voice->Kill();
                    g_textVoice.start(voiceName, voicePercent);
                    voiceStarted = g_voice ? 1 : 0;
                }
            }
            break;
        }
        case 'w':
            if (!ReadNumber(4, &n)) return;
            // Delays add up until the next Parse call: "@w0010" adds 10 * 24 / 5 = 48. The
            // division drops the rest, so "@w0001" adds 4.
            if (MessageText() && !readInstant) revealDelay += n * 24 / 5;
            break;
        default:
            break;
    }
}

// Changes the face and the standing pictures of its character to the record with this name. The
// records of one character have to lie next to each other in g_standTable: the search walks back
// from the face's own record to the first of them, then forward while the character is the same.
// Without a match nothing changes.
void CString::ExpressionChange(const std::string& name) {
    if (!MessageText() || !g_face || !g_standTable) return;
    const int count = g_system.standCount;
    const int faceRecord = g_face->id;
    if (faceRecord < 0 || faceRecord >= count) return;
    const int key = g_standTable[faceRecord].character;
    int first = faceRecord;
    while (first > 0 && g_standTable[first - 1].character == key)
        --first;
    for (int r = first; r < count && g_standTable[r].character == key; ++r) {
        if (RecordName(g_standTable[r]) != name) continue;
        g_face->Close();
        g_face = nullptr;
        for (int slot = 0; slot < STAND_SLOTS; ++slot) {
            const int shown = g_gameState.standRecords[slot];
            if (!g_stands[slot] || shown < 0 || shown >= count || shown == r) continue;
            if (g_standTable[shown].character != key) continue;
            static_cast<CStand*>(g_stands[slot])->ChangeImage(r, 20);
            // The game state has to name the record now on the screen, or the two would disagree
            // from here on.
            g_gameState.standRecords[slot] = r;
        }
        OpenFace(r);
        return;
    }
}

// Clears away closed glyphs, gives or takes the surface of a backlog string, then moves the
// remaining glyphs on. A closing string ends itself once its last glyph is gone.
void CString::Update() {
    if (state == STRING_CLOSING) {
        for (size_t i = 0; i < chars.size();) {
            if (chars[i]->state == CHAR_CLOSED) {
                chars[i]->Release();
                delete chars[i];
                // The next glyph moves into this index, so i goes up only when nothing was erased.
                chars.erase(chars.begin() + static_cast<ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        // This is an index into chars, which may just have become shorter.
        firstUncentred = firstUncentred > chars.size() ? chars.size() : firstUncentred;
        if (chars.empty()) {
            Kill();
            return;
        }
    }
    if (style == TS_BACKLOG) {
        // A backlog string holds a surface only while part of it is on the screen, so a long
        // backlog does not keep one for each entry.
        const bool visible = penY + glyphHeight > 0 && y < g_system.screenHeight;
        if (visible && !image && g_surfaceManager) {
            const int64_t w = static_cast<int64_t>(wrapWidth) + 16;
            const int64_t h = static_cast<int64_t>(glyphHeight) + penY - y + 16;
            if (w >= 1 && h >= 1 && w <= CSurface::MAX_SIDE && h <= CSurface::MAX_SIDE) {
                image = g_surfaceManager->Create(static_cast<int>(w), static_cast<int>(h), SK_TEXTURE);
                ++surfaceVersion;
                if (image) {
                    image->Clear();
                    // The new surface is empty, so glyphs laid out earlier have to be rendered
                    // again.
                    for (CChar* glyph : chars)
                        glyph->Render();
                }
            }
        } else if (!visible && image) {
            for (CChar* glyph : chars)
                glyph->DropSprite();
            g_surfaceManager->Release(image);
            image = nullptr;
            ++surfaceVersion;
        }
    }
    for (CChar* glyph : chars)
        glyph->Update();
}

void CString::Draw(CSurface* target) {
    if (!image || !target) return;
    const bool withOffset = style == TS_MESSAGE || style == TS_MESSAGE_INSTANT || style == TS_NAME;
    const int ox = g_textOffsetX, oy = g_textOffsetY;
    // The offset reaches the glyphs through these globals, so it is set to zero for styles that
    // stay in place and put back below for the objects drawn afterwards.
    if (!withOffset) g_textOffsetX = g_textOffsetY = 0;
    // The shadows go first in a pass of their own, so that none of them falls on a neighbouring
    // glyph.
    for (CChar* glyph : chars)
        glyph->DrawShadow(target);
    for (CChar* glyph : chars)
        glyph->Draw(target);
    g_textOffsetX = ox;
    g_textOffsetY = oy;
}

bool CString::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CString)) return false;
    out.Add(image);
    if (!image) return true;
    out.Add(surfaceVersion);
    // The same rule as in Draw: a style that ignores the offset adds 0, so moving the message text
    // does not count as a change of this string.
    const bool withOffset = style == TS_MESSAGE || style == TS_MESSAGE_INSTANT || style == TS_NAME;
    out.Add(withOffset ? g_textOffsetX : 0);
    out.Add(withOffset ? g_textOffsetY : 0);
    out.Add(g_config.glyphDecoration);
    out.Add(static_cast<int64_t>(chars.size()));
    for (CChar* glyph : chars) {
        out.Add(glyph);
        if (!glyph->AddDrawState(out)) return false;
    }
    return true;
}

// Draws without the text offset in any style. Unlike Draw it works without a surface of the
// string's own, as the glyphs are rendered on the way.
void CString::DrawCharsNoOffset(CSurface* target) {
    if (!target) return;
    const int ox = g_textOffsetX, oy = g_textOffsetY;
    g_textOffsetX = g_textOffsetY = 0;
    for (CChar* glyph : chars)
        glyph->RenderAndDraw(target);
    g_textOffsetX = ox;
    g_textOffsetY = oy;
}

// Only starts the closing; Update removes the glyphs as they finish and then ends the string.
void CString::Close() {
    for (CChar* glyph : chars)
        glyph->Close();
    state = STRING_CLOSING;
}

void CString::Show() {
    for (CChar* glyph : chars)
        glyph->Show();
}

void CString::Hide() {
    // Glyphs are revealed from front to back, so those not yet shown are at the end. They are
    // rendered here before they are hidden, and the walk stops at the first one already shown.
    for (size_t i = chars.size(); i-- > 0;) {
        if (chars[i]->IsShown()) break;
        chars[i]->Render();
    }
    for (CChar* glyph : chars)
        glyph->Hide();
}

// Draws the glyphs anew on the same surface. The surface's address does not change, so the raised
// version is what tells AddDrawState's reader of it.
void CString::Refresh() {
    ++surfaceVersion;
    if (image) image->Clear();
    for (CChar* glyph : chars) {
        glyph->DropSprite();
        glyph->Render();
    }
}

// The glyphs go at once, but the surface stays until Release.
void CString::Kill() {
    DeleteGlyphs();
    dead = 1;
}

// Moves everything by the difference, which keeps wrapping and centring as they are. The pen moves
// too, so text parsed later joins on at the new place.
void CString::SetPosition(int newX, int newY) {
    const int dx = newX - x, dy = newY - y;
    for (CChar* glyph : chars)
        glyph->SetPosition(glyph->x + dx, glyph->y + dy);
    penX += dx;
    penY += dy;
    lastLineY += dy;
    x = newX;
    y = newY;
    g_redraw |= 1;
}

void CString::Release() {
    DeleteGlyphs();
    source.clear();
    plainText.clear();
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
    ++surfaceVersion;
}

// One press of the player: the first completes a reveal still running, the next ends a pause and
// lays out the following part. It returns 1 only when the text is fully shown and nothing is left
// to parse.
int CString::Advance() {
    if (!chars.empty() && !chars.back()->IsShown()) {
        for (size_t i = chars.size(); i-- > 0;) {
            if (chars[i]->IsShown()) break;
            chars[i]->ShowNow();
        }
        return 0;
    }
    if (g_wait & SWAIT_VOICE_SYNC) {
        // A voice still short of the mark is moved up to it; one already past it plays on.
        if (g_voice && g_textVoice.positionMs && g_textVoice.seekMs &&
            g_textVoice.positionMs(g_voice) < voiceMark * 10)
            g_textVoice.seekMs(g_voice, voiceMark * 10);
        g_wait = SWAIT_CLICK;
    } else if (g_wait & SWAIT_TEXT_PAUSE) {
        // Set before Parse runs below, because the codes of the next part may put a new wait in
        // its place.
        g_wait = SWAIT_CLICK;
    }
    if (parsePos >= source.size() || !source[parsePos]) return 1;
    Parse();
    if (centred) CentreLine();
    return 0;
}

// Parsing goes on from parsePos, so text left behind an earlier pause is laid out before the added
// text.
void CString::Append(const char* text) {
    if (!text) return;
    source += text;
    Parse();
}

// The result tells whether the string has a voice name, not whether playback began.
int CString::ReplayVoice() {
    if (!voiceName[0]) return 0;
    if (g_voice) g_voice->Kill();
    if (g_textVoice.start) g_textVoice.start(voiceName, voicePercent);
    return 1;
}

void CString::FinishAll() {
    for (CChar* glyph : chars)
        glyph->ShowNow();
}

// A height measured from y, not a place on the screen: with y 100, the last line at 160 and
// glyphHeight 24 it gives 84.
int CString::GetBottom() const {
    return lastLineY - y + glyphHeight;
}

// Gives the lower edge of the first glyph on that line, in the glyphs' own coordinates, or 0 for a
// line without glyphs.
int CString::GetLineY(int wanted) const {
    for (const CChar* glyph : chars)
        if (glyph->line == wanted) return glyph->y + glyph->cellHeight;
    return 0;
}

// The line the reveal has reached. Once no glyph is waiting it is the last line, and for a string
// without glyphs 0.
int CString::GetFirstPendingLine() const {
    if (chars.empty()) return 0;
    for (const CChar* glyph : chars)
        if (glyph->state == CHAR_WAITING) return glyph->line;
    return chars.back()->line;
}

// Looks at the last glyph alone, since the reveal runs in order. It is enough that this glyph has
// left CHAR_WAITING; its fade may still be running. A string without glyphs gives 0.
int CString::IsRevealDone() const {
    return !chars.empty() && chars.back()->state != CHAR_WAITING ? 1 : 0;
}

// Recolours the glyphs that exist now; the string's own colour field stays as it was.
void CString::SetColour(int newColour) {
    for (CChar* glyph : chars)
        glyph->colour = static_cast<uint32_t>(newColour) & 0xFFFFFF;
}
