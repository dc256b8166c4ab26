/*
 * Gives each command test its own working folder, fresh globals and a new controller, and takes
 * them down again afterwards. A test writes a script with WriteScript and then loads it with
 * Start. Stand swaps a command's handler until TearDown, and Record notes the calls it receives in
 * g_seen.
 */
#include "tests/game/controller/commands/command_fixture.h"

#include <unistd.h>

#include "tests/support/reset_globals.h"

namespace commandtest {

std::vector<SeenCall> g_seen;
int CommandTest::s_clicked = 0;
int CommandTest::s_dismissed = 0;

int Record(CMain& main, const CommandCall& call) {
    (void)main;
    // The call depth and script name are taken now, because they belong to the moment of the call
    // and may differ once the test looks.
    SeenCall seen{call.id, {}, {}, g_gameState.callDepth, g_gameState.scriptName};
    // Stops at the smaller of the count and the array's size, so a larger count reads nothing past
    // the end.
    for (int i = 0; i < call.count && i < COMMAND_MAX_ARGS; ++i)
        seen.values.push_back(call.value[i]);
    for (int i = 0; i < call.count && i < COMMAND_STRING_BUFFERS; ++i)
        seen.texts.push_back(call.text[i]);
    g_seen.push_back(seen);
    return 0;
}

std::vector<int> SeenIds() {
    std::vector<int> ids;
    for (const SeenCall& c : g_seen)
        ids.push_back(c.id);
    return ids;
}

namespace {
int Clicked() {
    return CommandTest::s_clicked;
}
int Dismissed() {
    return CommandTest::s_dismissed;
}
}  // namespace

void CommandTest::SetUp() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldFolder = cwd;
    ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
    ASSERT_TRUE(platform::MakeFolder(dir.file("Scripts")));
    testsupport::ResetAllGlobals();
    ResetGameStateBlock(g_gameState);
    // Gives the eight variables distinct values, 900 to 907, so a test can tell which one was
    // read.
    for (int i = 0; i < 8; ++i)
        g_system.argVars[i] = 900 + i;
    g_config.autoSpeed = 16;
    g_wait = SWAIT_RUN;
    main = new CMain;
    InstallController(main);
    s_clicked = 0;
    s_dismissed = 0;
    g_waitProbes.clicked = Clicked;
    g_waitProbes.dismissed = Dismissed;
    g_seen.clear();
    main->script = new CScript;
    main->readMarks = new CReadMarks;
}

void CommandTest::TearDown() {
    // Handlers live outside the fixture, so a replaced one would otherwise stay for later tests.
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        if (replaced[id]) SetCommandHandler(id, saved[id]);
    }
    delete main;  // also the script, the read marks and the archives
    InstallController(nullptr);
    objects.clear();
    testsupport::ResetAllGlobals();
    // Leaves the temporary folder before dir is destroyed.
    platform::SetWorkingFolder(oldFolder);
}

void CommandTest::WriteScript(const std::string& name, const std::string& source) {
    scriptasm::Program program;
    std::string error;
    ASSERT_TRUE(scriptasm::Assemble(source, program, &error)) << error;
    std::vector<uint8_t> bytes = scriptasm::Encode(program);
    ASSERT_TRUE(testsupport::WriteFile(dir.file("Scripts/" + name), std::string(bytes.begin(), bytes.end())));
}

void CommandTest::Start(const std::string& name, int entry) {
    if (g_systemPack) delete g_systemPack;
    g_systemPack = new CPack;
    ASSERT_EQ(g_systemPack->Init(), 1);
    // The relative path works because SetUp made the test's folder the working folder.
    ASSERT_EQ(g_systemPack->AddDirectory("Scripts"), 1);
    main->LoadScript(name.c_str(), entry);
    g_wait = SWAIT_RUN;
}

void CommandTest::Stand(int id, CommandHandler handler) {
    CommandHandler old = SetCommandHandler(id, handler);
    // Only the first replacement is saved. On a second Stand for the same id, old is the test's
    // own handler, and saving it would lose the original.
    if (!replaced[id]) {
        saved[id] = old;
        replaced[id] = true;
    }
}

}  // namespace commandtest
