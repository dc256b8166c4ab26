/*
 * Turns script assembly into compiled script bytes and back, with a Program (commands plus string
 * table) as the meeting point of both directions. Assembling runs source text through Assembler
 * one line at a time into a Program, which Encode lays out as bytes, broken on request.
 * Disassembling loads bytes through Reader, the game's own loader class, copies them into a
 * Program and prints it in a form Assembler accepts. Both directions share kMnemonics, so a name
 * printed by one is the name matched by the other. The two file functions wrap these steps with
 * reading, writing and error texts that carry the path.
 */
#include "tools/script/script_asm.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/util/endian.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace scriptasm {

namespace {

// The position in this table is the opcode number: the assembler emits the index it matched and
// Mnemonic indexes it directly. Names must therefore stay in the order of the opcodes, and a new
// opcode needs its name here, or its entry is a null pointer that the name comparison would read.
const char* const kMnemonics[OP_COUNT] = {
    "load",
    "skip",
    "skip_if_zero",
    "label",
    "push",
    "push_arg",
    "pop",
    "sys",
    "load_var",
    "add",
    "sub",
    "mul",
    "div",
    "store_var",
    "lor",
    "land",
    "bit_or",
    "bit_and",
    "le",
    "ge",
    "lt",
    "gt",
    "eq",
    "ne",
    "entry",
    "end",
    "block",
    "label_a",
    "goto_a",
    "label_b",
    "skip_b_if_zero",
    "inc_var",
    "dec_var",
    "label_c",
    "goto_c",
    "label_d",
    "skip_d_if_zero",
    "nop",
    "label_e",
    "goto_e",
    "not",
};

// Opcodes whose argument means something; the others are written without one when it is 0.
bool TakesArgument(int opcode) {
    // Only Disassemble asks this. The assembler lets these mnemonics carry an operand too, so a
    // stray argument survives: "add" with argument 5 is printed as "add 5" and reads back as 5.
    switch (opcode) {
        case OP_PUSH:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_LOR:
        case OP_LAND:
        case OP_BIT_OR:
        case OP_BIT_AND:
        case OP_LE:
        case OP_GE:
        case OP_LT:
        case OP_GT:
        case OP_EQ:
        case OP_NE:
        case OP_END:
        case OP_NOP:
        case OP_NOT:
            return false;
        default:
            return true;
    }
}

enum TokenKind { TOKEN_WORD, TOKEN_NUMBER, TOKEN_STRING, TOKEN_COMMA };

// number counts only for TOKEN_NUMBER and is 0 otherwise. For a number, text keeps the spelling
// from the source.
struct Token {
    TokenKind kind;
    std::string text;  // word, or the string converted to the code page
    int32_t number;
};

// Holds the state of one pass over one source: symbols, the last block number and the line count.
// There is no second pass, so numbers are fixed when a name or string is first met, and the order
// of lines matters.
class Assembler {
public:
    Assembler(Program& out, std::string* error) : m_out(out), m_error(error) {}

    bool Run(const std::string& source) {
        m_out = Program();
        size_t start = 0;
        // The test is <= so that a last line without a newline is still handled and the loop still
        // ends. With "a\nb" (size 3) start goes 0, 2, 4 and stops; an empty source gives one empty
        // line.
        while (start <= source.size()) {
            size_t end = source.find('\n', start);
            if (end == std::string::npos) end = source.size();
            ++m_line;
            std::string line = source.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!Line(line)) return false;
            start = end + 1;
        }
        return true;
    }

private:
    // Always returns false, so callers can write "return Fail(...)". The line number is the one
    // Run is at, counted from 1, and a null m_error drops the text.
    bool Fail(const std::string& reason) {
        if (m_error) *m_error = "line " + std::to_string(m_line) + ": " + reason;
        return false;
    }

    // Appends UTF-8 text converted to the code page.
    bool Convert(const std::string& utf8, std::string& out) {
        if (utf8.empty()) return true;
        std::string converted;
        if (!platform::FromUtf8Exact(utf8, converted)) return Fail("text not representable in the code page");
        out += converted;
        return true;
    }

    // Expects i on the opening quote and leaves it just past the closing one. Plain characters
    // gather in pending as UTF-8 and are converted in one piece, since converting byte by byte
    // would split multi-byte characters.
    bool ReadString(const std::string& line, size_t& i, std::string& out) {
        ++i;  // opening quote
        std::string pending;
        while (i < line.size() && line[i] != '"') {
            char c = line[i];
            if (c != '\\') {
                pending += c;
                ++i;
                continue;
            }
            if (i + 1 >= line.size()) return Fail("unterminated string");
            char e = line[i + 1];
            i += 2;
            switch (e) {
                case 'n':
                    pending += '\n';
                    break;
                case 't':
                    pending += '\t';
                    break;
                case '\\':
                case '"':
                    pending += e;
                    break;
                case 'x': {
                    // Exactly two digits are taken, unlike in C: "\x41B" is the byte 0x41 followed
                    // by the letter B.
                    if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                        !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                        return Fail("\\x needs two hexadecimal digits");
                    }
                    // The text before the escape is converted and appended first, which keeps the
                    // order and leaves the raw byte out of the conversion.
                    if (!Convert(pending, out)) return false;
                    pending.clear();
                    int byte = std::stoi(line.substr(i, 2), nullptr, 16);
                    // Encode ends each string with a NUL, so one inside would cut the string short
                    // and shift the strings after it.
                    if (byte == 0) return Fail("a string cannot hold a NUL");
                    out += static_cast<char>(byte);
                    i += 2;
                    break;
                }
                default:
                    return Fail(std::string("unknown escape \\") + e);
            }
        }
        if (i >= line.size()) return Fail("unterminated string");
        ++i;  // closing quote
        return Convert(pending, out);
    }

    bool Tokenize(const std::string& line, std::vector<Token>& tokens) {
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            // A ';' or '#' inside quotes does not get here, because ReadString consumes the whole
            // string.
            if (c == ';' || c == '#') break;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == ',') {
                tokens.push_back({TOKEN_COMMA, ",", 0});
                ++i;
            } else if (c == '"') {
                Token t{TOKEN_STRING, "", 0};
                if (!ReadString(line, i, t.text)) return false;
                tokens.push_back(t);
            } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
                // j runs ahead of i past the sign and any 0x, and digits marks where the digits
                // begin. The sign is applied after the conversion, so "-0x10" gives -16.
                size_t j = i + (c == '-' ? 1 : 0);
                size_t digits = j;
                int base = 10;
                if (j + 1 < line.size() && line[j] == '0' && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
                    base = 16;
                    j += 2;
                    digits = j;
                }
                // Takes letters along with digits so that "12ab" is refused as one bad number
                // instead of being split into 12 and a word "ab".
                while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j])))
                    ++j;
                std::string text = line.substr(digits, j - digits);
                if (text.empty()) return Fail("bad number");
                for (char d : text) {
                    if (base == 10 ? !std::isdigit(static_cast<unsigned char>(d))
                                   : !std::isxdigit(static_cast<unsigned char>(d))) {
                        return Fail("bad number " + line.substr(i, j - i));
                    }
                }
                // Ten digits are enough for 4294967295, and ten hexadecimal digits still fit a
                // long long, so std::stoll cannot throw for range. Leading zeros count towards the
                // ten.
                if (text.size() > 10) return Fail("number out of range");
                long long v = std::stoll(text, nullptr, base);
                if (c == '-') v = -v;
                // Any 32-bit pattern: signed values and unsigned ones up to 0xFFFFFFFF.
                if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
                    return Fail("number out of range");
                // The value keeps its low 32 bits: 0xFFFFFFFF and -1 both become -1.
                tokens.push_back({TOKEN_NUMBER, line.substr(i, j - i),
                                  static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)))});
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@') {
                size_t j = i;
                while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                                           line[j] == '_' || line[j] == '.' || line[j] == '@')) {
                    ++j;
                }
                tokens.push_back({TOKEN_WORD, line.substr(i, j - i), 0});
                i = j;
            } else {
                return Fail(std::string("unexpected character '") + c + "'");
            }
        }
        return true;
    }

    // Looking up an unknown name also defines it, so "goto_a loop" before "label_a loop" works:
    // both get the same number, whichever comes first. Names are case-sensitive, unlike mnemonics.
    int32_t Symbol(const std::string& name) {
        auto it = m_symbols.find(name);
        if (it != m_symbols.end()) return it->second;
        // Numbered by first use, far from hand-written numbers and never ending in 0xFFFF.
        int32_t value = 0x10000 + m_nextSymbol++;
        m_symbols[name] = value;
        return value;
    }

    // Reuses the first equal string, compared after conversion to the code page, so a text used in
    // several operands is stored once.
    int32_t StringIndex(const std::string& text) {
        for (size_t i = 0; i < m_out.strings.size(); ++i) {
            if (m_out.strings[i] == text) return static_cast<int32_t>(i);
        }
        m_out.strings.push_back(text);
        return static_cast<int32_t>(m_out.strings.size() - 1);
    }

    // Not a plain read: a string may be appended to the table and a symbol may be given its number
    // here. Only a comma token fails, and Line does not pass commas on.
    bool Value(const Token& t, int32_t& value) {
        switch (t.kind) {
            case TOKEN_NUMBER:
                value = t.number;
                return true;
            case TOKEN_STRING:
                value = StringIndex(t.text);
                return true;
            case TOKEN_WORD:
                value = Symbol(t.text);
                return true;
            default:
                return Fail("missing operand");
        }
    }

    void Emit(int32_t opcode, int32_t arg) { m_out.commands.push_back({opcode, arg}); }

    bool Line(const std::string& line) {
        std::vector<Token> tokens;
        if (!Tokenize(line, tokens)) return false;
        if (tokens.empty()) return true;
        if (tokens[0].kind != TOKEN_WORD) return Fail("expected a mnemonic");
        std::string word = tokens[0].text;
        for (char& ch : word)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::vector<Token> operands;
        // Starts true so that a comma right after the mnemonic, or two in a row, is refused.
        // Commas are otherwise optional: "sys 12 3" and "sys 12, 3" give the same operands.
        bool wantOperand = true;
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i].kind == TOKEN_COMMA) {
                if (wantOperand) return Fail("empty operand");
                wantOperand = true;
                continue;
            }
            operands.push_back(tokens[i]);
            wantOperand = false;
        }
        if (tokens.size() > 1 && tokens.back().kind == TOKEN_COMMA) return Fail("empty operand");

        if (word == ".equ") {
            if (operands.size() != 2 || operands[0].kind != TOKEN_WORD || operands[1].kind != TOKEN_NUMBER) {
                return Fail(".equ NAME NUMBER");
            }
            // Using a name already numbers it, so .equ must stand before the first use as well as
            // be the only one for that name.
            if (m_symbols.count(operands[0].text))
                return Fail("symbol " + operands[0].text + " already has a value");
            m_symbols[operands[0].text] = operands[1].number;
            return true;
        }
        if (word == ".string") {
            if (operands.size() != 1 || operands[0].kind != TOKEN_STRING) return Fail(".string \"TEXT\"");
            // Appends even when the text is already in the table, unlike StringIndex. Disassembled
            // tables may hold duplicates, and merging them would shift every later index that a
            // command refers to.
            m_out.strings.push_back(operands[0].text);
            return true;
        }
        if (word == "op") {
            if (operands.size() != 2 || operands[0].kind != TOKEN_NUMBER) return Fail("op NUMBER ARG");
            int32_t arg;
            if (!Value(operands[1], arg)) return false;
            // Bypasses the block numbering: a block opcode written with op leaves m_lastBlock as
            // it was.
            Emit(operands[0].number, arg);
            return true;
        }
        if (word == "sys") {
            if (operands.size() != 2) return Fail("sys ID COUNT");
            int32_t id, count;
            if (!Value(operands[0], id) || !Value(operands[1], count)) return false;
            if (id < 0 || id > 0xFFFF || count < 0 || count > 0xFFFF)
                return Fail("sys: id and count are 0..65535");
            // The count goes in the upper 16 bits and the id in the lower: "sys 12 3" gives 3 *
            // 65536 + 12 = 196620. The shift is done unsigned because a count of 32768 or more
            // would reach the sign bit.
            Emit(OP_CALL,
                 static_cast<int32_t>(static_cast<uint32_t>(count) << 16 | static_cast<uint32_t>(id)));
            return true;
        }
        if (word == "call") {
            if (operands.empty()) return Fail("call ID [ARG, ...]");
            int32_t id;
            if (!Value(operands[0], id)) return false;
            // A symbol used as the id needs an earlier .equ, since names numbered by first use
            // start at 0x10000 and fail this check.
            if (id < 0 || id > 0xFFFF) return Fail("call: id is 0..65535");
            size_t count = operands.size() - 1;
            if (count > SCRIPT_MAX_ARGS) return Fail("call: at most 32 arguments");
            for (size_t i = 1; i < operands.size(); ++i) {
                int32_t v;
                if (!Value(operands[i], v)) return false;
                // Each argument becomes a load and a push_arg, in the order written, and only a
                // string literal gets the string tag. A string index given as a number or symbol
                // is pushed with tag 0. So call 12 "a.mpg", 100 makes five commands: two pairs,
                // then the call with a count of 2.
                Emit(OP_LOAD, v);
                Emit(OP_PUSH_ARG, operands[i].kind == TOKEN_STRING ? SCRIPT_TAG_STRING : 0);
            }
            Emit(OP_CALL,
                 static_cast<int32_t>(static_cast<uint32_t>(count) << 16 | static_cast<uint32_t>(id)));
            return true;
        }
        for (int op = 0; op < OP_COUNT; ++op) {
            // The call opcode is skipped because its name "sys" takes two operands and was dealt
            // with above.
            if (word != kMnemonics[op] || op == OP_CALL) continue;
            if (operands.size() > 1) return Fail(word + " takes one operand");
            int32_t arg = 0;
            if (operands.size() == 1) {
                if (!Value(operands[0], arg)) return false;
            } else if (op == OP_BLOCK) {
                // Without an operand, block continues from the last one: "block", "block 7",
                // "block" gives 0, 7, 8. Other mnemonics without an operand get 0.
                arg = m_lastBlock + 1;
            }
            if (op == OP_BLOCK) m_lastBlock = arg;
            Emit(op, arg);
            return true;
        }
        return Fail("unknown mnemonic " + tokens[0].text);
    }

    Program& m_out;
    std::string* m_error;
    int m_line = 0;
    int32_t m_nextSymbol = 0;
    // Starts at -1 so that the first unnumbered block becomes 0.
    int32_t m_lastBlock = -1;
    std::map<std::string, int32_t> m_symbols;
};

// A machine that only loads, for reading files with the game's own checks.
class Reader : public CDecode {
public:
    int Command(int, const ScriptArgs*) override { return 0; }
};

// Writes a string so that ReadString gives back the same bytes. If the conversion to UTF-8 is
// exact, the text is shown readably; if not, the original bytes are used and those from 0x80 up
// are written as \xHH, which the assembler does not convert.
std::string Quote(const std::string& text) {
    std::string utf8;
    bool exact = platform::ToUtf8Exact(text, utf8);
    const std::string& shown = exact ? utf8 : text;
    std::string out = "\"";
    for (char c : shown) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F || (!exact && u >= 0x80)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

const char* Mnemonic(int opcode) {
    return opcode >= 0 && opcode < OP_COUNT ? kMnemonics[opcode] : nullptr;
}

bool ParseFault(const std::string& name, Fault& fault) {
    // Walks the enum by value, so the faults must stay consecutive. One added after
    // FAULT_TRAILING_BYTES needs a new loop end here as well as a name in FaultName.
    for (int f = FAULT_NONE; f <= FAULT_TRAILING_BYTES; ++f) {
        if (name == FaultName(static_cast<Fault>(f))) {
            fault = static_cast<Fault>(f);
            return true;
        }
    }
    fault = FAULT_NONE;
    return false;
}

const char* FaultName(Fault fault) {
    switch (fault) {
        case FAULT_NONE:
            return "none";
        case FAULT_CUT_COMMANDS:
            return "cut-commands";
        case FAULT_NO_STRING_COUNT:
            return "no-string-count";
        case FAULT_STRING_COUNT_LARGE:
            return "string-count-large";
        case FAULT_STRING_WITHOUT_NUL:
            return "string-without-nul";
        case FAULT_COUNT_NEGATIVE:
            return "count-negative";
        case FAULT_COUNT_LARGE:
            return "count-large";
        case FAULT_TRAILING_BYTES:
            return "trailing-bytes";
    }
    // Reached only by a value outside the enum.
    return "";
}

// On failure out still holds what was assembled before the fault, so callers should use it only
// when this returns true.
bool Assemble(const std::string& source, Program& out, std::string* error) {
    Assembler assembler(out, error);
    return assembler.Run(source);
}

// Layout, in 32-bit little-endian numbers: command count, an opcode and argument for each command,
// string count, then the strings, each with its NUL. The faults change a count or cut or extend
// this, so the order of the steps below decides where each break falls.
std::vector<uint8_t> Encode(const Program& program, Fault fault) {
    std::vector<uint8_t> out;
    uint32_t count = static_cast<uint32_t>(program.commands.size());
    // All bits set reads as -1 in a signed count. The commands and strings that follow are written
    // as usual.
    if (fault == FAULT_COUNT_NEGATIVE) count = UINT32_MAX;
    if (fault == FAULT_COUNT_LARGE) count += 1;
    AppendLe32(out, count);
    for (const ScriptCommand& c : program.commands) {
        AppendLe32(out, static_cast<uint32_t>(c.opcode));
        AppendLe32(out, static_cast<uint32_t>(c.arg));
    }
    if (fault == FAULT_CUT_COMMANDS) {
        // Inside the last command, or inside the count when there is none.
        out.resize(out.size() >= 8 ? out.size() - 3 : 2);
        return out;
    }
    // A command count past the commands must not be met by the string table's bytes.
    if (fault == FAULT_COUNT_LARGE) return out;
    if (fault == FAULT_NO_STRING_COUNT) return out;
    uint32_t strings = static_cast<uint32_t>(program.strings.size());
    if (fault == FAULT_STRING_COUNT_LARGE) strings += 1;
    std::vector<std::string> table = program.strings;
    // An empty table has no terminator to drop, and the final pop_back would take a byte of the
    // string count instead. A one-letter string is added so that the fault is the one asked for.
    if (fault == FAULT_STRING_WITHOUT_NUL && table.empty()) {
        table.push_back("x");
        strings = 1;
    }
    AppendLe32(out, strings);
    for (const std::string& s : table) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    if (fault == FAULT_STRING_WITHOUT_NUL) out.pop_back();
    if (fault == FAULT_TRAILING_BYTES) {
        const char tail[] = "TRAILING\0BYTES";
        // sizeof counts the NUL in the middle and the one at the end, so 15 bytes are added.
        out.insert(out.end(), tail, tail + sizeof tail);
    }
    return out;
}

bool Decode(const uint8_t* data, size_t size, Program& out, std::string* error) {
    // Cleared before loading, so a refused file leaves an empty program and not the caller's old
    // one.
    out = Program();
    Reader reader;
    if (!reader.LoadImage(data, size)) {
        if (error) *error = "not a compiled script (truncated or inconsistent)";
        return false;
    }
    for (int i = 0; i < reader.GetCommandCount(); ++i)
        out.commands.push_back(*reader.GetCommand(i));
    for (int i = 0; i < reader.GetStringCount(); ++i)
        out.strings.push_back(reader.GetString(i));
    return true;
}

std::string Disassemble(const Program& program) {
    std::string out;
    char buffer[64];
    // The table comes first and in order, so that .string rebuilds the same indices before a
    // command refers to them. Commands then print plain index numbers, and the comment after each
    // string shows which number is meant.
    for (size_t i = 0; i < program.strings.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "  ; %zu\n", i);
        out += ".string " + Quote(program.strings[i]) + buffer;
    }
    for (const ScriptCommand& c : program.commands) {
        const char* name = Mnemonic(c.opcode);
        // An opcode without a name is kept in the raw form, so files with unknown opcodes also
        // assemble back.
        if (!name) {
            std::snprintf(buffer, sizeof buffer, "    op %d %d\n", c.opcode, c.arg);
            out += buffer;
        } else if (c.opcode == OP_CALL) {
            // Undoes the packing of the call: 196620 is printed as "sys 12 3". The pushes before
            // it stay separate lines and are not folded back into a "call" line.
            uint32_t packed = static_cast<uint32_t>(c.arg);
            std::snprintf(buffer, sizeof buffer, "    sys %u %u\n", packed & 0xFFFF, packed >> 16);
            out += buffer;
        } else if (!TakesArgument(c.opcode) && c.arg == 0) {
            out += std::string("    ") + name + "\n";
        } else if (c.opcode == OP_LABEL && (c.arg & 0xFFFF) == 0xFFFF) {
            // Hexadecimal makes the 0xFFFF in the low half visible: 131071 is shown as 0x0001FFFF.
            // Tokenize accepts all 32-bit patterns, so the value reads back unchanged.
            std::snprintf(buffer, sizeof buffer, "    %s 0x%08X\n", name, static_cast<uint32_t>(c.arg));
            out += buffer;
        } else {
            // Blocks are printed with their number too, so the output does not depend on the
            // automatic numbering.
            std::snprintf(buffer, sizeof buffer, "    %s %d\n", name, c.arg);
            out += buffer;
        }
    }
    return out;
}

bool AssembleFile(const std::string& in, const std::string& out, Fault fault, std::string* error) {
    platform::File file;
    if (!file.OpenRead(in)) {
        if (error) *error = "cannot open " + in;
        return false;
    }
    int64_t size = file.Size();
    // The limit is 64 MiB, checked before memory is taken for the file.
    if (size < 0 || size > (64 << 20)) {
        if (error) *error = "cannot read " + in;
        return false;
    }
    std::string source(static_cast<size_t>(size), '\0');
    if (size > 0 && file.Read(source.data(), source.size()) != size) {
        if (error) *error = "cannot read " + in;
        return false;
    }
    Program program;
    std::string reason;
    if (!Assemble(source, program, &reason)) {
        if (error) *error = in + ": " + reason;
        return false;
    }
    // The output is touched only once the whole source has assembled, so a mistake in the source
    // leaves an existing output file as it was. A file broken by a requested fault counts as
    // success.
    std::vector<uint8_t> bytes = Encode(program, fault);
    if (!platform::WriteFileDurably(out, bytes.data(), bytes.size())) {
        if (error) *error = "cannot write " + out;
        return false;
    }
    return true;
}

bool DisassembleFile(const std::string& in, std::string& text, std::string* error) {
    platform::File file;
    if (!file.OpenRead(in)) {
        if (error) *error = "cannot open " + in;
        return false;
    }
    int64_t size = file.Size();
    if (size < 0 || size > (64 << 20)) {
        if (error) *error = "cannot read " + in;
        return false;
    }
    // An empty file skips the read and goes to Decode, which has the loader judge it like other
    // input.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && file.Read(bytes.data(), bytes.size()) != size) {
        if (error) *error = "cannot read " + in;
        return false;
    }
    Program program;
    std::string reason;
    if (!Decode(bytes.data(), bytes.size(), program, &reason)) {
        if (error) *error = in + ": " + reason;
        return false;
    }
    // text is assigned only here, so on failure the caller's string is unchanged.
    text = Disassemble(program);
    return true;
}

}  // namespace scriptasm
