// The common PNG of a game's pictures read without libpng: 8-bit RGB or RGBA, not interlaced, with no
// transparency chunk. Its chunks are walked and checked here (every CRC, the header's fields, the
// order of the image data, the end chunk), the image data inflated whole by libdeflate to exactly the
// rows' size, and the rows unfiltered straight into the bottom-up DIB. Anything else, or anything this
// reader does not accept, is left to the libpng reader, which decides on it as it always has.

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/draw/bitmap_png_fast.h"

namespace {

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool Is(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// One filtered row (without its filter byte) made whole in place, over the row above (zeros for the
// first). BPP: bytes a pixel. The left pixel's bytes are carried in locals from one pixel to the next.
template <int BPP>
bool Unfilter(int filter, uint8_t* row, const uint8_t* up, size_t n) {
    uint8_t left[BPP] = {}, upLeft[BPP] = {};
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t x = 0; x < n; x += BPP)
                for (int k = 0; k < BPP; ++k)
                    row[x + k] = left[k] = uint8_t(row[x + k] + left[k]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i)
                row[i] = uint8_t(row[i] + up[i]);
            return true;
        case 3:
            for (size_t x = 0; x < n; x += BPP)
                for (int k = 0; k < BPP; ++k)
                    row[x + k] = left[k] = uint8_t(row[x + k] + ((left[k] + up[x + k]) >> 1));
            return true;
        case 4:
            for (size_t x = 0; x < n; x += BPP)
                for (int k = 0; k < BPP; ++k) {
                    const int a = left[k], b = up[x + k], c = upLeft[k];
                    const int p = b - c, q = a - c;
                    const int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = (p + q) < 0 ? -(p + q) : p + q;
                    const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    row[x + k] = left[k] = uint8_t(row[x + k] + pred);
                    upLeft[k] = uint8_t(b);
                }
            return true;
    }
    return false;
}

// The PNG's R, G, B(, A) row as the DIB's B, G, R(, A).
template <int BPP>
void ToDib(uint8_t* out, const uint8_t* row, size_t width) {
    for (size_t x = 0; x < width; ++x, out += BPP, row += BPP) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
        if (BPP == 4) out[3] = row[3];
    }
}

template <int BPP>
bool UnfilterAll(uint8_t* raw, size_t width, size_t height, FastPngImage* image) {
    const size_t n = width * BPP;
    std::vector<uint8_t> zeros(n, 0);
    const uint8_t* up = zeros.data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* line = raw + y * (n + 1);
        if (!Unfilter<BPP>(line[0], line + 1, up, n)) return false;
        ToDib<BPP>(image->bits + (height - 1 - y) * image->stride, line + 1, width);
        up = line + 1;
    }
    return true;
}

// A working block of this thread's, kept for the next picture when it is of a background's size or
// so, so that reading pictures does not fault in fresh pages each time.
const size_t kKeepMax = 16u << 20;

struct Scratch {
    std::vector<uint8_t>& block;
    explicit Scratch(std::vector<uint8_t>& b) : block(b) {}
    ~Scratch() {
        if (block.capacity() > kKeepMax) std::vector<uint8_t>().swap(block);
    }
};

}  // namespace

std::vector<uint8_t>& FastPngFileBlock() {
    thread_local std::vector<uint8_t> block;
    return block;
}

void ReleaseFastPngFileBlock() {
    if (FastPngFileBlock().capacity() > kKeepMax) std::vector<uint8_t>().swap(FastPngFileBlock());
}

int ReadFastPng(const uint8_t* data, size_t size, FastPngImage* image) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return 0;
    size_t at = 8;
    uint32_t width = 0, height = 0;
    int channels = 0;
    bool header = false, end = false, dataDone = false;
    thread_local std::vector<uint8_t> packedBlock, rawBlock;
    Scratch packedScratch(packedBlock), rawScratch(rawBlock);
    std::vector<uint8_t>& packed = packedBlock;
    packed.clear();
    packed.reserve(size);
    while (!end) {
        if (size - at < 12) return 0;
        const uint32_t length = Be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > 0x7FFFFFFFu || length > size - at - 12) return 0;
        const uint8_t* body = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != Be32(body + length)) return 0;
        if (!header) {
            // The header comes first: 8-bit RGB (2) or RGBA (6), deflate, adaptive filters, no interlace.
            if (!Is(type, "IHDR") || length != 13) return 0;
            width = Be32(body);
            height = Be32(body + 4);
            if (!CBitmap::SizeFits(width, height) || body[8] != 8 || (body[9] != 2 && body[9] != 6) ||
                body[10] != 0 || body[11] != 0 || body[12] != 0)
                return 0;
            channels = body[9] == 2 ? 3 : 4;
            header = true;
        } else if (Is(type, "IDAT")) {
            // The image data stand together.
            if (dataDone) return 0;
            packed.insert(packed.end(), body, body + length);
        } else {
            if (!packed.empty()) dataDone = true;
            if (Is(type, "IEND")) {
                end = true;
            } else if (Is(type, "tRNS") || Is(type, "IHDR") || ((type[0] & 0x20) == 0 && !Is(type, "PLTE"))) {
                // Transparency, a second header or a critical chunk of another kind: libpng's to judge.
                return 0;
            }
        }
        at += size_t(length) + 12;
    }
    if (packed.empty()) return 0;

    const size_t rowBytes = size_t(width) * channels;
    const size_t rawSize = (rowBytes + 1) * height;
    // Deflate makes at most about 1,032 bytes of each byte of its stream: image data too short for the
    // rows are left to libpng without a block of the rows' size.
    if (rawSize > rawBlock.max_size() || rawSize / 1032 > packed.size()) return 0;
    rawBlock.resize(rawSize);
    uint8_t* const raw = rawBlock.data();
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, Free> inflater(libdeflate_alloc_decompressor());
    // Exactly the rows' bytes, no fewer and no more, and the stream's own check.
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), packed.data(), packed.size(), raw, rawSize,
                                                nullptr) != LIBDEFLATE_SUCCESS)
        return 0;

    image->width = width;
    image->height = height;
    image->channels = channels;
    image->stride = (size_t(channels) * 8 * width + 31) / 32 * 4;
    image->imageSize = (size_t(width) + 3) / 4 * height * channels * 4;
    image->bits = new (std::nothrow) uint8_t[image->imageSize];
    if (!image->bits) return 0;
    const bool ok =
        channels == 3 ? UnfilterAll<3>(raw, width, height, image) : UnfilterAll<4>(raw, width, height, image);
    if (!ok) {
        delete[] image->bits;
        image->bits = nullptr;
        return 0;
    }
    return 1;
}
