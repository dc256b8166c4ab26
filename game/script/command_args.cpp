/*
 * Guards the constant-expression parser against null pointers for run-time callers.
 */
#include "game/script/command_args.h"

bool ParseCommandArgs(const char* text, CommandSignature* out) {
    if (!text || !out) return false;
    return command_args::ParseCommandArgsText(text, out);
}
