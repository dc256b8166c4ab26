#pragma once
// The decoders' fuzz inputs: the length to decode in the first three bytes, then the stream. The
// length is the first two bytes (little-endian), times 16 when bit 0 of the third is set: mostly short
// decodes, which keep the fuzzer fast, and now and then one of up to 1 MiB.

#include <cstddef>
#include <cstdint>

#include "engine/util/endian.h"

struct FuzzStream {
    uint32_t length;
    const uint8_t* data;
    uint32_t size;
};

inline bool SplitFuzzInput(const uint8_t* data, size_t size, FuzzStream* out) {
    if (size < 3) return false;
    out->length = static_cast<uint32_t>(ReadLe16(data)) << ((data[2] & 1) * 4);
    out->data = data + 3;
    out->size = static_cast<uint32_t>(size - 3);
    return true;
}
