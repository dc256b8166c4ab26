/*
 * Hands each script system call unchanged to the controller's dispatcher.
 */
#include "game/controller/script.h"

int CScript::Command(int id, const ScriptArgs* args) {
    return DispatchCommand(id, args);
}
