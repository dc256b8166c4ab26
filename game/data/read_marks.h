#pragma once
// Three memories of the story's progress: state snapshots (copies of GameState taken at choices, at
// most three), read marks (one per block of every compiled script met) and chosen options (per script
// and block, which of the 16 choices were taken). Marks and options persist in "Save\Script.dat".

#include <cstdint>
#include <string>

#include "engine/util/list.h"
#include "game/data/game_state.h"

enum { SNAPSHOT_MAX = 3, CHOICE_SLOTS = 16, READ_MARKS_VERSION = 100 };

// The snapshot list: GameState copies allocated with new, oldest first.
extern CList* g_snapshotList;

// Appends a copy of state as the newest snapshot and deletes the oldest beyond SNAPSHOT_MAX. (The
// controller first refreshes savedWait, currentBlock and the backlog of the live block.)
void PushHistory(const GameState* state);
// Deletes every snapshot; the list stays.
void ClearSnapshots();
// Deletes every snapshot and the list itself.
void FreeSnapshots();

// One choice block: which choice slots were taken there. 68 bytes in "Save\Script.dat".
struct ChoiceMark {
    int32_t block;
    int32_t chosen[CHOICE_SLOTS];  // 1 = taken
};

struct ReadMarkNode {
    char name[64];  // script file
    int32_t markCount;
    int32_t* marks;      // markCount words, nonzero = read
    CList* choiceMarks;  // of ChoiceMark
};

extern const char kReadMarksPath[];  // "Save\Script.dat"

// The read marks of every script met (the controller's readMarks and currentReadMarks).
class CReadMarks {
public:
    CReadMarks();
    ~CReadMarks();
    CReadMarks(const CReadMarks&) = delete;
    CReadMarks& operator=(const CReadMarks&) = delete;

    // CMain::SaveReadMarks: copies the machine's read flags into the current node (as many as both
    // hold) and writes the file durably. Nothing when scriptName is empty. 1 written, 0 not (a failed
    // write is said on stderr).
    int SaveReadMarks(const char* scriptName, const int32_t* machineFlags, int machineCount,
                      const char* path = kReadMarksPath);
    // The first half of SaveReadMarks: the machine's read flags into the current node, without writing.
    void StoreMarks(const int32_t* machineFlags, int machineCount);
    // CMain::LoadReadMarks: reads the file on the first call, then selects (or makes) the node of
    // scriptName sized to blockCount. A node of another size starts unread and forgets its choices.
    // The caller gives node->marks (markCount words) to the script machine. A file that exists but does
    // not read whole is kept as path + ".bad" (or, when that fails, not written over in this run).
    ReadMarkNode* LoadReadMarks(const char* scriptName, int blockCount, const char* path = kReadMarksPath);

    // Choice slot `choice` (0..15) taken at `block` of the current script; other slots are refused.
    void SetChoiceFlag(int block, int choice);
    int GetChoiceFlag(int block, int choice) const;

    // 1 when `block` of the current script is marked in its node (the node holds what was last saved).
    int IsMarked(int block) const;

    // Drops every node.
    void Clear();

    CList* readMarks;
    ReadMarkNode* currentReadMarks = nullptr;

private:
    enum { READ_OK, READ_MISSING, READ_DAMAGED };
    int ReadFile(const char* path);
    ChoiceMark* FindChoiceMark(int block) const;
    int m_leftAlone = 0;
    int m_leftAloneSaid = 0;
    std::string m_leftAlonePath;
};

ReadMarkNode* NewReadMarkNode(const char* name, int markCount);
void DeleteReadMarkNode(ReadMarkNode* node);
