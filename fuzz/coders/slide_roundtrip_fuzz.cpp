// Any data goes through SlideEncode and CSlide::Decode back to itself.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file/slide.h"

// Inputs above 1 MiB are skipped; for the rest the decoder gets a buffer of exactly the original
// length and must report filling it before the bytes are compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    const std::vector<uint8_t> packed = SlideEncode(data, length);
    auto slide = std::make_unique<CSlide>();
    std::vector<uint8_t> out(length);
    if (slide->Decode(out.data(), length, packed.data(), static_cast<uint32_t>(packed.size())) != length)
        abort();
    // Empty vectors may give null pointers, which memcmp must not receive.
    if (length && std::memcmp(out.data(), data, length) != 0) abort();
    return 0;
}
