// The PNG reader of CBitmap, through libpng. Every colour type ends as a bottom-up 24-bit (no alpha) or
// 32-bit (alpha or transparency) DIB in B, G, R(, A) order.

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/draw/bitmap.h"
#include "engine/draw/bitmap_png_fast.h"
#include "engine/file/file.h"

namespace {

// The largest file the fast path reads whole (a picture of MAX_PIXELS stored is 128 MB); larger ones
// go to libpng, which reads as it goes.
const uint64_t kFastFileMax = 160u << 20;

// Ancillary chunks are never needed for the pixels; a file is not allowed to make libpng hoard them.
const png_uint_32 kChunkCacheMax = 256;
const png_alloc_size_t kChunkMallocMax = 8u << 20;

// The types of the image data chunks ("IDAT") and of the end chunk ("IEND"), as libpng reports them.
const png_uint_32 kImageData = 0x49444154u;
const png_uint_32 kEnd = 0x49454E44u;

// Everything the decoding needs to clean up after a libpng error lives here, outside the frame that
// calls setjmp, so nothing of it is lost to the longjmp.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CFile* stream = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    size_t stride = 0;
    size_t imageSize = 0;
    uint8_t* bits = nullptr;
    png_bytep* rows = nullptr;
    bool rowsDone = false;
    bool noMemory = false;
    // Where the data ended before libpng was done, for the refusal: in which chunk (at a chunk's
    // header: the one before it) and where in it.
    bool cut = false;
    png_uint_32 chunk = 0;
    png_uint_32 at = 0;  // PNG_IO_CHUNK_HDR, _DATA or _CRC
};

// A chunk as a refusal names it: "image data", or its four letters and "chunk".
std::string Part(png_uint_32 type) {
    if (type == kImageData) return "image data";
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>(type >> shift);
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    return name + " chunk";
}

// Notes where the data ended, when they end before libpng is done.
void NoteCut(png_structp png) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    if (!r || r->cut) return;
    r->cut = true;
    r->at = png_get_io_state(png) & PNG_IO_MASK_LOC;
    r->chunk = png_get_io_chunk_type(png);
}

void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The first critical chunk (those libpng never passes over) whose checksum is wrong, or 0; the stream
// is read again from its signature. Damaged image data mostly stop the inflating before libpng gets to
// their checksum: this finds the chunk that holds the damage.
png_uint_32 FirstWrongChecksum(CFile* stream) {
    stream->Seek(8, CFile::SEEK_FROM_START);
    uint8_t piece[4096];
    for (;;) {
        uint8_t head[8];
        if (stream->Read(head, 8) != 8) return 0;
        const png_uint_32 type = png_get_uint_32(head + 4);
        uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        for (uint32_t left = png_get_uint_32(head); left > 0;) {
            const uint32_t n = left < sizeof piece ? left : static_cast<uint32_t>(sizeof piece);
            if (stream->Read(piece, n) != n) return 0;
            crc = libdeflate_crc32(crc, piece, n);
            left -= n;
        }
        uint8_t stored[4];
        if (stream->Read(stored, 4) != 4) return 0;
        if (((type >> 24) & 0x20) == 0 && png_get_uint_32(stored) != crc) return type;
        if (type == kEnd) return 0;
    }
}

// Warnings are ignored, but one: libpng reports a chunk longer than the chunk bound as a benign error,
// which a reader only hears as a warning, and then allocates the whole chunk all the same.
void PngWarning(png_structp png, png_const_charp message) {
    if (message && std::strstr(message, "chunk data is too large")) png_longjmp(png, 1);
}

// True when the whole image was read. No object with a destructor lives in this frame.
bool DecodePng(PngRead* r) {
    if (setjmp(png_jmpbuf(r->png))) return r->rowsDone;

    png_structp png = r->png;
    png_infop info = r->info;
    png_set_user_limits(png, CBitmap::MAX_DIMENSION, CBitmap::MAX_DIMENSION);
    png_set_chunk_cache_max(png, kChunkCacheMax);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    png_set_read_fn(png, r->stream, CBitmap::PngReadCallback);
    png_read_info(png, info);

    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &r->width, &r->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!CBitmap::SizeFits(r->width, r->height)) return false;

    if (png_get_valid(png, info, PNG_INFO_tRNS) || colourType == PNG_COLOR_TYPE_PALETTE ||
        (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8))
        png_set_expand(png);
    if (bitDepth > 8) png_set_strip_16(png);
    // Grey with alpha is widened to colour as well, so every result is 24 or 32 bits.
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    r->channels = png_get_channels(png, info);
    if ((r->channels != 3 && r->channels != 4) ||
        png_get_rowbytes(png, info) != static_cast<size_t>(r->width) * r->channels)
        return false;
    size_t width = r->width;
    size_t height = r->height;
    r->stride = (r->channels * 8 * width + 31) / 32 * 4;
    r->imageSize = (width + 3) / 4 * height * r->channels * 4;
    r->bits = new (std::nothrow) uint8_t[r->imageSize];
    r->rows = new (std::nothrow) png_bytep[height];
    if (!r->bits || !r->rows) {
        r->noMemory = true;
        return false;
    }
    // The first PNG row is the top of the picture, the last row of a bottom-up DIB.
    for (size_t i = 0; i < height; i++)
        r->rows[i] = r->bits + (height - 1 - i) * r->stride;
    png_read_image(png, r->rows);
    r->rowsDone = true;
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

void CBitmap::PngReadCallback(png_struct_def* png, unsigned char* data, size_t length) {
    auto* stream = static_cast<CFile*>(png_get_io_ptr(png));
    while (length > 0) {
        uint32_t piece = length > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(length);
        uint32_t got = stream->Read(data, piece);
        if (got == 0) {
            NoteCut(png);
            png_error(png, "truncated PNG data");
        }
        data += got;
        length -= got;
    }
}

int CBitmap::ReadPng(CFile* stream) {
    Free();
    // The signature, and the size the IHDR chunk after it gives, for a refusal that names it.
    png_byte start[24];
    uint32_t got = stream->Read(start, sizeof start);
    stream->Seek(0, CFile::SEEK_FROM_START);
    if (got < 8 || png_sig_cmp(start, 0, 8) != 0) return ReadOlePicture(stream);
    const bool sized = got == sizeof start && std::memcmp(start + 12, "IHDR", 4) == 0;
    const uint32_t givenWidth = sized ? png_get_uint_32(start + 16) : 0;
    const uint32_t givenHeight = sized ? png_get_uint_32(start + 20) : 0;

    PngRead r;
    // The common picture first, from the whole file at once; the stream is back at its start when
    // that path declines.
    const uint64_t fileSize = stream->GetSize();
    bool fast = false;
    if (fileSize > 0 && fileSize <= kFastFileMax) {
        std::vector<uint8_t>& file = FastPngFileBlock();
        file.resize(fileSize);
        FastPngImage image;
        const bool read = stream->Read(file.data(), static_cast<uint32_t>(fileSize)) == fileSize &&
                          ReadFastPng(file.data(), fileSize, &image);
        ReleaseFastPngFileBlock();
        if (read) {
            r.width = image.width;
            r.height = image.height;
            r.channels = image.channels;
            r.stride = image.stride;
            r.imageSize = image.imageSize;
            r.bits = image.bits;
            fast = true;
        } else {
            stream->Seek(0, CFile::SEEK_FROM_START);
        }
    }
    if (!fast) {
        r.stream = stream;
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
        if (!r.png) return 0;
        r.info = png_create_info_struct(r.png);
        bool ok = r.info && DecodePng(&r);
        // Without its info block, or its rows, there was no memory: not the file's fault.
        const bool started = r.info != nullptr && !r.noMemory;
        png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
        delete[] r.rows;
        if (!ok) {
            delete[] r.bits;
            if (!started) return 0;
            if (r.cut && r.chunk == 0) return Refuse("it is damaged (a PNG that ends after its signature)");
            if (r.cut)
                return Refuse("it is damaged (a PNG that ends %s its %s)",
                              r.at == PNG_IO_CHUNK_HDR && r.chunk != kImageData ? "after" : "in",
                              Part(r.chunk).c_str());
            if (const png_uint_32 wrong = FirstWrongChecksum(stream))
                return Refuse("it is damaged (a PNG whose %s %s)", Part(wrong).c_str(),
                              wrong == kImageData ? "fail their checksum" : "fails its checksum");
            if (sized && (givenWidth == 0 || givenHeight == 0))
                return Refuse("it is damaged (a PNG of %u x %u pixels)", givenWidth, givenHeight);
            if (sized && !SizeFits(givenWidth, givenHeight))
                return Refuse(
                    "it is larger than the player reads (a PNG of %u x %u pixels; at most %d on a "
                    "side and %d in all)",
                    givenWidth, givenHeight, MAX_DIMENSION, MAX_PIXELS);
            return Refuse("it is a damaged PNG");
        }
    }
    m_info = new (std::nothrow) DibInfo();
    if (!m_info) {
        delete[] r.bits;
        return 0;
    }
    // The reader fills the pixels of each row; the padding after them and the slack after the last row
    // are cleared so that nothing uninitialised leaves the reader.
    size_t used = static_cast<size_t>(r.width) * r.channels;
    for (size_t i = 0; i < r.height; i++)
        std::memset(r.bits + i * r.stride + used, 0, r.stride - used);
    size_t rowsEnd = r.stride * r.height;
    std::memset(r.bits + rowsEnd, 0, r.imageSize - rowsEnd);

    m_bits = r.bits;
    DibHeader& h = m_info->header;
    h.size = 40;
    h.width = static_cast<int32_t>(r.width);
    h.height = static_cast<int32_t>(r.height);
    h.planes = 1;
    h.bitCount = static_cast<uint16_t>(8 * r.channels);
    h.compression = DIB_RGB;
    h.sizeImage = static_cast<uint32_t>(r.imageSize);
    CacheFields();
    return 1;
}
