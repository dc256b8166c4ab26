#pragma once
// The script's command table: every system-call number the scripts use (0 to 205), with the name of
// its handler, its arguments, how it behaves while a fast-forward runs (g_headless), whether it returns
// a value into register A, and the family of commands it belongs to. CMain::Dispatch runs a command
// through its row; nothing else knows a command by its number.

#include <cstddef>

class CMain;
struct ScriptArgs;

enum {
    COMMAND_COUNT = 206,          // numbers 0 ... 205
    COMMAND_DEFINED = 199,        // numbers that have a command
    COMMAND_STRING_BUFFERS = 16,  // arguments 0 ... 15 may be strings
    COMMAND_STRING_SIZE = 1024,   // bytes of one string buffer, terminator included
    COMMAND_MAX_ARGS = 12,        // the longest argument list of any command
};

// What a command does while g_headless is set.
enum FastForward {
    FF_ACTS,                // the same whether or not it is set (queries, menus, variables, flow)
    FF_RECORDS,             // records its effect in GameState, touches no object and no wait
    FF_RECORDS_UNLESS_ALL,  // as FF_RECORDS, but with a negative first argument it has nothing to record
    FF_IDLE,                // has nothing to record: does nothing at all
    FF_WAITS,               // records, and sets its wait even then (the choices stop a fast-forward)
    FF_ENDS,                // ends the fast-forward
};

// The families of commands, each built by the code that owns what they change.
enum CommandFamily {
    FAMILY_NONE,     // numbers without a command
    FAMILY_MESSAGE,  // messages, the message window, choices and pop-ups
    FAMILY_SCENE,    // the background, transitions and screen effects
    FAMILY_STAND,    // standing pictures
    FAMILY_OBJECT,   // script pictures, emitters and preloads
    FAMILY_SOUND,    // sound effects, music and system voices
    FAMILY_FLOW,     // game flow, variables, flags, galleries and exit
    FAMILY_RUNNER,   // jumps, calls and returns of the script runner
};

// How one argument is read, and which values a range-checked index may take.
enum ArgKind {
    ARG_INT,           // an integer, used as it is
    ARG_STRING,        // a string, handed over as the address of its string buffer
    ARG_OBJECT,        // script-object slot 0 ... 999
    ARG_SET,           // object-set slot 0 ... 99
    ARG_PRELOAD,       // preload slot 0 ... 99
    ARG_CHANNEL,       // sound-effect channel 0 ... 15
    ARG_SLOT,          // standing-picture slot 0 ... 32
    ARG_CHOICE,        // choice text 0 ... 15
    ARG_VAR,           // game variable 0 ... 999
    ARG_FLAG,          // persistent flag 0 ... 999
    ARG_CG,            // picture-seen flag: one per background record
    ARG_BGM_FLAG,      // music-heard flag: one per music record
    ARG_REPLAY_FLAG,   // scene-replayed flag: one per replay scene
    ARG_EVENT_STATE,   // event state: one per event record
    ARG_EVENT,         // an event record
    ARG_EVENT_GROUP,   // an event-group record
    ARG_EVENT_WORD,    // a value of an event-group record, 0 ... 15
    ARG_EVENT_CHAR,    // a character of an event record, 0 ... 7
    ARG_VISUAL,        // a background record
    ARG_STAND,         // a standing-picture record
    ARG_BGM,           // a music record
    ARG_SYSTEM_SOUND,  // a system sound, 0 ... 6
};

struct CommandArg {
    ArgKind kind;
    bool allowNegative;  // a negative value means "all" or "none" and passes the range check
};

// One command as the dispatcher hands it to its handler: the integer of every argument, and for
// arguments 0 ... 15 the address of their string buffer (what the buffer holds when the argument is
// no string is whatever an earlier command left there).
struct CommandCall {
    int id;
    int count;  // arguments the script passed
    int value[COMMAND_MAX_ARGS];
    const char* text[COMMAND_STRING_BUFFERS];
};

typedef int (*CommandHandler)(CMain& main, const CommandCall& call);

struct CommandInfo {
    int id;
    const char* name;  // the handler, as "CMain::CmdMessage"; NULL for numbers without a command
    const char*
        args;  // "p0:slot s1 p2 ..." (pN integer, sN string, ":kind" a checked index, "*" negative ok)
    FastForward fastForward;
    bool query;  // returns its value into register A
    CommandFamily family;
    CommandHandler handler;  // CommandNotBuilt until the family's handlers exist
};

// The row of id, or NULL for a number outside 0 ... 205. Rows of numbers without a command have a NULL
// name and handler.
const CommandInfo* FindCommand(int id);

// The arguments of a row, parsed from its args text; count is 0 for commands without arguments. False
// for a malformed text (the table checks its own rows as it compiles).
struct CommandSignature {
    int count;
    CommandArg arg[COMMAND_MAX_ARGS];
};
bool ParseCommandArgs(const char* text, CommandSignature* out);
const CommandSignature& GetCommandSignature(int id);

// The handler of the commands whose family is not built yet: records nothing and writes
// "command N not built" to stderr the first time each number arrives.
int CommandNotBuilt(CMain& main, const CommandCall& call);
// Forgets which numbers have reported so (tests).
void ResetNotBuiltReports();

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
