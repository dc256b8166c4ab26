#pragma once
// CEventInfo: the event chip of the event chart and the script, a box of 340 pixels under or above a
// point with an event's title, its kind and characters, and its two texts, rendered once into a
// picture of its own.

#include <cstdint>
#include <string>

#include "menu/help_chip.h"

struct EventRecord;

// Creation record word: 1 places the chip above the point.
enum { EVENT_INFO_WORD_ABOVE = 9 };

class CEventInfo : public CHelpChip {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;
    void Close() override;

    CSurface* info = nullptr;  // the texts and rules, w x h
    std::string kindLine;      // the kind and the characters, as rendered
};

// The kind line of an event: the kind's name and, when it has characters, their names in brackets,
// separated by the edition's separator. Characters the table lacks are left out; the line is never cut.
std::string EventKindLine(const EventRecord& event);
// The colour of a kind's line; white for a kind without one.
uint32_t EventKindColour(int kind);
