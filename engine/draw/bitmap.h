#pragma once
// CBitmap: a packed device-independent bitmap in memory - the 40-byte header with room for a 256-entry
// palette, and the pixel rows - that carries every picture between a file and a surface. It reads BMP
// (with the 40-byte header or the V4 and V5 headers), PNG, JPEG and GIF data from a CFile, bitmap
// resources compiled into the program and pictures handed over by image plug-ins, and writes BMP files.
//
// Every DIB a reader hands out is bottom-up (positive height), between 1 and MAX_DIMENSION pixels on
// each side and at most MAX_PIXELS in all, and its bits cover stride x height bytes, so a consumer may index
// every row and column the header describes without further checks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/util/base.h"
#include "engine/util/list.h"

class CFile;
class CPack;
struct png_struct_def;

enum {
    DIB_RGB = 0,        // uncompressed
    DIB_BITFIELDS = 3,  // 16 or 32 bits with three colour masks after the header
};

// The 40-byte header of a DIB, exactly as BMP files and bitmap resources store it (little-endian).
struct DibHeader {
    uint32_t size;
    int32_t width;
    int32_t height;  // positive: rows stored bottom-up
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
static_assert(sizeof(DibHeader) == 40, "the DIB header is 40 bytes");

struct DibColour {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};
static_assert(sizeof(DibColour) == 4, "a palette entry is 4 bytes");

// The info block: the header followed by room for 256 palette entries (1,064 bytes).
struct DibInfo {
    DibHeader header;
    DibColour colours[256];
};
static_assert(sizeof(DibInfo) == 1064, "the info block is 1,064 bytes");

// An image-loader plug-in: two entries, asked in turn. IsSupported gets the file name and the open file;
// GetPicture hands back a packed info block and the bits, each allocated with new[], which the caller
// frees with delete[].
class CImagePlugin : public CBase {
public:
    using IsSupportedEntry = int (*)(const char* name, CFile* file);
    using GetPictureEntry = int (*)(const char* name, int32_t offset, uint32_t flags, uint8_t** info,
                                    size_t* infoSize, uint8_t** bits, size_t* bitsSize,
                                    int (*progress)(int, int, void*), void* userData);

    CImagePlugin(IsSupportedEntry isSupported, GetPictureEntry getPicture)
        : m_isSupported(isSupported), m_getPicture(getPicture) {}

    int IsSupported(const char* name);
    int GetPicture(const char* name, uint8_t** info, size_t* infoSize, uint8_t** bits, size_t* bitsSize);

private:
    IsSupportedEntry m_isSupported;
    GetPictureEntry m_getPicture;
};

// A CList of CImagePlugin pointers (not owned).
class CImagePluginList : public CList {
public:
    CImagePlugin* Find(const char* name);
};

class CBitmap : public CBase {
public:
    // The largest width or height any reader accepts, and the most pixels of a picture in all, so that
    // a few bytes of header never cost more than 128 MB of pixels.
    enum { MAX_DIMENSION = 16384, MAX_PIXELS = 1 << 25 };
    // 1 to MAX_DIMENSION on each side and at most MAX_PIXELS in all.
    static bool SizeFits(int64_t width, int64_t height) {
        return width >= 1 && width <= MAX_DIMENSION && height >= 1 && height <= MAX_DIMENSION &&
               width * height <= MAX_PIXELS;
    }

    CBitmap() = default;
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Frees the info block and the bits, and forgets why a read failed.
    void Free();

    // A zero-filled bottom-up DIB of 1, 4, 8, 16, 24 or 32 bits, without a palette.
    int Create(int width, int height, int bitCount);
    // Gives a created bitmap its palette (at most 256 entries).
    int SetPalette(const DibColour* colours, int count);

    int ReadFile(const char* path);
    int ReadPackMember(CPack* pack, const char* name);
    // BMP, else PNG, else JPEG or GIF, read from the stream's current position (its start).
    int ReadImage(CFile* stream);
    int ReadPng(CFile* stream);
    // libpng's read function: passes each request to the stream that is libpng's I/O pointer.
    static void PngReadCallback(png_struct_def* png, unsigned char* data, size_t length);
    int ReadOlePicture(CFile* stream);
    // A bitmap resource of the program (see bitmap_resource.h).
    int ReadResource(int id);
    int ReadViaPlugin(CImagePlugin* plugin, const char* name);
    int ReadViaPlugins(CImagePluginList* list, const char* name);
    // Copies a packed info block (header and palette) and its bits into the bitmap's own blocks.
    int AdoptDib(const void* info, size_t infoSize, const void* bits, size_t bitsSize);

    int SaveBmp(const char* path);

    const DibInfo* GetInfo() const { return m_info; }
    DibInfo* GetInfo() { return m_info; }
    const uint8_t* GetBits() const { return m_bits; }
    uint8_t* GetBits() { return m_bits; }
    int GetColourCount() const { return m_colourCount; }
    uint32_t GetRedMask() const { return m_redMask; }
    uint32_t GetGreenMask() const { return m_greenMask; }
    uint32_t GetBlueMask() const { return m_blueMask; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetImageSize() const { return m_imageSize; }
    int GetStride() const { return m_stride; }
    int GetBitCount() const { return m_bitCount; }

    // Why the last read failed, for a message ("it is a run-length coded BMP, which the player does not
    // read"); empty after a success, and after a failure that is not the data's (no memory).
    const std::string& GetRefusal() const { return m_refusal; }

    // Bytes per row of a DIB: rows are padded to 32 bits.
    static int64_t RowStride(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

private:
    // What the V4 and V5 headers of a BMP file add to the 40 bytes: the colour masks (red, green, blue,
    // alpha) and the file header's offset of the bits, which these files are read from.
    struct LongHeader {
        uint32_t masks[4];
        uint64_t bitsOffset;
    };
    // Checks a DIB header and reads its palette (and colour masks) from info and then its bits from
    // bits (the same stream for BMP files and resources). zeroImageSize stands in for an image-size
    // field of 0; when that is 0 as well, the rows' own size is taken. Refuses a DIB whose bits do not cover
    // every row; a top-down DIB is turned bottom-up. With a longer header the masks come from it, the
    // bits from its offset, and 16- or 32-bit rows of colour masks are unpacked into 32 bits in B, G, R,
    // A order. With the 40-byte header, bitsOffset is the file header's offset of the bits (0: none),
    // which the bits are read from when it lies past the palette and inside the file.
    int ReadDib(const DibHeader& header, CFile* info, CFile* bits, uint64_t zeroImageSize,
                const LongHeader* longer = nullptr, uint64_t bitsOffset = 0);
    void CacheFields();
    // Frees what is held, then keeps why; 0.
    int Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    DibInfo* m_info = nullptr;
    uint8_t* m_bits = nullptr;
    int m_colourCount = 0;
    uint32_t m_redMask = 0;
    uint32_t m_greenMask = 0;
    uint32_t m_blueMask = 0;
    int m_width = 0;
    int m_height = 0;
    int m_imageSize = 0;
    int m_stride = 0;
    int m_bitCount = 0;
    std::string m_refusal;
};
