#pragma once
// CZlib: one-shot zlib inflation of archive members stored with mode 3.

#include <cstdint>
#include <vector>

#include "engine/util/base.h"

class CZlib : public CBase {
public:
    // The bytes produced; ok (when given) says whether zlib inflated the whole stream into the buffer.
    // The bytes of dest beyond those produced are zeroed.
    uint32_t Uncompress(uint8_t* dest, uint32_t length, const uint8_t* source, uint32_t sourceLength,
                        bool* ok = nullptr);
};

std::vector<uint8_t> ZlibCompress(const uint8_t* source, uint32_t sourceLength);
