#pragma once
// The two ways the story lets the player choose. The text choice menu (CSelectMenuManager with one
// CSelectMenu per non-empty choice text of the game state) shows a centred column of framed items,
// taken choices in white, and writes the chosen slot into the choice-result variable. The choice
// among script pictures (CSelectButtonManager) makes the script's selectable pictures act as buttons
// and reports hover, decide and cancel to the script's event handler. The script waits until
// g_selectMenu or g_selectButtons is null again.

#include <cstdint>
#include <typeinfo>

#include "scene/core/object.h"

class CScriptObject;

enum { CHOICE_SLOTS_SHOWN = 16, CHOICE_TEXT_SIZE = 128, CHOICE_BACKLOG_SIZE = 1024 };

// Creation record words of a choice item besides id, x, y and width.
enum { SELECT_WORD_TAKEN = 9 };

class CSelectMenu;

class CSelectMenuManager : public CObject {
public:
    ~CSelectMenuManager() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // It draws nothing itself (its items are objects of their own).
    bool AddDrawState(DrawState& out) override { return typeid(*this) == typeid(CSelectMenuManager); }
    // Adds the whole menu to the backlog, with the hovered line marked, and goes.
    void Close() override;
    void Show() override;
    void Hide() override;
    void OnMouseLeave() override;
    void Kill() override;
    // 2 previous, 4 next, 6 first, 8 last; any other keeps the cursor's slot. 1 when an item is
    // hovered afterwards; 0 when the move found none (then nothing is hovered).
    int MoveCursor(int direction);

    // Waiting until every item is shown, then choosing; hidden with the window.
    enum { WAITING = 0, CHOOSING = 1, HIDDEN = 2 };

    CSelectMenu* items[CHOICE_SLOTS_SHOWN] = {};
    CSelectMenu* hovered = nullptr;
    int current = 0;

private:
    void Hover(CSelectMenu* item);
    // The item under the pointer is hovered; none there: nothing is.
    void PointAt();
};

class CSelectMenu : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    enum { WAITING = 0, APPEARING = 1, SHOWN = 2, CLOSING = 3, HIDING = 4, HIDDEN = 5 };

    int width = 0;
    int taken = 0;
    char text[CHOICE_TEXT_SIZE] = {};
    CObject* textObject = nullptr;
    CSurface* frame = nullptr;
    int hovered = 0, pulse = 0, pulseStep = 4;
    uint32_t glow = 0;
    int frameVersion = 0;  // counts the frame pictures made

private:
    void MakeText();
    void Render();
};

class CSelectButtonManager : public CObject {
public:
    ~CSelectButtonManager() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // It draws nothing itself (its pictures are script pictures of their own).
    bool AddDrawState(DrawState& out) override { return typeid(*this) == typeid(CSelectButtonManager); }
    void OnMouseLeave() override;
    // 1 left, 2 up, 3 right, 4 down from the hovered picture; 5 leftmost, 6 topmost, 7 rightmost,
    // 8 lowest; any other keeps the cursor's slot. 1 when a picture is hovered afterwards.
    int MoveCursor(int direction);

    // The hovered picture while it is still the one in its slot (a picture the script deleted is
    // forgotten); null when none.
    CScriptObject* Hovered();

    // Its one state: the pictures take the pointer and the keys.
    enum { CHOOSING = 0 };

    CScriptObject* hovered = nullptr;
    int current = 0;
    int cancelAllowed = 0;

private:
    void Hover(int slot);
    // While the mouse is in use and no button has the controller's focus, the picture under the
    // pointer is hovered; none there: nothing is.
    void PointAt();
};

// A script picture that the choice among pictures offers (selectable), null for any other slot.
CScriptObject* OfferedPicture(int slot);

// Creates the text choice menu from GameState.choiceTexts (it becomes g_selectMenu).
CObject* OpenChoiceMenu();
// Creates the choice among the selectable script pictures (it becomes g_selectButtons).
CObject* OpenChoiceButtons();
// For a game put back from its GameState (a loaded save, a snapshot, the end of a fast-forward): the
// choice the restored g_wait waits for is created again, the text menu from GameState.choiceTexts
// for SWAIT_CHOICE_MENU, the choice among the script pictures (which must exist already) for
// SWAIT_CHOICE_BUTTONS. Nothing for any other wait or when that choice exists already. No auto-save
// and no mode change. 1 when one was created.
int RestoreChoice();
