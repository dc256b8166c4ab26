#pragma once
// CSlide: the LZSS decoder of archive members stored with mode 1 (4,096-byte ring, 12-bit positions,
// 4-bit lengths). SlideEncode writes streams it reads back exactly; the content tools use it.

#include <cstdint>
#include <vector>

#include "engine/util/base.h"

class CSlide : public CBase {
public:
    enum {
        RING_SIZE = 4096,
        RING_START = RING_SIZE - 18,  // where the first decoded byte goes in the ring
        MIN_MATCH = 3,
        MAX_MATCH = 18,
    };

    CSlide();
    void Reset();
    // Returns the bytes stored; a short stream stops early, and the rest of dest is zeroed.
    uint32_t Decode(uint8_t* dest, uint32_t capacity, const uint8_t* source, uint32_t sourceLength);

private:
    uint8_t m_ring[RING_SIZE];
    const uint8_t* m_source;
    uint32_t m_sourceLength;
    uint32_t m_readPosition;
    uint8_t* m_dest;
    uint32_t m_capacity;
    uint32_t m_stored;
};

std::vector<uint8_t> SlideEncode(const uint8_t* source, uint32_t sourceLength);
