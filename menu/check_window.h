#pragma once
// CCheckWindow: the small window that asks before a save over a slot, a load, going back to the
// previous choice, skipping to the next one, returning to the title and quitting. It holds yes (49),
// no (50) and a check box (51) that switches the question off, and reads its own input: the entries'
// masks are 0, so the controller's input handling never acts on them. Each question has its switch in
// the configuration; while it is off the window answers yes at once and never shows.
//
// The asker creates it (creation word 1: the type CHECK_...), waits until g_checkWindow is NULL again
// and reads g_checkAnswer; the window is gone from its slot as soon as the player has answered and
// fades out on its own.

#include <cstdint>

#include "scene/core/object.h"

class CButton;

extern CObject* g_checkWindow;  // the window asking now, NULL once answered
extern int g_checkAnswer;       // 1 yes, 0 no

class CCheckWindow : public CObject {
public:
    // The eased fade of 6 updates (total 21) in and out.
    enum { LAYER = 10, BUTTON_LAYER = 12, STEPS = 6 };
    enum { APPEARING = EASE_APPEARING, SHOWN = EASE_SHOWN, CLOSING = EASE_CLOSING };
    enum { TYPES = 6 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Out of g_checkWindow at once; the buttons die and the window fades out.
    void Close() override;

    CButton* focus = nullptr;
    int lastChoice = 0;  // 49 or 50: the answer the pointer rested on last
    // The switch of the question, chosen when the window opened: the check box turns this one, even
    // after the asker has moved on to the mode that waits for the answer.
    int32_t* question = nullptr;

private:
    void HandleInput();
    // The button under the pointer takes the window's focus; none there drops it.
    void PointAt();
    void MoveFocus(int to);
    void Answer(int answer);
    CButton* Button(int id) const;
};

// The configuration's switch of a question type in the present mode (1 ask, 0 do not); NULL for an
// unknown type.
int32_t* CheckSwitch(int type);
