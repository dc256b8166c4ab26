// The script's game-flow commands: the game variables, saved with the game.

#include "game/game_state.h"
#include "game/main.h"

void CMain::CmdSetVar(int var, int value) {
    if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = value;
}

int CMain::CmdGetVar(int var) {
    return var >= 0 && var < GS_VARS ? g_gameState.vars[var] : 0;
}
