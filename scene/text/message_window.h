#pragma once
// The scene objects that frame the story text: the message window with its cached frame, the
// speaker's name plate, the rules under the lines, the message icons, the speaker's face and the
// calendar window; and the two small notices of the text layer, the status message and the script's
// message box.

#include "scene/core/object.h"

class CString;

enum { MESSAGE_LINES = 8 };

extern CObject* g_nameWindow;
extern CObject* g_nameText;
extern CObject* g_face;
extern CObject* g_dayWindow;
extern CObject* g_messageLines[MESSAGE_LINES];
extern CObject* g_popup;
extern CObject* g_infoMessage;

// The slots above empty and no voice hooks (g_textVoice), as in a fresh process.
void ResetTextGlobals();

class CMessageWindow : public CObject {
public:
    ~CMessageWindow() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void Show() override;
    void Hide() override;
    int GetX() override;
    int GetY() override;
    bool AddDrawState(DrawState& out) override;

    int frameRow = 0;
    CSurface* cache = nullptr;
    int cacheValid = 0;

private:
    void FrameRow();
    void DrawCell(CSurface* target, int level);
};

class CNameWindow : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    void Show() override;
    void Hide() override;
};

class CMessageLine : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    void Show() override;
    void Hide() override;

    int x1 = 0, x2 = 0, lineY = 0;
    uint32_t lineColour = 0, shadowColour = 0;
};

class CModeIcon : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;

    int waitAlpha = 0, waitFrame = 0;
    int pauseAlpha = 0, pauseStep = 8;
    int readAlpha = 0;

private:
    // The tick of the waiting mark's animation that shows its frame waitFrame.
    int WaitTick(int row) const;
};

class CFace : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void Show() override;
    void Hide() override;
};

class CDayWindow : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void Refresh() override;

    struct Cell {
        int x, y, row;
    };
    Cell cells[7] = {};
    int cellCount = 0;
};

class CInfoMessage : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void Kill() override;

    int width = 0, height = 28;
    CString* text = nullptr;
};

class CMessageBox : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;

    CString* text = nullptr;
};

// Every slot of the text layer (message, name and day windows, texts, rules, face, pop-up, status
// message, message box, choices) back to null: after the object manager has deleted the objects at
// shutdown, none of them may point at what is gone.
void ForgetTextSlots();

// A CFace of the standing-picture record becomes g_face.
CObject* OpenFace(int record);
