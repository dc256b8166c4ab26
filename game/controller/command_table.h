#pragma once
// The script's command table: every system-call number the scripts use (0 to 205), with the name of
// its handler, its arguments, how it behaves while a fast-forward runs (g_headless), whether it returns
// a value into register A, and the family of commands it belongs to. CMain::Dispatch runs a command
// through its row; nothing else knows a command by its number.

#include <cstddef>

#include "game/script/command_args.h"

class CMain;
struct ScriptArgs;

typedef int (*CommandHandler)(CMain& main, const CommandCall& call);

struct CommandInfo {
    int id;
    const char* name;  // the handler, as "CMain::CmdMessage"; NULL for numbers without a command
    const char*
        args;  // "p0:slot s1 p2 ..." (pN integer, sN string, ":kind" a checked index, "*" negative ok,
               // "?" negative ok and a value outside taken as none)
    FastForward fastForward;
    bool query;  // returns its value into register A
    CommandFamily family;
    CommandHandler handler;  // the bound CMain handler; NULL for numbers without a command
};

// The row of id, or NULL for a number outside 0 ... 205. Rows of numbers without a command have a NULL
// name and handler.
const CommandInfo* FindCommand(int id);

// The arguments of a row, parsed from its args text.
const CommandSignature& GetCommandSignature(int id);

// Forgets which bad indices taken as none, and which commands refused for a bad index, have been
// reported on stderr.
void ResetIndexReports();

// Tests watch the dispatcher: the observer sees every call that passed the lock, the number and the
// range checks and the fast-forward rules, just before its handler runs. NULL removes it.
typedef void (*CommandObserver)(const CommandInfo& info, const CommandCall& call);
void SetCommandObserver(CommandObserver observer);
// Tests stand in for a handler: the row of id runs handler from now on. Returns the handler it had
// (NULL for a number without a command, which stays without one).
CommandHandler SetCommandHandler(int id, CommandHandler handler);

// The sixteen string buffers of the dispatcher, one per argument position.
extern char g_commandStrings[COMMAND_STRING_BUFFERS][COMMAND_STRING_SIZE];

// 1 when value may reach what an argument of this kind indexes: inside the fixed arrays of GameState
// and the live tables, or inside the records and persistent arrays of the loaded game data.
int CommandIndexInRange(ArgKind kind, int value);
