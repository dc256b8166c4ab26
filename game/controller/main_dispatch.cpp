// CMain::Dispatch: the one entry of every system call of the script. It copies the call's strings into
// the sixteen string buffers, refuses numbers without a command and index arguments out of range,
// applies the fast-forward rules and runs the command's handler through its table row.

#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "game/controller/command_table.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"

char g_commandStrings[COMMAND_STRING_BUFFERS][COMMAND_STRING_SIZE];

namespace {

CommandObserver g_observer = nullptr;

// The refused indices already reported: command, argument and value.
std::set<std::tuple<int, int, int>>& ReportedIndices() {
    static std::set<std::tuple<int, int, int>> reported;
    return reported;
}

// A bad index the command runs without: said once on stderr for each command, argument and value.
void ReportIndexTakenAsNone(const CommandInfo& info, int arg, int value) {
    if (!ReportedIndices().insert({info.id, arg, value}).second) return;
    std::fprintf(stderr, "command %d (%s): argument %d, index %d, is outside its table; taken as none\n",
                 info.id, info.name ? info.name : "?", arg, value);
}

enum { SYSTEM_SOUND_COUNT = 7 };

int Below(int value, int count) {
    return value >= 0 && value < count ? 1 : 0;
}

// A persistent array exists once the game data is loaded; before that nothing may index it.
int InArray(const void* array, int value, int count) {
    return array ? Below(value, count) : 0;
}

int InTable(const void* table, int tableId, int value) {
    return table ? Below(value, g_tableRecords[tableId]) : 0;
}

// The commands already reported for an index they were refused for.
std::set<int>& RefusedCommands() {
    static std::set<int> refused;
    return refused;
}

// A bad index the command is refused for: said once on stderr for each command.
void ReportIndexRefused(const CommandInfo& info, int arg, int value) {
    if (!RefusedCommands().insert(info.id).second) return;
    std::fprintf(stderr,
                 "command %d (%s): argument %d, index %d, is outside its table; the command is ignored\n",
                 info.id, info.name ? info.name : "?", arg, value);
}

}  // namespace

void ResetIndexReports() {
    ReportedIndices().clear();
    RefusedCommands().clear();
}

void SetCommandObserver(CommandObserver observer) {
    g_observer = observer;
}

int CommandIndexInRange(ArgKind kind, int value) {
    switch (kind) {
        case ARG_INT:
        case ARG_STRING:
            return 1;
        case ARG_OBJECT:
            return Below(value, GS_OBJECTS);
        case ARG_SET:
            return Below(value, GS_OBJECT_SETS);
        case ARG_PRELOAD:
            return Below(value, GS_PRELOADS);
        case ARG_CHANNEL:
            return Below(value, GS_SE_CHANNELS);
        case ARG_SLOT:
            return Below(value, GS_STANDS);
        case ARG_CHOICE:
            return Below(value, GS_CHOICES);
        case ARG_VAR:
            return Below(value, GS_VARS);
        case ARG_FLAG:
            return InArray(g_flags, value, FLAG_COUNT);
        case ARG_CG:
            return InArray(g_cgSeen, value, g_system.visualCount);
        case ARG_BGM_FLAG:
            return InArray(g_bgmHeard, value, g_system.bgmCount);
        case ARG_REPLAY_FLAG:
            return InArray(g_replaySeen, value, g_system.replayModeCount);
        case ARG_EVENT_STATE:
            return InArray(g_eventStates, value, g_system.eventCount);
        case ARG_EVENT:
            return InTable(g_eventTable, TABLE_EVENT, value);
        case ARG_EVENT_GROUP:
            return InTable(g_eventGroupTable, TABLE_EVENTGROUP, value);
        case ARG_EVENT_WORD:
            // Word 0 of a group is the chart position; the script reads words 1 ... 16.
            return Below(value, static_cast<int>(sizeof(EventGroupRecord::values) / sizeof(int32_t)) - 1);
        case ARG_EVENT_CHAR:
            return Below(value, static_cast<int>(sizeof(EventRecord::chars) / sizeof(int32_t)));
        case ARG_VISUAL:
            return InTable(g_visualTable, TABLE_VISUAL, value);
        case ARG_STAND:
            return InTable(g_standTable, TABLE_STAND, value);
        case ARG_BGM:
            return InTable(g_bgmTable, TABLE_BGM, value);
        case ARG_SYSTEM_SOUND:
            return Below(value, SYSTEM_SOUND_COUNT);
    }
    return 0;
}

int CMain::Dispatch(int id, const ScriptArgs* args) {
    if (dispatchLock) return 0;
    const int count = args ? (args->count < 0 ? 0 : args->count) : 0;
    // Every string among the first sixteen arguments goes into the buffer of its position, cut on a
    // character boundary; an index outside the string table left text NULL and keeps the buffer.
    for (int i = 0; i < COMMAND_STRING_BUFFERS && i < count && i < SCRIPT_MAX_ARGS; ++i) {
        if (args->text[i]) platform::CopyText(g_commandStrings[i], COMMAND_STRING_SIZE, args->text[i]);
    }
    const CommandInfo* info = FindCommand(id);
    if (!info || !info->handler) return 0;

    CommandCall call;
    call.id = id;
    call.count = count;
    for (int i = 0; i < COMMAND_MAX_ARGS; ++i)
        call.value[i] = args && i < count && i < SCRIPT_MAX_ARGS ? args->value[i] : 0;
    for (int i = 0; i < COMMAND_STRING_BUFFERS; ++i)
        call.text[i] = g_commandStrings[i];

    // An index outside what it indexes is a script error: the call is ignored (a setter changes
    // nothing, a query answers 0).
    const CommandSignature& signature = GetCommandSignature(id);
    for (int i = 0; i < signature.count; ++i) {
        const CommandArg& arg = signature.arg[i];
        if (arg.allowNegative && call.value[i] < 0) continue;
        if (CommandIndexInRange(arg.kind, call.value[i])) continue;
        // A message with a bad face is still the story's text: it is shown without the face.
        if (!arg.noneWhenOutside) {
            ReportIndexRefused(*info, i, call.value[i]);
            return 0;
        }
        ReportIndexTakenAsNone(*info, i, call.value[i]);
        call.value[i] = -1;
    }

    if (g_headless) {
        if (info->fastForward == FF_IDLE) return 0;
        if (info->fastForward == FF_RECORDS_UNLESS_ALL && call.value[0] < 0) return 0;
    }

    if (g_observer) g_observer(*info, call);
    int result = info->handler(*this, call);
    return info->query ? result : 0;
}

int DispatchCommand(int id, const ScriptArgs* args) {
    return g_main ? g_main->Dispatch(id, args) : 0;
}
