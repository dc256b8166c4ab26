// Fuzz target of one picture decoder (chosen at build time) through CBitmap::ReadImage. A picture that
// is accepted must keep the reader's promise: every row and palette entry its header describes can be
// read.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/draw/bitmap.h"
#include "engine/file/file.h"

namespace {

#if defined(FUZZ_BITMAP_BMP)
const char kSignature[] = "BM";
#elif defined(FUZZ_BITMAP_PNG)
const char kSignature[] = "\x89PNG\r\n\x1a\n";
#elif defined(FUZZ_BITMAP_JPEG)
const char kSignature[] = "\xFF\xD8\xFF";
#elif defined(FUZZ_BITMAP_GIF)
const char kSignature[] = "GIF89a";
#else
#error "choose a format"
#endif
const size_t kSignatureSize = sizeof kSignature - 1;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input;
    if (size < kSignatureSize || std::memcmp(data, kSignature, kSignatureSize) != 0)
        input.assign(kSignature, kSignatureSize);
    input.append(reinterpret_cast<const char*>(data), size);

    CFile file;
    file.OpenMemory(input.data(), input.size());
    CBitmap bitmap;
    if (!bitmap.ReadImage(&file)) {
        Check(bitmap.GetBits() == nullptr && bitmap.GetInfo() == nullptr);
        return 0;
    }
    const DibHeader& h = bitmap.GetInfo()->header;
    Check(h.size == 40 && h.width >= 1 && h.width <= CBitmap::MAX_DIMENSION && h.height >= 1 &&
          h.height <= CBitmap::MAX_DIMENSION);
    Check(bitmap.GetStride() == CBitmap::RowStride(h.width, h.bitCount));
    Check(static_cast<int64_t>(bitmap.GetImageSize()) >= static_cast<int64_t>(bitmap.GetStride()) * h.height);
    Check(bitmap.GetColourCount() >= 0 && bitmap.GetColourCount() <= 256);
    // Touch every byte of the rows and, for palette pictures, the entry each pixel names.
    unsigned sum = 0;
    const uint8_t* bits = bitmap.GetBits();
    size_t rows = static_cast<size_t>(bitmap.GetStride()) * h.height;
    for (size_t i = 0; i < rows; i++) {
        sum += bits[i];
        if (h.bitCount <= 8) sum += bitmap.GetInfo()->colours[bits[i]].red;
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
