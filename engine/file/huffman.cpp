#include "engine/file/huffman.h"

#include <cstring>

#include "engine/util/endian.h"

namespace {

// Below this many output bytes building the lookup table costs more than it saves.
constexpr uint32_t kTableThreshold = 64;

bool IsInternal(uint16_t node) {
    return node >= 256 && node != 0xFFFF;
}

uint8_t LeafByte(uint16_t node) {
    return static_cast<uint8_t>(node);  // the overflow node 0xFFFF stands for 0xFF
}

}  // namespace

uint32_t CHuffman::EncodeCapacity(uint32_t sourceLength) {
    // The tree takes at most 255 internal nodes (1 bit each) and 256 leaves (9 bits each): 2,559 bits.
    // A Huffman code never spends more than the 8 bits per byte of the fixed code, so the data takes
    // at most 8 bits per byte; with the padding of the last byte that is 320 bytes over the input.
    const uint32_t overhead = 320;
    return sourceLength > UINT32_MAX - overhead ? UINT32_MAX : sourceLength + overhead;
}

CHuffman::CHuffman() {
    Reset();
}

void CHuffman::Reset() {
    m_source = nullptr;
    m_sourceLength = 0;
    m_readPosition = 0;
    m_dest = nullptr;
    m_capacity = 0;
    m_stored = 0;
    m_produced = 0;
    m_inputBits = 0;
    m_outputBits = 8;
    m_byte = 0;
    m_heapSize = 0;
    std::memset(m_heap, 0, sizeof m_heap);
    std::memset(m_parent, 0, sizeof m_parent);
    std::memset(m_left, 0, sizeof m_left);
    std::memset(m_right, 0, sizeof m_right);
    std::memset(m_frequency, 0, sizeof m_frequency);
    m_nextNode = LEAF_COUNT;
    m_root = 0;
    m_padBits = 0;
    m_tableActive = false;
    m_bits = 0;
    m_bitCount = 0;
    m_position = 0;
}

uint32_t CHuffman::Encode(uint8_t* dest, uint32_t capacity, const uint8_t* source, uint32_t sourceLength) {
    Reset();
    m_dest = dest;
    m_capacity = dest ? capacity : 0;
    m_source = source;
    m_sourceLength = source ? sourceLength : 0;

    for (uint32_t i = 0; i < m_sourceLength; i++)
        m_frequency[m_source[i]]++;
    int count = 0;
    for (int value = 0; value < LEAF_COUNT; value++) {
        if (m_frequency[value]) m_heap[++count] = static_cast<uint16_t>(value);
    }
    m_heapSize = static_cast<uint16_t>(count);
    for (int i = count / 2; i >= 1; i--)
        SiftDown(i);

    uint16_t root = count ? m_heap[1] : 0;
    while (m_heapSize > 1) {
        const uint16_t a = m_heap[1];
        m_heap[1] = m_heap[m_heapSize--];
        SiftDown(1);
        const uint16_t b = m_heap[1];
        const uint16_t k = m_nextNode++;
        m_frequency[k] = m_frequency[a] + m_frequency[b];
        m_left[k] = a;
        m_right[k] = b;
        m_heap[1] = k;
        SiftDown(1);
        m_parent[a] = static_cast<int16_t>(k);
        m_parent[b] = static_cast<int16_t>(-k);
        root = k;
    }

    WriteTree(root);
    if (IsInternal(root)) WriteCodes();
    WriteBits(7, 0);
    return m_stored;
}

void CHuffman::BeginInput(const uint8_t* source, uint32_t sourceLength) {
    Reset();
    m_source = source;
    m_sourceLength = source ? sourceLength : 0;
    m_root = ReadTree();
}

uint32_t CHuffman::Decode(uint8_t* dest, uint32_t length, const uint8_t* source, uint32_t sourceLength) {
    BeginInput(source, sourceLength);
    m_dest = dest;
    m_capacity = dest ? length : 0;
    if (!m_dest) return 0;
    if (!IsInternal(m_root)) {
        std::memset(m_dest, LeafByte(m_root), m_capacity);  // every code is empty
    } else if (m_capacity < kTableThreshold) {
        DecodeByWalk(m_dest, m_capacity, m_root);
    } else {
        StartTable(m_root);
        DecodeByTable(m_dest, m_capacity);
    }
    m_stored = m_produced = m_capacity;
    return m_stored;
}

void CHuffman::BeginDecode(const uint8_t* source, uint32_t sourceLength) {
    BeginInput(source, sourceLength);
    if (IsInternal(m_root)) StartTable(m_root);
}

void CHuffman::DecodeMore(uint8_t* dest, uint32_t length) {
    if (!dest || length == 0) return;
    if (!m_tableActive)
        std::memset(dest, LeafByte(m_root), length);
    else
        DecodeByTable(dest, length);
    m_stored += length;
    m_produced += length;
}

bool CHuffman::RanPastInput() const {
    return m_padBits > static_cast<uint32_t>(m_tableActive ? m_bitCount : m_inputBits);
}

uint64_t CHuffman::DecodeBound(const uint8_t* source, uint32_t sourceLength) {
    BeginInput(source, sourceLength);
    if (!IsInternal(m_root)) return UINT64_MAX;
    if (RanPastInput()) return 0;  // the tree itself is cut short
    // The shallowest leaf, by a walk of the tree (at most 511 nodes, each at most once).
    uint16_t stack[NODE_COUNT];
    uint8_t depths[NODE_COUNT];
    int top = 0;
    int shortest = 255;
    stack[top] = m_root;
    depths[top++] = 0;
    while (top > 0) {
        --top;
        const uint16_t node = stack[top];
        const int depth = depths[top];
        if (!IsInternal(node)) {
            if (depth < shortest) shortest = depth;
            continue;
        }
        if (depth + 1 >= shortest || top + 2 > NODE_COUNT) continue;
        stack[top] = m_left[node];
        depths[top++] = static_cast<uint8_t>(depth + 1);
        stack[top] = m_right[node];
        depths[top++] = static_cast<uint8_t>(depth + 1);
    }
    const uint64_t treeBits = static_cast<uint64_t>(m_readPosition) * 8 - static_cast<uint64_t>(m_inputBits);
    return (static_cast<uint64_t>(m_sourceLength) * 8 - treeBits) / static_cast<uint64_t>(shortest);
}

uint32_t CHuffman::ReadBits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; i++) {
        if (m_inputBits == 0) {
            // Past the end of the input every byte reads as 0xFF.
            if (m_readPosition < m_sourceLength) {
                m_byte = m_source[m_readPosition++];
            } else {
                m_byte = 0xFF;
                m_padBits += 8;
            }
            m_inputBits = 8;
        }
        value = (value << 1) | (m_byte >> 7);
        m_byte = static_cast<uint8_t>(m_byte << 1);
        m_inputBits--;
    }
    return value;
}

void CHuffman::StoreByte(uint8_t value) {
    if (m_stored < m_capacity) m_dest[m_stored++] = value;
    m_produced++;
}

void CHuffman::WriteBits(int count, uint32_t value) {
    value &= 0xFFFF;
    for (int i = count - 1; i >= 0; i--) {
        m_byte = static_cast<uint8_t>((m_byte << 1) | ((value >> i) & 1));
        if (--m_outputBits == 0) {
            StoreByte(m_byte);
            m_byte = 0;
            m_outputBits = 8;
        }
    }
}

void CHuffman::WriteTree(uint16_t node) {
    if (IsInternal(node)) {
        WriteBits(1, 1);
        WriteTree(m_left[node]);
        WriteTree(m_right[node]);
    } else {
        WriteBits(1, 0);
        WriteBits(8, node);
    }
}

uint16_t CHuffman::ReadTree() {
    if (ReadBits(1) == 0) return static_cast<uint16_t>(ReadBits(8));
    // A tree over 256 leaves has at most 255 internal nodes; a stream that describes more is corrupt,
    // and the surplus nodes end the tree there.
    if (m_nextNode >= NODE_COUNT) return OVERFLOW_NODE;
    const uint16_t node = m_nextNode++;
    m_left[node] = ReadTree();
    m_right[node] = ReadTree();
    return node;
}

void CHuffman::SiftDown(int position) {
    const int count = m_heapSize;
    const uint16_t node = m_heap[position];
    for (;;) {
        int child = position * 2;
        if (child > count) break;
        if (child < count && m_frequency[m_heap[child]] > m_frequency[m_heap[child + 1]]) child++;
        if (m_frequency[node] <= m_frequency[m_heap[child]]) break;
        m_heap[position] = m_heap[child];
        position = child;
    }
    m_heap[position] = node;
}

void CHuffman::WriteCodes() {
    // Each byte value's code, root end first, in 32-bit chunks whose first bit is the top bit.
    uint32_t codes[LEAF_COUNT][8];
    uint8_t lengths[LEAF_COUNT] = {};
    for (int value = 0; value < LEAF_COUNT; value++) {
        if (!m_frequency[value]) continue;
        bool bits[255];
        int length = 0;
        for (int node = value; m_parent[node] != 0 && length < 255;) {
            const int link = m_parent[node];
            bits[length++] = link < 0;
            node = link < 0 ? -link : link;
        }
        std::memset(codes[value], 0, sizeof codes[value]);
        for (int i = 0; i < length; i++) {
            if (bits[length - 1 - i]) codes[value][i / 32] |= 0x80000000u >> (i % 32);
        }
        lengths[value] = static_cast<uint8_t>(length);
    }

    // Pending bits sit right-aligned in a 64-bit accumulator; whole bytes leave from the top.
    uint64_t pending = m_byte;
    int pendingBits = 8 - m_outputBits;
    for (uint32_t i = 0; i < m_sourceLength; i++) {
        const uint8_t value = m_source[i];
        const int length = lengths[value];
        for (int start = 0; start < length; start += 32) {
            const int count = length - start < 32 ? length - start : 32;
            pending = (pending << count) | (codes[value][start / 32] >> (32 - count));
            pendingBits += count;
            while (pendingBits >= 8) {
                pendingBits -= 8;
                StoreByte(static_cast<uint8_t>(pending >> pendingBits));
            }
        }
    }
    m_byte = static_cast<uint8_t>(pending & ((1u << pendingBits) - 1));
    m_outputBits = static_cast<int16_t>(8 - pendingBits);
}

void CHuffman::DecodeByWalk(uint8_t* dest, uint32_t length, uint16_t root) {
    for (uint32_t i = 0; i < length; i++) {
        uint16_t node = root;
        while (IsInternal(node))
            node = ReadBits(1) ? m_right[node] : m_left[node];
        dest[i] = LeafByte(node);
    }
}

// Table entries: the first byte in bits 0-7, the second in bits 8-15, the first code's length in
// bits 16-19 (0: the code is longer than the table and bits 0-8 hold the node reached), both codes'
// length in bits 20-23, and bit 24 set when the entry holds two codes.
namespace {
constexpr uint32_t kSecondCode = 1u << 24;
}

void CHuffman::BuildTable(uint16_t node, uint32_t prefix, int depth) {
    if (!IsInternal(node)) {
        const int spare = TABLE_BITS - depth;
        const uint32_t entry = LeafByte(node) | (static_cast<uint32_t>(depth) << 16);
        uint32_t* first = m_table + (prefix << spare);
        for (uint32_t i = 0; i < (1u << spare); i++)
            first[i] = entry;
    } else if (depth == TABLE_BITS) {
        m_table[prefix] = node;  // a longer code: the walk goes on from here
    } else {
        BuildTable(m_left[node], prefix << 1, depth + 1);
        BuildTable(m_right[node], (prefix << 1) | 1, depth + 1);
    }
}

void CHuffman::StartTable(uint16_t root) {
    BuildTable(root, 0, 0);
    // Where the bits after the first code hold a whole second code, the entry gives both.
    const uint32_t mask = (1u << TABLE_BITS) - 1;
    for (uint32_t prefix = 0; prefix <= mask; prefix++) {
        const uint32_t entry = m_table[prefix];
        const uint32_t firstBits = (entry >> 16) & 0xF;
        if (firstBits == 0) continue;
        const uint32_t next = m_table[(prefix << firstBits) & mask];
        const uint32_t bothBits = firstBits + ((next >> 16) & 0xF);
        if ((next >> 16 & 0xF) != 0 && bothBits <= TABLE_BITS)
            m_table[prefix] = (entry & 0xF00FF) | ((next & 0xFF) << 8) | (bothBits << 20) | kSecondCode;
    }
    // The unread bits move to the top of a 64-bit word; the tree reader may have left a part byte.
    m_bits = static_cast<uint64_t>(m_byte) << 56;
    m_bitCount = m_inputBits;
    m_position = m_readPosition;
    m_tableActive = true;
}

void CHuffman::DecodeByTable(uint8_t* dest, uint32_t length) {
    uint64_t bits = m_bits;
    int count = m_bitCount;
    uint32_t position = m_position;
    uint32_t padBits = m_padBits;
    const uint8_t* source = m_source;
    const uint32_t sourceLength = m_sourceLength;
    auto refill = [&]() {
        // Whole words only while eight bytes are left; the last bytes, and the 1 bits after them, one
        // at a time.
        if (sourceLength - position >= 8) {
            // Bits beyond the count are loaded too; the next refill ORs the same bits over them.
            bits |= ReadBe64(source + position) >> count;
            position += (63 - count) >> 3;
            count |= 56;
        } else {
            while (count <= 56) {
                uint8_t byte = 0xFF;
                if (position < sourceLength)
                    byte = source[position++];
                else
                    padBits += 8;
                bits |= static_cast<uint64_t>(byte) << (56 - count);
                count += 8;
            }
        }
    };

    uint32_t i = 0;
    while (i < length) {
        if (count < TABLE_BITS) refill();
        const uint32_t entry = m_table[bits >> (64 - TABLE_BITS)];
        int used = (entry >> 16) & 0xF;
        if (used) {
            dest[i++] = static_cast<uint8_t>(entry);
            if ((entry & kSecondCode) && i < length) {
                dest[i++] = static_cast<uint8_t>(entry >> 8);
                used = (entry >> 20) & 0xF;
            }
            bits <<= used;
            count -= used;
            continue;
        }
        bits <<= TABLE_BITS;
        count -= TABLE_BITS;
        uint16_t node = entry & 0x1FF;
        while (IsInternal(node)) {
            if (count == 0) refill();
            const bool right = bits >> 63;
            bits <<= 1;
            count--;
            node = right ? m_right[node] : m_left[node];
        }
        dest[i++] = LeafByte(node);
    }
    m_bits = bits;
    m_bitCount = count;
    m_position = position;
    m_padBits = padBits;
}
