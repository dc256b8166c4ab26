// Pictures and alpha masks from file data into a memory surface: the picture through CBitmap and
// CreateFromDib, or a mask of any length over a surface of any small size.
#include <cstddef>
#include <cstdint>

#include "engine/draw/bitmap.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;  // a memory stream of size 0 would be unbounded
    CMemorySurface surface;
    if (data[0] & 1) {
        CFile file;
        if (!file.OpenMemory(data + 1, size - 1)) return 0;
        CBitmap bitmap;
        if (bitmap.ReadImage(&file) && bitmap.GetInfo() && bitmap.GetBits())
            surface.CreateFromDib(bitmap.GetInfo(), bitmap.GetBits(),
                                  static_cast<uint32_t>(bitmap.GetImageSize()), SK_TEXTURE);
        return 0;
    }
    const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    if (!surface.Create(width, height, SK_TEXTURE)) return 0;
    CFile file;
    if (!file.OpenMemory(data + 4, size - 4)) return 0;
    surface.LoadAlphaFromStream(&file, data[3] & 1, data[3] & 2, data[3] & 4);
    return 0;
}
