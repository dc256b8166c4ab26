#pragma once
// The backlog screen: the text history (g_backlogList, at most 100 records, oldest first) as a column
// of entries over a picture of the scene captured when the screen opened and darkened by the backlog
// tile, the newest entry at the bottom of the screen. CBackLogManager is the screen and CBackLog one
// entry: its text in the speaker's colour, the speaker's face and a mark when the text has a voice.
// The player scrolls the list through the scroll bar (g_scrollBar, MoveEntries), selects an entry with
// the keys or the pointer and replays its voice with a click or the decide key.

#include <cstdint>

#include "game/data/game_state.h"
#include "scene/core/object.h"

class CList;
class CString;
class CScrollBar;

class CBackLog : public CObject {
public:
    enum { APPEARING = 0, SHOWN = 1, CLOSING = 2 };
    enum { FADE_STEP = 32, FADE_FULL = 256, GLOW_STEP = 16, GLOW_FULL = 128, VOICE_ROW = 3 };
    // Creation words: the entry's index (word 1), its x (word 3) and bottom y (word 4), the record
    // (word 18, a BacklogRecord) and the manager (word 19).
    enum { WORD_BOTTOM = 4 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;
    void OnMouseEnter() override { hovered = 1; }
    void OnMouseLeave() override { hovered = 0; }
    int HitTest(int px, int py) override;
    // Moves the entry; its text keeps its x and is centred in the entry again.
    void SetPosition(int newX, int newY) override;
    // Stops the voice that plays and plays the entry's again; 0 when the text has none.
    int PlayVoice();

    // The text colour of a record: yellow for a line without a speaker (a choice), the speaker's
    // colour, white for a speaker the game does not have.
    static uint32_t SpeakerColour(int speaker);

    BacklogRecord record = {};
    CSurface* face = nullptr;  // owned reference of the picture cache
    CString* text = nullptr;
    CObject* manager = nullptr;
    int width = 0;
    int height = 0;
    int highlight = 0;
    int hovered = 0;
    int hasVoice = 0;
    // The base fields the entry uses: value is its fade level (0 .. 256), param2 its bottom as laid
    // out, image the manager's backdrop (shared).
    int LayoutBottom() const { return param2; }

private:
    void PlaceText();
};

class CBackLogManager : public CObject {
public:
    enum { OPENING = 0, OPEN = 1, CLOSING = 2 };
    enum { CLOSE_FRAMES = 16, PAGE_STEP = 4, BACKDROP_ROW = 1 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Close() override;

    // Every entry moves by dy.
    void MoveEntries(int dy);
    // Entry index becomes the selection and is centred as far as the scroll range allows.
    void Select(int index);
    // The selection moves four entries older or newer.
    void PageForward();
    void PageBack();

    int EntryCount() const;
    CBackLog* Entry(int index) const;
    // The top of the oldest entry as laid out (the base field param2).
    int ListTop() const { return param2; }

    CList* entries = nullptr;  // newest first; the object manager owns the entries
    CBackLog* selected = nullptr;
    int selectedIndex = 0;
    // The serial of the voice playing when the screen opened (0: none): a voice replayed here is a
    // later one, whatever address it was given.
    uint64_t openVoiceSerial = 0;
    CScrollBar* scrollBar = nullptr;

private:
    void Deselect();
    void SelectUnderPointer();
};
