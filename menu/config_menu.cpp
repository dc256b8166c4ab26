/*
 * Builds, slides, scrolls and draws the settings page and renders its text labels. Create runs
 * once and turns the places in the button and label tables into page coordinates. CreateControls
 * then starts each opening with new controls and labels, and Close lets go of them while the page
 * slides out. The page's x drives the alpha, and the children die when that reaches 0. Scrolling
 * moves y through Refresh, which controls and labels follow because they add the page's position
 * to their own.
 */
#include "menu/config_menu.h"

#include <typeinfo>

#include <cstdio>
#include <cstring>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "menu/slider.h"
#include "platform/codepage.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

// The labels are drawn with the glyphs of this font preset.
enum { LABEL_PRESET = 11, LABEL_WRAP_MARGIN = 32, LABEL_TEXT_SIZE = 65 };
// The controls of each picture by button id (the groups of the data tables are added below).
enum {
    PAGE2_FIRST = 93,
    PAGE2_LAST = 114,
    PAGE3_FIRST = 115,
    PAGE3_LAST = 122,
    PAGE4_FIRST = 123,
    PAGE4_LAST = 146,
};

bool IsConfigControl(const ButtonEntry* e) {
    return e && (e->kind == BTN_CONFIG || e->kind == BTN_CONFIGSLIDER);
}

// The alpha rises evenly with the slide: x = -48 gives 0, -42 gives -224 + 256 = 32, -24 gives 128
// and 0 gives 256. The multiplication comes first because x / 48 would be cut to 0 along the way.
int AlphaAt(int x) {
    return x * CConfigMenu::FULL_ALPHA / -CConfigMenu::CLOSED_X + CConfigMenu::FULL_ALPHA;
}

void ClipToPage(CSurface* target) {
    target->SetClipRect(0, CConfigMenu::TOP, g_system.screenWidth,
                        g_system.screenHeight - g_system.barSize - CConfigMenu::TOP);
}

void Unclip(CSurface* target) {
    target->SetClipRect(0, 0, g_system.screenWidth, g_system.screenHeight);
}

// Adds dy to the y of the button entries first .. last that the table has.
void MoveEntries(int first, int last, int dy) {
    for (int id = first; id <= last; ++id)
        if (ButtonEntry* e = GetButton(id)) e->y += dy;
}

void MoveLabel(int i, int dy) {
    if (g_configStringTable && i >= 0 && i < g_system.configStringCount) g_configStringTable[i].centreY += dy;
}

}  // namespace

// ---- The page

int CConfigMenu::Height(int page) const {
    return page >= 0 && page < PAGES && pages[page] ? pages[page]->GetHeight() : 0;
}

int CConfigMenu::PageHeight(int n) const {
    int sum = 0;
    for (int page = 0; page < n && page < PAGES; ++page)
        sum += Height(page);
    return sum;
}

void CConfigMenu::Create(ObjectParams*) {
    layer = LAYER_PANEL;
    x = CLOSED_X;
    // Scrolling down moves the page up: a configScroll of 100 puts its top at 35 - 100 = -65.
    y = TOP - g_config.configScroll;
    alpha = 0;
    state = CLOSED;
    cacheValid = 0;
    for (int k = 0; k < PAGES; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "ConfigMenu%02d.png", k + 1);
        if (g_surfaceManager && g_systemPack)
            pages[k] = g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE);
    }
    // The cache is as large as the visible part of the page. With a screen height of 600 and a bar
    // size of 20 it has 600 - 20 - 70 = 510 rows, which are the rows 35 to 545 that Draw copies
    // into it.
    const int cw = g_system.screenWidth - g_system.barSize;
    const int ch = g_system.screenHeight - g_system.barSize - STRIP;
    if (g_surfaceManager && cw > 0 && ch > 0) cache = g_surfaceManager->Create(cw, ch, SK_TEXTURE);
    // This needs the heights of the pictures loaded above.
    ConvertPlaces();
    pageHeight = PageHeight(PAGES);
    labelCount = g_system.configStringCount > 0 ? g_system.configStringCount : 0;
    // The parentheses set each slot to NULL, which Label and Close rely on before the first
    // opening.
    labels = labelCount > 0 ? new CConfigString*[labelCount]() : nullptr;
}

// Adds the height of the pictures above to each place. With pictures 300 and 200 high, a control
// at y 40 of the third one moves to 540. The tables are changed in place, so a second call would
// shift everything again.
void CConfigMenu::ConvertPlaces() {
    const SystemData& s = g_system;
    const int h1 = Height(0), h12 = h1 + Height(1), h123 = h12 + Height(2);
    MoveEntries(PAGE2_FIRST, PAGE2_LAST, h1);
    // Each text colour has four buttons in a row of ids, hence 4 times the count.
    MoveEntries(s.fontColorButtonBase, s.fontColorButtonBase + 4 * s.fontColorCount - 1, h1);
    MoveEntries(PAGE3_FIRST, PAGE3_LAST, h12);
    MoveEntries(s.voiceSwitchButtonBase, s.voiceSwitchButtonBase + s.voiceSwitchCount - 1, h12);
    MoveEntries(s.systemVoiceButtonBase, s.systemVoiceButtonBase + s.systemVoiceCount - 1, h12);
    MoveEntries(PAGE4_FIRST, PAGE4_LAST, h123);
    MoveLabel(FONT_LABEL, h1);
    for (int k = 0; k < s.fontColorCount; ++k)
        MoveLabel(FIRST_COLOUR_LABEL + k, h1);
    // Labels 1 to 6, the keys and the pad buttons, lie on the fourth picture.
    for (int i = FIRST_KEY_LABEL; i < FIRST_COLOUR_LABEL; ++i)
        MoveLabel(i, h123);
}

void CConfigMenu::Release() {
    for (CSurface*& page : pages) {
        if (page && g_surfaceManager) g_surfaceManager->Release(page);
        page = nullptr;
    }
    if (cache && g_surfaceManager) g_surfaceManager->Release(cache);
    cache = nullptr;
    // Only the array of pointers is freed here, not the label objects.
    delete[] labels;
    labels = nullptr;
    labelCount = 0;
}

CConfigString* CConfigMenu::Label(int i) const {
    return labels && i >= 0 && i < labelCount ? labels[i] : nullptr;
}

// Controls and labels take the page as parent and move in with it. Close has to have emptied the
// slots of an earlier opening, because they are overwritten here without closing what they hold.
void CConfigMenu::CreateControls() {
    state = SLIDING_IN;
    for (int i = 0; i < g_system.buttonCount && g_buttonObjects; ++i) {
        const ButtonEntry* e = GetButton(i);
        if (!IsConfigControl(e) || !e->ani[0]) continue;
        ObjectParams p;
        p.word[ObjectParams::WORD_LAYER] = LAYER_WIDGET;
        p.word[ObjectParams::WORD_ID] = i;
        p.parent = this;
        CObject* control;
        if (e->kind == BTN_CONFIGSLIDER) {
            // A slider gets the current setting in word 9 and its entry's value in word 10; a
            // plain button has no use for either.
            p.word[9] = e->target ? *e->target : 0;
            p.word[10] = e->value;
            control = new CSlider;
        } else {
            control = new CButton;
        }
        g_buttonObjects[i] = AddObject(control, &p);
    }
    for (int i = 0; i < labelCount; ++i) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = i;
        p.parent = this;
        labels[i] = static_cast<CConfigString*>(AddObject(new CConfigString, &p));
    }
    PlaySystemSound(SYSSE_MENU);
    // While g_redraw is set, Draw paints the open page from the pictures and not from the cache.
    g_redraw |= 3;
}

// Emptying the slots does not end the objects: each stays alive in its closing state and fades
// with the page, while the slots are already free for the next opening.
void CConfigMenu::Close() {
    state = SLIDING_OUT;
    for (int i = 0; i < g_system.buttonCount && g_buttonObjects; ++i) {
        if (!g_buttonObjects[i] || !IsConfigControl(GetButton(i))) continue;
        g_buttonObjects[i]->Close();
        g_buttonObjects[i] = nullptr;
    }
    for (int i = 0; i < labelCount; ++i) {
        if (labels[i]) labels[i]->Close();
        labels[i] = nullptr;
    }
    g_redraw |= 3;
}

void CConfigMenu::Refresh() {
    y = TOP - g_config.configScroll;
    // The cache was composed at the old y, so it must not be shown after a scroll.
    cacheValid = 0;
}

void CConfigMenu::RefreshLabel(int i) {
    if (CConfigString* label = Label(i)) label->Refresh();
}

// The slide takes 48 / 6 = 8 updates each way, or one with instantSlides. The alpha is worked out
// last, from the new x, so the update that reaches -48 also sets the 0 on which the children die.
void CConfigMenu::Update() {
    if (state == SLIDING_IN) {
        x = g_config.instantSlides ? 0 : x + SLIDE_STEP;
        if (x >= 0) {
            x = 0;
            cacheValid = 0;
            state = OPEN;
        }
        g_redraw |= 3;
    } else if (state == SLIDING_OUT) {
        x = g_config.instantSlides ? CLOSED_X : x - SLIDE_STEP;
        if (x <= CLOSED_X) {
            x = CLOSED_X;
            state = CLOSED;
        }
        g_redraw |= 3;
    }
    alpha = AlphaAt(x);
}

void CConfigMenu::DrawPages(CSurface* target, uint32_t mode, uint32_t level) {
    int top = y;
    for (int k = 0; k < PAGES; ++k) {
        if (pages[k]) {
            if (mode == DM_COPY)
                pages[k]->BltAll(target, x, top, DM_COPY, 256);
            else
                pages[k]->AlphaBltAll(target, x, top, mode, level);
        }
        // The next picture's top comes from the same heights that ConvertPlaces used, which keeps
        // the controls on their pictures.
        top += Height(k);
    }
}

bool CConfigMenu::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CConfigMenu)) return false;
    out.Add(state);
    return state == CLOSED;
}

void CConfigMenu::Draw(CSurface* target) {
    if (!target || state == CLOSED) return;
    ClipToPage(target);
    if (state != OPEN) {
        // The alpha is passed on unsigned, where a negative value would turn into a huge one.
        DrawPages(target, DM_BLEND, static_cast<uint32_t>(alpha < 0 ? 0 : alpha));
    } else if (g_redraw != 0 || g_config.useDirect3D || !cache) {
        DrawPages(target, DM_COPY, 256);
    } else if (cacheValid) {
        cache->BltAll(target, 0, TOP, DM_COPY, 256);
    } else {
        // Composed once, then taken from the cache until the page moves or a redraw is asked for.
        DrawPages(target, DM_COPY, 256);
        const Rect shown = {0, TOP, g_system.screenWidth - g_system.barSize,
                            g_system.screenHeight - g_system.barSize - TOP};
        // The pixels are taken back from the target straight after the pictures, so whatever is
        // drawn over the page later stays out of the cache.
        target->Blt(cache, 0, 0, shown, DM_COPY, 256);
        cacheValid = 1;
    }
    Unclip(target);
}

// ---- The labels

void CConfigString::TextOf(int index, char* out, int outSize, uint32_t* colour) {
    if (!out || outSize <= 0) return;
    out[0] = '\0';
    *colour = 0xFFFFFF;
    const Edition& edition = GetEdition();
    if (index == CConfigMenu::FONT_LABEL) {
        // The array is one byte longer than the field and zeroed, so a name that fills the whole
        // field still ends.
        char face[sizeof g_config.fontFace + 1] = {};
        std::memcpy(face, g_config.fontFace, sizeof g_config.fontFace);
        platform::CopyText(out, static_cast<size_t>(outSize), face);
    } else if (index < CConfigMenu::FIRST_PAD_LABEL) {
        // The key labels show keyMap from entry 4 on: label 1 shows entry 4 and label 3 entry 6.
        const int code = g_config.keyMap[4 + index - CConfigMenu::FIRST_KEY_LABEL];
        platform::CopyText(out, static_cast<size_t>(outSize), edition.KeyName(code));
    } else if (index < CConfigMenu::FIRST_COLOUR_LABEL) {
        // Pad buttons are stored from 0 and shown from 1, so a stored 0 reads BUTTON1.
        std::snprintf(out, static_cast<size_t>(outSize), "BUTTON%d",
                      g_config.padMap[index - CConfigMenu::FIRST_PAD_LABEL] + 1);
    } else {
        const int k = index - CConfigMenu::FIRST_COLOUR_LABEL;
        // Without a colour record the text stays empty and white, and Refresh then makes no
        // picture.
        if (!g_fontColorTable || !g_fontColors || k >= g_system.fontColorCount) return;
        // The name field comes from a file: it ends at its own size, on a character boundary.
        char name[sizeof g_fontColorTable[0].name + 1] = {};
        std::memcpy(name, g_fontColorTable[k].name, sizeof g_fontColorTable[0].name);
        platform::CopyText(out, static_cast<size_t>(outSize), name);
        // Colour channels are stored in steps of 16: 8 gives 128 and 15 gives 240. From 16 on the
        // result is held at 255, since 256 would spill into the next channel.
        auto channel = [](int32_t v) { return static_cast<uint32_t>(v <= 0 ? 0 : v >= 16 ? 255 : 16 * v); };
        const FontColorRecord& c = g_fontColors[k];
        *colour = channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    }
}

void CConfigString::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    state = OPEN;
    if (!params) return;
    id = params->word[ObjectParams::WORD_ID];
    parent = static_cast<CConfigMenu*>(params->parent);
    Refresh();
}

void CConfigString::Refresh() {
    char text[LABEL_TEXT_SIZE];
    uint32_t colour = 0xFFFFFF;
    TextOf(id, text, sizeof text, &colour);
    const int length = static_cast<int>(std::strlen(text));
    const FontPreset& preset = g_system.fontPresets[LABEL_PRESET];

    // The picture's size follows the text, so the old one is given back and a new one made.
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
    // Each byte takes half a glyph's width, so a two-byte character gets a full one. Seven bytes
    // at a glyph width of 20 make 7 * 20 / 2 = 70 pixels.
    const int w = length * preset.glyphWidth / 2, h = preset.glyphHeight;
    if (g_surfaceManager && w > 0 && h > 0) image = g_surfaceManager->Create(w, h, SK_TEXTURE);
    if (image) image->Clear();

    const ConfigStringRecord* record = g_configStringTable && id >= 0 && id < g_system.configStringCount
                                           ? &g_configStringTable[id]
                                           : nullptr;
    // The record gives the centre: with centreX 200 and a width of 70 the label starts at 165. The
    // position is relative to the page, and Draw adds the page's own.
    x = (record ? record->centreX : 0) - w / 2;
    y = (record ? record->centreY : 0) - h / 2;
    if (!image) return;

    // A text made only to render into the picture: it never joins a layer.
    ObjectParams p;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(colour);
    p.word[STRING_WORD_STYLE] = TS_CONFIG_LABEL;
    // The wrap width is 32 pixels wider than the picture, so the text has room to stay on one
    // line.
    p.word[STRING_WORD_WRAP] = w + LABEL_WRAP_MARGIN;
    p.text = text;
    CString made;
    // No object manager looks after this local object, so its whole life is run by hand, with
    // Release before it goes out of scope.
    made.Init();
    made.Create(&p);
    made.DrawCharsNoOffset(image);
    made.Kill();
    made.Release();
    g_redraw |= 3;
}

void CConfigString::Release() {
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

void CConfigString::Update() {
    if (state == CLOSING && (!parent || parent->alpha <= 0)) Kill();
}

void CConfigString::Draw(CSurface* target) {
    if (!target || !image || !parent) return;
    ClipToPage(target);
    // The alpha comes from the page's x by the formula the page uses for itself, so labels and
    // pictures fade in step.
    DrawShadowed(target, image, parent->x + x, parent->y + y, AlphaAt(parent->x));
    Unclip(target);
}
