#pragma once
// CScript: the script machine bound to the game. Every system call of the script goes to the game
// controller's dispatcher, whose result lands in register A. The controller owns the one CScript.

#include "game/script/decode.h"

class CScript : public CDecode {
public:
    CScript() = default;
    ~CScript() override = default;

    int Command(int id, const ScriptArgs* args) override;
};

// The game's command dispatcher (CMain::Dispatch of the one controller); CScript forwards every system
// call to it.
int DispatchCommand(int id, const ScriptArgs* args);
