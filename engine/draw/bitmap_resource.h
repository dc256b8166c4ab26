#pragma once
// The program's bitmap resources: DIBs compiled into the program as byte arrays (a 40-byte header, the
// palette and the bits, as a resource compiler stores them), looked up by id. The program registers its
// table once at start-up; until then there is none.

#include <cstdint>

struct BitmapResource {
    int id;
    const uint8_t* data;
    uint32_t size;
};

// The table stays owned by the caller and must outlive every lookup; NULL or 0 entries clears it.
void SetBitmapResources(const BitmapResource* table, int count);
const BitmapResource* FindBitmapResource(int id);
