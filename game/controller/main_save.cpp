// Saving the game: a slot's file with the scene's thumbnail, the auto-save history, the headers the
// save menu reads, and what the player is told.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/kept_file.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "scene/core/object_manager.h"
#include "scene/text/string.h"

namespace {

void (*g_saveMessageRecorder)(const char* text, int isError) = nullptr;

// The log says which file and why (once while its writes keep failing); the player is told each time, in
// the edition's language, as every other text.
void ReportSaveFailure(CMain& main, int slot, int error) {
    char path[32] = "";
    if (SavePath(slot, path, sizeof path)) SayWriteFailure(path, error);
    const Edition& edition = GetEdition();
    char text[128];
    if (slot >= SAVE_AUTO_FIRST)
        platform::CopyText(text, sizeof text, edition.Text(TEXT_AUTOSAVE_FAILED));
    else
        std::snprintf(text, sizeof text, edition.Text(TEXT_SAVE_FAILED), slot + 1);
    main.ShowSaveMessage(text, 1);
}

// A slot's file was written: its next failure is said again.
void ReportSaveWritten(int slot) {
    char path[32] = "";
    if (SavePath(slot, path, sizeof path)) ReportWriteSuccess(path);
}

std::string SlotHostPath(int slot) {
    char path[32];
    return SavePath(slot, path, sizeof path) ? platform::HostPath(path) : std::string();
}

// The scene as the thumbnail sees it: rendered with the screen effects and without offset into a
// scratch surface of the screen's size.
void RenderThumbnail(SaveHeader& header) {
    std::memset(header.thumbnail, 0, sizeof header.thumbnail);
    if (!g_objectManager || !g_surfaceManager) return;
    CSurface* scratch = g_surfaceManager->Create(g_system.screenWidth, g_system.screenHeight, SK_TEXTURE);
    if (!scratch) return;
    scratch->Clear();
    g_objectManager->RenderScene(scratch, 0, 0, 1, 0);
    if (scratch->Lock()) {
        MakeThumbnail(header, scratch->GetPixels(), scratch->GetWidth(), scratch->GetHeight(),
                      scratch->GetPitch());
        scratch->Unlock();
    }
    g_surfaceManager->Release(scratch);
}

}  // namespace

void SetSaveMessageRecorder(void (*recorder)(const char* text, int isError)) {
    g_saveMessageRecorder = recorder;
}

void CMain::ShowSaveMessage(const char* text, int isError) {
    if (g_saveMessageRecorder) g_saveMessageRecorder(text, isError);
    ShowInfoMessage(text, isError);
}

int CMain::WriteSettings() {
    if (SaveConfig()) return 1;
    ShowSaveMessage(GetEdition().Text(TEXT_CONFIG_SAVE_FAILED), 1);
    return 0;
}

int CMain::BuildSave(int slot, SaveHeader& header, std::vector<uint8_t>& bytes) {
    if (slot < 0 || slot >= SAVE_SLOTS) return 0;
    std::memset(&header, 0, sizeof header);
    header.gameMonth = g_gameState.month;
    header.gameDay = g_gameState.day;
    header.saveEvent = g_gameState.event;
    // The message on screen, not the block's record of the last one: at a choice the click that ended
    // the message has closed its text, and the choice's options are the summary.
    const CString* shown = dynamic_cast<const CString*>(g_messageText);
    const char* message = shown ? shown->Source() : nullptr;
    MakeSummary(header, g_gameState, message, (g_wait & SWAIT_CHOICE_MENU) != 0);
    platform::LocalTime now = platform::GetLocalTime();
    const int32_t savedAt[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    std::memcpy(header.savedAt, savedAt, sizeof savedAt);
    RenderThumbnail(header);

    // The live block as it stands now: its wait, its block and the backlog.
    RefreshGameState();

    const GameState* snapshots[SAVE_SNAPSHOT_MAX] = {};
    int count = 0;
    for (void* p = g_snapshotList ? g_snapshotList->GetFirst() : nullptr; p && count < SAVE_SNAPSHOT_MAX;
         p = g_snapshotList->GetNext())
        snapshots[count++] = static_cast<const GameState*>(p);
    return EncodeSave(header, g_gameState, snapshots, count, bytes);
}

int CMain::SaveGame(int slot) {
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> bytes;
    if (!BuildSave(slot, *header, bytes)) return 0;
    errno = 0;
    if (!platform::WriteFileDurably(SlotHostPath(slot), bytes.data(), bytes.size())) {
        ReportSaveFailure(*this, slot, errno);
        return 0;
    }
    ReportSaveWritten(slot);
    // The menu's header changes only with a file that holds it.
    g_saveHeaders[slot] = *header;
    return 1;
}

int CMain::ConfirmSave(int slot) {
    if (!SaveGame(slot)) return 0;
    g_config.lastSavedSlot = slot;
    char text[128];
    std::snprintf(text, sizeof text, GetEdition().Text(TEXT_SAVED_SLOT), slot + 1);
    ShowSaveMessage(text, 0);
    return 1;
}

int CMain::AutoSave() {
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> bytes;
    if (!BuildSave(SAVE_AUTO_FIRST, *header, bytes)) return 0;
    // The new save reaches the disk under its temporary name first; only then does the history move
    // up, and the new file takes the newest place last. A failed write leaves the history as it was;
    // a kill during the moves leaves every file whole.
    platform::DurableWriter writer;
    errno = 0;
    if (!writer.Begin(SlotHostPath(SAVE_AUTO_FIRST)) || !writer.Write(bytes.data(), bytes.size()) ||
        !writer.Prepare()) {
        ReportSaveFailure(*this, SAVE_AUTO_FIRST, errno);
        return 0;
    }
    for (int slot = SAVE_AUTO_LAST; slot > SAVE_AUTO_FIRST; --slot) {
        std::string older = SlotHostPath(slot - 1);
        std::string target = SlotHostPath(slot);
        if (platform::FileExists(older)) {
            // The rename replaces the oldest file in one step, so no moment lacks both.
            if (platform::RenameFile(older, target)) g_saveHeaders[slot] = g_saveHeaders[slot - 1];
        } else {
            // A gap in the history moves up as a gap; its slot then shows empty, not a file now gone.
            platform::RemoveFile(target);
            ClearSaveHeader(g_saveHeaders[slot]);
        }
    }
    errno = 0;
    if (!writer.Commit()) {
        // The newest file has moved up already; its place is empty.
        ClearSaveHeader(g_saveHeaders[SAVE_AUTO_FIRST]);
        RenderAutoSavePanels();
        ReportSaveFailure(*this, SAVE_AUTO_FIRST, errno);
        return 0;
    }
    ReportSaveWritten(SAVE_AUTO_FIRST);
    g_saveHeaders[SAVE_AUTO_FIRST] = *header;
    RenderAutoSavePanels();
    ShowSaveMessage(GetEdition().Text(TEXT_AUTOSAVED), 0);
    return 1;
}

void CMain::CmdRequestAutoSave() {
    if (g_headless || g_extraScene) return;
    autoSaveRequest = 1;
}

int CMain::LoadSaveHeaders() {
    TraceStep("save headers");
    CloseAutoSaveGaps();
    ReadSaveHeaders();
    return 1;
}
