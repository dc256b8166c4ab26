/*
 * Checks the script assembler from its text form down to the running machine. Source text becomes
 * a Program of commands and strings, which is compared directly, encoded to bytes, taken apart
 * again, or loaded into a CDecode subclass that executes it. The same bytes also go back through
 * the disassembler and decoder, which must reproduce them exactly. Deliberately broken encodings
 * must be refused by the machine and the decoder alike. The last test repeats the round trip
 * through the built command line tool and its exit codes.
 */
#include "tools/script/script_asm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/script/decode.h"
#include "platform/codepage.h"
#include "tests/support/test_support.h"

namespace {

using scriptasm::Program;

// Assembles source that must be valid. A failure is recorded with the message and the source, but
// the test goes on with whatever the program holds, so callers check sizes before they index.
Program Asm(const std::string& source) {
    Program p;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, p, &error)) << error << "\n" << source;
    return p;
}

// The counterpart for source that must be refused; it returns the message for the caller to
// search.
std::string AsmError(const std::string& source) {
    Program p;
    std::string error;
    EXPECT_FALSE(scriptasm::Assemble(source, p, &error)) << source;
    return error;
}

// A machine that records its system calls and answers each with id + 1000.
class Machine : public CDecode {
public:
    // Every id is kept in order, but only the last call's arguments. They are copied, so a test
    // can look at them after the run.
    int Command(int id, const ScriptArgs* args) override {
        ids.push_back(id);
        last = *args;
        // The machine puts this answer in register A, so call 12 leaves 1012 there.
        return id + 1000;
    }
    // The encoded image is a member, so it lives as long as the machine does and a test can pass
    // the very same bytes to the decoder afterwards.
    bool LoadProgram(const Program& p, scriptasm::Fault fault = scriptasm::FAULT_NONE) {
        bytes = scriptasm::Encode(p, fault);
        return LoadImage(bytes.data(), bytes.size());
    }
    std::vector<int> ids;
    ScriptArgs last{};
    std::vector<uint8_t> bytes;
};

TEST(ScriptAsmTest, EveryMnemonicAndTheRawForms) {
    for (int op = 0; op < OP_COUNT; ++op) {
        const char* name = scriptasm::Mnemonic(op);
        ASSERT_NE(name, nullptr) << op;
        // The call mnemonic takes an id and a list of arguments and expands to several commands,
        // so it has a test of its own.
        if (op == OP_CALL) continue;
        // Each mnemonic is tried with and without an operand. The argument of the bare form is not
        // compared, because a bare block numbers itself and would give 4 after block 3.
        Program p = Asm(std::string(name) + " 3\n" + name + "\n");
        ASSERT_EQ(p.commands.size(), 2u) << name;
        EXPECT_EQ(p.commands[0].opcode, op) << name;
        EXPECT_EQ(p.commands[0].arg, 3) << name;
        EXPECT_EQ(p.commands[1].opcode, op) << name;
    }
    EXPECT_EQ(scriptasm::Mnemonic(OP_COUNT), nullptr);
    // Raw forms accept any opcode, even -1 and 41, and mnemonics in capitals. Unsigned hex up to
    // 0xFFFFFFFF wraps to the signed argument, so that value reads as -1.
    Program p = Asm("op 41 -7\nop -1 0x7FFFFFFF\nsys 205 3\nOP 7 0xFFFFFFFF\nLOAD -2147483648\n");
    ASSERT_EQ(p.commands.size(), 5u);
    EXPECT_EQ(p.commands[0].opcode, 41);
    EXPECT_EQ(p.commands[0].arg, -7);
    EXPECT_EQ(p.commands[1].opcode, -1);
    EXPECT_EQ(p.commands[1].arg, 0x7FFFFFFF);
    EXPECT_EQ(p.commands[2].opcode, OP_CALL);
    // A packed call holds the argument count in the high 16 bits and the id in the low 16: 3 and
    // 205 give 196813.
    EXPECT_EQ(p.commands[2].arg, 3 << 16 | 205);
    EXPECT_EQ(p.commands[3].arg, -1);
    EXPECT_EQ(p.commands[4].arg, INT32_MIN);
}

// Each argument becomes a load and a push_arg. The push's own argument is 1 for a string, whose
// load carries the string's index, and 0 for a plain number.
TEST(ScriptAsmTest, CallExpandsToPushesAndThePackedCall) {
    Program p = Asm("call 12 \"movie.mpg\", 100, -1\ncall 34\n");
    const std::vector<ScriptCommand> expected = {
        {OP_LOAD, 0},  {OP_PUSH_ARG, 1}, {OP_LOAD, 100},          {OP_PUSH_ARG, 0},
        {OP_LOAD, -1}, {OP_PUSH_ARG, 0}, {OP_CALL, 3 << 16 | 12}, {OP_CALL, 34},
    };
    ASSERT_EQ(p.commands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.commands[i].opcode, expected[i].opcode) << i;
        EXPECT_EQ(p.commands[i].arg, expected[i].arg) << i;
    }
    ASSERT_EQ(p.strings.size(), 1u);
    EXPECT_EQ(p.strings[0], "movie.mpg");

    // Through the machine: the dispatcher sees the values and the text.
    Machine m;
    ASSERT_TRUE(m.LoadProgram(p));
    // Run comes back after the first system call: call 34 also stands in the program, yet only 12
    // has been recorded.
    EXPECT_EQ(m.Run(), 1);
    EXPECT_EQ(m.ids, std::vector<int>{12});
    EXPECT_EQ(m.last.count, 3);
    EXPECT_STREQ(m.last.text[0], "movie.mpg");
    // A number pushed with 0 has no text, only a value.
    EXPECT_EQ(m.last.text[1], nullptr);
    EXPECT_EQ(m.last.value[1], 100);
    EXPECT_EQ(m.last.value[2], -1);
    EXPECT_EQ(m.GetRegA(), 1012);
}

TEST(ScriptAsmTest, StringsAreConvertedToTheCodePage) {
    // "ge-mu" in UTF-8, a raw byte pair, and escapes.
    Program p =
        Asm(".string \"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\"\n"
            ".string \"\\x95\\x5C\\\\ \\\"q\\\" \\n\\t\"\n"
            "load \"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\"\n"  // the same text: the same entry
            "load \"other\"\n");
    // Two entries come from .string and one from "other". The first load finds its converted text
    // already in the table and reuses entry 0.
    ASSERT_EQ(p.strings.size(), 3u);
    EXPECT_EQ(p.strings[0], "\x83\x51\x81\x5B\x83\x80");
    // Bytes given as \x escapes are stored as they are, without conversion, even when the second
    // one is the code of a backslash.
    EXPECT_EQ(p.strings[1], "\x95\x5C\\ \"q\" \n\t");
    EXPECT_EQ(p.commands[0].arg, 0);
    EXPECT_EQ(p.commands[1].arg, 2);

    platform::SetCodePage(platform::kCodePage936);
    Program gb = Asm(".string \"\xE5\xAE\x8B\xE4\xBD\x93\"\n");  // a font name of the GB2312 edition
    // The code page is global to the process, so it is put back before the first assertion that
    // could leave the test early.
    platform::SetCodePage(platform::kCodePage932);
    ASSERT_EQ(gb.strings.size(), 1u);
    EXPECT_EQ(gb.strings[0], "\xCB\xCE\xCC\xE5");

    // This character lies outside what code page 932 can express, so it must be an error and not a
    // substitute character.
    EXPECT_NE(AsmError(".string \"\xF0\x9F\x98\x80\"\n").find("code page"), std::string::npos);
}

TEST(ScriptAsmTest, SymbolsAndBlocks) {
    Program p =
        Asm(".equ WAIT 13\n"
            ".equ END_ALL 0x0002FFFF\n"
            "block\nblock\nblock 7\nblock\n"
            "goto_a loop\nlabel_a loop\nlabel_b other\ncall WAIT 1\nlabel END_ALL\n");
    // Four blocks, a goto, two labels, three commands for the call with its one argument, and the
    // last label.
    ASSERT_EQ(p.commands.size(), 11u);
    // A bare block takes the number after the previous one, starting at 0. An explicit number
    // moves the counter, so block 7 is followed by 8.
    EXPECT_EQ(p.commands[0].arg, 0);
    EXPECT_EQ(p.commands[1].arg, 1);
    EXPECT_EQ(p.commands[2].arg, 7);
    EXPECT_EQ(p.commands[3].arg, 8);
    EXPECT_EQ(p.commands[4].arg, p.commands[5].arg);  // one name, one number
    EXPECT_NE(p.commands[5].arg, p.commands[6].arg);
    // Numbers made up for names must stay clear of a low half of 0xFFFF, which stands for the end
    // of a group.
    EXPECT_NE(p.commands[5].arg & 0xFFFF, 0xFFFF);
    EXPECT_EQ(p.commands[9].arg, 1 << 16 | 13);
    EXPECT_EQ(p.commands[10].arg, 0x0002FFFF);
}

TEST(ScriptAsmTest, ErrorsNameTheirLine) {
    struct Case {
        const char* source;
        const char* expected;
    };
    // The limits are tested just past their edge: 4294967296 is one more than 32 bits hold,
    // -2147483649 one below the smallest signed value, and the last call has 33 arguments. An id
    // of 70000 does not fit the 16 bits a packed call leaves it.
    const Case cases[] = {
        {"nop\nfrobnicate 1\n", "line 2: unknown mnemonic"},
        {"load 12x\n", "line 1: bad number"},
        {"load 0x\n", "line 1: bad number"},
        {"load 4294967296\n", "line 1: number out of range"},
        {"load -2147483649\n", "line 1: number out of range"},
        {"load \"open\n", "line 1: unterminated string"},
        {"load \"\\q\"\n", "line 1: unknown escape"},
        {"load \"\\x0\"\n", "line 1: \\x needs"},
        {"load \"\\x00\"\n", "line 1: a string cannot hold a NUL"},
        {"load 1, 2\n", "line 1: load takes one operand"},
        {"call 1 2,, 3\n", "line 1: empty operand"},
        {"call 1 2,\n", "line 1: empty operand"},
        {"call 70000\n", "line 1: call: id"},
        {"sys 1\n", "line 1: sys ID COUNT"},
        {"op 1\n", "line 1: op NUMBER ARG"},
        {".equ A 1\n.equ A 2\n", "line 2: symbol A already"},
        {".string 5\n", "line 1: .string"},
        {"5\n", "line 1: expected a mnemonic"},
        {"load $\n", "line 1: unexpected character"},
        {"call 1 0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2\n", "at most 32"},
    };
    // Only a part of the message is looked for, so its tail may change without breaking the test.
    for (const Case& c : cases) {
        std::string error = AsmError(c.source);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.source << " gave: " << error;
    }
    // Comments, blank lines and CRLF endings are fine.
    Program p = Asm("; comment\r\n\r\n   # another\r\nnop ; trailing\r\n");
    EXPECT_EQ(p.commands.size(), 1u);
}

TEST(ScriptAsmTest, DisassemblyAssemblesBackToTheSameFile) {
    Program p;
    // The range runs two past the known opcodes at both ends, so the disassembler must also write
    // commands that have no mnemonic. Each opcode appears with 0 and with an argument of its own,
    // such as -2007 for opcode -2.
    for (int op = -2; op < OP_COUNT + 2; ++op) {
        p.commands.push_back({op, 0});
        p.commands.push_back({op, op * 1000 - 7});
    }
    p.commands.push_back({OP_LABEL, 0x0003FFFF});
    p.commands.push_back({OP_CALL, static_cast<int32_t>(0xFFFFFFFFu)});
    // Quotes, line breaks, control bytes and bytes that are no valid text must all survive as
    // escapes. The repeated entry must remain two entries, or the indices of later strings would
    // shift.
    p.strings = {"",
                 "plain",
                 "\x83\x51\x81\x5B",
                 "tab\there \"quoted\" back\\slash\nline",
                 "\x01\x7F",
                 "\xFF\xFE not the code page",
                 "dup",
                 "dup"};
    std::vector<uint8_t> bytes = scriptasm::Encode(p);
    std::string text = scriptasm::Disassemble(p);
    Program back = Asm(text);
    // Bytes are compared, not commands, so the string table and its order are covered as well.
    EXPECT_EQ(scriptasm::Encode(back), bytes) << text;

    Program decoded;
    std::string error;
    ASSERT_TRUE(scriptasm::Decode(bytes.data(), bytes.size(), decoded, &error)) << error;
    EXPECT_EQ(scriptasm::Encode(decoded), bytes);
}

TEST(ScriptAsmTest, BrokenFilesAreRefusedByTheMachine) {
    Program p = Asm("block\ncall 1 \"text\", 2\nend\n");
    Program empty;
    // The loop depends on the order of the enum: each fault from FAULT_CUT_COMMANDS up to, but not
    // including, FAULT_TRAILING_BYTES must make the file unloadable. A new fault placed between
    // them is tested without a change here.
    for (int f = scriptasm::FAULT_CUT_COMMANDS; f < scriptasm::FAULT_TRAILING_BYTES; ++f) {
        auto fault = static_cast<scriptasm::Fault>(f);
        Machine m;
        EXPECT_FALSE(m.LoadProgram(p, fault)) << scriptasm::FaultName(fault);
        EXPECT_FALSE(m.IsLoaded());
        // A machine that refused its file has nothing to run and says so with 0.
        EXPECT_EQ(m.Run(), 0);
        Machine n;
        // The faults must also work on a program with no commands or strings, where there is
        // little to damage.
        EXPECT_FALSE(n.LoadProgram(empty, fault)) << "empty program, " << scriptasm::FaultName(fault);
        Program decoded;
        EXPECT_FALSE(scriptasm::Decode(m.bytes.data(), m.bytes.size(), decoded, nullptr));
    }
    Machine m;
    // Extra bytes after the strings are the one fault that is tolerated.
    EXPECT_TRUE(m.LoadProgram(p, scriptasm::FAULT_TRAILING_BYTES));
    EXPECT_EQ(m.GetStringCount(), 1);
    scriptasm::Fault parsed;
    EXPECT_TRUE(scriptasm::ParseFault("string-without-nul", parsed));
    EXPECT_EQ(parsed, scriptasm::FAULT_STRING_WITHOUT_NUL);
    EXPECT_FALSE(scriptasm::ParseFault("nonsense", parsed));
}

struct OpcodeCase {
    const char* what;
    const char* source;  // ends with the result in A
    int expected;
};

// Every opcode of the machine, assembled and run.
TEST(ScriptAsmTest, EveryOpcodeRunsInTheMachine) {
    // Two-operand cases load the first value, move it to B by push and pop 1, then load the second
    // into A. Arithmetic takes B first: 5 then 6 gives -1 for sub. Comparisons take A first: 2
    // then 1 gives 1 for lt and 0 for ge. load_var adds A to its argument, so load 4 and load_var
    // 0 read variable 4.
    const OpcodeCase cases[] = {
        {"load", "load 42", 42},
        {"skip", "load 1\nskip out\nload 2\nlabel out", 1},
        {"skip to group end", "load 1\nskip 0x00050001\nload 2\nlabel 0x0005FFFF\nlabel 0x00050001", 1},
        {"skip_if_zero", "load 0\nskip_if_zero out\nload 2\nlabel out", 0},
        {"skip_if_zero not taken", "load 3\nskip_if_zero out\nload 2\nlabel out", 2},
        {"push and pop", "load 7\npush\nload 8\npop 0", 7},
        {"pop into B", "load 7\npush\npop 1\nload 1\nadd", 8},
        {"push_arg and a call", "load 3\npush_arg 0\nsys 40 1", 1040},
        {"load_var", "load 6\nstore_var 4\nload 4\nload_var 0", 6},
        {"add", "load 5\npush\npop 1\nload 6\nadd", 11},
        {"sub", "load 5\npush\npop 1\nload 6\nsub", -1},
        {"mul", "load 5\npush\npop 1\nload 6\nmul", 30},
        {"div", "load 30\npush\npop 1\nload 4\ndiv", 7},
        {"div by zero", "load 30\npush\npop 1\nload 0\ndiv", 0},
        {"store_var", "load 9\nstore_var 99\nload 99\nload_var 0", 9},
        {"lor", "load 0\npush\npop 1\nload 4\nlor", 1},
        {"land", "load 0\npush\npop 1\nload 4\nland", 0},
        {"bit_or", "load 12\npush\npop 1\nload 3\nbit_or", 15},
        {"bit_and", "load 12\npush\npop 1\nload 6\nbit_and", 4},
        {"le", "load 2\npush\npop 1\nload 2\nle", 1},
        {"ge", "load 2\npush\npop 1\nload 1\nge", 0},
        {"lt", "load 2\npush\npop 1\nload 1\nlt", 1},
        {"gt", "load 2\npush\npop 1\nload 1\ngt", 0},
        {"eq", "load 2\npush\npop 1\nload 2\neq", 1},
        {"ne", "load 2\npush\npop 1\nload 2\nne", 0},
        {"entry is a no-op", "load 4\nentry 1", 4},
        {"end", "load 4\nend\nload 5", 4},
        {"block", "load 4\nblock", 4},
        {"goto_a backwards",
         "label_a top\ninc_var 0\nload 0\nload_var 0\npush\npop 1\nload 3\nne\nskip_b_if_zero out\n"
         "goto_a top\nlabel_b out\nload 0\nload_var 0",
         3},
        {"skip_b_if_zero", "load 0\nskip_b_if_zero out\nload 2\nlabel_b out", 0},
        {"inc_var", "inc_var 3\ninc_var 3\nload 3\nload_var 0", 2},
        {"dec_var", "dec_var 3\nload 3\nload_var 0", -1},
        {"goto_c", "goto_c there\nload 1\nend\nlabel_c there\nload 2", 2},
        {"skip_d_if_zero", "load 0\nskip_d_if_zero out\nload 2\nlabel_d out", 0},
        {"nop", "load 3\nnop", 3},
        {"goto_e", "goto_e there\nload 1\nend\nlabel_e there\nload 5", 5},
        {"not", "load 0\nnot", 1},
        {"unknown opcode", "load 3\nop 77 1", 3},
    };
    for (const OpcodeCase& c : cases) {
        Machine m;
        ASSERT_TRUE(m.LoadProgram(Asm(std::string(c.source) + "\n"))) << c.what;
        // The machine is stepped because Run would return at a system call. The guard stops a jump
        // that never ends after 1000 steps and turns it into a failure instead of a hang.
        int guard = 0;
        while (m.Step() != CDecode::STEP_END && ++guard < 1000) {
        }
        EXPECT_LT(guard, 1000) << c.what;
        EXPECT_EQ(m.GetRegA(), c.expected) << c.what;
    }
}

// The command itself, as the demo build and the tests call it.
TEST(ScriptAsmTest, CommandAssemblesAndDisassembles) {
    testsupport::TempDir dir;
    const std::string tool = testsupport::BuildPath("tools/scriptasm");
    ASSERT_TRUE(testsupport::WriteFile(dir.file("a.s"), "block\ncall 31 \"\xE3\x82\xB2\", 0\nend\n"));
    // Error output is thrown away since many of these runs are meant to fail; only whether the
    // status is zero counts.
    auto run = [](const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); };
    EXPECT_EQ(run(tool + " asm " + dir.file("a.s") + " " + dir.file("a.bin")), 0);
    EXPECT_EQ(run(tool + " dis " + dir.file("a.bin") + " > " + dir.file("b.s")), 0);
    EXPECT_EQ(run(tool + " asm " + dir.file("b.s") + " " + dir.file("b.bin")), 0);
    std::string a = testsupport::ReadFile(dir.file("a.bin"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, testsupport::ReadFile(dir.file("b.bin")));
    // The binary holds the kana in code page 932, and the disassembled text holds it in UTF-8
    // again.
    EXPECT_NE(a.find("\x83\x51"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(dir.file("b.s")).find("\xE3\x82\xB2"), std::string::npos);

    // With --gb the same source gives the code page 936 bytes for the same kana.
    EXPECT_EQ(run(tool + " asm --gb " + dir.file("a.s") + " " + dir.file("g.bin")), 0);
    EXPECT_NE(testsupport::ReadFile(dir.file("g.bin")).find("\xA5\xB2"), std::string::npos);

    // Writing a faulty file is itself a success; it is the disassembler that must then refuse it.
    EXPECT_EQ(run(tool + " asm --fault no-string-count " + dir.file("a.s") + " " + dir.file("c.bin")), 0);
    EXPECT_NE(run(tool + " dis " + dir.file("c.bin")), 0);
    EXPECT_NE(run(tool + " asm --fault nonsense " + dir.file("a.s") + " " + dir.file("d.bin")), 0);
    EXPECT_NE(run(tool + " asm " + dir.file("missing.s") + " " + dir.file("d.bin")), 0);
    EXPECT_NE(run(tool + " frob"), 0);
    ASSERT_TRUE(testsupport::WriteFile(dir.file("bad.s"), "nop\nbogus\n"));
    EXPECT_NE(run(tool + " asm " + dir.file("bad.s") + " " + dir.file("d.bin")), 0);
}

}  // namespace
