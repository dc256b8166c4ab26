#pragma once
// The script assembler and disassembler behind `scriptasm`: a readable assembly in, compiled script
// files out (and back), plus deliberately broken files for the loader's negative tests.
//
// Assembly, one instruction per line; ';' or '#' starts a comment:
//   load 5              mnemonic of any opcode (the names of ScriptOpcode in lower case, without
//   goto_a loop         "OP_"), with an integer, a "string" (its string-table index) or a symbol
//   op 41 7             raw form: any opcode number with any argument
//   sys 12 3            raw system call: function 12 with the 3 arguments already pushed
//   call 12 "a.mpg", 100, 0
//                       pushes each argument (strings with the string tag) and calls function 12
//   block               a block numbered one above the last one (0 first); "block 7" numbers it
//   .equ NAME 42        gives a symbol its value; other symbols are numbered by first use
//   .string "text"      appends a string to the table (disassembly lists the table this way)
// Integers are decimal or 0x hexadecimal, optionally negative. Strings are UTF-8 with \" \\ \n \t and
// \xHH (a raw byte, not converted); they are converted to the code page in use (CP932 unless told).

#include <cstdint>
#include <string>
#include <vector>

#include "game/script/decode.h"

namespace scriptasm {

struct Program {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> strings;  // in the code page, without terminators
};

// Ways to write a broken compiled script on purpose.
enum Fault {
    FAULT_NONE,
    FAULT_CUT_COMMANDS,        // the file ends inside the last command
    FAULT_NO_STRING_COUNT,     // the file ends after the commands
    FAULT_STRING_COUNT_LARGE,  // one string more is announced than the file holds
    FAULT_STRING_WITHOUT_NUL,  // the last string lacks its terminator
    FAULT_COUNT_NEGATIVE,      // a command count of -1
    FAULT_COUNT_LARGE,         // a command count one above what the file holds
    FAULT_TRAILING_BYTES,      // bytes after the last string: still a good file
};

// "cut-commands", ... as the command line names them; FAULT_NONE and false for an unknown name.
bool ParseFault(const std::string& name, Fault& fault);
const char* FaultName(Fault fault);

// Assembles source. False with "line N: reason" in error on the first fault.
bool Assemble(const std::string& source, Program& out, std::string* error);
// The compiled file of a program, broken as asked.
std::vector<uint8_t> Encode(const Program& program, Fault fault = FAULT_NONE);
// Reads a compiled file with the same checks as the game's loader. False with a reason.
bool Decode(const uint8_t* data, size_t size, Program& out, std::string* error);
// Assembly that assembles back to the same file (anything after the last string aside).
std::string Disassemble(const Program& program);

// The command's operations on host paths.
bool AssembleFile(const std::string& in, const std::string& out, Fault fault, std::string* error);
bool DisassembleFile(const std::string& in, std::string& text, std::string* error);

// Mnemonic of an opcode, or NULL for one outside the table.
const char* Mnemonic(int opcode);

}  // namespace scriptasm
