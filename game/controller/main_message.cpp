// The controller's message layer (showing a message with its window, name plate, face and costume
// changes; the per-frame reveal and the end of the message waits; the backlog; opening and closing the
// windows and the status message) and the script's message, window, choice and pop-up commands.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "menu/event_info.h"
#include "menu/help_chip.h"
#include "menu/save_info.h"
#include "platform/codepage.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

enum { BACKLOG_LIMIT = 100 };

CString* MessageText() {
    return static_cast<CString*>(g_messageText);
}

// The configured colour of a speaker; white for a speaker the game does not have.
uint32_t SpeakerColour(int speaker) {
    if (g_charColours && speaker >= 0 && speaker < g_system.charCount)
        return static_cast<uint32_t>(g_charColours[speaker]) & 0xFFFFFF;
    return 0xFFFFFF;
}

CString* NewText(int x, int y, uint32_t colour, int style, int wrap, int owner, const char* text) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(colour);
    p.word[STRING_WORD_STYLE] = style;
    p.word[STRING_WORD_WRAP] = wrap;
    p.word[STRING_WORD_OWNER] = owner;
    p.text = text;
    return static_cast<CString*>(AddObject(new CString, &p));
}

// Appends text to a fixed field, cut on a character boundary at the field's end.
void AppendField(char* field, size_t size, const char* text) {
    const size_t used = strnlen(field, size);
    if (used + 1 >= size) return;
    platform::CopyText(field + used, size - used, text);
}

// The focused button lets go of the focus and its help pop-up.
void DropFocus(CMain& main) {
    if (main.focus) main.focus->OnMouseLeave();
    main.focus = nullptr;
    main.CloseHelpChip();
}

// The costume change of a speaker's standing pictures: a cross-fade to the new record.
void ChangeStandImage(CObject* stand, int record, int time) {
    if (stand) static_cast<CStand*>(stand)->ChangeImage(record, time);
}

// A speaker's standing picture in a slot takes its new costume: cross-faded while a background that
// a transition has shown is on screen with no fill over it, made anew and finished at once otherwise.
void ChangeCostume(CMain& main, int slot, int record) {
    main.KillTransition();
    CVisual* visual = CurrentVisual();
    if (g_visual && visual && visual->revealed && g_gameState.screenFilled == 0) {
        ChangeStandImage(g_stands[slot], record, 20);
        return;
    }
    if (g_stands[slot]) g_stands[slot]->Kill();
    if (!g_objectManager) return;
    ObjectParams params;
    params.word[STAND_WORD_SLOT] = slot;
    params.word[STAND_WORD_RECORD] = record;
    params.word[STAND_WORD_SLIDE] = STANDSLIDE_NONE;  // no slide, no time
    params.word[STAND_WORD_FRAMES] = 0;
    CStand* stand = new CStand;
    g_objectManager->AddObject(stand, &params);
    stand->FinishTransition();
}

}  // namespace

// ---- The message layer

void CMain::ShowMessage(int speaker, int stand, const char* name, const char* text, int style) {
    if (!name) name = "";
    if (!text) text = "";
    CloseMessageText();
    if (g_face && g_face->id != stand) CloseFace();
    const uint32_t colour = SpeakerColour(speaker);
    if (g_messageWindow) {
        const int wx = g_messageWindow->GetX(), wy = g_messageWindow->GetY();
        g_messageText = NewText(wx + g_system.messageTextX, wy + g_system.messageTextY, colour, style,
                                g_system.messageTextWidth, speaker, text);
        if (name[0] && g_messageWindow->id == 0) {
            OpenNameWindow();
            CString* nameText = static_cast<CString*>(g_nameText);
            if (nameText && std::strcmp(nameText->Source(), name) != 0) CloseNameText();
            if (!g_nameText && g_nameWindow) {
                const FontPreset& p = g_system.fontPresets[7];
                const unsigned length = static_cast<unsigned>(std::strlen(name));
                const int nx = g_nameWindow->GetX() + g_system.nameCentreX -
                               static_cast<int>((length * static_cast<unsigned>(p.glyphWidth)) >> 2);
                const int ny = g_nameWindow->GetY() + g_system.nameCentreY - p.glyphHeight / 2;
                g_nameText = NewText(nx, ny, colour, TS_NAME, g_system.messageTextWidth, speaker, name);
            }
        } else {
            CloseNameWindow();
            CloseNameText();
        }
        if (stand >= 0 && !g_face && g_standTable && stand < g_system.standCount) {
            // A new face: the speaker's other standing pictures change to its costume.
            const int key = g_standTable[stand].character;
            for (int slot = 0; slot < STAND_SLOTS; ++slot) {
                const int shown = g_gameState.standRecords[slot];
                if (!g_stands[slot] || shown < 0 || shown >= g_system.standCount || shown == stand) continue;
                if (g_standTable[shown].character != key) continue;
                ChangeCostume(*this, slot, stand);
                g_gameState.standRecords[slot] = stand;
            }
            OpenFace(stand);
        }
    } else {
        CString* message = NewText(20, 200, colour, style, 760, speaker, text);
        g_messageText = message;
        if (message) {
            const int height = message->image ? message->image->GetHeight() : 0;
            message->SetPosition(message->x, g_system.screenHeight / 2 - height / 2 - 20);
        }
    }
}

void CMain::UpdateMessage() {
    CString* text = MessageText();
    if (!text) return;
    if (g_messageWindow && g_messageWindow->state == CObject::EASE_SHOWN) {
        const int pending = text->GetFirstPendingLine();
        while (messageLineCount <= pending && messageLineCount < MESSAGE_LINES) {
            // Rules exist for the first eight lines only.
            const int lineY = text->GetLineY(messageLineCount);
            if (lineY != 0) {
                ObjectParams p;
                p.word[ObjectParams::WORD_Y] = lineY + 2;
                g_messageLines[messageLineCount] = AddObject(new CMessageLine, &p);
            }
            ++messageLineCount;
        }
    }
    if (g_mode != GMODE_PLAY && g_mode != GMODE_AUTO && g_mode != GMODE_SKIP) return;

    // An auto-save asked for by the script is written at the next click wait.
    if (autoSaveRequest && g_wait == SWAIT_CLICK) {
        AutoSave();
        autoSaveRequest = 0;
    }
    bool fired = false;
    if (g_mode == GMODE_AUTO || g_wait == SWAIT_TEXT_AUTO) {
        if (text->IsRevealDone()) ++autoCounter;
        const int64_t limit = int64_t(text->pageChars + 100) * (32 - g_config.autoSpeed) / 20 + 1;
        if (autoCounter >= limit && !(text->voiceStarted && g_voice)) {
            autoCounter = 0;
            fired = true;
        }
    }
    bool go = g_mode == GMODE_SKIP || g_skip || fired;
    if (!go && !focus && !g_ignoreInput &&
        ((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE) || g_wheel < 0))
        go = true;
    if (!go && g_wait == SWAIT_VOICE_SYNC) {
        go = !g_voice || (g_textVoice.positionMs && g_textVoice.positionMs(g_voice) > text->voiceMark * 10);
    }
    if (!go) return;
    if (text->Advance() != 1) return;
    if (!(g_wait & (SWAIT_CLICK | SWAIT_TEXT_AUTO | SWAIT_TEXT_END))) return;
    g_wait = SWAIT_RUN;
    if (g_voice && g_config.stopVoiceOnAdvance) g_voice->Kill();
    CloseMessageText();
    CloseNameText();
    CloseFace();
    // The block records the message on screen, and this one has left it; its speaker's name stays
    // recorded, as the name plate stays up until the next message.
    g_gameState.messageText[0] = '\0';
    if (g_config.readTextRunOn) clickSkip = 1;
}

void CMain::AddBacklog(int speaker, int stand, const char* text) {
    if (!g_backlogList) return;
    BacklogRecord* record = new BacklogRecord{};
    record->speaker = speaker;
    record->stand = stand;
    platform::CopyText(record->text, sizeof record->text, text ? text : "");
    g_backlogList->AddTail(record);
    while (g_backlogList->GetCount() > BACKLOG_LIMIT) {
        // RemoveCurrent answers the record after the removed one.
        BacklogRecord* oldest = static_cast<BacklogRecord*>(g_backlogList->GetFirst());
        g_backlogList->RemoveCurrent();
        delete oldest;
    }
}

void CMain::ClearBacklog() {
    if (!g_backlogList) return;
    while (g_backlogList->GetCount() > 0) {
        BacklogRecord* first = static_cast<BacklogRecord*>(g_backlogList->GetFirst());
        g_backlogList->RemoveCurrent();
        delete first;
    }
}

void CMain::OpenMessageWindow(int type) {
    if (g_messageWindow) return;
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = type;
    AddObject(new CMessageWindow, &p);
}

void CMain::OpenNameWindow() {
    if (!g_nameWindow) g_nameWindow = AddObject(new CNameWindow, nullptr);
}

void CMain::OpenDayWindow() {
    if (!g_dayWindow) g_dayWindow = AddObject(new CDayWindow, nullptr);
}

void CMain::CloseMessageText() {
    if (g_messageText) g_messageText->Close();
    g_messageText = nullptr;
    for (CObject*& line : g_messageLines) {
        if (line) line->Close();
        line = nullptr;
    }
    messageLineCount = 0;
    if (g_selectMenu) g_selectMenu->Close();
}

void CMain::CloseMessageWindow() {
    if (g_messageWindow) g_messageWindow->Close();
}

void CMain::CloseNameText() {
    if (g_nameText) g_nameText->Close();
    g_nameText = nullptr;
}

void CMain::CloseNameWindow() {
    if (g_nameWindow) g_nameWindow->Close();
    g_nameWindow = nullptr;
}

void CMain::CloseFace() {
    if (g_face) g_face->Close();
    g_face = nullptr;
}

void CMain::CloseDayWindow() {
    if (g_dayWindow) g_dayWindow->Close();
    g_dayWindow = nullptr;
}

void CMain::CloseHelpChip() {
    if (g_popup) g_popup->Close();
    g_popup = nullptr;
}

void CMain::ShowHelpChip(int x, int y, const char* text) {
    CloseHelpChip();
    if (!g_config.showHelpChips || !text || !text[0]) return;
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.text = text;
    g_popup = AddObject(new CHelpChip, &p);
}

CObject* CMain::ShowEventInfo(int x, int y, int event, int above) {
    CloseHelpChip();
    // An event the table lacks has nothing to show.
    if (!TableRecord(g_eventTable, TABLE_EVENT, event)) return nullptr;
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = event;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[EVENT_INFO_WORD_ABOVE] = above;
    g_popup = AddObject(new CEventInfo, &p);
    return g_popup;
}

void CMain::ShowSaveInfo(int x, int y, int slot) {
    CloseHelpChip();
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = slot;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    g_popup = AddObject(new CSaveInfo, &p);
}

void CMain::RefreshSaveInfo() {
    // A focused save panel shows its slot's chip again, where the old one stood.
    if (!focus || !g_popup || !g_buttonObjects) return;
    for (int id = 0; id < g_system.buttonCount; ++id) {
        if (g_buttonObjects[id] != focus) continue;
        const ButtonEntry* entry = GetButton(id);
        if (!entry || entry->kind != BTN_SAVESLOT) return;
        const int px = g_popup->GetX(), py = g_popup->GetY();
        CloseHelpChip();
        ShowSaveInfo(px, py, g_config.savePage + id - 13);
        return;
    }
}

void CMain::ShowInfoMessage(const char* text, int isError) {
    CloseInfoMessage();
    if (!g_config.showInfoMessages) return;
    ObjectParams p;
    p.word[STRING_WORD_COLOUR] = isError ? 0xFF0000 : 0x00FF00;
    p.text = text ? text : "";
    AddObject(new CInfoMessage, &p);
}

void CMain::CloseInfoMessage() {
    if (g_infoMessage) g_infoMessage->Close();
}

void CMain::ShowMessageLayer() {
    for (CObject* object : {g_messageWindow, g_nameWindow, g_dayWindow, g_selectMenu})
        if (object) object->Show();
}

void CMain::HideMessageLayer() {
    for (CObject* object : {g_messageWindow, g_messageText, g_nameWindow, g_nameText, g_face})
        if (object) object->Hide();
    for (CObject* line : g_messageLines)
        if (line) line->Hide();
    for (CObject* object : {g_dayWindow, g_selectMenu})
        if (object) object->Hide();
}

// ---- The commands

void CMain::CmdOpenMessageWindow(int type) {
    g_gameState.windowType = type;
    if (g_headless) return;
    OpenMessageWindow(type);
    g_wait = SWAIT_WINDOW_OPEN;
}

void CMain::CmdCloseMessageWindow() {
    g_gameState.windowType = -1;
    g_gameState.messageText[0] = '\0';
    g_gameState.speakerName[0] = '\0';  // the name plate goes with the window
    if (g_headless) return;
    CloseMessageWindow();
    CloseMessageText();
    CloseNameWindow();
    CloseNameText();
    CloseFace();
    g_wait = SWAIT_WINDOW_CLOSE;
}

void CMain::CmdMessage(int speaker, int stand, const char* name, const char* text) {
    g_gameState.speaker = speaker;
    g_gameState.faceStand = stand;
    platform::CopyText(g_gameState.speakerName, sizeof g_gameState.speakerName, name);
    platform::CopyText(g_gameState.messageText, sizeof g_gameState.messageText, text);
    std::string backlog;
    if (!name[0]) {
        backlog = text;
    } else {
        // "[name]@n" and the text; the record keeps what fits, cut on a character boundary.
        const char* format = GetEdition().Text(TEXT_BACKLOG_SPEAKER);
        const char* split = std::strstr(format, "%s");
        const char* second = split ? std::strstr(split + 2, "%s") : nullptr;
        if (split && second) {
            backlog.assign(format, split);
            backlog += name;
            backlog.append(split + 2, second);
            backlog += text;
            backlog += second + 2;
        } else {
            backlog = std::string(name) + text;
        }
    }
    AddBacklog(speaker, g_gameState.backlogNoStand ? -1 : stand, backlog.c_str());
    if (g_headless) {
        if (stand >= 0 && g_standTable && stand < g_system.standCount) {
            const int key = g_standTable[stand].character;
            for (int& shown : g_gameState.standRecords) {
                if (shown >= 0 && shown < g_system.standCount && shown != stand &&
                    g_standTable[shown].character == key)
                    shown = stand;
            }
        }
        return;
    }
    g_wait = SWAIT_CLICK;
    autoCounter = 0;
    ShowMessage(speaker, stand, name, text, TS_MESSAGE);
}

void CMain::CmdAppendMessage(const char* text) {
    if (g_backlogList && g_backlogList->GetCount() > 0) {
        BacklogRecord* newest = static_cast<BacklogRecord*>(g_backlogList->GetLast());
        AppendField(newest->text, sizeof newest->text, text);
    }
    AppendField(g_gameState.messageText, sizeof g_gameState.messageText, text);
    if (g_headless) return;
    if (CString* message = MessageText()) {
        g_wait = SWAIT_CLICK;
        message->Append(text);
    }
    autoCounter = 0;
}

void CMain::CmdClearMessage() {
    // The name plate goes with the message, so the block records no name either.
    g_gameState.messageText[0] = '\0';
    g_gameState.speakerName[0] = '\0';
    if (g_headless) return;
    CloseMessageText();
    CloseNameWindow();
    CloseNameText();
    CloseFace();
}

void CMain::CmdWaitClick() {
    if (g_headless) return;
    g_wait = SWAIT_CLICK;
    autoCounter = 0;
}

void CMain::CmdSetChoiceText(int index, const char* text) {
    if (index < 0 || index >= GS_CHOICES) return;
    platform::CopyText(g_gameState.choiceTexts[index], sizeof g_gameState.choiceTexts[index], text);
}

void CMain::ReadChoiceInPlay() {
    // The choice is answered in play, and the reading mode comes back after it: the auto mode, or a
    // skip that has reached its end (skipping stops at a choice, whatever the settings say of auto).
    returnMode = g_mode == GMODE_SKIP ? GMODE_PLAY : g_mode;
    g_mode = GMODE_PLAY;
}

void CMain::CmdChoiceMenu() {
    g_wait = SWAIT_CHOICE_MENU;
    // A fast-forward stops here; the menu comes with the rebuilt scene.
    if (g_headless) return;
    OpenChoiceMenu();
    DropFocus(*this);
    ReadChoiceInPlay();
    // Every text choice is auto-saved, the wait and the choice texts with it.
    AutoSave();
}

void CMain::CmdChoiceButtons(int label, int cancel) {
    g_gameState.choiceHandlerLabel = label;
    g_gameState.choiceCancel = cancel;
    g_wait = SWAIT_CHOICE_BUTTONS;
    if (g_headless) return;
    OpenChoiceButtons();
    DropFocus(*this);
    ReadChoiceInPlay();
    if (autoSaveRequest) {
        AutoSave();
        autoSaveRequest = 0;
    }
}

void CMain::CmdShowEventInfo(int x, int y, int event) {
    ShowEventInfo(x, y, event, 0);
}

void CMain::CmdMessageBox(const char* text) {
    if (g_headless) return;
    if (g_messageBox) g_messageBox->Close();
    g_messageBox = nullptr;
    ObjectParams p;
    p.text = text;
    AddObject(new CMessageBox, &p);
    g_wait = SWAIT_MESSAGE_BOX;
}

void CMain::CmdInfoMessage(const char* text, int error) {
    ShowInfoMessage(text, error);
}
