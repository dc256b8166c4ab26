// The script's game-flow commands: the game variables, saved with the game.

#include "game/controller/main.h"
#include "game/data/game_state.h"

void CMain::CmdSetVar(int var, int value) {
    if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = value;
}

int CMain::CmdGetVar(int var) {
    return var >= 0 && var < GS_VARS ? g_gameState.vars[var] : 0;
}
