#pragma once

#include <cstdint>

// Walks the nearest-neighbour sampling of a stretch of `sw` source pixels over `dw` destination
// pixels: destination pixel k shows source offset k * sw / dw. It starts at any pixel (the first
// visible one) with one division, and then steps one pixel at a time with none: the quotient and
// remainder of sw / dw are taken once, and the running remainder carries into the offset.
// Needs sw > 0, 0 < dw <= 2^32 and 0 <= start <= dw.
class CStretchWalk {
public:
    CStretchWalk(int64_t sw, int64_t dw, int64_t start) : m_dw(dw), m_quot(sw / dw), m_rem(sw % dw) {
        // start * sw may need more than 64 bits (each can be near 2^32); start * (sw % dw) < dw * dw
        // does not.
        const uint64_t r = uint64_t(start) * uint64_t(m_rem);
        m_offset = start * m_quot + int64_t(r / uint64_t(dw));
        m_acc = int64_t(r % uint64_t(dw));
    }

    // The source offset of the current pixel.
    int64_t Offset() const { return m_offset; }

    // Moves to the next pixel; returns how many source pixels that advances.
    int64_t Step() {
        int64_t n = m_quot;
        m_acc += m_rem;
        if (m_acc >= m_dw) {
            m_acc -= m_dw;
            n++;
        }
        m_offset += n;
        return n;
    }

private:
    int64_t m_dw, m_quot, m_rem, m_offset, m_acc;
};
