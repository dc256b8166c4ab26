/*
 * Sets up the scene that gallery tests run in, on top of the menus' fixture. The base builds the
 * object manager, caches and button table; the derived set-up then replaces the screen sizes, adds
 * thumbnails and points the game-data globals at vectors the fixture owns. A test fills the mode
 * tables it needs, creates cells that join the object manager, and drives them a frame at a time
 * with given input. What the cells ask of the host ends up as text lines, while focus requests
 * also reach the fake controller.
 */
#pragma once
// The galleries' scene on the menus' fixture: a screen of 800 x 600 with bars of 40 pixels, the
// cells' pictures in the system archive (which also stands in for the thumbnail archive), game-data
// tables and persistent arrays of the test's own, the bar buttons 40..48 as live objects of their
// kinds, and a host that records what the galleries ask of the controller.

#include <string>
#include <vector>

#include "game/data/edition.h"
#include "game/data/game_state.h"
#include "menu/gallery_host.h"
#include "menu/scroll_bar.h"
#include "menu/title_bar.h"
#include "scene/core/input_poll.h"
#include "scene/core/system_sounds.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {

// What the galleries asked of the controller, in order, as short lines ("visual 3", "focus 45").
class FakeHost final : public CGalleryHost {
public:
    explicit FakeHost(FakeController& controller) : controller_(controller) {}
    void ShowInfoMessage(const char* text, int isError) override {
        calls.push_back(std::string("info ") + text + (isError ? " (error)" : ""));
    }
    void ShowEventInfo(int x, int y, int event, int mode) override {
        // Mode 1 reads as above and any other value as below, so event 7 at 400, 300 with mode 1
        // gives "chip 7 at 400,300 above".
        calls.push_back("chip " + std::to_string(event) + " at " + std::to_string(x) + "," +
                        std::to_string(y) + (mode == 1 ? " above" : " below"));
    }
    void CloseHelpChip() override { calls.push_back("close chip"); }
    // The focus is really moved as well as recorded, so code that asks the controller for its
    // focus afterwards sees the new button. The id indexes the button objects unchecked; one
    // without an object leaves the focus null.
    void FocusButton(int id) override {
        controller_.focus = g_buttonObjects[id];
        calls.push_back("focus " + std::to_string(id));
    }
    int ScrollDragging() override { return dragging; }
    void ShowVisual(int visual) override { calls.push_back("visual " + std::to_string(visual)); }
    void KillVisual() override { calls.push_back("kill visual"); }
    void CrossFade() override { calls.push_back("cross-fade"); }
    void FadeOutToBlack() override { calls.push_back("fade to black"); }
    void ClearHistory() override { calls.push_back("clear history"); }

    // Compares whole lines: "focus 4" does not match a recorded "focus 45".
    bool Called(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }

    std::vector<std::string> calls;
    int dragging = 0;

private:
    FakeController& controller_;
};

class GalleryTest : public MenuTest {
protected:
    enum { SW = 800, SH = 600, GBAR = 40, VISUALS = 40, EVENTS = 30, BGMS = 10 };

    void SetUp() override {
        // Has to run first: it resets the globals, makes the system folder and sets the sizes to
        // 200 x 160, which the lines below replace. The object manager and the drawing frame keep
        // the base's size.
        MenuTest::SetUp();
        g_system.screenWidth = SW;
        g_system.screenHeight = SH;
        g_system.barSize = GBAR;
        WritePng("ExtraModeCGThumbnail.png", Sheet(144, 108, 0xFF404040));
        WritePng("ExtraModeBGMThumbnail.png", Sheet(360, 36, 0xFF203040));
        WritePng("ExtraModeEventThumbnail.png", Sheet(360, 36, 0xFF402030));
        // Each thumbnail's colour is its visual number plus one, so a drawn pixel tells which
        // visual it came from: visual 0 gives 000001, visual 39 gives 000028, and none is black.
        for (int v = 0; v < VISUALS; ++v)
            WritePng("T_Bg" + std::to_string(v) + ".png", Sheet(144, 108, 0xFF000000u | uint32_t(v + 1)));
        WritePng("T_Ov5.png", Sheet(144, 108, 0xFF00FF00));
        Mount();
        // Taken after Mount, which deletes the previous pack and makes a new one; a pointer taken
        // earlier would dangle.
        g_thumbnailPack = systemPack;

        visuals.assign(VISUALS, VisualRecord{});
        for (int v = 0; v < VISUALS; ++v)
            std::snprintf(visuals[size_t(v)].image, 32, "Bg%d.png", v);
        // Visual 5 alone has an overlay, in a green that no background thumbnail uses.
        std::snprintf(visuals[5].overlay, 32, "Ov5.png");
        g_visualTable = visuals.data();
        g_tableRecords[TABLE_VISUAL] = VISUALS;
        g_system.visualCount = VISUALS;
        // The vector is sized before its address goes into the global; resizing it later could
        // move the storage and leave the global stale.
        cgSeen.assign(VISUALS, 0);
        g_cgSeen = cgSeen.data();
        bgmHeard.assign(BGMS, 0);
        g_bgmHeard = bgmHeard.data();
        g_system.bgmCount = BGMS;
        eventStates.assign(EVENTS, 0);
        g_eventStates = eventStates.data();
        g_system.eventCount = EVENTS;
        events.assign(EVENTS, EventRecord{});
        g_eventTable = events.data();
        g_tableRecords[TABLE_EVENT] = EVENTS;

        // The bars' buttons: the sound bar 40..44, the tabs 45..48.
        for (int id = 40; id <= 48; ++id) {
            Entry(id, id < 45 ? BTN_SOUNDBAR : BTN_EXTRABAR, 0, 0);
            objects[size_t(id)] = new CParent(0, 0, 256, 0);
            g_objectManager->AddObject(objects[size_t(id)], nullptr);
        }
        g_config = ConfigBlock{};
        g_config.focusSoundBar = 42;
        g_config.focusExtraModeBar = 45;
        g_mode = GMODE_PLAY;
        g_mouseActive = 0;
        // Assigned in place, so the reference held by the host stays valid.
        controller = FakeController{};
        g_controller = &controller;
        g_galleryHost = &host;
        g_gameState.bgmA = 3;
        g_gameState.bgmALevel = 100;
        // The bar buttons join now, because Step updates before it flushes the pending objects.
        Settle();
    }

    void TearDown() override {
        g_galleryHost = nullptr;
        g_thumbnailPack = nullptr;
        // The menus' slots are no global of the reset's.
        g_scrollBar = nullptr;
        g_titleBar = nullptr;
        // The tables and arrays are this fixture's.
        g_visualTable = nullptr;
        g_cgModeTable = nullptr;
        g_replayModeTable = nullptr;
        g_musicModeTable = nullptr;
        g_eventModeTable = nullptr;
        g_eventTable = nullptr;
        g_cgSeen = g_bgmHeard = g_replaySeen = g_eventStates = nullptr;
        // The counts go with the tables, so none still promises records behind a null pointer.
        for (int32_t& records : g_tableRecords)
            records = 0;
        // Comes last because it deletes the object manager and the pack that the thumbnail global
        // shared.
        MenuTest::TearDown();
    }

    // The picture gallery's groups: group g lists the visuals of groups[g], the rest -1.
    void SetPictureGroups(const std::vector<std::vector<int>>& groups, int reserve = 0) {
        cgGroups.assign(groups.size(), CgModeRecord{});
        for (size_t g = 0; g < groups.size(); ++g) {
            for (int& v : cgGroups[g].visual)
                v = -1;
            // The index is not checked, so a group must fit the record's visual array.
            for (size_t i = 0; i < groups[g].size(); ++i)
                cgGroups[g].visual[i] = groups[g][i];
        }
        g_cgModeTable = cgGroups.data();
        g_tableRecords[TABLE_CGMODE] = int(groups.size());
        // Here the reserve is added on top of the table: 3 groups with a reserve of 2 give 3
        // records but a count of 5.
        g_system.cgModeCount = int(groups.size()) + reserve;
    }
    // The scene gallery: scenes[e] the visuals of scene e; the last `reserve` are never shown.
    void SetScenes(const std::vector<std::vector<int>>& scenes, int reserve = 0) {
        replays.assign(scenes.size(), ReplayModeRecord{});
        for (size_t e = 0; e < scenes.size(); ++e) {
            for (int& v : replays[e].visual)
                v = -1;
            for (size_t i = 0; i < scenes[e].size(); ++i)
                replays[e].visual[i] = scenes[e][i];
        }
        g_replayModeTable = replays.data();
        g_tableRecords[TABLE_REPLAYMODE] = int(scenes.size());
        g_system.replayModeCount = int(scenes.size());
        // Unlike the picture groups, the reserve is part of the list: 4 scenes with a reserve of 1
        // keep a count of 4.
        g_system.replayReserve = reserve;
        // Every call clears the seen flags, so a test marks scenes as seen after calling this.
        replaySeen.assign(scenes.size(), 0);
        g_replaySeen = replaySeen.data();
    }
    // Sets which BGM number each list position holds; {4, 2} puts BGM 4 at position 0. Numbers
    // below BGMS stay within the heard flags.
    void SetTracks(const std::vector<int>& tracks) {
        music.assign(tracks.size(), MusicModeRecord{});
        for (size_t i = 0; i < tracks.size(); ++i)
            music[i].bgm = tracks[i];
        g_musicModeTable = music.data();
        g_tableRecords[TABLE_MUSICMODE] = int(tracks.size());
        g_system.musicModeCount = int(tracks.size());
    }
    // Position and event number are separate here too: the list holds event numbers, which stay
    // within the event table when below EVENTS.
    void SetEventList(const std::vector<int>& list) {
        eventList.assign(list.size(), EventModeRecord{});
        for (size_t i = 0; i < list.size(); ++i)
            eventList[i].event = list[i];
        g_eventModeTable = eventList.data();
        g_tableRecords[TABLE_EVENTMODE] = int(list.size());
        g_system.eventModeCount = int(list.size());
    }

    template <class T>
    T* MakeCell(int index, int cx, int cy) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = index;
        p.word[ObjectParams::WORD_X] = cx;
        p.word[ObjectParams::WORD_Y] = cy;
        T* cell = new T;
        g_objectManager->AddObject(cell, &p);
        // Lets the cell join before it is returned, so the first Frame already updates it. Unlike
        // the base's Make, the cell is not entered among the button objects.
        Settle();
        return cell;
    }

    // One frame's input: keys triggered, the clicks, then one update of everything.
    void Frame(int trigger = 0, uint8_t left = 0, uint8_t right = 0, int hold = 0) {
        g_trigger = trigger;
        g_hold = hold;
        g_mouseLeft = left;
        g_mouseRight = right;
        Step();
        // Input lasts for a single update; without this a later bare Step would repeat the keys
        // and clicks.
        g_trigger = g_hold = 0;
        g_mouseLeft = g_mouseRight = 0;
    }

    static std::string Text(int id) { return GetEdition().Text(id); }

    FakeController controller;
    // Declared after the controller, which must exist when the host binds its reference to it.
    FakeHost host{controller};
    // These vectors own the storage behind the game-data globals. Tests may change elements in
    // place, but a change of size needs the global and its counts set again.
    std::vector<VisualRecord> visuals;
    std::vector<CgModeRecord> cgGroups;
    std::vector<ReplayModeRecord> replays;
    std::vector<MusicModeRecord> music;
    std::vector<EventModeRecord> eventList;
    std::vector<EventRecord> events;
    std::vector<int32_t> cgSeen, bgmHeard, replaySeen, eventStates;
};

}  // namespace menutest
