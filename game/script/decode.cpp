/*
 * Turns a compiled script image into a command array and string table, then interprets it one
 * command at a time. A program is loaded first, a seek may place pc, and Run repeats Step until a
 * call, the end or the work limit. Step hands system calls to Call, which moves arguments off
 * argStack and passes them to the virtual Command. Because Command may load, seek or step this
 * same machine, the moves counter tells Step whether pc was changed underneath it. Jump searches
 * add to work, so Run's limit covers them too.
 */
#include "game/script/decode.h"

#include <cstring>

#include "engine/util/endian.h"
#include "platform/codepage.h"

namespace {

// Block numbers are bounded so that a damaged file cannot ask for a huge flag table.
const int32_t kMaxBlocks = 1 << 20;

// Script arithmetic is done unsigned and converted back here, since signed overflow is undefined
// in C++. For example 0x7FFFFFFF + 1 becomes 0x80000000, which is -2147483648.
int32_t Wrap(uint32_t value) {
    return static_cast<int32_t>(value);
}

}  // namespace

CDecode::CDecode() = default;

CDecode::~CDecode() = default;

// Clears execution state only: variables and read flags are left to Clear, and work keeps
// counting.
void CDecode::Reset() {
    argStack.clear();
    valueStack.clear();
    std::memset(argValues, 0, sizeof argValues);
    std::memset(argTags, 0, sizeof argTags);
    regA = 0;
    regB = 0;
    pc = 0;
    currentBlock = -1;
    // Lets an OP_CALL in progress see that its command reset the machine; otherwise Step would
    // overwrite the new pc with the old program's next position.
    ++moves;
}

void CDecode::Clear() {
    commands.clear();
    commands.shrink_to_fit();
    stringData.clear();
    stringData.shrink_to_fit();
    stringOffset.clear();
    stringOffset.shrink_to_fit();
    readFlags.clear();
    readFlags.shrink_to_fit();
    std::memset(variables, 0, sizeof variables);
    commandCount = 0;
    stringCount = 0;
    blockCount = 0;
    Reset();
}

// Parses into locals and commits only at the end, so a failure at any check leaves the machine as
// empty as Clear made it. Throughout, at never exceeds size, which keeps size - at from
// underflowing.
bool CDecode::LoadImage(const void* data, size_t size) {
    Clear();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p && size) return false;
    size_t at = 0;
    if (size - at < 4) return false;
    int32_t c = ReadLeInt32(p + at);
    at += 4;
    // The product is widened to 64 bits because a count of 0x20000000 times 8 would be 0 in 32
    // bits. Checking before the vector is built also bounds the allocation by the image size.
    if (c < 0 || static_cast<uint64_t>(c) * sizeof(ScriptCommand) > size - at) return false;
    std::vector<ScriptCommand> program(static_cast<size_t>(c));
    for (auto& command : program) {
        command.opcode = ReadLeInt32(p + at);
        command.arg = ReadLeInt32(p + at + 4);
        at += 8;
    }
    if (size - at < 4) return false;
    int32_t m = ReadLeInt32(p + at);
    at += 4;
    // Each string holds at least its terminator.
    if (m < 0 || static_cast<uint64_t>(m) > size - at) return false;
    std::vector<uint32_t> offsets(static_cast<size_t>(m));
    size_t first = at;
    // Records where each string starts relative to the first: the bytes of "ab" and "c" with their
    // terminators give offsets 0 and 3, and at ends 5 bytes further on.
    for (auto& offset : offsets) {
        const void* end = std::memchr(p + at, 0, size - at);
        if (!end) return false;
        offset = static_cast<uint32_t>(at - first);
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - p) + 1;
    }
    // Every offset is below this total, so one check here covers all the narrowing casts in the
    // loop.
    if (at - first > UINT32_MAX) return false;

    // The last OP_BLOCK in file order sets the table size: if its number is 11 there are 12 flags,
    // and a program without blocks gets one.
    int32_t blocks = 1;
    for (auto it = program.rbegin(); it != program.rend(); ++it) {
        if (it->opcode == OP_BLOCK) {
            if (it->arg < 0 || it->arg >= kMaxBlocks) return false;
            blocks = it->arg + 1;
            break;
        }
    }

    commands.swap(program);
    stringData.assign(p + first, p + at);
    stringOffset.swap(offsets);
    readFlags.assign(static_cast<size_t>(blocks), 0);
    commandCount = c;
    stringCount = m;
    blockCount = blocks;
    return true;
}

int* CDecode::Register(int number) {
    if (number == 0) return &regA;
    if (number == 1) return &regB;
    return nullptr;
}

int* CDecode::Variable(int number) {
    return number >= 0 && number < SCRIPT_VARIABLES ? &variables[number] : nullptr;
}

// Returns the nearest match at or after from, or -1, and charges the commands passed over to work.
// Starting at 5, a hit at 8 costs 3; a miss in a 20-command program costs 15.
int CDecode::FindForward(int from, int opcode, int arg, int altArg) {
    if (from < 0) from = 0;
    for (int i = from; i < commandCount; ++i) {
        const ScriptCommand& c = commands[static_cast<size_t>(i)];
        if (c.opcode == opcode && (c.arg == arg || c.arg == altArg)) {
            work += static_cast<uint64_t>(i - from);
            return i;
        }
    }
    if (commandCount > from) work += static_cast<uint64_t>(commandCount - from);
    return -1;
}

int CDecode::FindFirst(int opcode, int arg) {
    return FindForward(0, opcode, arg, arg);
}

void CDecode::MarkRead(int block) {
    if (block >= 0 && block < blockCount) readFlags[static_cast<size_t>(block)] = 1;
}

bool CDecode::IsBlockRead(int block) const {
    return block >= 0 && block < blockCount && readFlags[static_cast<size_t>(block)] != 0;
}

// Unpacks the count and number, so 0x00020010 is command 16 with 2 arguments. The unsigned shift
// keeps a set top bit from yielding a negative count. A refused call leaves argStack as it was.
bool CDecode::Call(int packed) {
    uint32_t n = static_cast<uint32_t>(packed) >> 16;
    int id = packed & 0xFFFF;
    std::memset(argValues, 0, sizeof argValues);
    std::memset(argTags, 0, sizeof argTags);
    // A call asking for more arguments than it may take, or than were pushed, is refused whole.
    if (n > SCRIPT_MAX_ARGS || n > argStack.size()) {
        regA = 0;
        return false;
    }
    ScriptArgs args;
    args.count = static_cast<int>(n);
    // The call owns only the newest n entries. With 5 entries and n = 2, base is 3 and argument 0
    // is entry 3; older entries stay for a later call.
    size_t base = argStack.size() - n;
    for (uint32_t i = 0; i < SCRIPT_MAX_ARGS; ++i) {
        args.value[i] = 0;
        args.text[i] = nullptr;
        if (i >= n) continue;
        const ArgEntry& e = argStack[base + i];
        argValues[i] = e.value;
        argTags[i] = e.tag;
        args.value[i] = e.value;
        if (e.tag == SCRIPT_TAG_STRING) args.text[i] = GetString(e.value);
    }
    // The arguments must go before Command runs, because Command may clear the stack or push onto
    // it through a nested run. The result is stored afterwards, so it survives a Reset made inside
    // the command.
    argStack.resize(base);
    regA = Command(id, &args);
    return true;
}

int CDecode::Step() {
    ++moves;
    ++work;
    if (pc < 0 || pc >= commandCount) return STEP_END;
    const ScriptCommand c = commands[static_cast<size_t>(pc)];
    int next = pc + 1;
    int result = STEP_NEXT;
    const uint32_t a = static_cast<uint32_t>(regA);
    const uint32_t b = static_cast<uint32_t>(regB);
    switch (c.opcode) {
        case OP_LOAD:
            regA = c.arg;
            break;
        case OP_SKIP_IF_ZERO:
            if (regA != 0) break;
            [[fallthrough]];
        case OP_SKIP: {
            // The nearer of the exact label and the one with its low 16 bits all set wins: arg
            // 0x30002 also stops at 0x3FFFF. Without a match, execution falls through to the next
            // command.
            int found = FindForward(pc + 1, OP_LABEL, c.arg, c.arg | 0xFFFF);
            if (found >= 0) next = found;
            break;
        }
        case OP_PUSH:
            if (valueStack.size() < SCRIPT_MAX_STACK) valueStack.push_back(regA);
            break;
        case OP_PUSH_ARG:
            if (argStack.size() < SCRIPT_MAX_STACK) argStack.push_back({c.arg, regA});
            break;
        case OP_POP: {
            int* r = Register(c.arg);
            // An unknown register leaves the value stack unpopped.
            if (!r) break;
            if (valueStack.empty()) {
                *r = 0;
            } else {
                *r = valueStack.back();
                valueStack.pop_back();
            }
            break;
        }
        case OP_CALL: {
            // Sampled after Step's own increment, so only movement during the call makes a
            // difference.
            unsigned before = moves;
            if (Call(c.arg)) result = STEP_CALL;
            // A command that moved the machine (a jump, a load, a nested run) has put pc where the
            // script goes on.
            if (moves != before) next = pc;
            break;
        }
        case OP_LOAD_VAR: {
            int* r = Register(c.arg);
            if (!r) break;
            // The register supplies the index and receives the value: with A = 5 and variable 5
            // holding 42, A becomes 42. An index out of range leaves the register alone.
            if (int* v = Variable(*r)) *r = *v;
            break;
        }
        case OP_ADD:
            regA = Wrap(a + b);
            break;
        case OP_SUB:
            regA = Wrap(b - a);
            break;
        case OP_MUL:
            regA = Wrap(b * a);
            break;
        case OP_DIV:
            // Division by zero gives 0; INT_MIN / -1 wraps to INT_MIN.
            if (regA == 0) {
                regA = 0;
            } else if (regA == -1) {
                regA = Wrap(0u - b);
            } else {
                // Truncates toward zero: B = -7 and A = 2 give -3.
                regA = regB / regA;
            }
            break;
        case OP_STORE_VAR:
            if (int* v = Variable(c.arg)) *v = regA;
            break;
        case OP_LOR:
            regA = (regA != 0 || regB != 0) ? 1 : 0;
            break;
        case OP_LAND:
            regA = (regA != 0 && regB != 0) ? 1 : 0;
            break;
        case OP_BIT_OR:
            regA = regA | regB;
            break;
        case OP_BIT_AND:
            regA = regA & regB;
            break;
        // Comparisons take A as the left operand, while subtraction and division take B. With A =
        // 3 and B = 5, OP_LE gives 1 and OP_SUB gives 2.
        case OP_LE:
            regA = regA <= regB;
            break;
        case OP_GE:
            regA = regA >= regB;
            break;
        case OP_LT:
            regA = regA < regB;
            break;
        case OP_GT:
            regA = regA > regB;
            break;
        case OP_EQ:
            regA = regA == regB;
            break;
        case OP_NE:
            regA = regA != regB;
            break;
        case OP_END:
            result = STEP_END;
            break;
        case OP_BLOCK:
            if (c.arg < 0 || c.arg >= blockCount) break;
            if (currentBlock != -1) MarkRead(currentBlock);
            currentBlock = c.arg;
            break;
        case OP_GOTO_A:
        case OP_GOTO_C:
        case OP_GOTO_E: {
            // Each label's opcode is one below that of its jump, so the enum values must keep that
            // pairing. Searching from the start of the file lets these jumps go backwards.
            int found = FindFirst(c.opcode - 1, c.arg);
            if (found >= 0) next = found;
            break;
        }
        case OP_SKIP_B_IF_ZERO:
        case OP_SKIP_D_IF_ZERO:
            if (regA == 0) {
                int found = FindForward(pc + 1, c.opcode - 1, c.arg, c.arg);
                if (found >= 0) next = found;
            }
            break;
        case OP_INC_VAR:
            if (int* v = Variable(c.arg)) *v = Wrap(static_cast<uint32_t>(*v) + 1u);
            break;
        case OP_DEC_VAR:
            if (int* v = Variable(c.arg)) *v = Wrap(static_cast<uint32_t>(*v) - 1u);
            break;
        case OP_NOT:
            regA = regA == 0;
            break;
        default:  // labels, entries, OP_NOP and unknown opcodes
            break;
    }
    pc = next;
    // Running off the end marks the current block read and reports STEP_END, even when the last
    // command was a system call.
    if (pc >= commandCount) {
        if (currentBlock != -1) MarkRead(currentBlock);
        return STEP_END;
    }
    return result;
}

// workLimit is compared with the machine's running total, not with this run's share: at 500 units,
// a budget of 2000 needs a limit of 2500. One long search can overshoot it, since the test follows
// the step.
int CDecode::Run(uint64_t workLimit) {
    for (;;) {
        int r = Step();
        if (r == STEP_CALL) return RUN_CALL;
        if (r == STEP_END) return RUN_END;
        if (work >= workLimit) return RUN_PAUSED;
    }
}

bool CDecode::SeekEntry(int id) {
    int found = FindFirst(OP_ENTRY, id);
    if (found < 0) return false;
    pc = found;
    ++moves;
    return true;
}

// Replaces currentBlock without marking the block being left; registers and stacks are kept.
bool CDecode::SeekBlock(int id) {
    if (id < 0 || id >= blockCount) return false;
    int found = FindFirst(OP_BLOCK, id);
    if (found < 0) return false;
    pc = found;
    currentBlock = id;
    ++moves;
    return true;
}

// Call zeroes the tags first, so positions past the argument count report false.
bool CDecode::IsStringArg(int i) const {
    return i >= 0 && i < SCRIPT_MAX_ARGS && argTags[i] == SCRIPT_TAG_STRING;
}

int CDecode::GetArgValue(int i) const {
    return i >= 0 && i < SCRIPT_MAX_ARGS ? argValues[i] : 0;
}

const char* CDecode::GetString(int index) const {
    if (index < 0 || index >= stringCount) return nullptr;
    return stringData.data() + stringOffset[static_cast<size_t>(index)];
}

bool CDecode::GetString(int index, char* dst, int size) const {
    const char* s = GetString(index);
    if (!s || !dst || size <= 0) return false;
    platform::CopyText(dst, static_cast<size_t>(size), s);
    return true;
}

// A null dst just asks for the size; 12 blocks give 48 bytes.
int CDecode::SaveReadFlags(int* dst) const {
    if (dst && blockCount > 0) std::memcpy(dst, readFlags.data(), readFlags.size() * sizeof(int));
    return blockCount * static_cast<int>(sizeof(int));
}

// count is in flags, not in the bytes SaveReadFlags returns. Restore after loading the program,
// because LoadImage zeroes the flags.
bool CDecode::LoadReadFlags(const int* src, int count) {
    if (!src || count < blockCount) return false;
    if (blockCount > 0) std::memcpy(readFlags.data(), src, readFlags.size() * sizeof(int));
    return true;
}
