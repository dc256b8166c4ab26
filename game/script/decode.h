#pragma once
// CDecode: the script machine. It loads one compiled script file and executes its 8-byte instructions:
// a stack machine with two registers, 100 local variables, a string table, labels found by linear
// search, read flags per block, and one instruction that calls a numbered system function of the game.
//
// Compiled script file (little-endian, no signature):
//   int32 commandCount C; C x ScriptCommand; int32 stringCount M; M NUL-terminated byte strings.
// Anything after the last string is ignored. Every count and string is checked against the file's size.

#include <cstddef>
#include <cstdint>
#include <vector>

class CFile;
class CPack;

struct ScriptCommand {
    int32_t opcode;
    int32_t arg;  // OP_CALL: the system-function number in the low 16 bits, the argument count above
};
static_assert(sizeof(ScriptCommand) == 8, "ScriptCommand is stored as two int32 words");

enum ScriptOpcode {
    OP_LOAD = 0,             // A := arg
    OP_SKIP = 1,             // forward to OP_LABEL arg (or arg | 0xFFFF)
    OP_SKIP_IF_ZERO = 2,     // OP_SKIP when A = 0
    OP_LABEL = 3,            // target of OP_SKIP and OP_SKIP_IF_ZERO
    OP_PUSH = 4,             // push A on the value stack
    OP_PUSH_ARG = 5,         // push {tag arg, value A} on the argument stack
    OP_POP = 6,              // register arg := popped value
    OP_CALL = 7,             // system call
    OP_LOAD_VAR = 8,         // register arg := variables[register arg]
    OP_ADD = 9,              // A := A + B
    OP_SUB = 10,             // A := B - A
    OP_MUL = 11,             // A := B * A
    OP_DIV = 12,             // A := B / A
    OP_STORE_VAR = 13,       // variables[arg] := A
    OP_LOR = 14,             // A := A || B
    OP_LAND = 15,            // A := A && B
    OP_BIT_OR = 16,          // A := A | B
    OP_BIT_AND = 17,         // A := A & B
    OP_LE = 18,              // A := A <= B
    OP_GE = 19,              // A := A >= B
    OP_LT = 20,              // A := A < B
    OP_GT = 21,              // A := A > B
    OP_EQ = 22,              // A := A == B
    OP_NE = 23,              // A := A != B
    OP_ENTRY = 24,           // entry point, found by SeekEntry
    OP_END = 25,             // end of the script
    OP_BLOCK = 26,           // start of block arg; the block left is marked read
    OP_LABEL_A = 27,         // target of OP_GOTO_A
    OP_GOTO_A = 28,          // to the first OP_LABEL_A arg of the file
    OP_LABEL_B = 29,         // target of OP_SKIP_B_IF_ZERO
    OP_SKIP_B_IF_ZERO = 30,  // when A = 0, forward to OP_LABEL_B arg
    OP_INC_VAR = 31,         // variables[arg] += 1
    OP_DEC_VAR = 32,         // variables[arg] -= 1
    OP_LABEL_C = 33,         // target of OP_GOTO_C
    OP_GOTO_C = 34,          // to the first OP_LABEL_C arg of the file
    OP_LABEL_D = 35,         // target of OP_SKIP_D_IF_ZERO
    OP_SKIP_D_IF_ZERO = 36,  // when A = 0, forward to OP_LABEL_D arg
    OP_NOP = 37,             //
    OP_LABEL_E = 38,         // target of OP_GOTO_E
    OP_GOTO_E = 39,          // to the first OP_LABEL_E arg of the file
    OP_NOT = 40,             // A := A == 0
    OP_COUNT = 41            // every other opcode is a no-op
};

enum {
    SCRIPT_MAX_ARGS = 32,      // arguments of one system call
    SCRIPT_VARIABLES = 100,    // local variables of a file
    SCRIPT_TAG_STRING = 1,     // argument tag: the value is a string-table index
    SCRIPT_MAX_STACK = 65536,  // entries of each stack; a push beyond it is dropped
};

// The arguments of one system call, in push order (argument 0 was pushed first). The machine pushes
// 32-bit words with strings passed by index; a string argument also carries its text, valid until the next
// Load of the machine that made the call.
struct ScriptArgs {
    int count;                          // 0 .. SCRIPT_MAX_ARGS
    int32_t value[SCRIPT_MAX_ARGS];     // integer value; for a string its string-table index
    const char* text[SCRIPT_MAX_ARGS];  // non-NULL when argument i is a string of the table
};

class CDecode {
public:
    enum { STEP_END = 0, STEP_NEXT = 1, STEP_CALL = 2 };
    enum { RUN_END = 0, RUN_CALL = 1, RUN_PAUSED = 2 };

    CDecode();
    virtual ~CDecode();
    CDecode(const CDecode&) = delete;
    CDecode& operator=(const CDecode&) = delete;

    // The system call of OP_CALL; its result lands in register A.
    virtual int Command(int id, const ScriptArgs* args) = 0;

    // Frees the previous program and resets the machine, then reads name from pack (or, with a null
    // pack, the plain file). False when the file cannot be opened or is truncated or inconsistent;
    // the machine is then empty.
    bool Load(const char* name, CPack* pack);
    // The same from an open stream, read from its current position to its end.
    bool Load(CFile* file);
    // The same from a whole compiled script in memory.
    bool LoadImage(const void* data, size_t size);

    // Executes the command at pc: STEP_CALL after a system call, STEP_END at the end, else STEP_NEXT.
    int Step();
    // Steps until a system call was made (RUN_CALL) or the script ended (RUN_END). A script can loop
    // without either, so Run also stops once the work done (GetWork) has reached workLimit: RUN_PAUSED,
    // with pc at the next instruction, where a later Run goes on. At least one instruction runs.
    int Run(uint64_t workLimit = UINT64_MAX);
    // The work done since the machine was made: one unit per instruction executed and one per
    // instruction that a jump, a skip or a seek looked at on the way to its target, so that a loop
    // whose jump searches a long file weighs what it costs.
    uint64_t GetWork() const { return work; }

    // pc := the first OP_ENTRY id of the file; false (nothing changed) when there is none.
    bool SeekEntry(int id);
    // pc := the first OP_BLOCK id, and currentBlock := id; false (nothing changed) when there is none.
    bool SeekBlock(int id);

    // Arguments of the last system call.
    bool IsStringArg(int i) const;
    int GetArgValue(int i) const;
    // Copies string index into dst (size bytes with the terminator), cut on a character boundary when
    // it does not fit. False, leaving dst untouched, for an index outside the table.
    bool GetString(int index, char* dst, int size) const;
    // String index of the table with its terminator, or NULL.
    const char* GetString(int index) const;

    // Copies the blockCount read flags to dst and returns their size in bytes.
    int SaveReadFlags(int* dst) const;
    // False (flags unchanged) when count < blockCount; else takes the first blockCount flags.
    bool LoadReadFlags(const int* src, int count);

    bool IsLoaded() const { return commandCount > 0; }
    int GetCurrentBlock() const { return currentBlock; }
    int GetBlockCount() const { return blockCount; }
    int GetCommandCount() const { return commandCount; }
    // Command i of the program, or NULL.
    const ScriptCommand* GetCommand(int i) const {
        return i >= 0 && i < commandCount ? &commands[static_cast<size_t>(i)] : nullptr;
    }
    int GetStringCount() const { return stringCount; }
    int GetPc() const { return pc; }
    int GetRegA() const { return regA; }
    int GetRegB() const { return regB; }
    int GetVariable(int i) const { return i >= 0 && i < SCRIPT_VARIABLES ? variables[i] : 0; }
    bool IsBlockRead(int block) const;
    size_t GetValueDepth() const { return valueStack.size(); }
    size_t GetArgDepth() const { return argStack.size(); }

protected:
    struct ArgEntry {
        int tag;
        int value;
    };

    void Reset();
    void Clear();
    int* Register(int number);
    int* Variable(int number);
    int FindForward(int from, int opcode, int arg, int altArg);
    int FindFirst(int opcode, int arg);
    void MarkRead(int block);
    bool Call(int packed);

    int variables[SCRIPT_VARIABLES] = {};
    std::vector<int> readFlags;
    std::vector<char> stringData;        // every string with its terminator, back to back
    std::vector<uint32_t> stringOffset;  // start of each string in stringData
    std::vector<ScriptCommand> commands;
    std::vector<ArgEntry> argStack;
    std::vector<int> valueStack;
    int argValues[SCRIPT_MAX_ARGS] = {};
    int argTags[SCRIPT_MAX_ARGS] = {};
    int regA = 0;
    int regB = 0;
    int commandCount = 0;
    int stringCount = 0;
    int blockCount = 0;
    int pc = 0;
    int currentBlock = -1;
    // Raised by Load, SeekEntry, SeekBlock and Step: tells a system call whose command moved the
    // machine (a jump to another file or label, a return) that pc already stands where it goes on.
    unsigned moves = 0;
    uint64_t work = 0;
};
