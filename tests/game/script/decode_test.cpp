/*
 * Runs small programs, built in memory, through the script machine and checks registers,
 * variables, stacks, jumps, block marks and loading. Most tests turn a command list into a file
 * image, load it into a RecordingMachine, which notes down the system calls it receives, and drive
 * it with Step for one command or with Run. Run returns 1 after a system call, 0 at the end and
 * RUN_PAUSED when a work limit is reached, and the next Run goes on from the current position.
 * Loading, even when it fails, discards the previous program and its state, so one machine can
 * serve several programs in a row.
 */
#include "game/script/decode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/codepage.h"
#include "tests/game/script/script_image.h"

namespace {

using scripttest::CallRecord;
using scripttest::Image;
using scripttest::Packed;
using scripttest::RecordingMachine;

// Runs a program to its end (no system calls in it) and returns register A.
int RunToEnd(RecordingMachine& m, const std::vector<ScriptCommand>& program) {
    EXPECT_TRUE(m.LoadString(Image(program)));
    // The bound of 1000 steps turns a program that loops forever into a failed test instead of a
    // hang. Register A is read only after STEP_END, when the last command has taken effect.
    for (int guard = 0; guard < 1000; ++guard) {
        if (m.Step() == CDecode::STEP_END) return m.GetRegA();
    }
    ADD_FAILURE() << "program did not end";
    return 0;
}

// B := b, A := a, then the operator.
std::vector<ScriptCommand> Binary(int opcode, int a, int b) {
    // Only A can be loaded with a constant, so b goes through the value stack: load it into A,
    // push it, pop it into register 1, which is B. Then a is loaded into A, and the operator
    // leaves its result in A.
    return {{OP_LOAD, b}, {OP_PUSH, 0}, {OP_POP, 1}, {OP_LOAD, a}, {opcode, 0}, {OP_END, 0}};
}

// The order of operands depends on the operator. OP_SUB and OP_DIV compute B op A, so a = 3, b =
// 10 gives 10 - 3 = 7. The ordering comparisons compute A op B, so OP_LE with a = 3, b = 2 asks 3
// <= 2 and gives 0.
struct BinaryCase {
    int opcode;
    int a, b;
    int expected;
};

// The edge rows are results that do not fit in an int, where plain signed arithmetic would be
// undefined in C++. 0x10000 * 0x10000 is 2^32, whose low 32 bits are 0; INT_MIN - 1 wraps to
// INT_MAX; INT_MIN / -1 would be 2^31 and wraps back to INT_MIN. The logical operators turn any
// nonzero operand into 1, so 0 or -5 gives 1, not -5.
TEST(DecodeTest, ArithmeticWrapsAndDividesSafely) {
    const BinaryCase cases[] = {
        {OP_ADD, 2, 3, 5},
        {OP_ADD, INT_MAX, 1, INT_MIN},
        {OP_SUB, 3, 10, 7},  // B - A
        {OP_SUB, 1, INT_MIN, INT_MAX},
        {OP_MUL, -4, 6, -24},
        {OP_MUL, 0x10000, 0x10000, 0},
        {OP_MUL, INT_MIN, -1, INT_MIN},
        {OP_DIV, 2, 7, 3},    // B / A
        {OP_DIV, 2, -7, -3},  // toward zero
        {OP_DIV, 0, 7, 0},    // division by zero gives 0
        {OP_DIV, -1, INT_MIN, INT_MIN},
        {OP_DIV, -1, 5, -5},
        {OP_BIT_OR, 0x0F0, 0x00F, 0x0FF},
        {OP_BIT_AND, 0x0F0, 0x03C, 0x030},
        {OP_LOR, 0, 0, 0},
        {OP_LOR, 0, -5, 1},
        {OP_LAND, 3, 0, 0},
        {OP_LAND, 3, -1, 1},
        {OP_LE, 2, 2, 1},
        {OP_LE, 3, 2, 0},
        {OP_GE, -1, 0, 0},
        {OP_GE, 2, 2, 1},
        {OP_LT, -1, 0, 1},
        {OP_LT, 0, 0, 0},
        {OP_GT, 1, 0, 1},
        {OP_GT, INT_MIN, 0, 0},
        {OP_EQ, 7, 7, 1},
        {OP_EQ, 7, 8, 0},
        {OP_NE, 7, 8, 1},
        {OP_NE, 7, 7, 0},
    };
    for (const BinaryCase& c : cases) {
        RecordingMachine m;
        EXPECT_EQ(RunToEnd(m, Binary(c.opcode, c.a, c.b)), c.expected)
            << "opcode " << c.opcode << " A=" << c.a << " B=" << c.b;
    }
}

TEST(DecodeTest, NotAndUnknownOpcodes) {
    RecordingMachine m;
    EXPECT_EQ(RunToEnd(m, {{OP_LOAD, 0}, {OP_NOT, 0}, {OP_END, 0}}), 1);
    // OP_NOT is logical, not bitwise: -3 counts as true and gives 0, where a bit complement would
    // give 2.
    EXPECT_EQ(RunToEnd(m, {{OP_LOAD, -3}, {OP_NOT, 0}, {OP_END, 0}}), 0);
    // Labels, entries, OP_NOP and opcodes outside the table change nothing.
    EXPECT_EQ(RunToEnd(m, {{OP_LOAD, 9},
                           {OP_LABEL, 1},
                           {OP_ENTRY, 1},
                           {OP_LABEL_A, 1},
                           {OP_LABEL_B, 1},
                           {OP_LABEL_C, 1},
                           {OP_LABEL_D, 1},
                           {OP_NOP, 0},
                           {OP_LABEL_E, 1},
                           {41, 5},
                           {-1, 5},
                           {0x7FFFFFFF, 5},
                           {OP_END, 0}}),
              9);
    // The result 9 shows that A survived; the two depths show that the ignored commands pushed
    // nothing on either stack, although several of them carry a nonzero argument.
    EXPECT_EQ(m.GetValueDepth(), 0u);
    EXPECT_EQ(m.GetArgDepth(), 0u);
}

TEST(DecodeTest, VariablesAndRegisters) {
    RecordingMachine m;
    // variables[5] := 41; ++; B := 5; B := variables[B]; A := B.
    RunToEnd(m, {{OP_LOAD, 41},
                 {OP_STORE_VAR, 5},
                 {OP_INC_VAR, 5},
                 {OP_LOAD, 5},
                 {OP_PUSH, 0},
                 {OP_POP, 1},
                 {OP_LOAD_VAR, 1},
                 {OP_LOAD, 99},
                 {OP_STORE_VAR, 99},
                 {OP_DEC_VAR, 99},
                 {OP_END, 0}});
    EXPECT_EQ(m.GetVariable(5), 42);
    // The argument of OP_LOAD_VAR names one register that is both the source of the index and the
    // destination. B held 5, so it receives variables[5], which is 41 + 1 = 42. The later loads of
    // 99 go to A and leave B alone.
    EXPECT_EQ(m.GetRegB(), 42);
    EXPECT_EQ(m.GetVariable(99), 98);

    // A := variables[A].
    EXPECT_EQ(RunToEnd(m, {{OP_LOAD, 7}, {OP_STORE_VAR, 3}, {OP_LOAD, 3}, {OP_LOAD_VAR, 0}, {OP_END, 0}}), 7);

    // Increments wrap.
    RunToEnd(m, {{OP_LOAD, INT_MAX},
                 {OP_STORE_VAR, 0},
                 {OP_INC_VAR, 0},
                 {OP_LOAD, INT_MIN},
                 {OP_STORE_VAR, 1},
                 {OP_DEC_VAR, 1},
                 {OP_END, 0}});
    EXPECT_EQ(m.GetVariable(0), INT_MIN);
    EXPECT_EQ(m.GetVariable(1), INT_MAX);

    // Each load starts with fresh variables.
    RunToEnd(m, {{OP_END, 0}});
    EXPECT_EQ(m.GetVariable(0), 0);
}

TEST(DecodeTest, OutOfRangeVariablesAndRegistersDoNothing) {
    RecordingMachine m;
    // Variable numbers outside 0..99 and registers other than 0 and 1 change nothing.
    RunToEnd(m, {{OP_LOAD, 5},
                 {OP_STORE_VAR, 100},
                 {OP_STORE_VAR, -1},
                 {OP_INC_VAR, 100},
                 {OP_DEC_VAR, INT_MIN},
                 {OP_PUSH, 0},
                 {OP_POP, 2},   // nothing popped
                 {OP_POP, -1},  //
                 {OP_LOAD_VAR, 7},
                 {OP_LOAD, 1000},
                 {OP_LOAD_VAR, 0},  // A names no variable: A stays
                 {OP_END, 0}});
    EXPECT_EQ(m.GetRegA(), 1000);
    // The value from OP_PUSH is still there, because a pop into a register that does not exist is
    // refused before the stack is touched. If the value were taken first and then dropped, the
    // depth would be 0.
    EXPECT_EQ(m.GetValueDepth(), 1u);
    for (int i = 0; i < SCRIPT_VARIABLES; ++i)
        EXPECT_EQ(m.GetVariable(i), 0);
}

TEST(DecodeTest, ValueStackIsLastInFirstOut) {
    RecordingMachine m;
    RunToEnd(m, {{OP_LOAD, 1},
                 {OP_PUSH, 0},
                 {OP_LOAD, 2},
                 {OP_PUSH, 0},
                 {OP_POP, 1},  // B := 2
                 {OP_POP, 0},  // A := 1
                 {OP_END, 0}});
    EXPECT_EQ(m.GetRegA(), 1);
    EXPECT_EQ(m.GetRegB(), 2);
    // Popping an empty stack yields 0.
    EXPECT_EQ(RunToEnd(m, {{OP_LOAD, 5}, {OP_POP, 0}, {OP_END, 0}}), 0);
}

TEST(DecodeTest, SystemCallPassesArgumentsInPushOrder) {
    RecordingMachine m;
    m.answer = 77;
    // Four arguments are pushed, 99, 10, 1 and 5, and the call asks for three. It takes the
    // topmost three but hands them over in push order, as 10, 1, 5, and leaves 99 for a later
    // call. An argument tagged as a string carries an index into the string table: 1 gives "one",
    // while 5 is past the two strings and gives an empty text but still counts as a string.
    ASSERT_TRUE(m.LoadString(Image({{OP_LOAD, 99},
                                    {OP_PUSH_ARG, 0},  // left on the stack by the call below
                                    {OP_LOAD, 10},
                                    {OP_PUSH_ARG, 0},
                                    {OP_LOAD, 1},
                                    {OP_PUSH_ARG, SCRIPT_TAG_STRING},
                                    {OP_LOAD, 5},
                                    {OP_PUSH_ARG, SCRIPT_TAG_STRING},  // no such string
                                    {OP_CALL, Packed(123, 3)},
                                    {OP_STORE_VAR, 0},
                                    {OP_END, 0}},
                                   {"zero", "one"})));
    EXPECT_EQ(m.Run(), 1);
    ASSERT_EQ(m.calls.size(), 1u);
    const CallRecord& r = m.calls[0];
    EXPECT_EQ(r.id, 123);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.values, (std::vector<int>{10, 1, 5}));
    EXPECT_EQ(r.texts, (std::vector<std::string>{"", "one", ""}));
    EXPECT_EQ(r.isString, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(m.GetArgDepth(), 1u);
    // Run stops right after the call, so the answer is already in A but OP_STORE_VAR has not been
    // executed. The second Run stores it in variable 0 and reaches the end.
    EXPECT_EQ(m.GetRegA(), 77);
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.GetVariable(0), 77);
    // The arguments of the last call stay readable, the rest are 0.
    EXPECT_EQ(m.GetArgValue(0), 10);
    EXPECT_EQ(m.GetArgValue(3), 0);
    EXPECT_FALSE(m.IsStringArg(3));
    EXPECT_FALSE(m.IsStringArg(-1));
    EXPECT_FALSE(m.IsStringArg(SCRIPT_MAX_ARGS));
}

// Both halves of the packed argument are at their upper limit. The id 0xFFFF must come back as
// 65535, not as -1 from a signed 16-bit read, and 32 is the largest accepted count, since the next
// test sees 33 refused. The last argument is 31 * 3 = 93.
TEST(DecodeTest, CallWithThirtyTwoArgumentsAndTheLargestId) {
    std::vector<ScriptCommand> program;
    for (int i = 0; i < 32; ++i) {
        program.push_back({OP_LOAD, i * 3});
        program.push_back({OP_PUSH_ARG, 0});
    }
    program.push_back({OP_CALL, Packed(0xFFFF, 32)});
    program.push_back({OP_END, 0});
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image(program)));
    EXPECT_EQ(m.Run(), 1);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].id, 0xFFFF);
    ASSERT_EQ(m.calls[0].values.size(), 32u);
    EXPECT_EQ(m.calls[0].values[31], 93);
    EXPECT_EQ(m.GetArgDepth(), 0u);
}

TEST(DecodeTest, OversizedCallsAreRefused) {
    // 33 arguments pushed, 33 asked for: refused; 2 asked with 1 pushed: refused.
    std::vector<ScriptCommand> program;
    for (int i = 0; i < 33; ++i)
        program.push_back({OP_PUSH_ARG, 0});
    // A is made nonzero so that the effect of the refusal is visible: without it variable 0 would
    // receive 5, and a call that went through would store the answer 9. A refused call is no stop
    // for Run either, which goes on to the end and returns 0.
    program.push_back({OP_LOAD, 5});
    program.push_back({OP_CALL, Packed(1, 33)});
    program.push_back({OP_STORE_VAR, 0});
    program.push_back({OP_END, 0});
    RecordingMachine m;
    m.answer = 9;
    ASSERT_TRUE(m.LoadString(Image(program)));
    EXPECT_EQ(m.Run(), 0);
    EXPECT_TRUE(m.calls.empty());
    EXPECT_EQ(m.GetArgDepth(), 33u);  // nothing popped
    EXPECT_EQ(m.GetVariable(0), 0);   // A := 0

    // One argument is on the stack. Asking for 2 and for 0xFFFF is refused without popping it, so
    // the third call, which asks for 1, still finds its argument. Run passes over both refusals
    // and stops at the call with id 3.
    ASSERT_TRUE(m.LoadString(Image({{OP_PUSH_ARG, 0},
                                    {OP_CALL, Packed(1, 2)},
                                    {OP_CALL, Packed(2, 0xFFFF)},
                                    {OP_CALL, Packed(3, 1)},
                                    {OP_END, 0}})));
    EXPECT_EQ(m.Run(), 1);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].id, 3);
}

TEST(DecodeTest, CallAsLastCommandEndsAndMarksItsBlock) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_BLOCK, 0}, {OP_CALL, Packed(4, 0)}})));
    EXPECT_EQ(m.Step(), CDecode::STEP_NEXT);
    EXPECT_FALSE(m.IsBlockRead(0));
    // The call is made, yet Step reports the end instead of STEP_CALL, because no command follows
    // it. Reaching the end also marks the current block as read, which had not happened after the
    // first step.
    EXPECT_EQ(m.Step(), CDecode::STEP_END);
    EXPECT_EQ(m.calls.size(), 1u);
    EXPECT_TRUE(m.IsBlockRead(0));
    // pc stands past the program: further steps end at once.
    EXPECT_EQ(m.GetPc(), 2);
    EXPECT_EQ(m.Step(), CDecode::STEP_END);
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.calls.size(), 1u);
}

TEST(DecodeTest, EndStopsTheRunAndLeavesPcAfterIt) {
    RecordingMachine m;
    ASSERT_TRUE(
        m.LoadString(Image({{OP_LOAD, 1}, {OP_END, 0}, {OP_LOAD, 2}, {OP_CALL, Packed(8, 0)}, {OP_END, 0}})));
    EXPECT_EQ(m.Run(), 0);
    // The position is one past OP_END at index 1, not on it. That lets the next Run load 2 and
    // make the call; if the position stayed on OP_END, each later Run would end at once.
    EXPECT_EQ(m.GetPc(), 2);
    EXPECT_EQ(m.GetRegA(), 1);
    EXPECT_EQ(m.Run(), 1);  // the runner may go on after it
    EXPECT_EQ(m.calls.size(), 1u);
}

TEST(DecodeTest, EmptyMachineEnds) {
    RecordingMachine m;
    EXPECT_FALSE(m.IsLoaded());
    EXPECT_EQ(m.Step(), CDecode::STEP_END);
    EXPECT_EQ(m.Run(), 0);
    EXPECT_FALSE(m.SeekEntry(0));
    EXPECT_FALSE(m.SeekBlock(0));
    // The buffer starts with text so that a failed GetString can be seen to leave it untouched,
    // without even writing a terminator.
    char buffer[4] = "abc";
    EXPECT_FALSE(m.GetString(0, buffer, 4));
    EXPECT_STREQ(buffer, "abc");
}

// A is 0 after a load, so an expected 0 means that the OP_LOAD between the jump and its label was
// passed over.
struct JumpCase {
    const char* what;
    std::vector<ScriptCommand> program;
    int expected;  // A at the end
};

TEST(DecodeTest, JumpsFindTheirLabels) {
    // The upper 16 bits of a label number are its group, and a lower half of 0xFFFF makes it the
    // end label of that group. OP_SKIP stops at its own label or its group's end label, whichever
    // comes first. A skip to 0x00020001 can therefore stop at 0x0002FFFF but passes over
    // 0x0003FFFF, which belongs to group 3.
    const int end = 0x00020000 | 0xFFFF;  // common end label of the jumps of group 2
    // OP_SKIP looks only ahead of itself, while OP_GOTO_A can go back, which the counting case
    // uses as a loop. Variable 0 becomes 1, then 2, and OP_NE against 3 gives 1, so the
    // conditional skip is not taken and the goto repeats the loop. At 3 OP_NE gives 0, the skip
    // leaves for label B, and A is loaded with 3. The label kinds are separate: a skip for B with
    // only a D label of the same number finds nothing and goes on.
    const JumpCase cases[] = {
        {"skip to its label", {{OP_SKIP, 5}, {OP_LOAD, 1}, {OP_LABEL, 5}, {OP_END, 0}}, 0},
        {"skip ignores labels before it",
         {{OP_LABEL, 5}, {OP_LOAD, 3}, {OP_SKIP, 5}, {OP_LOAD, 1}, {OP_END, 0}},
         1},
        {"skip to the group's end label when it comes first",
         {{OP_SKIP, 0x00020001},
          {OP_LOAD, 1},
          {OP_LABEL, end},
          {OP_LOAD, 2},
          {OP_LABEL, 0x00020001},
          {OP_END, 0}},
         2},
        {"skip to its own label when it comes first",
         {{OP_SKIP, 0x00020001}, {OP_LABEL, 0x00020001}, {OP_LOAD, 2}, {OP_LABEL, end}, {OP_END, 0}},
         2},
        {"another group's end label is no target",
         {{OP_SKIP, 0x00020001}, {OP_LABEL, 0x0003FFFF}, {OP_LOAD, 4}, {OP_LABEL, 0x00020001}, {OP_END, 0}},
         0},
        {"missing label: go on with the next command", {{OP_SKIP, 9}, {OP_LOAD, 1}, {OP_END, 0}}, 1},
        {"skip if zero taken", {{OP_SKIP_IF_ZERO, 5}, {OP_LOAD, 1}, {OP_LABEL, 5}, {OP_END, 0}}, 0},
        {"skip if zero not taken",
         {{OP_LOAD, 3}, {OP_SKIP_IF_ZERO, 5}, {OP_LOAD, 1}, {OP_LABEL, 5}, {OP_END, 0}},
         1},
        {"goto A backwards: count to three",
         {{OP_LABEL_A, 1},
          {OP_INC_VAR, 0},
          {OP_LOAD, 0},
          {OP_LOAD_VAR, 0},  // A := variables[0]
          {OP_PUSH, 0},
          {OP_POP, 1},
          {OP_LOAD, 3},
          {OP_NE, 0},
          {OP_SKIP_B_IF_ZERO, 1},
          {OP_GOTO_A, 1},
          {OP_LABEL_B, 1},
          {OP_LOAD, 0},
          {OP_LOAD_VAR, 0},
          {OP_END, 0}},
         3},
        {"goto C finds the first label in the file",
         {{OP_LOAD, 1},
          {OP_GOTO_C, 4},
          {OP_END, 0},
          {OP_LABEL_C, 4},
          {OP_LOAD, 2},
          {OP_END, 0},
          {OP_LABEL_C, 4},
          {OP_LOAD, 3},
          {OP_END, 0}},
         2},
        {"goto E forwards", {{OP_GOTO_E, 2}, {OP_LOAD, 1}, {OP_LABEL_E, 2}, {OP_END, 0}}, 0},
        {"goto with a missing label goes on", {{OP_GOTO_A, 2}, {OP_LOAD, 6}, {OP_END, 0}}, 6},
        {"skip D if zero", {{OP_SKIP_D_IF_ZERO, 3}, {OP_LOAD, 1}, {OP_LABEL_D, 3}, {OP_END, 0}}, 0},
        {"skip D not taken",
         {{OP_LOAD, 8}, {OP_SKIP_D_IF_ZERO, 3}, {OP_LOAD, 1}, {OP_LABEL_D, 3}, {OP_END, 0}},
         1},
        {"skip B wants a B label", {{OP_SKIP_B_IF_ZERO, 3}, {OP_LOAD, 1}, {OP_LABEL_D, 3}, {OP_END, 0}}, 1},
    };
    for (const JumpCase& c : cases) {
        RecordingMachine m;
        EXPECT_EQ(RunToEnd(m, c.program), c.expected) << c.what;
    }
}

TEST(DecodeTest, JumpTargetLabelExecutesNext) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_NOP, 0}, {OP_LABEL_A, 1}, {OP_GOTO_A, 1}, {OP_END, 0}})));
    EXPECT_EQ(m.Step(), CDecode::STEP_NEXT);
    EXPECT_EQ(m.Step(), CDecode::STEP_NEXT);
    EXPECT_EQ(m.Step(), CDecode::STEP_NEXT);
    // The goto stands at index 2 and its label at index 1. The position after the jump is the
    // label itself, not the command behind it.
    EXPECT_EQ(m.GetPc(), 1);
    // A backward jump to the first command.
    ASSERT_TRUE(m.LoadString(Image({{OP_LABEL_C, 0}, {OP_GOTO_C, 0}})));
    m.Step();
    EXPECT_EQ(m.Step(), CDecode::STEP_NEXT);
    // Index 0 is a valid target, so a search must not use 0 to mean that the label was not found.
    EXPECT_EQ(m.GetPc(), 0);
}

TEST(DecodeTest, BlocksMarkReadWhenLeft) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_NOP, 0},
                                    {OP_BLOCK, 0},
                                    {OP_CALL, Packed(1, 0)},
                                    {OP_BLOCK, 1},
                                    {OP_CALL, Packed(2, 0)},
                                    {OP_BLOCK, 3},
                                    {OP_NOP, 0}})));
    // The count is the number of the last block command plus one, here 3 + 1 = 4. Block 2 has no
    // command of its own but still takes a place in the table, and its flag stays 0.
    EXPECT_EQ(m.GetBlockCount(), 4);
    EXPECT_EQ(m.GetCurrentBlock(), -1);
    EXPECT_EQ(m.Run(), 1);
    EXPECT_EQ(m.GetCurrentBlock(), 0);
    EXPECT_FALSE(m.IsBlockRead(0));
    EXPECT_EQ(m.Run(), 1);
    EXPECT_TRUE(m.IsBlockRead(0));
    EXPECT_FALSE(m.IsBlockRead(1));
    // This run starts after the second call. OP_BLOCK 3 leaves block 1 and marks it read, then the
    // end of the program marks block 3, the one it was in.
    EXPECT_EQ(m.Run(), 0);
    EXPECT_TRUE(m.IsBlockRead(1));
    EXPECT_FALSE(m.IsBlockRead(2));
    EXPECT_TRUE(m.IsBlockRead(3));  // reached the end inside it

    int flags[4] = {9, 9, 9, 9};
    // The return value is in bytes, not flags: 4 blocks of one int each make 16. The array is
    // filled with 9 first, so that a flag that was not written would show.
    EXPECT_EQ(m.SaveReadFlags(flags), 16);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 1);
}

TEST(DecodeTest, ScriptWithoutBlocksHasOneUnreadBlock) {
    RecordingMachine m;
    // Reaching the end marks the current block as read, but without a block command none is
    // current, so the single flag stays 0.
    RunToEnd(m, {{OP_LOAD, 1}, {OP_NOP, 0}});
    EXPECT_EQ(m.GetBlockCount(), 1);
    EXPECT_FALSE(m.IsBlockRead(0));
    int flag = 5;
    EXPECT_EQ(m.SaveReadFlags(&flag), 4);
    EXPECT_EQ(flag, 0);
}

TEST(DecodeTest, BlockNumbersOutsideTheTableDoNothing) {
    RecordingMachine m;
    // The last block command says 2 blocks; the earlier ones name blocks 7 and -1.
    ASSERT_TRUE(m.LoadString(
        Image({{OP_BLOCK, 0}, {OP_BLOCK, 7}, {OP_BLOCK, -1}, {OP_NOP, 0}, {OP_BLOCK, 1}, {OP_NOP, 0}})));
    EXPECT_EQ(m.GetBlockCount(), 2);
    m.Step();
    m.Step();
    EXPECT_EQ(m.GetCurrentBlock(), 0);
    m.Step();
    // The steps over blocks 7 and -1 do not count as leaving block 0: it stays current and unread.
    // It is marked only when the valid OP_BLOCK 1 is executed, and block 1 is marked at the end.
    EXPECT_EQ(m.GetCurrentBlock(), 0);
    EXPECT_FALSE(m.IsBlockRead(0));
    EXPECT_EQ(m.Run(), 0);
    EXPECT_TRUE(m.IsBlockRead(0));
    EXPECT_TRUE(m.IsBlockRead(1));
    EXPECT_FALSE(m.SeekBlock(7));
    EXPECT_FALSE(m.SeekBlock(-1));
}

TEST(DecodeTest, SeekEntryAndBlock) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_ENTRY, 1},
                                    {OP_BLOCK, 0},
                                    {OP_LOAD, 10},
                                    {OP_END, 0},
                                    {OP_ENTRY, 2},
                                    {OP_BLOCK, 1},
                                    {OP_LOAD, 20},
                                    {OP_STORE_VAR, 2},
                                    {OP_CALL, Packed(3, 0)},
                                    {OP_ENTRY, 2},
                                    {OP_END, 0}})));
    EXPECT_TRUE(m.SeekEntry(2));
    // Entry 2 occurs at indexes 4 and 9, and the search takes the first. The failed search for
    // entry 3 below leaves the position where it was.
    EXPECT_EQ(m.GetPc(), 4);
    EXPECT_FALSE(m.SeekEntry(3));
    EXPECT_EQ(m.GetPc(), 4);
    EXPECT_EQ(m.Run(), 1);
    EXPECT_EQ(m.GetVariable(2), 20);
    EXPECT_EQ(m.GetCurrentBlock(), 1);

    // Back into block 0: the block command marks block 0 itself read before it becomes current again.
    EXPECT_TRUE(m.SeekBlock(0));
    // SeekBlock puts the position on the block command itself, at index 1, and makes block 0
    // current straight away. The next step executes that command, which marks the current block as
    // left, and that is already block 0. This is why block 0 becomes read although the script has
    // not gone through it.
    EXPECT_EQ(m.GetPc(), 1);
    EXPECT_EQ(m.GetCurrentBlock(), 0);
    EXPECT_FALSE(m.IsBlockRead(0));
    EXPECT_FALSE(m.IsBlockRead(1));  // left by the seek, not by the script
    m.Step();
    EXPECT_TRUE(m.IsBlockRead(0));
    EXPECT_EQ(m.GetCurrentBlock(), 0);
    EXPECT_FALSE(m.SeekBlock(2));
    EXPECT_EQ(m.GetCurrentBlock(), 0);
}

TEST(DecodeTest, ReadFlagsRoundTrip) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_BLOCK, 0}, {OP_BLOCK, 1}, {OP_BLOCK, 2}})));
    const int more[5] = {1, 0, 1, 1, 1};
    EXPECT_TRUE(m.LoadReadFlags(more, 5));  // only the first three are taken
    int out[5] = {7, 7, 7, 7, 7};
    // Three blocks of 4 bytes make 12. The fourth element keeps its 7, so the machine writes no
    // more flags than it has blocks, even though five were offered when loading.
    EXPECT_EQ(m.SaveReadFlags(out), 12);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 7);
    const int fewer[2] = {0, 0};
    // Fewer flags than blocks are refused as a whole. Block 0 stays read, although the first of
    // the two offered flags is 0, so nothing is copied before the count is checked.
    EXPECT_FALSE(m.LoadReadFlags(fewer, 2));
    EXPECT_TRUE(m.IsBlockRead(0));
    EXPECT_FALSE(m.LoadReadFlags(nullptr, 3));
}

TEST(DecodeTest, GetStringCopiesOrCuts) {
    RecordingMachine m;
    // "ab" then a double-byte character whose trail byte is a backslash.
    ASSERT_TRUE(m.LoadString(Image({{OP_END, 0}}, {"abcd", "", "ab\x95\x5C"})));
    EXPECT_EQ(m.GetStringCount(), 3);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(m.GetString(0, buffer, 5));  // exactly size - 1 characters: whole
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_TRUE(m.GetString(0, buffer, 4));  // one longer: cut
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(m.GetString(1, buffer, 8));
    EXPECT_STREQ(buffer, "");
    // A size of 4 leaves room for three bytes and the terminator. The third byte would be the lead
    // byte 0x95 without its trail byte, so the copy stops after "ab". With size 5 all four bytes
    // fit.
    EXPECT_TRUE(m.GetString(2, buffer, 4));  // never half a character
    EXPECT_STREQ(buffer, "ab");
    EXPECT_TRUE(m.GetString(2, buffer, 5));
    EXPECT_STREQ(buffer, "ab\x95\x5C");
    std::strcpy(buffer, "keep");
    EXPECT_FALSE(m.GetString(3, buffer, 8));
    EXPECT_FALSE(m.GetString(-1, buffer, 8));
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(m.GetString(3), nullptr);
}

TEST(DecodeTest, TruncatedOrInconsistentFilesFailToLoad) {
    // The image is a 4-byte command count, 8 bytes for each command, a 4-byte string count and the
    // strings with their terminators. Three commands end at byte 4 + 8 * 3 = 28, which is where
    // the cut without a string count is made.
    const std::string good = Image({{OP_BLOCK, 0}, {OP_LOAD, 1}, {OP_END, 0}}, {"one", "two"});
    struct Case {
        const char* what;
        std::string image;
    };
    std::string negativeCount = good;
    // Counts are little-endian, so byte 3 is the highest one and 0xFF there makes the count
    // negative. Setting byte 2 to 1 below gives 0x00010003, or 65539 commands, far more than the
    // image holds.
    negativeCount[3] = '\xFF';
    std::string hugeCount = good;
    hugeCount[2] = '\x01';
    std::string hugeStrings = Image({{OP_END, 0}});
    // Without strings the image ends with its string count, so its bytes are reached from the
    // back. The second last byte set to 1 makes 65536 strings; the last byte set to 0x80 makes the
    // count negative.
    hugeStrings[hugeStrings.size() - 2] = '\x01';
    std::string negativeStrings = Image({{OP_END, 0}});
    negativeStrings[negativeStrings.size() - 1] = '\x80';
    const Case cases[] = {
        {"empty", ""},
        {"short count", std::string("\x01\x00", 2)},
        {"negative command count", negativeCount},
        {"command count past the end", hugeCount},
        {"cut inside the commands", good.substr(0, 4 + 8 * 2 + 3)},
        {"no string count", good.substr(0, 4 + 8 * 3)},
        {"string count past the end", hugeStrings},
        {"negative string count", negativeStrings},
        {"last string without terminator", good.substr(0, good.size() - 1)},
        {"last block negative", Image({{OP_BLOCK, -1}})},
        {"last block too large", Image({{OP_BLOCK, 0x7FFFFFFF}})},
    };
    for (const Case& c : cases) {
        RecordingMachine m;
        // A valid file is loaded first, so the checks after the failure show that the old program
        // is gone, and not only that the new one was refused.
        ASSERT_TRUE(m.LoadString(good));
        EXPECT_FALSE(m.LoadString(c.image)) << c.what;
        EXPECT_FALSE(m.IsLoaded()) << c.what;
        EXPECT_EQ(m.GetBlockCount(), 0) << c.what;
        EXPECT_EQ(m.GetStringCount(), 0) << c.what;
        EXPECT_EQ(m.Run(), 0) << c.what;
    }
    RecordingMachine m;
    // The length is given because the literal contains a zero byte, at which the constructor
    // without a length would stop.
    EXPECT_TRUE(m.LoadString(good + std::string("trailing\0bytes", 14)));  // ignored
    EXPECT_EQ(m.GetStringCount(), 2);
    EXPECT_TRUE(m.LoadString(Image({}, {})));  // a file without commands loads, and ends at once
    EXPECT_EQ(m.Run(), 0);
}

TEST(DecodeTest, LoadResetsTheMachine) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_LOAD, 3},
                                    {OP_PUSH, 0},
                                    {OP_PUSH_ARG, 0},
                                    {OP_STORE_VAR, 4},
                                    {OP_BLOCK, 0},
                                    {OP_CALL, Packed(1, 0)},
                                    {OP_END, 0}})));
    // The run stops at the call with a value on each stack, variable 4 set to 3 and block 0
    // current. These leftovers give the checks after the second load something to find if a field
    // were not reset.
    EXPECT_EQ(m.Run(), 1);
    ASSERT_TRUE(m.LoadString(Image({{OP_END, 0}})));
    EXPECT_EQ(m.GetRegA(), 0);
    EXPECT_EQ(m.GetRegB(), 0);
    EXPECT_EQ(m.GetPc(), 0);
    EXPECT_EQ(m.GetCurrentBlock(), -1);
    EXPECT_EQ(m.GetValueDepth(), 0u);
    EXPECT_EQ(m.GetArgDepth(), 0u);
    EXPECT_EQ(m.GetVariable(4), 0);
    EXPECT_FALSE(m.IsBlockRead(0));
}

TEST(DecodeTest, StacksAreBounded) {
    // An endless pushing loop cannot grow the stacks without limit.
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_LABEL_A, 0}, {OP_PUSH, 0}, {OP_PUSH_ARG, 0}, {OP_GOTO_A, 0}})));
    // One round of the loop is four commands and pushes once on each stack. The steps make
    // SCRIPT_MAX_STACK + 10 rounds, ten pushes more than fit. The extra values are dropped and the
    // program goes on.
    for (int i = 0; i < 4 * (SCRIPT_MAX_STACK + 10); ++i)
        m.Step();
    EXPECT_EQ(m.GetValueDepth(), static_cast<size_t>(SCRIPT_MAX_STACK));
    EXPECT_EQ(m.GetArgDepth(), static_cast<size_t>(SCRIPT_MAX_STACK));
}

TEST(DecodeTest, CommandThatMovesTheMachineKeepsItsPosition) {
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_CALL, Packed(182, 0)},  // jumps to entry 5
                                    {OP_LOAD, 1},
                                    {OP_END, 0},
                                    {OP_ENTRY, 5},
                                    {OP_LOAD, 2},
                                    {OP_END, 0}})));
    // The hook runs inside the system call, so it moves the machine while Step is still executing
    // the command. Step must not advance the position after the call returns, or the command at
    // the target would be passed over.
    m.hook = [&m](int) { return m.SeekEntry(5) ? 0 : -1; };
    EXPECT_EQ(m.Step(), CDecode::STEP_CALL);
    EXPECT_EQ(m.GetPc(), 3);  // the entry itself is next
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.GetRegA(), 2);

    // A command that loads another file: that file starts at its first command.
    const std::string other = Image({{OP_LOAD, 30}, {OP_END, 0}});
    ASSERT_TRUE(m.LoadString(Image({{OP_CALL, Packed(180, 0)}, {OP_LOAD, 1}, {OP_END, 0}})));
    m.hook = [&m, &other](int) { return m.LoadString(other) ? 0 : -1; };
    EXPECT_EQ(m.Run(), 1);
    // The call succeeded, so Run returns 1, but the position already belongs to the new file. One
    // added after the call would pass over its OP_LOAD, and A would not become 30.
    EXPECT_EQ(m.GetPc(), 0);
    m.hook = nullptr;
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.GetRegA(), 30);

    // A command that fails to load another file leaves the machine empty.
    ASSERT_TRUE(m.LoadString(Image({{OP_CALL, Packed(180, 0)}, {OP_LOAD, 1}, {OP_END, 0}})));
    m.hook = [&m](int) { return m.LoadString("") ? 1 : 0; };
    // The failed load leaves no program to go on with, so the step reports the end, although a
    // system call was made.
    EXPECT_EQ(m.Step(), CDecode::STEP_END);
    EXPECT_EQ(m.Run(), 0);
}

TEST(DecodeTest, NestedRunInsideACommandContinuesAfterIt) {
    // A return: the command seeks the caller's block and passes over the calling command with a
    // nested run; the machine then goes on right after that call.
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_BLOCK, 0},
                                    {OP_CALL, Packed(184, 0)},  // the call
                                    {OP_LOAD, 7},
                                    {OP_STORE_VAR, 1},
                                    {OP_END, 0},
                                    {OP_ENTRY, 9},
                                    {OP_BLOCK, 1},
                                    {OP_CALL, Packed(185, 0)},  // the return
                                    {OP_END, 0}})));
    bool locked = false;
    m.hook = [&](int id) {
        // While the nested run is active the hook does nothing. Otherwise call 184, met again on
        // the way, would jump to entry 9 a second time.
        if (locked) return 0;
        if (id == 184) {
            m.SeekEntry(9);
        } else if (id == 185) {
            m.SeekBlock(0);
            locked = true;
            m.Run();
            locked = false;
        }
        return 0;
    };
    EXPECT_EQ(m.Run(), 1);  // the call
    // OP_BLOCK 1 marks block 0 as read, then call 185 seeks back to index 0. The nested run
    // executes OP_BLOCK 0 and the inert call 184 and stops at index 2. The outer run keeps that
    // position and returns 1 for its own call. Block 1 stays unread because a seek left it, not a
    // block command.
    EXPECT_EQ(m.Run(), 1);  // the return
    EXPECT_EQ(m.GetPc(), 2);
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.GetVariable(1), 7);
    EXPECT_TRUE(m.IsBlockRead(0));
    EXPECT_FALSE(m.IsBlockRead(1));
}

// A loop without system calls never reaches a call or the end: Run stops once its work reaches the
// limit and a later Run goes on where it stopped. A jump weighs the instructions it searches, so a loop
// that jumps over a long file spends its work in fewer rounds.
TEST(DecodeTest, RunPausesALoopWithoutCallsAtItsWorkLimit) {
    struct Case {
        const char* name;
        int padding;  // instructions before the loop's label, which its jump searches each round
    };
    const Case cases[] = {{"short loop", 0}, {"loop at the end of a long file", 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptCommand> program(static_cast<size_t>(c.padding), ScriptCommand{OP_NOP, 0});
        program.push_back({OP_LABEL_A, 1});
        program.push_back({OP_INC_VAR, 0});
        program.push_back({OP_GOTO_A, 1});
        RecordingMachine m;
        ASSERT_TRUE(m.LoadString(Image(program)));
        // One round: the label, the increment, and the jump with its search from the file's start.
        const uint64_t round = 3 + static_cast<uint64_t>(c.padding);
        const uint64_t start = m.GetWork();
        int rounds = 0;
        for (int run = 1; run <= 3; ++run) {
            const uint64_t limit = m.GetWork() + 100000;
            EXPECT_EQ(m.Run(limit), CDecode::RUN_PAUSED);
            EXPECT_GE(m.GetWork(), limit);
            // The limit is compared between instructions, so a run can pass it by part of the last
            // one. The dearest instruction is the jump with its search, which costs less than a
            // whole round.
            EXPECT_LT(m.GetWork(), limit + round);
            // The loop went on from where the last run stopped.
            EXPECT_GE(m.GetPc(), c.padding);
            EXPECT_GT(m.GetVariable(0), rounds);
            rounds = m.GetVariable(0);
        }
        // The padding itself is executed once, before the first round, and costs 5000, nearly one
        // round of 5003. The tolerance of 1 covers this and the round that is unfinished when the
        // last run stops.
        EXPECT_NEAR(static_cast<double>(rounds), static_cast<double>((m.GetWork() - start) / round), 1.0);
        EXPECT_TRUE(m.calls.empty());
    }
    // A limit already reached still runs one instruction.
    RecordingMachine m;
    ASSERT_TRUE(m.LoadString(Image({{OP_LABEL_A, 1}, {OP_GOTO_A, 1}})));
    const uint64_t before = m.GetWork();
    // The limit 0 is not above the work already done, yet the label is executed and counted. A
    // caller that keeps passing a spent limit therefore still makes progress.
    EXPECT_EQ(m.Run(0), CDecode::RUN_PAUSED);
    EXPECT_EQ(m.GetWork(), before + 1);
}

}  // namespace
