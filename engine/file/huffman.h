#pragma once
// CHuffman: the static two-pass Huffman coder over bytes. The stream carries its own code tree; the
// decoder needs only the stream and the number of bytes to produce. Whole buffers, no allocation.

#include <cstdint>

#include "engine/util/base.h"

class CHuffman : public CBase {
public:
    // The capacity an encoder's destination needs for any input of this many bytes.
    static uint32_t EncodeCapacity(uint32_t sourceLength);

    CHuffman();

    void Reset();
    uint32_t Encode(uint8_t* dest, uint32_t capacity, const uint8_t* source, uint32_t sourceLength);
    uint32_t Decode(uint8_t* dest, uint32_t length, const uint8_t* source, uint32_t sourceLength);

    // (the bit and tree primitives and the fixed tables are private members)
};
