// Any data encodes within CHuffman::EncodeCapacity and decodes back to itself.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    auto coder = std::make_unique<CHuffman>();
    const uint32_t capacity = CHuffman::EncodeCapacity(length);
    // One byte more than the bound: an encoder that needed it would show.
    std::vector<uint8_t> packed(capacity + 1);
    const uint32_t stored = coder->Encode(packed.data(), capacity + 1, data, length);
    if (stored > capacity) abort();
    std::vector<uint8_t> out(length);
    coder->Decode(out.data(), length, packed.data(), stored);
    if (length && std::memcmp(out.data(), data, length) != 0) abort();
    return 0;
}
