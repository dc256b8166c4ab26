#pragma once
// CSaveInfo: the save chip beside a save panel, a box of 340 x 140 around a point with the slot's
// thumbnail, title, summary and the time it was saved, or the no-data notice of an empty slot.

#include <cstdint>

#include "menu/help_chip.h"

struct SaveHeader;

class CSaveInfo : public CHelpChip {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;
    void Close() override;

    CSurface* info = nullptr;  // the texts and the rule, w x h; the thumbnail is the image
};

// The colour of a save's summary: its speaker's text colour, white for a speaker the game lacks.
uint32_t SaveSummaryColour(const SaveHeader& header);
// The title of a save: the dash without an event, the event's title, "" for an event the table lacks.
const char* SaveTitle(const SaveHeader& header);
