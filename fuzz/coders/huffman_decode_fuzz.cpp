// CHuffman::Decode on any stream: exactly the length asked for, and the table decoder agrees with the
// bit walk that short decodes use.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file/huffman.h"
#include "fuzz/coders/fuzz_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStream in;
    if (!SplitFuzzInput(data, size, &in)) return 0;
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> out(in.length);
    if (coder->Decode(out.data(), in.length, in.data, in.size) != in.length) abort();
    const uint32_t shortLength = in.length < 63 ? in.length : 63;
    uint8_t walked[63];
    coder->Decode(walked, shortLength, in.data, in.size);
    if (shortLength && std::memcmp(walked, out.data(), shortLength) != 0) abort();
    return 0;
}
