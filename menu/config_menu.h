#pragma once
// The settings screen: one tall page of four pictures ("ConfigMenu01.png" .. "ConfigMenu04.png")
// stacked one under the other, scrolled between the title strip and the bottom bars, with the
// settings' switches and sliders (the button entries of kinds BTN_CONFIG and BTN_CONFIGSLIDER) on it
// and the labels (CConfigString) that show the font, the assigned keys and pad buttons and the names of
// the text colours. CConfigMenu is made once at start-up and slides in from the left each time the
// settings open; what a control changes is the controller's.

#include "scene/core/object.h"

class CSurface;
class CConfigString;

class CConfigMenu : public CObject {
public:
    enum { CLOSED = 0, SLIDING_IN = 1, OPEN = 2, SLIDING_OUT = 3 };
    enum { PAGES = 4, CLOSED_X = -48, SLIDE_STEP = 6, TOP = 35, STRIP = 70, FULL_ALPHA = 256 };
    // The labels with fixed meanings; the text colours' labels follow from FIRST_COLOUR_LABEL.
    enum { FONT_LABEL = 0, FIRST_KEY_LABEL = 1, FIRST_PAD_LABEL = 4, FIRST_COLOUR_LABEL = 7 };

    // Once, at start-up: the four pictures, the cache and the controls' and labels' places on the
    // page (Button.dat and ConfigString.dat give them within their own picture).
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Only while closed (it draws nothing then).
    bool AddDrawState(DrawState& out) override;
    // Slides out; the controls and labels close and leave their slots.
    void Close() override;
    // The page follows configScroll (after every scroll).
    void Refresh() override;

    // Slides in with the controls and labels made anew.
    void CreateControls();
    // Label i renders its text again (NULL-safe for a label not on the page).
    void RefreshLabel(int i);
    // The height of the first n pictures: the top of picture n + 1 on the page.
    int PageHeight(int n) const;
    int TotalHeight() const { return pageHeight; }
    CConfigString* Label(int i) const;
    int LabelCount() const { return labelCount; }

    CSurface* pages[PAGES] = {};
    CSurface* cache = nullptr;
    int cacheValid = 0;
    int pageHeight = 0;
    CConfigString** labels = nullptr;
    int labelCount = 0;

private:
    void DrawPages(CSurface* target, uint32_t mode, uint32_t level);
    int Height(int page) const;
    void ConvertPlaces();
};

class CConfigString : public CObject {
public:
    enum { OPEN = 0, CLOSING = 1 };

    // Creation words: the label index (word 1) and the page (word 19).
    void Create(ObjectParams* params) override;
    // The picture goes back to the picture cache.
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Dies once the page has faded out.
    void Close() override { state = CLOSING; }
    // Renders the label's text in its colour, centred on its record's point.
    void Refresh() override;

    // The label's text and colour from the current settings (the code page's bytes).
    static void TextOf(int index, char* out, int outSize, uint32_t* colour);

    CConfigMenu* parent = nullptr;
};
