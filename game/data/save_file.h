#pragma once
// The save files "Save\Save%03d.dat" (file number = slot + 1, slots 0..108; 99..108 the auto-save
// history, newest in 99): a header the save menu shows without reading the rest, the Huffman-coded
// GameState, and the state snapshots. Building, coding, writing, reading and checking them; the
// controller's own steps (the scene's thumbnail, the status texts) are in main_save.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/data/game_state.h"

enum {
    SAVE_VERSION = 100,
    SAVE_SLOTS = 109,
    SAVE_AUTO_FIRST = 99,  // the newest auto-save
    SAVE_AUTO_LAST = 108,  // the oldest one kept
    SAVE_THUMB_WIDTH = 133,
    SAVE_THUMB_HEIGHT = 100,
    SAVE_HEADER_SIZE = 53368,
    SAVE_BODY_SIZE = SAVE_HEADER_SIZE + GAME_STATE_SIZE,  // the second word of the file: 390,916
    SAVE_STATE_OFFSET = 8 + SAVE_HEADER_SIZE,             // where the packed size of the state is
    SAVE_SNAPSHOT_MAX = 3,
};

struct SaveHeader {
    int32_t thumbnail[SAVE_THUMB_HEIGHT][SAVE_THUMB_WIDTH];  // 0x00RRGGBB, rows top to bottom
    char summary[128];
    int32_t gameMonth;
    int32_t gameDay;
    int32_t saveSpeaker;  // Char.dat index whose colour shows the summary; -1: empty slot
    int32_t saveEvent;
    int32_t savedAt[6];  // year, month, day, hour, minute, second
};

// The headers of the 109 slots, read at start-up and kept up to date by every save.
extern SaveHeader g_saveHeaders[SAVE_SLOTS];

inline bool SaveSlotEmpty(const SaveHeader& header) {
    return header.saveSpeaker < 0;
}
void ClearSaveHeader(SaveHeader& header);  // zeroed, saveSpeaker -1

// "Save\Save%03d.dat" of slot 0..108 (number slot + 1); false for another slot.
bool SavePath(int slot, char* dest, size_t size);

// The thumbnail: the average of each 6 x 6 block of a width x height scene of 0xAARRGGBB pixels (pitch
// in pixels), alpha byte 0. Only whole blocks inside the scene are sampled, so a scene whose sides are
// not multiples of 6 is never read past its edge; what the scene does not cover stays 0.
void MakeThumbnail(SaveHeader& header, const uint32_t* pixels, int width, int height, int pitch);

// The summary and the speaker of a save: the message on screen (messageText, null when none) with its
// speaker; else the texts of an open choice menu, each in the edition's lenticular brackets, cut to 44
// bytes; else the save title. Every text is cut on a character boundary. A speaker outside the
// characters of Char.dat (or a summary that is not a message) takes the default speaker, so that a
// written save never reads as an empty slot.
void MakeSummary(SaveHeader& header, const GameState& state, const char* messageText, bool choiceMenuOpen);

// The whole file: version, sizes, header, packed state, snapshot count and packed snapshots (at most
// SAVE_SNAPSHOT_MAX, oldest first). 0 when a block cannot be coded.
int EncodeSave(const SaveHeader& header, const GameState& state, const GameState* const* snapshots,
               int snapshotCount, std::vector<uint8_t>& out);

// A save decoded into memory of its own, apart from the running game.
struct SaveContents {
    SaveHeader header;
    GameState state;
    int snapshotCount;
    GameState snapshots[SAVE_SNAPSHOT_MAX];  // oldest first
};
// Why a save gave nothing usable: the slot holds no save (no file, or a whole one whose header marks
// the slot empty), or its file cannot be read or does not decode whole; and what is wrong, in words
// that follow the file's name ("it is not found", "its game state does not decode", ...).
struct SaveReadError {
    enum Kind { NONE, MISSING, MARKED_EMPTY, DAMAGED };
    Kind kind = NONE;
    const char* why = "";
};
// Decodes a whole file image. 1 only when every section is present and whole, the file ends where its
// last section does, the header does not mark the slot empty, and the state and each snapshot pass
// ValidateGameState; out is scratch and may be partly written on failure, error (when given) says why.
int DecodeSave(const uint8_t* data, size_t size, SaveContents& out, SaveReadError* error = nullptr);
// Reads and decodes the file of a slot (null: nothing usable, also for a missing file; error, when
// given, says why). The file itself is only read.
std::unique_ptr<SaveContents> ReadSave(int slot, SaveReadError* error = nullptr);

// The header of a slot's file for the save menu: 1 when the file's words, its header and the sizes of
// its sections all hold (a torn or short file is refused); header then holds the stored header with its
// summary terminated on a character boundary.
int ReadSaveHeader(int slot, SaveHeader& header);
// Every slot's header into g_saveHeaders; slots without a usable file are empty.
void ReadSaveHeaders();

// A run killed while the auto-save history moved up leaves a hole in it, every file whole. At start-up,
// before the headers are read, the files after each hole move down into it, so that the history is
// contiguous again, newest first (in slot 99). Returns the number of files moved.
int CloseAutoSaveGaps();
