// CBitmap: the DIB in memory, the BMP reader and writer, bitmap resources and image plug-ins. The PNG
// reader is in bitmap_png.cpp, the JPEG and GIF readers in bitmap_ole.cpp.

#include "engine/draw/bitmap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/draw/bitmap_resource.h"
#include "engine/file/file.h"
#include "engine/util/endian.h"
#include "engine/util/text_format.h"

namespace {

const int kFileHeaderSize = 14;
const int kDibHeaderSize = 40;
// The V4 and V5 headers: the 40 bytes, then the red, green, blue and alpha masks and colour-space
// fields this reader does not use.
const int kV4HeaderSize = 108;
const int kV5HeaderSize = 124;

DibHeader ParseDibHeader(const uint8_t* p) {
    DibHeader h;
    h.size = ReadLe32(p);
    h.width = ReadLeInt32(p + 4);
    h.height = ReadLeInt32(p + 8);
    h.planes = ReadLe16(p + 12);
    h.bitCount = ReadLe16(p + 14);
    h.compression = ReadLe32(p + 16);
    h.sizeImage = ReadLe32(p + 20);
    h.xPelsPerMeter = ReadLeInt32(p + 24);
    h.yPelsPerMeter = ReadLeInt32(p + 28);
    h.clrUsed = ReadLe32(p + 32);
    h.clrImportant = ReadLe32(p + 36);
    return h;
}

void StoreDibHeader(const DibHeader& h, uint8_t* p) {
    WriteLe32(p, h.size);
    WriteLe32(p + 4, static_cast<uint32_t>(h.width));
    WriteLe32(p + 8, static_cast<uint32_t>(h.height));
    WriteLe16(p + 12, h.planes);
    WriteLe16(p + 14, h.bitCount);
    WriteLe32(p + 16, h.compression);
    WriteLe32(p + 20, h.sizeImage);
    WriteLe32(p + 24, static_cast<uint32_t>(h.xPelsPerMeter));
    WriteLe32(p + 28, static_cast<uint32_t>(h.yPelsPerMeter));
    WriteLe32(p + 32, h.clrUsed);
    WriteLe32(p + 36, h.clrImportant);
}

bool ValidBitCount(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

// Bytes the stream can still deliver.
uint64_t Remaining(CFile* stream) {
    uint64_t size = stream->GetSize();
    uint64_t at = stream->Tell();
    return at < size ? size - at : 0;
}

// Reads exactly count bytes; false when the stream ends first.
bool ReadExactly(CFile* stream, void* buffer, uint64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        uint32_t piece = count > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(count);
        uint32_t got = stream->Read(out, piece);
        if (got == 0) return false;
        out += got;
        count -= got;
    }
    return true;
}

// One colour mask of a V4 or V5 header: where its bits lie and how many there are.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
};

// A mask of one run of bits, or none (0).
bool MakeChannel(uint32_t mask, MaskChannel& out) {
    out = MaskChannel();
    if (mask == 0) return true;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        shift++;
    uint64_t run = static_cast<uint64_t>(mask) >> shift;
    if ((run & (run + 1)) != 0) return false;
    out.mask = mask;
    out.shift = shift;
    while (run) {
        out.width++;
        run >>= 1;
    }
    return true;
}

// The channel's value of pixel p on 0..255: its top eight bits, or a narrower value scaled so that its
// largest is 255 (as SDL widens them).
uint32_t ChannelValue(const MaskChannel& c, uint32_t p) {
    uint32_t v = (p & c.mask) >> c.shift;
    if (c.width >= 8) return v >> (c.width - 8);
    return v * 255 / ((1u << c.width) - 1);
}

const BitmapResource* g_bitmapResources = nullptr;
int g_bitmapResourceCount = 0;

}  // namespace

void SetBitmapResources(const BitmapResource* table, int count) {
    g_bitmapResources = count > 0 ? table : nullptr;
    g_bitmapResourceCount = table ? count : 0;
}

const BitmapResource* FindBitmapResource(int id) {
    for (int i = 0; i < g_bitmapResourceCount; i++) {
        if (g_bitmapResources[i].id == id) return &g_bitmapResources[i];
    }
    return nullptr;
}

CBitmap::~CBitmap() {
    Free();
}

void CBitmap::Free() {
    delete m_info;
    delete[] m_bits;
    m_info = nullptr;
    m_bits = nullptr;
    m_colourCount = 0;
    m_redMask = m_greenMask = m_blueMask = 0;
    m_width = m_height = m_imageSize = m_stride = m_bitCount = 0;
    m_refusal.clear();
}

void CBitmap::CacheFields() {
    const DibHeader& h = m_info->header;
    m_width = h.width;
    m_height = h.height;
    m_imageSize = static_cast<int>(h.sizeImage);
    m_bitCount = h.bitCount;
    m_stride = static_cast<int>(RowStride(h.width, h.bitCount));
}

int CBitmap::Create(int width, int height, int bitCount) {
    Free();
    if (!SizeFits(width, height) || !ValidBitCount(bitCount)) return 0;
    // The classic size rounds the width up to four pixels, which can exceed stride x height; it is
    // never allowed to fall below it (1 and 4 bits).
    int64_t size = static_cast<int64_t>(bitCount / 8) * ((width + 3) / 4) * height * 4;
    int64_t rows = RowStride(width, bitCount) * height;
    if (size < rows) size = rows;
    m_info = new (std::nothrow) DibInfo();
    m_bits = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
    if (!m_info || !m_bits) {
        Free();
        return 0;
    }
    DibHeader& h = m_info->header;
    h.size = kDibHeaderSize;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = static_cast<uint16_t>(bitCount);
    h.compression = DIB_RGB;
    h.sizeImage = static_cast<uint32_t>(size);
    CacheFields();
    return 1;
}

int CBitmap::SetPalette(const DibColour* colours, int count) {
    if (!m_info || count < 0 || count > 256 || (count > 0 && !colours)) return 0;
    if (count > 0) std::memcpy(m_info->colours, colours, static_cast<size_t>(count) * sizeof(DibColour));
    m_info->header.clrUsed = static_cast<uint32_t>(count);
    m_colourCount = count;
    return 1;
}

int CBitmap::ReadFile(const char* path) {
    Free();
    CFile file;
    if (!file.Open(path)) return Refuse("it cannot be opened");
    return ReadImage(&file);
}

int CBitmap::ReadPackMember(CPack* pack, const char* name) {
    Free();
    CFile file;
    // A name the index does not hold is the caller's to say (it knows where it looked); one it holds
    // whose bytes do not come is damaged.
    if (!file.OpenPack(pack, name))
        return Refuse("it is damaged (its bytes cannot be read from its archive)");
    return ReadImage(&file);
}

int CBitmap::Refuse(const char* format, ...) {
    Free();
    va_list args;
    va_start(args, format);
    m_refusal = FormatText(format, args);
    va_end(args);
    return 0;
}

int CBitmap::ReadImage(CFile* stream) {
    Free();
    uint8_t fileHeader[kFileHeaderSize];
    uint32_t got = stream->Read(fileHeader, kFileHeaderSize);
    if (got < 2 || fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        stream->Seek(0, CFile::SEEK_FROM_START);
        return ReadPng(stream);
    }
    uint8_t raw[kV5HeaderSize];
    if (got < kFileHeaderSize || !ReadExactly(stream, raw, kDibHeaderSize))
        return Refuse("it is damaged (a BMP whose header is cut short)");
    uint32_t fileSize = ReadLe32(fileHeader + 2);
    uint32_t bitsOffset = ReadLe32(fileHeader + 10);
    uint64_t zeroImageSize = fileSize > bitsOffset ? fileSize - bitsOffset : 0;
    DibHeader header = ParseDibHeader(raw);
    if (header.size != kV4HeaderSize && header.size != kV5HeaderSize)
        return ReadDib(header, stream, stream, zeroImageSize, nullptr, bitsOffset);
    // A V4 or V5 header: its masks follow the 40 bytes, and the file header says where the bits are.
    if (!ReadExactly(stream, raw + kDibHeaderSize, header.size - kDibHeaderSize))
        return Refuse("it is damaged (a BMP whose header is cut short)");
    LongHeader longer;
    for (int i = 0; i < 4; i++)
        longer.masks[i] = ReadLe32(raw + kDibHeaderSize + 4 * i);
    longer.bitsOffset = bitsOffset;
    return ReadDib(header, stream, stream, zeroImageSize, &longer);
}

int CBitmap::ReadDib(const DibHeader& header, CFile* info, CFile* bits, uint64_t zeroImageSize,
                     const LongHeader* longer, uint64_t bitsOffset) {
    Free();
    DibHeader h = header;
    // The 40-byte header, and the V4 and V5 headers of BMP files; the others move the palette and the
    // masks elsewhere.
    if (h.size != kDibHeaderSize && !longer)
        return Refuse("it is a BMP with a header of %u bytes, which the player does not read", h.size);
    const int64_t rowCount = h.height < 0 ? -static_cast<int64_t>(h.height) : h.height;
    if (h.width < 1 || rowCount < 1)
        return Refuse("it is damaged (a BMP of %d x %d pixels)", h.width, h.height);
    if (!SizeFits(h.width, rowCount))
        return Refuse(
            "it is larger than the player reads (%d x %lld pixels; at most %d on a side and %d "
            "in all)",
            h.width, static_cast<long long>(rowCount), MAX_DIMENSION, MAX_PIXELS);
    if (!ValidBitCount(h.bitCount)) return Refuse("it is damaged (a BMP of %u bits a pixel)", h.bitCount);
    if (h.compression == 1 || h.compression == 2)
        return Refuse("it is a run-length coded BMP, which the player does not read");
    if (h.compression == DIB_BITFIELDS && h.bitCount != 16 && h.bitCount != 32)
        return Refuse("it is damaged (a BMP of %u bits a pixel with colour masks)", h.bitCount);
    if (h.compression != DIB_RGB && h.compression != DIB_BITFIELDS)
        return Refuse("it is a BMP of compression %u, which the player does not read", h.compression);
    // The info block holds 256 palette entries; an unset count means a full palette for the depth.
    if (h.clrUsed > 256) return Refuse("it is damaged (a BMP of %u colours; 256 at most)", h.clrUsed);
    int colourCount = static_cast<int>(h.clrUsed);
    if (colourCount == 0 && h.bitCount < 16) {
        colourCount = 1 << h.bitCount;
        h.clrUsed = static_cast<uint32_t>(colourCount);
    }
    // The masks of a longer header say where each channel lies: one run of bits each, within the
    // pixel, none shared; red, green and blue must be there, alpha may not be.
    MaskChannel channels[4];
    const bool unpack = longer && h.compression == DIB_BITFIELDS;
    if (unpack) {
        bool ok = true;
        uint32_t taken = 0;
        for (int i = 0; i < 4; i++) {
            const uint32_t m = longer->masks[i];
            ok = ok && MakeChannel(m, channels[i]) && (taken & m) == 0 && (i == 3 || m != 0);
            taken |= m;
        }
        if (h.bitCount == 16 && (taken >> 16) != 0) ok = false;
        if (!ok)
            return Refuse(
                "it is damaged (a BMP whose colour masks %08X %08X %08X %08X are not one of each "
                "channel)",
                longer->masks[0], longer->masks[1], longer->masks[2], longer->masks[3]);
    }

    m_info = new (std::nothrow) DibInfo();
    if (!m_info) return 0;
    if (colourCount > 0 && !ReadExactly(info, m_info->colours, static_cast<uint64_t>(colourCount) * 4))
        return Refuse("it is damaged (a BMP that ends in its palette)");
    if (h.compression == DIB_BITFIELDS && !longer) {
        uint8_t masks[12];
        if (!ReadExactly(info, masks, sizeof masks))
            return Refuse("it is damaged (a BMP that ends in its colour masks)");
        m_redMask = ReadLe32(masks);
        m_greenMask = ReadLe32(masks + 4);
        m_blueMask = ReadLe32(masks + 8);
    }
    if (longer) {
        // The rows begin where the file header says, after the header and the palette.
        const uint64_t at = bits->Tell();
        if (longer->bitsOffset < at || longer->bitsOffset > bits->GetSize() ||
            longer->bitsOffset > 0x7FFFFFFF)
            return Refuse("it is damaged (a BMP whose pixels are said to begin at byte %llu)",
                          static_cast<unsigned long long>(longer->bitsOffset));
        bits->Seek(static_cast<int32_t>(longer->bitsOffset), CFile::SEEK_FROM_START);
    } else if (bitsOffset > bits->Tell() && bitsOffset < bits->GetSize() && bitsOffset <= 0x7FFFFFFF) {
        // Some writers leave a gap after the palette of a 40-byte header, or store a whole palette of
        // which fewer colours are used: the file header says where the bits are. An offset inside the
        // header or the palette, or past the end, is not the bits': they follow the palette.
        bits->Seek(static_cast<int32_t>(bitsOffset), CFile::SEEK_FROM_START);
    }

    int rows = static_cast<int>(rowCount);
    uint64_t stride = static_cast<uint64_t>(RowStride(h.width, h.bitCount));
    uint64_t needed = stride * static_cast<uint64_t>(rows);
    uint64_t imageSize = h.sizeImage != 0 ? h.sizeImage : zeroImageSize;
    if (imageSize == 0) imageSize = needed;
    uint64_t available = Remaining(bits);
    // The bits must cover every row, both by the header's word and by what the data holds; a longer
    // block is kept only as far as the data reaches.
    if (imageSize < needed)
        return Refuse(
            "it is damaged (a BMP whose image size of %llu bytes is short of its %llu bytes of rows)",
            static_cast<unsigned long long>(imageSize), static_cast<unsigned long long>(needed));
    if (available < needed) return Refuse("it is damaged (a BMP that ends in its rows)");
    if (imageSize > available) imageSize = available;
    if (imageSize > 0x7FFFFFFF) imageSize = needed;

    m_bits = new (std::nothrow) uint8_t[static_cast<size_t>(imageSize)];
    if (!m_bits || !ReadExactly(bits, m_bits, imageSize)) {
        Free();
        return 0;
    }
    if (h.height < 0) {
        // Every DIB leaves the reader bottom-up.
        uint8_t* top = m_bits;
        uint8_t* bottom = m_bits + (rows - 1) * stride;
        for (; top < bottom; top += stride, bottom -= stride) {
            for (uint64_t i = 0; i < stride; i++) {
                uint8_t t = top[i];
                top[i] = bottom[i];
                bottom[i] = t;
            }
        }
        h.height = rows;
    }
    if (unpack) {
        // Rows of colour masks become rows of 32 bits in B, G, R, A order, as surfaces take them;
        // without an alpha mask, black is transparent and every other colour opaque, as at 24 bits.
        const uint64_t outStride = static_cast<uint64_t>(RowStride(h.width, 32));
        const uint64_t outSize = outStride * static_cast<uint64_t>(rows);
        uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(outSize)];
        if (!out) {
            Free();
            return 0;
        }
        for (int r = 0; r < rows; r++) {
            const uint8_t* in = m_bits + static_cast<uint64_t>(r) * stride;
            uint8_t* o = out + static_cast<uint64_t>(r) * outStride;
            for (int x = 0; x < h.width; x++, o += 4) {
                const uint32_t p = h.bitCount == 16 ? ReadLe16(in + x * 2) : ReadLe32(in + x * 4);
                const uint32_t red = ChannelValue(channels[0], p), green = ChannelValue(channels[1], p),
                               blue = ChannelValue(channels[2], p);
                const uint32_t alpha =
                    channels[3].mask ? ChannelValue(channels[3], p) : ((red | green | blue) ? 255 : 0);
                o[0] = static_cast<uint8_t>(blue);
                o[1] = static_cast<uint8_t>(green);
                o[2] = static_cast<uint8_t>(red);
                o[3] = static_cast<uint8_t>(alpha);
            }
        }
        delete[] m_bits;
        m_bits = out;
        imageSize = outSize;
        h.bitCount = 32;
        h.compression = DIB_RGB;
    }
    colourCount = static_cast<int>(h.clrUsed);
    // The info block holds the 40 bytes of any header.
    h.size = kDibHeaderSize;
    h.sizeImage = static_cast<uint32_t>(imageSize);
    m_info->header = h;
    m_colourCount = colourCount;
    CacheFields();
    return 1;
}

int CBitmap::ReadResource(int id) {
    Free();
    const BitmapResource* resource = FindBitmapResource(id);
    if (!resource || !resource->data || resource->size < kDibHeaderSize) return 0;
    DibHeader h = ParseDibHeader(resource->data);
    CFile block;
    block.OpenMemory(resource->data, resource->size);
    block.Seek(kDibHeaderSize, CFile::SEEK_FROM_START);
    return ReadDib(h, &block, &block, 0);
}

int CBitmap::AdoptDib(const void* info, size_t infoSize, const void* bits, size_t bitsSize) {
    Free();
    // A memory stream of size 0 would be unbounded: no bits are no picture.
    if (!info || infoSize < static_cast<size_t>(kDibHeaderSize) || !bits || bitsSize == 0) return 0;
    DibHeader h = ParseDibHeader(static_cast<const uint8_t*>(info));
    CFile infoStream;
    infoStream.OpenMemory(info, infoSize);
    infoStream.Seek(kDibHeaderSize, CFile::SEEK_FROM_START);
    CFile bitsStream;
    bitsStream.OpenMemory(bits, bitsSize);
    return ReadDib(h, &infoStream, &bitsStream, 0);
}

int CBitmap::SaveBmp(const char* path) {
    if (!m_info || !m_bits) return 0;
    CFile file;
    if (!file.Open(path, 1)) return 0;
    uint32_t paletteBytes = static_cast<uint32_t>(m_colourCount) * 4;
    uint32_t offset = paletteBytes + kFileHeaderSize + kDibHeaderSize;
    uint8_t head[kFileHeaderSize + kDibHeaderSize] = {};
    head[0] = 'B';
    head[1] = 'M';
    WriteLe32(head + 2, static_cast<uint32_t>(m_imageSize) + offset);
    WriteLe32(head + 10, offset);
    StoreDibHeader(m_info->header, head + kFileHeaderSize);
    bool ok = file.Write(head, sizeof head) == sizeof head;
    if (ok && paletteBytes > 0) ok = file.Write(m_info->colours, paletteBytes) == paletteBytes;
    if (ok) ok = file.Write(m_bits, static_cast<uint32_t>(m_imageSize)) == static_cast<uint32_t>(m_imageSize);
    // Close reports a write that failed or could not be made durable; the old file then stays.
    if (!file.Close()) ok = false;
    return ok ? 1 : 0;
}

int CBitmap::ReadViaPlugin(CImagePlugin* plugin, const char* name) {
    Free();
    if (!plugin) return 0;
    uint8_t* info = nullptr;
    uint8_t* bits = nullptr;
    size_t infoSize = 0;
    size_t bitsSize = 0;
    int result = 0;
    if (plugin->GetPicture(name, &info, &infoSize, &bits, &bitsSize))
        result = AdoptDib(info, infoSize, bits, bitsSize);
    delete[] info;
    delete[] bits;
    return result;
}

int CBitmap::ReadViaPlugins(CImagePluginList* list, const char* name) {
    Free();
    CImagePlugin* plugin = list ? list->Find(name) : nullptr;
    if (!plugin) return 0;
    return ReadViaPlugin(plugin, name);
}

int CImagePlugin::IsSupported(const char* name) {
    if (!m_isSupported) return 0;
    CFile file;
    if (!file.Open(name)) return 0;
    return m_isSupported(name, &file) != 0 ? 1 : 0;
}

int CImagePlugin::GetPicture(const char* name, uint8_t** info, size_t* infoSize, uint8_t** bits,
                             size_t* bitsSize) {
    if (!m_getPicture) return 0;
    return m_getPicture(name, 0, 0, info, infoSize, bits, bitsSize, nullptr, nullptr);
}

CImagePlugin* CImagePluginList::Find(const char* name) {
    for (void* p = GetFirst(); p; p = GetNext()) {
        auto* plugin = static_cast<CImagePlugin*>(p);
        if (plugin->IsSupported(name)) return plugin;
    }
    return nullptr;
}
