#pragma once
// What a script's command is made of, whatever runs it: the numbers of the system calls, how a command
// acts during a fast-forward, its family, the kinds of its arguments and the range each index may
// take, one call as a handler receives it, and the args texts ("p0:slot s1 p2 ...") that describe a
// command's arguments, with their parser. The parser is a constant expression, so that a table of
// commands can check every row against its handler while it compiles (game/controller/command_table).

#include <cstddef>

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
    bool allowNegative;    // a negative value means "all" or "none" and passes the range check
    bool noneWhenOutside;  // a value outside the range is taken as none (-1): the command still runs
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

// The arguments of a command, parsed from its args text; count is 0 for a command without arguments.
struct CommandSignature {
    int count;
    CommandArg arg[COMMAND_MAX_ARGS];
};

namespace command_args {

struct KindName {
    const char* name;
    ArgKind kind;
};
inline constexpr KindName kKindNames[] = {
    {"object", ARG_OBJECT},
    {"set", ARG_SET},
    {"preload", ARG_PRELOAD},
    {"channel", ARG_CHANNEL},
    {"slot", ARG_SLOT},
    {"choice", ARG_CHOICE},
    {"var", ARG_VAR},
    {"flag", ARG_FLAG},
    {"cg", ARG_CG},
    {"bgmflag", ARG_BGM_FLAG},
    {"replay", ARG_REPLAY_FLAG},
    {"estate", ARG_EVENT_STATE},
    {"event", ARG_EVENT},
    {"egroup", ARG_EVENT_GROUP},
    {"eword", ARG_EVENT_WORD},
    {"echar", ARG_EVENT_CHAR},
    {"visual", ARG_VISUAL},
    {"stand", ARG_STAND},
    {"bgm", ARG_BGM},
    {"sysse", ARG_SYSTEM_SOUND},
};

// Whether the length bytes at p spell name, and name ends there.
inline constexpr bool SpellsName(const char* p, size_t length, const char* name) {
    for (size_t i = 0; i < length; ++i)
        if (name[i] != p[i]) return false;
    return name[length] == '\0';
}

// The parser of the args texts. It is a constant expression, so that every row of the table is checked
// against its handler while the table compiles.
inline constexpr bool ParseCommandArgsText(const char* text, CommandSignature* out) {
    out->count = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        if (out->count >= COMMAND_MAX_ARGS) return false;
        char type = *p++;
        if (type != 'p' && type != 's') return false;
        int number = 0;
        bool digits = false;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + (*p++ - '0');
            digits = true;
        }
        // Arguments are numbered by their position in the call, so the numbers run 0, 1, 2 ...
        if (!digits || number != out->count) return false;
        CommandArg arg{type == 's' ? ARG_STRING : ARG_INT, false, false};
        if (*p == ':') {
            if (type != 'p') return false;
            ++p;
            size_t length = 0;
            while (p[length] && p[length] != ' ' && p[length] != '*' && p[length] != '?')
                ++length;
            bool found = false;
            for (const KindName& k : kKindNames) {
                if (SpellsName(p, length, k.name)) {
                    arg.kind = k.kind;
                    found = true;
                }
            }
            if (!found) return false;
            p += length;
            if (*p == '*') {
                arg.allowNegative = true;
                ++p;
            } else if (*p == '?') {
                arg.allowNegative = arg.noneWhenOutside = true;
                ++p;
            }
        }
        if (*p && *p != ' ') return false;
        if (type == 's' && number >= COMMAND_STRING_BUFFERS) return false;
        out->arg[out->count++] = arg;
    }
    return true;
}

inline constexpr bool ArgsWellFormed(const char* text) {
    CommandSignature signature{};
    return ParseCommandArgsText(text, &signature);
}

// The number of arguments of text; malformed, it counts as fallback (its own check reports it).
inline constexpr int ArgCount(const char* text, int fallback) {
    CommandSignature signature{};
    return ParseCommandArgsText(text, &signature) ? signature.count : fallback;
}

// Reads argument i of a call as the handler's parameter type asks: an int is the value, a string is
// the address of the argument's buffer.
template <class T>
struct ArgAs;
template <>
struct ArgAs<int> {
    static int Get(const CommandCall& call, size_t i) { return i < COMMAND_MAX_ARGS ? call.value[i] : 0; }
};
template <>
struct ArgAs<const char*> {
    static const char* Get(const CommandCall& call, size_t i) {
        return i < COMMAND_STRING_BUFFERS && call.text[i] ? call.text[i] : "";
    }
};

}  // namespace command_args

// The run-time parse of an args text: false for a malformed one.
bool ParseCommandArgs(const char* text, CommandSignature* out);
