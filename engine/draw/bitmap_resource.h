#pragma once
// The program's bitmap resources: DIBs compiled into the program as byte arrays (a 40-byte header, the
// palette and the bits, as a resource compiler stores them), looked up by id. A program registers its
// table once (resources/bitmaps has one, which the tests register); until then there is none, and the
// game registers none: every picture it shows comes from its archives.

#include <cstdint>

struct BitmapResource {
    int id;
    const uint8_t* data;
    uint32_t size;
};

// The table stays owned by the caller and must outlive every lookup; NULL or 0 entries clears it.
void SetBitmapResources(const BitmapResource* table, int count);
const BitmapResource* FindBitmapResource(int id);
