#pragma once
// The one door from the scene to the game controller: the few things a scene object asks of the game
// that runs it. The controller implements it and start-up installs it; while no game runs (a test of
// one object) g_controller is null and scene objects do without.

struct GameState;
struct ScreenEffects;
class CObject;

class CController {
public:
    // The screen effects' state: the pan's camera and the quake that scene objects follow.
    virtual ScreenEffects& Effects() = 0;
    // The control under the pointer or the keys, null when none.
    virtual CObject* Focus() = 0;
    // Drops the focus (and the help chip that goes with it).
    virtual void ClearFocus() = 0;
    // How the focused slider is dragged: 0 not, 1 by the pointer, 2 by the left and right keys.
    virtual int SliderDrag() = 0;
    // The script's handler of a choice among script objects: event 0 pointer enters, 1 leaves, 2 chosen,
    // 3 cancelled. SkipCommand runs the command that waited on to its end.
    virtual int RunScriptEvent(int event, int id) = 0;
    virtual int SkipCommand() = 0;
    // The running message was read before.
    virtual int IsTextRead() = 0;
    // A choice: the snapshot taken before it, the option's read mark, its line in the backlog.
    virtual void PushHistory(const GameState* state) = 0;
    virtual void SetChoiceFlag(int choice) = 0;
    virtual int GetChoiceFlag(int choice) = 0;
    virtual void AddBacklog(int speaker, int stand, const char* text) = 0;

protected:
    ~CController() = default;
};

extern CController* g_controller;
