/*
 * Runs a script whose system call goes through CScript to a DispatchCommand defined here, which
 * notes its arguments in globals and returns a value computed from them. The test then follows
 * that value into register A and, on the next run, into a variable.
 */
#include "game/controller/script.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/script/script_image.h"

namespace {

// Starts at -1 so that a dispatcher never reached cannot match the expected id.
int g_lastId = -1;
int g_lastCount = -1;
std::string g_lastText;

}  // namespace

// The game controller's dispatcher, as this test sees it.
int DispatchCommand(int id, const ScriptArgs* args) {
    g_lastId = id;
    g_lastCount = args->count;
    g_lastText = args->count > 0 && args->text[0] ? args->text[0] : "";
    return id * 2 + (args->count > 1 ? args->value[1] : 0);
}

namespace {

using scripttest::Image;
using scripttest::Packed;

TEST(ScriptTest, CommandGoesToTheDispatcherAndItsResultToA) {
    const std::string image = Image({{OP_LOAD, 0},
                                     {OP_PUSH_ARG, SCRIPT_TAG_STRING},
                                     {OP_LOAD, 5},
                                     {OP_PUSH_ARG, 0},
                                     {OP_CALL, Packed(11, 2)},
                                     {OP_STORE_VAR, 0},
                                     {OP_END, 0}},
                                    {"Start.bin"});
    CScript script;
    ASSERT_TRUE(script.LoadImage(image.data(), image.size()));
    EXPECT_EQ(script.Run(), 1);
    EXPECT_EQ(g_lastId, 11);
    EXPECT_EQ(g_lastCount, 2);
    EXPECT_EQ(g_lastText, "Start.bin");
    // The dispatcher returned 11 * 2 + 5 = 27.
    EXPECT_EQ(script.GetRegA(), 27);
    EXPECT_TRUE(script.IsStringArg(0));
    EXPECT_FALSE(script.IsStringArg(1));
    // Run stopped at the call; this one carries on with the store and reaches the end, hence 0.
    EXPECT_EQ(script.Run(), 0);
    EXPECT_EQ(script.GetVariable(0), 27);
}

}  // namespace
