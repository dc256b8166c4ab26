/*
 * Builds, reads and lists the save files, one per slot. A file holds two words, a plain header
 * with thumbnail and summary, the packed GameState, a snapshot count and the packed snapshots.
 * EncodeSave and DecodeSave turn that layout to and from bytes in memory, so a change to one needs
 * the same change in the other and in ReadSaveHeader, which walks the size words without
 * unpacking. ReadSave loads a whole slot, while ReadSaveHeaders fills the shared g_saveHeaders for
 * the slot list. Decoding checks each block with ValidateGameState, so the game tables must be
 * loaded before it.
 */
#include "game/data/save_file.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/file/file.h"
#include "engine/file/huffman.h"
#include "engine/util/endian.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"

// The header is written and read as raw bytes, so these offsets are the file format.
static_assert(sizeof(SaveHeader) == SAVE_HEADER_SIZE, "SaveHeader");
static_assert(offsetof(SaveHeader, thumbnail) == 0, "SaveHeader");
static_assert(offsetof(SaveHeader, summary) == 53200, "SaveHeader");
static_assert(offsetof(SaveHeader, gameMonth) == 53328, "SaveHeader");
static_assert(offsetof(SaveHeader, gameDay) == 53332, "SaveHeader");
static_assert(offsetof(SaveHeader, saveSpeaker) == 53336, "SaveHeader");
static_assert(offsetof(SaveHeader, saveEvent) == 53340, "SaveHeader");
static_assert(offsetof(SaveHeader, savedAt) == 53344, "SaveHeader");
// The header takes 53,368 bytes. With the two leading words that gives the offset 53,376, and with
// an unpacked GameState of 337,548 bytes the body size 390,916. The size word therefore does not
// tell the length of the packed file.
static_assert(SAVE_BODY_SIZE == 390916 && SAVE_STATE_OFFSET == 53376, "save file layout");

// Indexed by slot from 0. Before ReadSaveHeaders runs, the entries are zero, and a zero
// saveSpeaker does not mark a slot empty.
SaveHeader g_saveHeaders[SAVE_SLOTS];

namespace {

enum { CHOICE_SUMMARY_BYTES = 44, MESSAGE_SUMMARY_FIELD = 128 };

bool IsCharacter(int32_t index) {
    return index >= 0 && index < g_tableRecords[TABLE_CHAR];
}

int32_t DefaultSpeaker() {
    // A Char.dat that lacks the default speaker still must not mark the slot empty.
    return IsCharacter(g_system.defaultSpeaker) ? g_system.defaultSpeaker : 0;
}

bool PackBlock(CHuffman& huffman, const GameState& block, std::vector<uint8_t>& buffer,
               std::vector<uint8_t>& out) {
    // The buffer has room for the largest coded size, and the caller passes the same one for each
    // block to save allocations. Just the packed bytes behind their size word reach out.
    uint32_t capacity = CHuffman::EncodeCapacity(GAME_STATE_SIZE);
    buffer.resize(capacity);
    uint32_t packed =
        huffman.Encode(buffer.data(), capacity, reinterpret_cast<const uint8_t*>(&block), GAME_STATE_SIZE);
    if (packed == 0 || packed > capacity) return false;
    AppendLe32(out, packed);
    out.insert(out.end(), buffer.begin(), buffer.begin() + packed);
    return true;
}

// What is wrong with a packed block: the file ends in it, it does not decode, or its values do not hold.
struct BlockFaults {
    const char *cut, *undecodable, *invalid;
};
const BlockFaults kStateFaults = {"it ends inside its game state", "its game state does not decode",
                                  "its game state holds values out of range"};
const BlockFaults kSnapshotFaults = {"it ends inside its snapshots", "a snapshot of it does not decode",
                                     "a snapshot of it holds values out of range"};

// The false result lets a caller refuse in one statement, and it becomes 0 in the functions that
// return int. error may be null when the caller does not want the reason.
bool Refuse(SaveReadError* error, SaveReadError::Kind kind, const char* why) {
    if (error) {
        error->kind = kind;
        error->why = why;
    }
    return false;
}

// One packed block at pos: its size word, then the bytes, decoded into block. Advances pos.
bool UnpackBlock(CHuffman& huffman, const uint8_t* data, size_t size, size_t& pos, GameState& block,
                 const BlockFaults& faults, SaveReadError* error) {
    // pos does not pass size, so this subtraction cannot wrap. The test of packed below compares
    // with the bytes left for the same reason, where adding it to pos could overflow.
    if (size - pos < 4) return Refuse(error, SaveReadError::DAMAGED, faults.cut);
    uint32_t packed = ReadLe32(data + pos);
    pos += 4;
    if (packed > size - pos) return Refuse(error, SaveReadError::DAMAGED, faults.cut);
    if (packed == 0) return Refuse(error, SaveReadError::DAMAGED, faults.undecodable);
    // The block is decoded in place, so after a refusal it holds partial or invalid values and
    // must be dropped.
    huffman.Decode(reinterpret_cast<uint8_t*>(&block), GAME_STATE_SIZE, data + pos, packed);
    if (huffman.RanPastInput()) return Refuse(error, SaveReadError::DAMAGED, faults.undecodable);
    pos += packed;
    if (ValidateGameState(block) != 1) return Refuse(error, SaveReadError::DAMAGED, faults.invalid);
    return true;
}

}  // namespace

void ClearSaveHeader(SaveHeader& header) {
    std::memset(&header, 0, sizeof header);
    // A negative speaker is the mark of an empty slot; zero would name the first character.
    header.saveSpeaker = -1;
}

bool SavePath(int slot, char* dest, size_t size) {
    if (slot < 0 || slot >= SAVE_SLOTS) return false;
    int n = std::snprintf(dest, size, "Save\\Save%03d.dat", slot + 1);
    // snprintf returns the length it wanted, so a result of size or more means the name was cut.
    // Slot 0 gives Save001.
    return n > 0 && static_cast<size_t>(n) < size;
}

void MakeThumbnail(SaveHeader& header, const uint32_t* pixels, int width, int height, int pitch) {
    std::memset(header.thumbnail, 0, sizeof header.thumbnail);
    // pitch counts pixels, not bytes, and may be larger than the width. Bad arguments leave a
    // black thumbnail.
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    // Each thumbnail pixel is the average of a 6 by 6 square, and partial squares at the right and
    // bottom are dropped: a width of 800 gives 133 columns from 798 pixels. Cells beyond a small
    // screen stay black.
    int rows = height / 6 < SAVE_THUMB_HEIGHT ? height / 6 : SAVE_THUMB_HEIGHT;
    int columns = width / 6 < SAVE_THUMB_WIDTH ? width / 6 : SAVE_THUMB_WIDTH;
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            uint32_t r = 0, g = 0, b = 0;
            for (int y = 0; y < 6; ++y) {
                const uint32_t* row = pixels + static_cast<size_t>(ty * 6 + y) * static_cast<size_t>(pitch);
                for (int x = 0; x < 6; ++x) {
                    uint32_t p = row[tx * 6 + x];
                    r += p >> 16 & 0xFF;
                    g += p >> 8 & 0xFF;
                    b += p & 0xFF;
                }
            }
            // Each sum is at most 36 * 255 = 9,180, so dividing by 36 gives 0 to 255 and the
            // channels do not run into each other. The top byte stays 0.
            header.thumbnail[ty][tx] = static_cast<int32_t>((r / 36) << 16 | (g / 36) << 8 | b / 36);
        }
    }
}

// The text comes from the first source that applies: the message, then the open choices, then the
// save title. The state's speaker is kept just for a message; the other two get the default
// speaker.
void MakeSummary(SaveHeader& header, const GameState& state, const char* messageText, bool choiceMenuOpen) {
    std::memset(header.summary, 0, sizeof header.summary);
    header.saveSpeaker = IsCharacter(state.speaker) ? state.speaker : DefaultSpeaker();
    if (messageText) {
        platform::CopyText(header.summary, MESSAGE_SUMMARY_FIELD, messageText);
        return;
    }
    header.saveSpeaker = DefaultSpeaker();
    if (choiceMenuOpen) {
        const Edition& edition = GetEdition();
        std::string text;
        // Choices are joined in brackets until the text passes 44 bytes, since anything further
        // would be cut off below.
        for (int i = 0; i < GS_CHOICES && text.size() <= CHOICE_SUMMARY_BYTES; ++i) {
            const char* choice = state.choiceTexts[i];
            size_t length = platform::CutLength(choice, sizeof state.choiceTexts[i] - 1);
            // Unused choice slots leave no empty pair of brackets.
            if (length == 0) continue;
            text += edition.Char(CHAR_LENTICULAR_OPEN);
            text.append(choice, length);
            text += edition.Char(CHAR_LENTICULAR_CLOSE);
        }
        // The extra byte is for the terminator, so up to 44 bytes of text remain.
        platform::CopyText(header.summary, CHOICE_SUMMARY_BYTES + 1, text.c_str());
        return;
    }
    platform::CopyText(header.summary, sizeof header.summary, state.saveTitle);
}

int EncodeSave(const SaveHeader& header, const GameState& state, const GameState* const* snapshots,
               int snapshotCount, std::vector<uint8_t>& out) {
    // A bad count is refused before out is touched. A later failure leaves an unfinished file in
    // out, so it may be written just when the result is 1.
    if (snapshotCount < 0 || snapshotCount > SAVE_SNAPSHOT_MAX || (snapshotCount > 0 && !snapshots)) return 0;
    out.clear();
    // A quarter of the state is a guess at the packed size; the vector grows when it needs more.
    out.reserve(SAVE_STATE_OFFSET + 4 + GAME_STATE_SIZE / 4);
    AppendLe32(out, SAVE_VERSION);
    AppendLe32(out, SAVE_BODY_SIZE);
    const uint8_t* h = reinterpret_cast<const uint8_t*>(&header);
    out.insert(out.end(), h, h + sizeof header);
    CHuffman huffman;
    std::vector<uint8_t> buffer;
    if (!PackBlock(huffman, state, buffer, out)) return 0;
    AppendLe32(out, static_cast<uint32_t>(snapshotCount));
    for (int i = 0; i < snapshotCount; ++i) {
        if (!snapshots[i] || !PackBlock(huffman, *snapshots[i], buffer, out)) return 0;
    }
    return 1;
}

// Reads the parts in the order EncodeSave wrote them. The parts are stored in out as they are
// read, so out is usable just when the result is 1.
int DecodeSave(const uint8_t* data, size_t size, SaveContents& out, SaveReadError* error) {
    const SaveReadError::Kind damaged = SaveReadError::DAMAGED;
    if (!data || size == 0) return Refuse(error, damaged, "it is empty");
    if (size < SAVE_STATE_OFFSET) return Refuse(error, damaged, "it ends inside its header");
    if (ReadLe32(data) != SAVE_VERSION || ReadLe32(data + 4) != SAVE_BODY_SIZE)
        return Refuse(error, damaged, "its version and size words are not those of a save");
    std::memcpy(&out.header, data + 8, sizeof out.header);
    // The summary comes straight from the file and may lack a terminator, so it is copied onto
    // itself within its field size.
    platform::CopyText(out.header.summary, sizeof out.header.summary, out.header.summary);
    size_t pos = SAVE_STATE_OFFSET;
    CHuffman huffman;
    if (!UnpackBlock(huffman, data, size, pos, out.state, kStateFaults, error)) return 0;
    if (size - pos < 4) return Refuse(error, damaged, kSnapshotFaults.cut);
    uint32_t count = ReadLe32(data + pos);
    // From here pos stands on the size word of the first snapshot, or at the end of the file when
    // the count is 0.
    pos += 4;
    if (count > SAVE_SNAPSHOT_MAX)
        return Refuse(error, damaged, "it counts more snapshots than a save keeps");
    out.snapshotCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!UnpackBlock(huffman, data, size, pos, out.snapshots[i], kSnapshotFaults, error)) return 0;
        // Raised after each block, so the count covers just the snapshots that passed their check.
        out.snapshotCount = static_cast<int>(i) + 1;
    }
    // Bytes after the last snapshot are not a file this program wrote. A header that marks the slot
    // empty lists it as empty, so it does not load either.
    if (pos != size) return Refuse(error, damaged, "it goes on after its last snapshot");
    if (SaveSlotEmpty(out.header))
        return Refuse(error, SaveReadError::MARKED_EMPTY, "its header marks the slot empty");
    return 1;
}

namespace {

// The whole file of a slot; false when it is missing, cannot be read or is larger than any save could
// be.
bool ReadWhole(int slot, std::vector<uint8_t>& data, SaveReadError* error) {
    char path[32];
    if (!SavePath(slot, path, sizeof path))
        return Refuse(error, SaveReadError::MISSING, "it is no save slot");
    CFile file;
    if (!file.Open(path)) {
        // A file that exists but does not open is reported as damaged, so that it is not taken for
        // a free slot.
        if (!platform::FileExists(platform::HostPath(path)))
            return Refuse(error, SaveReadError::MISSING, "it is not found");
        return Refuse(error, SaveReadError::DAMAGED, "it cannot be opened");
    }
    // Header and four blocks, each coded at most EncodeCapacity bytes, with their words.
    const uint64_t most = SAVE_STATE_OFFSET + 4 +
                          (1 + SAVE_SNAPSHOT_MAX) * (4 + uint64_t{CHuffman::EncodeCapacity(GAME_STATE_SIZE)});
    uint64_t size = file.GetSize();
    // Tested before the resize, so an oversized file costs no memory, and the size fits the 32-bit
    // count of Read.
    if (size > most) return Refuse(error, SaveReadError::DAMAGED, "it is larger than any save");
    data.resize(static_cast<size_t>(size));
    // An empty file skips the read and is refused by DecodeSave as empty.
    if (size != 0 && file.Read(data.data(), static_cast<uint32_t>(size)) != size)
        return Refuse(error, SaveReadError::DAMAGED, "it cannot be read");
    return true;
}

}  // namespace

std::unique_ptr<SaveContents> ReadSave(int slot, SaveReadError* error) {
    std::vector<uint8_t> data;
    if (!ReadWhole(slot, data, error)) return nullptr;
    // One GameState alone takes 337,548 bytes, so the contents are put on the heap instead of the
    // stack.
    std::unique_ptr<SaveContents> contents(new SaveContents);
    if (!DecodeSave(data.data(), data.size(), *contents, error)) return nullptr;
    return contents;
}

// Success means that the header and the section lengths fit, not that the packed blocks decode;
// DecodeSave finds that out. header is written at the very end, so it keeps its old value on
// failure.
int ReadSaveHeader(int slot, SaveHeader& header) {
    char path[32];
    if (!SavePath(slot, path, sizeof path)) return 0;
    CFile file;
    if (!file.Open(path)) return 0;
    uint64_t size = file.GetSize();
    uint8_t words[8];
    if (size < SAVE_STATE_OFFSET + 4 || file.Read(words, 8) != 8) return 0;
    if (ReadLe32(words) != SAVE_VERSION || ReadLe32(words + 4) != SAVE_BODY_SIZE) return 0;
    SaveHeader read;
    if (file.Read(&read, sizeof read) != sizeof read) return 0;
    // The sections' size words must lead exactly to the end of the file: a file cut short (or with a
    // torn tail) lists as empty. Only the words are read, not the packed blocks.
    uint64_t pos = SAVE_STATE_OFFSET;
    // The walk begins with one block, the state, and grows by the snapshot count found behind it.
    // With a state packed to 50,000 bytes, the count lies at 53,376 + 4 + 50,000 = 103,380 and the
    // first snapshot's size word at 103,384.
    for (uint32_t block = 0, blocks = 1; block < blocks; ++block) {
        if (size - pos < 4 || !file.Seek(static_cast<int32_t>(pos), CFile::SEEK_FROM_START) ||
            file.Read(words, 4) != 4)
            return 0;
        uint32_t packed = ReadLe32(words);
        pos += 4;
        // The same limits as in UnpackBlock, so a file refused here for its lengths would not load
        // either.
        if (packed == 0 || packed > size - pos) return 0;
        pos += packed;
        if (block == 0) {
            if (size - pos < 4 || !file.Seek(static_cast<int32_t>(pos), CFile::SEEK_FROM_START) ||
                file.Read(words, 4) != 4)
                return 0;
            uint32_t count = ReadLe32(words);
            pos += 4;
            if (count > SAVE_SNAPSHOT_MAX) return 0;
            blocks += count;
        }
    }
    if (pos != size) return 0;
    if (read.saveSpeaker < 0) return 0;
    platform::CopyText(read.summary, sizeof read.summary, read.summary);
    header = read;
    return 1;
}

void ReadSaveHeaders() {
    for (int slot = 0; slot < SAVE_SLOTS; ++slot) {
        // Clearing on failure replaces whatever an earlier listing left in the entry.
        if (!ReadSaveHeader(slot, g_saveHeaders[slot])) ClearSaveHeader(g_saveHeaders[slot]);
    }
}

// Moves the automatic saves down to the front of their range and keeps their order. With files at
// the second and fourth places, they end at the first and second, and the result is 2.
// g_saveHeaders is not updated, so the headers have to be read after this.
int CloseAutoSaveGaps() {
    int moved = 0;
    // No file lies from next up to the slot being looked at, so a rename does not land on an
    // existing save.
    int next = SAVE_AUTO_FIRST;  // where the next file of the history belongs
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot) {
        char from[32], to[32];
        if (!SavePath(slot, from, sizeof from)) continue;
        const std::string source = platform::HostPath(from);
        if (!platform::FileExists(source)) continue;
        // One rename onto a missing file at a time: a kill here leaves a hole that the next start closes.
        if (slot != next && SavePath(next, to, sizeof to) &&
            platform::RenameFile(source, platform::HostPath(to))) {
            ++moved;
            ++next;
        } else {
            // Reached when the file is already in place, and also when its rename failed. In the
            // second case the file stays where it is, and later ones line up behind it, so the
            // order holds and the gap remains.
            next = slot + 1;
        }
    }
    return moved;
}
