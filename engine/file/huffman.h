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

    // Decoding in pieces: BeginDecode reads the code tree, and each DecodeMore produces the next length
    // bytes, as one Decode of their total length would.
    void BeginDecode(const uint8_t* source, uint32_t sourceLength);
    void DecodeMore(uint8_t* dest, uint32_t length);
    // True when the bytes decoded so far took bits beyond the end of the source (which read as 1 bits):
    // the stream is shorter than its data.
    bool RanPastInput() const;

    // The most bytes the stream can hold: its bits after the tree over the shortest code, or UINT64_MAX
    // when the tree is one leaf (codes without bits).
    uint64_t DecodeBound(const uint8_t* source, uint32_t sourceLength);

private:
    enum {
        LEAF_COUNT = 256,
        NODE_COUNT = 511,        // 256 leaves and at most 255 internal nodes
        OVERFLOW_NODE = 0xFFFF,  // an internal node beyond the 255th; decodes as the byte 0xFF
        TABLE_BITS = 12,
    };

    uint32_t ReadBits(int count);
    void WriteBits(int count, uint32_t value);
    void WriteTree(uint16_t node);
    uint16_t ReadTree();
    void SiftDown(int position);

    void StoreByte(uint8_t value);
    void WriteCodes();
    void BeginInput(const uint8_t* source, uint32_t sourceLength);
    void DecodeByWalk(uint8_t* dest, uint32_t length, uint16_t root);
    void StartTable(uint16_t root);
    void DecodeByTable(uint8_t* dest, uint32_t length);
    void BuildTable(uint16_t node, uint32_t prefix, int depth);

    // input
    const uint8_t* m_source;
    uint32_t m_sourceLength;
    uint32_t m_readPosition;
    // output
    uint8_t* m_dest;
    uint32_t m_capacity;
    uint32_t m_stored;
    uint32_t m_produced;
    // bit state
    int16_t m_inputBits;
    int16_t m_outputBits;
    uint8_t m_byte;
    // code tree
    uint16_t m_heapSize;
    uint16_t m_heap[NODE_COUNT];
    int16_t m_parent[NODE_COUNT];
    uint16_t m_left[NODE_COUNT];
    uint16_t m_right[NODE_COUNT];
    uint32_t m_frequency[NODE_COUNT];
    uint16_t m_nextNode;
    uint16_t m_root;
    // bits read as 1 past the end of the source: the stream ran short once more of them were used than
    // are still unread
    uint32_t m_padBits;
    // table decoding: the unread bits at the top of a 64-bit word, how many, and the next source byte
    bool m_tableActive;
    uint64_t m_bits;
    int m_bitCount;
    uint32_t m_position;
    // Decoding lookup on the next TABLE_BITS bits: one or two whole codes (their bytes, the bits of the
    // first and of both), or for a longer code the internal node to walk on from.
    uint32_t m_table[1 << TABLE_BITS];
};
