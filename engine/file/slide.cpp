#include "engine/file/slide.h"

#include <algorithm>
#include <cstring>

CSlide::CSlide() {
    Reset();
}

void CSlide::Reset() {
    std::memset(m_ring, 0, sizeof m_ring);
    m_source = nullptr;
    m_sourceLength = 0;
    m_readPosition = 0;
    m_dest = nullptr;
    m_capacity = 0;
    m_stored = 0;
}

uint32_t CSlide::Decode(uint8_t* dest, uint32_t capacity, const uint8_t* source, uint32_t sourceLength) {
    Reset();
    m_dest = dest;
    m_capacity = dest ? capacity : 0;
    m_source = source;
    m_sourceLength = source ? sourceLength : 0;

    const uint8_t* in = m_source;
    const uint32_t inLength = m_sourceLength;
    uint32_t position = 0;
    uint8_t* out = m_dest;
    const uint32_t outLength = m_capacity;
    uint32_t stored = 0;
    uint32_t r = RING_START;
    uint32_t flags = 0;
    // Once the output is full nothing more can be seen, so the decode stops there.
    while (stored < outLength) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (position >= inLength) break;
            flags = in[position++] | 0xFF00u;  // eight item flags, least significant first
        }
        if (flags & 1) {
            if (position >= inLength) break;
            const uint8_t c = in[position++];
            out[stored++] = c;
            m_ring[r] = c;
            r = (r + 1) & (RING_SIZE - 1);
        } else {
            if (inLength - position < 2) break;
            const uint32_t b0 = in[position];
            const uint32_t b1 = in[position + 1];
            position += 2;
            const uint32_t from = b0 | ((b1 & 0xF0) << 4);
            const uint32_t count = std::min<uint32_t>((b1 & 0x0F) + MIN_MATCH, outLength - stored);
            // Byte by byte through the ring: a reference that reaches its own output repeats it.
            for (uint32_t i = 0; i < count; i++) {
                const uint8_t c = m_ring[(from + i) & (RING_SIZE - 1)];
                out[stored++] = c;
                m_ring[r] = c;
                r = (r + 1) & (RING_SIZE - 1);
            }
        }
    }
    m_readPosition = position;
    m_stored = stored;
    // A short stream keeps what it decoded; the rest of the buffer is never left as it was.
    if (stored < outLength) std::memset(out + stored, 0, outLength - stored);
    return stored;
}

namespace {

// The LZSS encoder: greedy matching with a one-step lazy look-ahead, over hash chains of three-byte
// prefixes. The history starts with the ring's 4,096 zero bytes, so runs of zeros at the start of the
// data are references into the ring's unwritten part, as the decoder reads them.
class SlideEncoder {
public:
    SlideEncoder(const uint8_t* source, uint32_t sourceLength)
        : m_data(kWindow + static_cast<size_t>(sourceLength)), m_prev(kWindow, -1) {
        // A table about the size of the data, so that short inputs stay cheap.
        while (m_hashBits < kMaxHashBits && (1u << m_hashBits) < sourceLength)
            m_hashBits++;
        m_head.assign(size_t{1} << m_hashBits, -1);
        std::memcpy(m_data.data() + kWindow, source, sourceLength);
        m_out.reserve(sourceLength + sourceLength / 8 + 16);
    }

    std::vector<uint8_t> Run() {
        const int64_t total = static_cast<int64_t>(m_data.size());
        // Matches are at most 18 bytes, so the last 18 zeros of the ring offer every match its other
        // zeros could, and they stay within reach longest.
        for (int64_t p = kWindow - CSlide::MAX_MATCH; p < kWindow; p++)
            Insert(p);
        int64_t p = kWindow;
        int64_t matchFrom = 0;
        int length = p < total ? FindMatch(p, &matchFrom) : 0;
        while (p < total) {
            Insert(p);
            if (length >= CSlide::MIN_MATCH) {
                if (length < CSlide::MAX_MATCH && p + 1 < total) {
                    int64_t nextFrom = 0;
                    const int nextLength = FindMatch(p + 1, &nextFrom);
                    if (nextLength > length) {
                        EmitLiteral(m_data[p]);
                        p++;
                        length = nextLength;
                        matchFrom = nextFrom;
                        continue;
                    }
                }
                EmitReference(matchFrom, length);
                for (int i = 1; i < length; i++)
                    Insert(p + i);
                p += length;
            } else {
                EmitLiteral(m_data[p]);
                p++;
            }
            if (p < total) length = FindMatch(p, &matchFrom);
        }
        return std::move(m_out);
    }

private:
    static constexpr int64_t kWindow = CSlide::RING_SIZE;
    static constexpr int kMaxHashBits = 15;
    static constexpr int kMaxChain = 64;

    uint32_t Hash(int64_t p) const {
        const uint8_t* s = m_data.data() + p;
        const uint32_t key = s[0] | (s[1] << 8) | (s[2] << 16);
        return (key * 2654435761u) >> (32 - m_hashBits);
    }

    void Insert(int64_t p) {
        if (p + CSlide::MIN_MATCH > static_cast<int64_t>(m_data.size())) return;
        const uint32_t h = Hash(p);
        m_prev[p & (kWindow - 1)] = m_head[h];
        m_head[h] = p;
    }

    // The longest earlier match for position p within the ring's reach (at most 4,096 back).
    int FindMatch(int64_t p, int64_t* from) const {
        const int64_t left = static_cast<int64_t>(m_data.size()) - p;
        const int limit = static_cast<int>(std::min<int64_t>(CSlide::MAX_MATCH, left));
        if (limit < CSlide::MIN_MATCH) return 0;
        const uint8_t* target = m_data.data() + p;
        int best = 0;
        int64_t candidate = m_head[Hash(p)];
        for (int chain = kMaxChain; candidate >= 0 && candidate >= p - kWindow && chain > 0; chain--) {
            const uint8_t* s = m_data.data() + candidate;
            if (s[best] == target[best]) {
                int n = 0;
                while (n < limit && s[n] == target[n])
                    n++;
                if (n > best) {
                    best = n;
                    *from = candidate;
                    if (best == limit) break;
                }
            }
            const int64_t next = m_prev[candidate & (kWindow - 1)];
            if (next >= candidate) break;  // the slot was reused by a newer position
            candidate = next;
        }
        return best >= CSlide::MIN_MATCH ? best : 0;
    }

    void BeginItem(bool literal) {
        if (m_items == 8) {
            m_flagIndex = m_out.size();
            m_out.push_back(0);
            m_items = 0;
        }
        if (literal) m_out[m_flagIndex] |= static_cast<uint8_t>(1u << m_items);
        m_items++;
    }

    void EmitLiteral(uint8_t c) {
        BeginItem(true);
        m_out.push_back(c);
    }

    void EmitReference(int64_t from, int length) {
        BeginItem(false);
        // History position h sits at ring position (h - 4096 + 4078) mod 4096.
        const uint32_t ring = static_cast<uint32_t>(from + CSlide::RING_START) & (CSlide::RING_SIZE - 1);
        m_out.push_back(static_cast<uint8_t>(ring & 0xFF));
        m_out.push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (length - CSlide::MIN_MATCH)));
    }

    std::vector<uint8_t> m_data;  // the ring's initial zero bytes, then the source
    int m_hashBits = 10;
    std::vector<int64_t> m_head;
    std::vector<int64_t> m_prev;
    std::vector<uint8_t> m_out;
    size_t m_flagIndex = 0;
    int m_items = 8;
};

}  // namespace

std::vector<uint8_t> SlideEncode(const uint8_t* source, uint32_t sourceLength) {
    if (!source || sourceLength == 0) return {};
    return SlideEncoder(source, sourceLength).Run();
}
