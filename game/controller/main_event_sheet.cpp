// The event chart on the controller's side: its opener and closer with the scroll bar, title strip
// and first focus; and the door through which the chart, the gallery cells and the extra mode reach
// the controller (CGalleryHost).

#include <algorithm>

#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/read_marks.h"
#include "menu/event_sheet.h"
#include "menu/gallery_host.h"
#include "menu/scroll_bar.h"
#include "menu/system_bar.h"
#include "menu/title_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"

namespace {

// Opening runs in a fixed order: buttons, scroll bar, scroll position with first focus, then the
// chart's refresh and its title strip. The scroll position lives in g_config.eventSheetScroll,
// which outlasts the chart, so it is read on opening and written back once the bar has settled it.
// The gallery host holds no state of its own: it passes each call on to the controller it was
// built with, and other code finds it through g_galleryHost.
enum { STRIP_TOP = 35, STRIP_MARGIN = 35, TITLE_EVENT_SHEET = 7, MOUSE_ROW_OFFSET = 225, VOICE_FADE = 20 };
enum { GALLERY_FADE = 16 };

// The cast is unchecked, so g_eventSheet must hold a CEventSheet or null; null stays null and
// callers test for it.
CEventSheet* EventSheet() {
    return static_cast<CEventSheet*>(g_eventSheet);
}

// The event chart's strip: the page the scroll bar shows of the chart's height.
int SheetPage() {
    // On a screen 600 high with a bar size of 20 the page is 510, while the bar's own height word
    // in OpenEventSheet is 545.
    return g_system.screenHeight - g_system.barSize - 70;
}

class GalleryHost final : public CGalleryHost {
public:
    // Keeps a reference, not a copy: the host may not be used after its controller is gone.
    explicit GalleryHost(CMain& main) : main_(main) {}
    void ShowInfoMessage(const char* text, int isError) override { main_.ShowInfoMessage(text, isError); }
    void ShowEventInfo(int x, int y, int event, int mode) override { main_.ShowEventInfo(x, y, event, mode); }
    void CloseHelpChip() override { main_.CloseHelpChip(); }
    void FocusButton(int id) override { main_.FocusButton(id); }
    int ScrollDragging() override { return main_.scrollDrag; }
    void ShowVisual(int visual) override { main_.ShowVisual(visual, 0, 100, 100, 100); }
    void KillVisual() override { main_.KillVisual(); }
    void CrossFade() override {
        main_.CrossFade(GALLERY_FADE, 0, 100, 100, 400, 300, 0, 100, 100, 400, 300, 0);
    }
    void FadeOutToBlack() override {
        main_.FadeOutToBlack(GALLERY_FADE, 0, 100, 100, g_system.screenWidth / 2, g_system.screenHeight / 2,
                             0);
    }
    void ClearHistory() override {
        main_.ClearBacklog();
        ClearSnapshots();
    }

private:
    CMain& main_;
};

}  // namespace

// The static pointer owns the one host. Installing again replaces it, and passing null deletes it
// and clears g_galleryHost, which has to happen before the controller is destroyed.
void InstallGalleryHost(CMain* main) {
    static GalleryHost* host = nullptr;
    delete host;
    host = main ? new GalleryHost(*main) : nullptr;
    g_galleryHost = host;
}

// With no chart records nothing is created here, and OpenEventSheet returns early while
// g_eventSheet is null.
void CreateEventSheet() {
    if (g_tableRecords[TABLE_EVENTSHEET] > 0) g_eventSheet = AddObject(new CEventSheet, nullptr);
}

void CMain::OpenEventSheet(int group) {
    CEventSheet* sheet = EventSheet();
    if (!sheet) return;
    sheet->CreateButtons(group);

    ObjectParams p;
    p.word[ObjectParams::WORD_X] = g_system.screenWidth - g_system.barSize;
    p.word[ObjectParams::WORD_Y] = STRIP_TOP;
    p.word[ObjectParams::WORD_WIDTH] = g_system.screenWidth;
    p.word[ObjectParams::WORD_HEIGHT] = g_system.screenHeight - g_system.barSize - STRIP_MARGIN;
    p.word[9] = g_config.eventSheetScroll;
    p.word[10] = SheetPage();
    p.word[11] = sheet->pageHeight;
    CObject* bar = AddObject(new CScrollBar, &p);
    if (g_buttonObjects) g_buttonObjects[0] = bar;
    g_scrollBar = static_cast<CScrollBar*>(bar);

    const EventGroupRecord* record = TableRecord(g_eventGroupTable, TABLE_EVENTGROUP, group);
    if (g_mouseActive) {
        // The group's row is placed 225 below the top of the page, within the chart. With a height
        // of 1200 and a page of 510 the limit is 690: row 400 scrolls to 175, row 100 to 0. A
        // chart shorter than the page gives a limit of 0.
        const int most = std::max(0, sheet->pageHeight - std::min(SheetPage(), sheet->pageHeight));
        const int row = record ? record->values[0] : 0;
        g_config.eventSheetScroll = std::clamp(row - MOUSE_ROW_OFFSET, 0, most);
    } else if (record) {
        const int event = record->values[1];
        // Without the mouse, the first live button showing the group's event takes the focus. If
        // none matches, the remembered scroll stays. Both counts bound the loop, because i indexes
        // the table and also forms the button id.
        for (int i = 0; i < g_tableRecords[TABLE_EVENTSHEET] && i < g_system.eventSheetCount; ++i) {
            const int id = g_system.eventSheetButtonBase + i;
            if (g_eventSheetTable[i].event != event || !LiveButton(id)) continue;
            g_config.focusEventSheet = id;
            ScrollEventSheetTo(id);
            FocusButton(id);
            break;
        }
    }
    if (g_scrollBar) {
        // The chart is shown where its bar is: a remembered scroll beyond the chart is held within it.
        g_scrollBar->SetScrollPos(g_config.eventSheetScroll);
        g_config.eventSheetScroll = g_scrollBar->position;
    }
    sheet->Refresh();

    // Emptied first, or the scroll bar's words would be handed to the title strip as well.
    p = ObjectParams{};
    p.word[ObjectParams::WORD_ID] = TITLE_EVENT_SHEET;
    AddObject(new CTitleBar, &p);
    if (g_voice) static_cast<CVoice*>(g_voice)->FadeOut(VOICE_FADE);
}

void CMain::CloseEventSheet() {
    if (g_eventSheet) g_eventSheet->Close();
    CloseScrollAndTitle();
    if (g_systemBar) g_systemBar->Close();
    ClearFocus();
}
