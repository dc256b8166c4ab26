/*
 * Keeps the snapshots of GameState and the per-script record of blocks read and choices taken, and
 * moves that record to and from its file. LoadReadMarks comes first: it fills the node list from
 * the file and selects the current node, on which the mark and choice methods then work.
 * SaveReadMarks copies the machine's flags into that node and rewrites the whole file from the
 * list. The lists hold bare pointers, so the functions here delete what they take out of them.
 */
#include "game/data/read_marks.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "engine/file/file.h"
#include "engine/util/endian.h"
#include "game/data/kept_file.h"
#include "platform/codepage.h"

// 4 bytes of block and 16 slots of 4 bytes. The struct goes to the file byte for byte, so its size
// is part of the file format.
static_assert(sizeof(ChoiceMark) == 68, "ChoiceMark");

// Null until the first PushHistory and again after FreeSnapshots, so users of the list must expect
// null.
CList* g_snapshotList = nullptr;

const char kReadMarksPath[] = "Save\\Script.dat";

void PushHistory(const GameState* state) {
    if (!state) return;
    if (!g_snapshotList) g_snapshotList = new CList;
    GameState* copy = new GameState(*state);
    g_snapshotList->AddTail(copy);
    // The copy is added before the list is trimmed: with three snapshots held, a fourth brings the
    // count to 4 and the oldest goes. Because the copy is already made, state may even point at
    // the snapshot deleted here.
    while (g_snapshotList->GetCount() > SNAPSHOT_MAX) {
        GameState* oldest = static_cast<GameState*>(g_snapshotList->GetFirst());
        g_snapshotList->Remove(oldest);
        delete oldest;
    }
}

void ClearSnapshots() {
    if (!g_snapshotList) return;
    // Each round starts again from the first element, because the one just visited has been taken
    // out and freed.
    for (void* p = g_snapshotList->GetFirst(); p; p = g_snapshotList->GetFirst()) {
        g_snapshotList->Remove(p);
        delete static_cast<GameState*>(p);
    }
}

void FreeSnapshots() {
    ClearSnapshots();
    delete g_snapshotList;
    // Without this, the next PushHistory would add to a deleted list instead of making a new one.
    g_snapshotList = nullptr;
}

ReadMarkNode* NewReadMarkNode(const char* name, int markCount) {
    ReadMarkNode* node = new ReadMarkNode;
    // SaveReadMarks writes all 64 bytes of the name, so the part behind the text must have a fixed
    // value.
    std::memset(node->name, 0, sizeof node->name);
    platform::CopyText(node->name, sizeof node->name, name);
    node->markCount = markCount > 0 ? markCount : 0;
    // The parentheses zero the array, which makes every block unread. At least one word is
    // allocated, so marks points at real storage even for a script without blocks.
    node->marks = new int32_t[node->markCount > 0 ? node->markCount : 1]();
    node->choiceMarks = new CList;
    return node;
}

namespace {

void ClearChoiceMarks(CList* list) {
    for (void* p = list->GetFirst(); p; p = list->GetFirst()) {
        list->Remove(p);
        // The list gives back void pointers, and delete needs the real type.
        delete static_cast<ChoiceMark*>(p);
    }
}

}  // namespace

void DeleteReadMarkNode(ReadMarkNode* node) {
    if (!node) return;
    ClearChoiceMarks(node->choiceMarks);
    delete node->choiceMarks;
    delete[] node->marks;
    delete node;
}

CReadMarks::CReadMarks() : readMarks(new CList) {}

CReadMarks::~CReadMarks() {
    Clear();
    delete readMarks;
}

void CReadMarks::Clear() {
    for (void* p = readMarks->GetFirst(); p; p = readMarks->GetFirst()) {
        readMarks->Remove(p);
        DeleteReadMarkNode(static_cast<ReadMarkNode*>(p));
    }
    // The node it pointed at is gone. Marks and choices are ignored until LoadReadMarks selects a
    // node again, and as the list is now empty that call reads the file anew.
    currentReadMarks = nullptr;
}

void CReadMarks::StoreMarks(const int32_t* machineFlags, int machineCount) {
    if (!currentReadMarks || !machineFlags) return;
    // The smaller count wins: with 120 machine flags and a node of 100, 100 words are copied. A
    // negative count copies nothing.
    int n = machineCount < currentReadMarks->markCount ? machineCount : currentReadMarks->markCount;
    if (n > 0) std::memcpy(currentReadMarks->marks, machineFlags, static_cast<size_t>(n) * 4);
}

int CReadMarks::SaveReadMarks(const char* scriptName, const int32_t* machineFlags, int machineCount,
                              const char* path) {
    if (!scriptName || !scriptName[0]) return 0;
    // When the damaged file could not be copied aside, it is the sole copy of the old marks, so
    // this path is refused. The test comes before StoreMarks, so the node is not updated either.
    // The refusal is reported once.
    if (m_leftAlone && m_leftAlonePath == path) {
        if (!m_leftAloneSaid) ReportFileLeftAlone(path);
        m_leftAloneSaid = 1;
        return 0;
    }
    StoreMarks(machineFlags, machineCount);
    std::vector<uint8_t> out;
    // The layout is a version word, then for each node a 64-byte name, the mark count, the marks,
    // the choice count and 68 bytes per choice. A node with 10 marks and 2 choices takes 64 + 4 +
    // 40 + 4 + 136 = 248 bytes.
    AppendLe32(out, READ_MARKS_VERSION);
    for (void* p = readMarks->GetFirst(); p; p = readMarks->GetNext()) {
        const ReadMarkNode* node = static_cast<const ReadMarkNode*>(p);
        const uint8_t* name = reinterpret_cast<const uint8_t*>(node->name);
        out.insert(out.end(), name, name + sizeof node->name);
        AppendLe32(out, static_cast<uint32_t>(node->markCount));
        const uint8_t* marks = reinterpret_cast<const uint8_t*>(node->marks);
        out.insert(out.end(), marks, marks + static_cast<size_t>(node->markCount) * 4);
        AppendLe32(out, static_cast<uint32_t>(node->choiceMarks->GetCount()));
        // The inner walk uses the node's own list, so the outer cursor is undisturbed.
        for (void* c = node->choiceMarks->GetFirst(); c; c = node->choiceMarks->GetNext()) {
            const uint8_t* bytes = static_cast<const uint8_t*>(c);
            out.insert(out.end(), bytes, bytes + sizeof(ChoiceMark));
        }
    }
    // Cleared so that a failure below does not report an older error; 0 stands for unknown.
    errno = 0;
    CFile file;
    int written = 0;
    if (out.size() <= UINT32_MAX && file.Open(path, 1)) {
        uint32_t size = static_cast<uint32_t>(out.size());
        written = file.Write(out.data(), size) == size;
        // Close stands on the left so that it runs even after a failed write, and its own failure
        // counts too.
        written = file.Close() && written;
    }
    if (written)
        ReportWriteSuccess(path);
    else
        ReportWriteFailure(path, errno);
    return written;
}

// Nodes are added to the list one by one, so those read before a damaged spot stay there after
// READ_DAMAGED.
int CReadMarks::ReadFile(const char* path) {
    CFile file;
    if (!file.Open(path)) return READ_MISSING;
    uint64_t size = file.GetSize();
    if (size > 0x7FFFFFFF) return READ_DAMAGED;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size && file.Read(data.data(), static_cast<uint32_t>(size)) != size) return READ_DAMAGED;
    if (size < 4 || ReadLe32(data.data()) != READ_MARKS_VERSION) return READ_DAMAGED;
    size_t pos = 4;
    // Every count is checked against the bytes that remain; a node that does not fit ends the reading.
    while (pos < data.size()) {
        size_t left = data.size() - pos;
        if (left < 64 + 4) return READ_DAMAGED;
        char name[64];
        std::memcpy(name, &data[pos], sizeof name);
        platform::CopyText(name, sizeof name, name);
        uint32_t n = ReadLe32(&data[pos + 64]);
        pos += 68;
        left -= 68;
        // Dividing the bytes left avoids an overflow in n * 4. The second test keeps room for the
        // choice count: with 20 bytes left, 4 marks fit and 5 do not.
        if (n > left / 4 || left - static_cast<size_t>(n) * 4 < 4) return READ_DAMAGED;
        const uint8_t* marks = &data[pos];
        pos += static_cast<size_t>(n) * 4;
        uint32_t m = ReadLe32(&data[pos]);
        pos += 4;
        left = data.size() - pos;
        // The last check comes before the node is allocated, so no return leaves a half-filled
        // node behind.
        if (m > left / sizeof(ChoiceMark)) return READ_DAMAGED;
        ReadMarkNode* node = NewReadMarkNode(name, static_cast<int>(n));
        if (n) std::memcpy(node->marks, marks, static_cast<size_t>(n) * 4);
        for (uint32_t i = 0; i < m; ++i) {
            ChoiceMark* mark = new ChoiceMark;
            std::memcpy(mark, &data[pos], sizeof *mark);
            pos += sizeof *mark;
            node->choiceMarks->AddTail(mark);
        }
        readMarks->AddTail(node);
    }
    return READ_OK;
}

ReadMarkNode* CReadMarks::LoadReadMarks(const char* scriptName, int blockCount, const char* path) {
    // An empty list stands for "not read yet". Each call leaves at least one node in it, so the
    // file is read once until Clear.
    if (readMarks->GetCount() == 0 && ReadFile(path) == READ_DAMAGED) {
        // What did not read would be lost with the next write: the file is kept aside first, or, when
        // that fails, never written over.
        if (!KeepDamagedFile(path)) {
            m_leftAlone = 1;
            m_leftAlonePath = path;
            m_leftAloneSaid = 0;
        }
    }
    if (blockCount < 0) blockCount = 0;
    ReadMarkNode* found = nullptr;
    for (void* p = readMarks->GetFirst(); p; p = readMarks->GetNext()) {
        ReadMarkNode* node = static_cast<ReadMarkNode*>(p);
        if (std::strncmp(node->name, scriptName, sizeof node->name) == 0) {
            found = node;
            break;
        }
    }
    if (!found) {
        found = NewReadMarkNode(scriptName, blockCount);
        readMarks->AddTail(found);
    } else if (found->markCount != blockCount) {
        // The script changed since the marks were written: it starts unread and its choices are gone.
        delete[] found->marks;
        found->markCount = blockCount;
        // The old array is freed, so a marks pointer handed out earlier is no longer valid and
        // must be taken from the node again.
        found->marks = new int32_t[blockCount > 0 ? blockCount : 1]();
        ClearChoiceMarks(found->choiceMarks);
    }
    currentReadMarks = found;
    return found;
}

ChoiceMark* CReadMarks::FindChoiceMark(int block) const {
    if (!currentReadMarks) return nullptr;
    CList* list = currentReadMarks->choiceMarks;
    for (void* p = list->GetFirst(); p; p = list->GetNext()) {
        ChoiceMark* mark = static_cast<ChoiceMark*>(p);
        if (mark->block == block) return mark;
    }
    return nullptr;
}

void CReadMarks::SetChoiceFlag(int block, int choice) {
    if (!currentReadMarks || choice < 0 || choice >= CHOICE_SLOTS) return;
    ChoiceMark* mark = FindChoiceMark(block);
    // The entry is made at the first choice taken in a block, with the other slots zero. Later
    // choices in that block find it, so this method adds no second entry for a block.
    if (!mark) {
        mark = new ChoiceMark;
        std::memset(mark, 0, sizeof *mark);
        mark->block = block;
        currentReadMarks->choiceMarks->AddTail(mark);
    }
    mark->chosen[choice] = 1;
}

int CReadMarks::GetChoiceFlag(int block, int choice) const {
    if (choice < 0 || choice >= CHOICE_SLOTS) return 0;
    const ChoiceMark* mark = FindChoiceMark(block);
    return mark && mark->chosen[choice] ? 1 : 0;
}

int CReadMarks::IsMarked(int block) const {
    // Blocks outside the node count as unread, as does everything while no script is selected.
    if (!currentReadMarks || block < 0 || block >= currentReadMarks->markCount) return 0;
    return currentReadMarks->marks[block] ? 1 : 0;
}
