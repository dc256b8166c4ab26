// The command table and CMain::Dispatch: every number, its arguments and strings, the string buffers,
// the lock, the fast-forward rules, the range checks and the values the queries return.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "tests/game/controller/commands/command_fixture.h"
#include "tests/support/script_args.h"

namespace commandtest {
namespace {

// Numbers that have a row in the table but no name and no handler. FindCommand still returns a row
// for them, so the tests tell them apart by this set or by a null name, not by a null row.
const std::set<int> kNoCommand = {10, 14, 19, 20, 50, 73, 153};
// The rows whose query flag must be set. Dispatch hands a handler's answer back to the script for
// these, while for another command the script gets 0.
const std::set<int> kQueries = {11, 23, 24, 25, 40, 43, 44, 76, 77, 169, 171, 173, 175, 177, 179};

// Both ends are included: Range(0, 9) gives ten ids.
std::set<int> Range(int first, int last) {
    std::set<int> out;
    for (int i = first; i <= last; ++i)
        out.insert(i);
    return out;
}
// An id listed twice is kept once, so overlapping ranges in the lists below do no harm and raise
// no error.
std::set<int> Union(std::initializer_list<std::set<int>> sets) {
    std::set<int> out;
    for (const std::set<int>& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

// The fast-forward classes, as the rules list them.
const std::set<int> kActs = Union({Range(0, 9),
                                   {11},
                                   Range(15, 18),
                                   Range(22, 26),
                                   Range(31, 33),
                                   Range(35, 38),
                                   Range(40, 46),
                                   {94, 97, 98},
                                   Range(168, 185)});
// An id found neither here nor in kActs is expected to be FF_RECORDS, apart from 34, 95, 96 and
// 191, which the table test sets one by one. A new command therefore needs an entry here only if
// it is idle during fast-forward.
const std::set<int> kIdle = Union({{12, 13, 21, 29, 30, 39},
                                   Range(68, 72),
                                   {74, 144},
                                   Range(150, 152),
                                   {154},
                                   Range(158, 160),
                                   {167, 192},
                                   Range(203, 205)});

// The numbers without a command must be tested first, because some lie inside a family's range:
// 153 would otherwise come out as FAMILY_SCENE and 50 as FAMILY_OBJECT. What no range claims falls
// through to FAMILY_FLOW, so a number missing from the conditions gets that family silently.
CommandFamily FamilyOf(int id) {
    if (kNoCommand.count(id)) return FAMILY_NONE;
    if (id >= 180 && id <= 185) return FAMILY_RUNNER;
    if (id == 21 || id == 31 || (id >= 94 && id <= 98) || (id >= 162 && id <= 167)) return FAMILY_MESSAGE;
    if (id >= 99 && id <= 154) return FAMILY_SCENE;
    if (id >= 155 && id <= 161) return FAMILY_STAND;
    if (id >= 47 && id <= 93) return FAMILY_OBJECT;
    if (id == 29 || id == 30 || id >= 186) return FAMILY_SOUND;
    return FAMILY_FLOW;
}

// Game data big enough for every record index the dispatch test passes.
class DispatchTest : public CommandTest {
protected:
    // The globals are pointed at arrays inside the fixture, so the rows' own handlers read and
    // write zeroed memory that belongs to this one test.
    void SetUp() override {
        CommandTest::SetUp();
        g_flags = flags;
        g_cgSeen = cg;
        g_bgmHeard = bgm;
        g_replaySeen = replay;
        g_eventStates = eventStates;
        // The counts must match the length of the arrays below. With four records the last good
        // index is 3, and the range cases rely on it: stand 3 arrives, stand 4 does not.
        g_system.visualCount = g_system.bgmCount = g_system.replayModeCount = g_system.eventCount = 4;
        g_eventTable = events;
        g_eventGroupTable = groups;
        g_visualTable = visuals;
        g_standTable = stands;
        g_bgmTable = bgms;
        for (int t : {TABLE_EVENT, TABLE_EVENTGROUP, TABLE_VISUAL, TABLE_STAND, TABLE_BGM})
            g_tableRecords[t] = 4;
        SetCommandObserver(Observe);
        observed.clear();
    }
    // The arrays die with the fixture object, so the globals must let go of them here, or the next
    // test would start with dangling pointers.
    void TearDown() override {
        g_flags = g_cgSeen = g_bgmHeard = g_replaySeen = g_eventStates = nullptr;
        g_eventTable = nullptr;
        g_eventGroupTable = nullptr;
        g_visualTable = nullptr;
        g_standTable = nullptr;
        g_bgmTable = nullptr;
        for (int t : {TABLE_EVENT, TABLE_EVENTGROUP, TABLE_VISUAL, TABLE_STAND, TABLE_BGM})
            g_tableRecords[t] = 0;
        CommandTest::TearDown();
    }

    // Static, so that it can be passed as a plain function. It copies every string buffer, not
    // just those this call filled, so texts[i] is the buffer of argument i and may hold text from
    // an earlier call. The depth and script name are not taken here and stay 0 and empty.
    static void Observe(const CommandInfo& info, const CommandCall& call) {
        SeenCall seen{info.id, {}, {}, 0, ""};
        for (int i = 0; i < call.count && i < COMMAND_MAX_ARGS; ++i)
            seen.values.push_back(call.value[i]);
        for (int i = 0; i < COMMAND_STRING_BUFFERS; ++i)
            seen.texts.push_back(call.text[i]);
        observed.push_back(seen);
    }

    // Dispatches id with integer values and, where text[i] is set, string arguments.
    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        // Texts may run past the values: {0, 0} with {nullptr, nullptr, "n", "after"} gives
        // integers at 0 and 1 and strings at 2 and 3. The arguments live only until Dispatch
        // returns.
        const ScriptArgs args = testsupport::MakeScriptArgs(values, texts);
        return main->Dispatch(id, &args);
    }

    int32_t flags[FLAG_COUNT] = {};
    int32_t cg[4] = {}, bgm[4] = {}, replay[4] = {}, eventStates[4] = {};
    EventRecord events[4] = {};
    EventGroupRecord groups[4] = {};
    VisualRecord visuals[4] = {};
    StandRecord stands[4] = {};
    BgmRecord bgms[4] = {};
    // Shared by the whole suite because the static Observe writes to it; SetUp empties it so that
    // no test sees another's calls.
    static std::vector<SeenCall> observed;
};
std::vector<SeenCall> DispatchTest::observed;

// Checks the table against the lists above, which are written out separately: a change to a row's
// family, query flag or fast-forward class has to be made in both places.
TEST(CommandTableTest, EveryNumberHasItsRow) {
    int defined = 0;
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        SCOPED_TRACE(id);
        const CommandInfo* info = FindCommand(id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, id);
        EXPECT_EQ(info->family, FamilyOf(id));
        if (kNoCommand.count(id)) {
            EXPECT_EQ(info->name, nullptr);
            EXPECT_EQ(info->handler, nullptr);
            continue;
        }
        ++defined;
        ASSERT_NE(info->name, nullptr);
        EXPECT_EQ(std::strncmp(info->name, "CMain::", 7), 0) << info->name;
        EXPECT_NE(info->handler, nullptr);
        CommandSignature signature;
        EXPECT_TRUE(ParseCommandArgs(info->args, &signature)) << info->args;
        EXPECT_EQ(info->query, kQueries.count(id) == 1);
        // The default comes first and the later lines overwrite it. The two sets share no id and
        // contain none of the four special numbers, so the order of the overrides does not matter.
        FastForward expected = FF_RECORDS;
        if (kActs.count(id)) expected = FF_ACTS;
        if (kIdle.count(id)) expected = FF_IDLE;
        if (id == 95 || id == 96) expected = FF_WAITS;
        if (id == 34) expected = FF_ENDS;
        if (id == 191) expected = FF_RECORDS_UNLESS_ALL;
        EXPECT_EQ(info->fastForward, expected);
    }
    EXPECT_EQ(defined, COMMAND_DEFINED);
    // Just outside the table there is no row at all, unlike the gaps inside it, which have an
    // empty one.
    EXPECT_EQ(FindCommand(-1), nullptr);
    EXPECT_EQ(FindCommand(COMMAND_COUNT), nullptr);
}

TEST(CommandTableTest, ArgumentTexts) {
    CommandSignature s;
    // The letter gives integer or string, the digit the position, the word after the colon what
    // the integer indexes, and the star lets it be negative.
    ASSERT_TRUE(ParseCommandArgs("p0:slot* s1 p2", &s));
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.arg[0].kind, ARG_SLOT);
    EXPECT_TRUE(s.arg[0].allowNegative);
    EXPECT_EQ(s.arg[1].kind, ARG_STRING);
    EXPECT_EQ(s.arg[2].kind, ARG_INT);
    ASSERT_TRUE(ParseCommandArgs("", &s));
    EXPECT_EQ(s.count, 0);
    // In order: a start other than 0, a repeated position, an unknown letter, an index kind on a
    // string, an unknown kind, an unknown suffix, a position that skips ahead, and thirteen
    // arguments where the longest row checked below has twelve.
    for (const char* bad : {"p1", "p0 p0", "x0", "s0:slot", "p0:nothing", "p0:slot+", "p0 s16",
                            "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12"})
        EXPECT_FALSE(ParseCommandArgs(bad, &s)) << bad;
    // The signatures of a few rows, as the commands take them.
    const CommandSignature& message = GetCommandSignature(164);
    ASSERT_EQ(message.count, 4);
    EXPECT_EQ(message.arg[1].kind, ARG_STAND);
    EXPECT_TRUE(message.arg[1].allowNegative);
    // This flag is why a message with a bad stand still runs: the index is turned into -1 instead
    // of the whole call being dropped.
    EXPECT_TRUE(message.arg[1].noneWhenOutside);
    EXPECT_EQ(message.arg[2].kind, ARG_STRING);
    EXPECT_EQ(message.arg[3].kind, ARG_STRING);
    EXPECT_EQ(GetCommandSignature(123).count, 12);
    EXPECT_EQ(GetCommandSignature(183).count, 10);
    EXPECT_EQ(GetCommandSignature(185).count, 0);
}

TEST_F(DispatchTest, EveryCommandReachesItsHandlerWithItsArgumentsAndStrings) {
    // What each row runs when no stand-in takes its place.
    CommandHandler own[COMMAND_COUNT];
    for (int id = 0; id < COMMAND_COUNT; ++id)
        own[id] = FindCommand(id)->handler;
    // The runner's own commands move the script and the message commands wait: where they are built,
    // here they only show that they arrive (their own tests show what they do). Every other row runs
    // its own handler.
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        CommandFamily family = FindCommand(id)->family;
        if (own[id] && (family == FAMILY_RUNNER || family == FAMILY_MESSAGE)) Stand(id, Record);
    }
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        const CommandInfo* info = FindCommand(id);
        SCOPED_TRACE(::testing::Message() << id << " " << (info->name ? info->name : "(no command)"));
        const CommandSignature& signature = GetCommandSignature(id);
        std::vector<int> values;
        // Sized before the loop because texts keeps pointers into these strings; growing the
        // vector on the way could move them and leave the pointers dangling.
        std::vector<std::string> strings(static_cast<size_t>(signature.count));
        std::vector<const char*> texts;
        for (int i = 0; i < signature.count; ++i) {
            const CommandArg& arg = signature.arg[i];
            // A string position still needs an integer, so it gets 7, and that 7 is expected back
            // among the observed values. Index arguments alternate between 1 and 2, below the four
            // records of the smallest tables, while plain integers get 1000, 1001 and so on by
            // position.
            bool isString = arg.kind == ARG_STRING;
            // Integers in range for what they index; strings carry their command and position.
            values.push_back(isString ? 7 : arg.kind == ARG_INT ? 1000 + i : (i % 2) + 1);
            strings[static_cast<size_t>(i)] = "text " + std::to_string(id) + "." + std::to_string(i);
            texts.push_back(isString ? strings[static_cast<size_t>(i)].c_str() : nullptr);
        }
        if (!info->name) values = {1, 2, 3};
        observed.clear();
        g_seen.clear();
        testing::internal::CaptureStderr();
        // Called twice, so that a handler which leaves state behind must also cope with a second
        // run. The log is compared only for numbers without a command.
        int first = Call(id, values, texts);
        int second = Call(id, values, texts);
        std::string log = testing::internal::GetCapturedStderr();
        if (!info->name) {
            // A number without a command runs nothing, says nothing and answers 0.
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 0);
            EXPECT_TRUE(observed.empty());
            EXPECT_TRUE(g_seen.empty());
            EXPECT_EQ(log, "");
            continue;
        }
        ASSERT_EQ(observed.size(), 2u);
        EXPECT_EQ(observed[0].values, values);
        for (int i = 0; i < signature.count; ++i) {
            if (signature.arg[i].kind == ARG_STRING) {
                EXPECT_EQ(observed[0].texts[static_cast<size_t>(i)], strings[static_cast<size_t>(i)]);
            }
        }
        if (info->handler == Record) {
            // The stand-in in the row is what runs, and it gets the arguments too.
            ASSERT_EQ(g_seen.size(), 2u);
            EXPECT_EQ(g_seen[0].values, values);
            for (int i = 0; i < signature.count; ++i) {
                if (signature.arg[i].kind == ARG_STRING) {
                    EXPECT_EQ(g_seen[0].texts[static_cast<size_t>(i)], strings[static_cast<size_t>(i)]);
                }
            }
        }
    }
}

TEST_F(DispatchTest, EveryCommandHasAHandlerOfItsOwn) {
    // A row with a command is bound to its own handler, one no other row runs; a number without a
    // command has none.
    std::map<CommandHandler, int> rowOf;
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        const CommandInfo* info = FindCommand(id);
        SCOPED_TRACE(::testing::Message() << id << " " << (info->name ? info->name : "(no command)"));
        if (!info->name) {
            EXPECT_EQ(info->handler, nullptr);
            continue;
        }
        ASSERT_NE(info->handler, nullptr);
        // emplace leaves an existing entry alone, so on a duplicate the row it returns is the
        // earlier one and the failure names both ids.
        const auto [row, fresh] = rowOf.emplace(info->handler, id);
        EXPECT_TRUE(fresh) << "the handler of row " << row->second << " again";
    }
}

TEST_F(DispatchTest, NumbersWithoutCommandDoNothing) {
    GameState before;
    // Copied and compared as raw bytes, padding included, so a write anywhere in the block is
    // noticed.
    std::memcpy(&before, &g_gameState, sizeof before);
    g_wait = SWAIT_CLICK;
    testing::internal::CaptureStderr();
    // The first seven are gaps in the table, the other four lie outside it; both kinds must be
    // equally silent.
    for (int id : {10, 14, 19, 20, 50, 73, 153, 206, -1, 65535, 0x7FFFFFFF})
        EXPECT_EQ(Call(id, {1, 2, 3}), 0) << id;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(observed.empty());
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    EXPECT_EQ(std::memcmp(&before, &g_gameState, sizeof before), 0);
    EXPECT_EQ(main->Dispatch(168, nullptr), 0) << "no arguments at all";
}

TEST_F(DispatchTest, StringsAreCutToTheirBufferOnACharacterBoundary) {
    Stand(164, Record);
    std::string longText(1500, 'a');
    // The buffer holds 1024 bytes with the terminator, so 1023 of the 1500 characters remain.
    Call(164, {0, 0}, {nullptr, nullptr, "", longText.c_str()});
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].texts[3], std::string(1023, 'a'));
    // A double-byte character over the last byte of the buffer is left out whole.
    std::string mixed(1022, 'b');
    // The first byte would land at index 1022 and still fit, but the second would need index 1023,
    // which the terminator takes. Keeping the first alone would leave half a character, so the
    // text ends after the 1022 letters.
    mixed += "\x82\xA0";
    mixed += "tail";
    Call(164, {0, 0}, {nullptr, nullptr, "", mixed.c_str()});
    EXPECT_EQ(g_seen[1].texts[3], std::string(1022, 'b'));
}

TEST_F(DispatchTest, BuffersKeepTheirTextForArgumentsThatAreNoStrings) {
    Stand(164, Record);
    Call(164, {0, 0}, {nullptr, nullptr, "Name", "first"});
    // A number where the name goes, and a string index outside the table (no text): the old texts.
    Call(164, {0, 0, 7, 9999});
    ASSERT_EQ(g_seen.size(), 2u);
    // The buffers outlive a call, and argument 2 owns buffer 2. The number 7 arrives as a value
    // without touching that text.
    EXPECT_EQ(g_seen[1].texts[2], "Name");
    EXPECT_EQ(g_seen[1].texts[3], "first");
    EXPECT_EQ(g_seen[1].values[2], 7);
    EXPECT_STREQ(g_commandStrings[2], "Name");
}

TEST_F(DispatchTest, TheLockRunsNothingAndCopiesNothing) {
    Stand(164, SetWait<SWAIT_CLICK>);
    // Written straight into the buffer, so that a copy made before the lock is tested would show.
    std::strcpy(g_commandStrings[3], "before");
    main->dispatchLock = 1;
    EXPECT_EQ(Call(164, {0, 0}, {nullptr, nullptr, "n", "after"}), 0);
    EXPECT_TRUE(observed.empty());
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_STREQ(g_commandStrings[3], "before");
    main->dispatchLock = 0;
    // The same call with the lock open, which shows that the lock and not the arguments held it
    // back.
    Call(164, {0, 0}, {nullptr, nullptr, "n", "after"});
    EXPECT_EQ(g_wait, SWAIT_CLICK);
}

TEST_F(DispatchTest, FastForwardRules) {
    g_headless = 1;
    struct Case {
        int id;
        std::vector<int> values;
        bool reaches;
    };
    // The cases share g_headless and those that arrive run their own handlers, so 34, which ends
    // the fast-forward, has to stay last.
    const std::vector<Case> cases = {
        {13, {100, 0}, false},                                  // a timed wait has nothing to record
        {167, {}, false},                                       // nor the click wait
        {205, {100, 1}, false},                                 // nor the music wait
        {192, {3}, false},      {155, {1, 5, 0, 10, 0}, true},  // a stand is recorded
        {191, {3}, true},                                       // a channel's sound is forgotten
        {191, {-1}, false},                                     // the one-shots are not recorded anywhere
        {95, {}, true},                                         // the choices wait even now
        {96, {4, 1}, true},     {169, {5}, true},               // queries act as always
        {34, {}, true},                                         // and the command that ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        observed.clear();
        testing::internal::CaptureStderr();
        Call(c.id, c.values);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(observed.size(), c.reaches ? 1u : 0u);
    }
}

TEST_F(DispatchTest, IndexArgumentsOutOfRangeAreIgnored) {
    struct Case {
        int id;
        std::vector<int> values;
        bool reaches;
    };
    // Mostly pairs on either side of a limit, such as 15 and 16 for command 94. One bad index
    // drops the whole call: 41 takes six good ones, -1 among them, but {0, 1000} is refused.
    const std::vector<Case> cases = {
        {169, {999}, true},       {169, {1000}, false},
        {169, {-1}, false},       {168, {GS_VARS, 1}, false},
        {94, {15}, true},         {94, {16}, false},
        {155, {3, 32}, true},     {155, {3, 33}, false},
        {155, {4, 0}, false},  // 4 stand records
        {51, {-1}, true},         {52, {-1}, false},
        {52, {999}, true},        {47, {1000}, false},
        {156, {-1}, true},        {157, {0, -1}, false},
        {189, {-1}, true},        {187, {16}, false},
        {99, {-1}, true},         {99, {4}, false},
        {86, {99, 3}, true},      {86, {100, 3}, false},
        {193, {3}, true},         {193, {4}, false},
        {24, {3}, true},          {24, {4}, false},
        {23, {0, 15}, true},      {23, {0, 16}, false},
        {25, {0, 8}, false},      {29, {6}, true},
        {29, {7}, false},         {41, {-1, 0, 1, 2, 3, 999}, true},
        {41, {0, 1000}, false},   {170, {999, 1}, true},
        {172, {4, 1}, false},     {178, {3, 1}, true},
        {22, {-1}, true},         {79, {-5}, true},
        {80, {100, 0, 0}, false}, {84, {-1}, false},
        {89, {-1}, true},         {22, {1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << ::testing::PrintToString(c.values));
        observed.clear();
        testing::internal::CaptureStderr();
        // The answer is 0 whether the call is refused or a query reads a zeroed record, so only
        // the observer tells the two apart.
        EXPECT_EQ(Call(c.id, c.values), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(observed.size(), c.reaches ? 1u : 0u);
    }
    // Before the game data is loaded nothing indexes its arrays.
    g_flags = nullptr;
    observed.clear();
    testing::internal::CaptureStderr();
    Call(171, {0});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(observed.empty());
}

TEST_F(DispatchTest, AMessageWithAStandOutsideTheTableIsShownWithoutItsFace) {
    // The face is refused, not the story's text; the first of each bad index is said on stderr.
    for (int round = 0; round < 2; ++round) {
        observed.clear();
        testing::internal::CaptureStderr();
        Call(164, {2, 57, 0, 0}, {nullptr, nullptr, "", "Hello"});
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0].values[1], -1);
        EXPECT_EQ(g_gameState.faceStand, -1);
        EXPECT_STREQ(g_gameState.messageText, "Hello");
        if (round == 0) {
            EXPECT_NE(said.find("command 164"), std::string::npos) << said;
            EXPECT_NE(said.find("57"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    // Another bad index is said too; a stand in the table and none (-1) pass as they are.
    testing::internal::CaptureStderr();
    Call(164, {2, 4, 0, 0}, {nullptr, nullptr, "", "Again"});
    // The space and the comma keep the 4 in the command's number 164 from matching.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" 4,"), std::string::npos);
    for (int stand : {3, -1}) {
        observed.clear();
        testing::internal::CaptureStderr();
        Call(164, {2, stand, 0, 0}, {nullptr, nullptr, "", "Fine"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0].values[1], stand);
    }
}

TEST_F(DispatchTest, QueriesReturnIntoRegisterA) {
    // Both handlers answer 42, so a difference in the variables can come only from how Dispatch
    // treats a query and another command.
    Stand(169, Answer<42>);
    Stand(168, Answer<42>);
    WriteScript("q.bin",
                "entry 0\ncall 169 5\nstore_var 0\ncall 168 1, 2\nstore_var 1\ncall 10\nstore_var 2\nend\n");
    Start("q.bin");
    main->script->SeekEntry(0);
    Frame();
    // Call 169 puts 42 in the register and store_var keeps it. Call 168 must then overwrite the
    // register with 0; if it left it alone, variable 1 would hold 42 too. Call 10 has no handler
    // and gives 0 as well.
    EXPECT_EQ(main->script->GetVariable(0), 42);
    EXPECT_EQ(main->script->GetVariable(1), 0) << "other commands return 0";
    EXPECT_EQ(main->script->GetVariable(2), 0);
}

}  // namespace
}  // namespace commandtest
