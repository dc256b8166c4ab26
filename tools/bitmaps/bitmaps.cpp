/*
 * Makes small test pictures: two drawn straight into a CBitmap and chosen by id, and sets of named
 * BMP, PNG, JPEG and GIF files held in strings. BMP files are put together field by field, while
 * the other formats fill a pixel buffer and pass it to an encoder built on libpng, libjpeg or
 * giflib. Those encoders can also be called directly with other pixels. Pixel contents come from
 * plain arithmetic on positions, with no random input, so the same call draws the same picture.
 */
#include "tools/bitmaps/bitmaps.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/util/endian.h"

namespace bitmaps {

namespace {

// Resource 1: an 8-bit test card - four coloured quarters with a white frame and a black diagonal.
int DrawCard(CBitmap& out) {
    const int size = 32;
    if (!out.Create(size, size, 8)) return 0;
    const DibColour colours[6] = {{0, 0, 0, 0},     {255, 255, 255, 0}, {40, 40, 200, 0},
                                  {40, 180, 40, 0}, {200, 60, 30, 0},   {30, 200, 220, 0}};
    out.SetPalette(colours, 6);
    for (int y = 0; y < size; y++) {
        // Picture row 0 goes into the last row of the buffer, 31 strides in, because the bits are
        // stored bottom-up.
        uint8_t* row = out.GetBits() + static_cast<size_t>(size - 1 - y) * out.GetStride();
        for (int x = 0; x < size; x++) {
            // Palette entries 2 to 5 are the quarters: the right half adds 1 and the lower half
            // adds 2, so x = 20, y = 5 gives 3 and x = 20, y = 20 gives 5. The frame is tested
            // before the diagonal, which keeps the two corners where x equals y white.
            uint8_t index = static_cast<uint8_t>(2 + (x >= size / 2) + 2 * (y >= size / 2));
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
                index = 1;
            else if (x == y)
                index = 0;
            row[x] = index;
        }
    }
    return 1;
}

// Resource 2: a 24-bit gradient 40 x 20, red across, blue down, green on the diagonal.
int DrawGradient(CBitmap& out) {
    const int width = 40, height = 20;
    if (!out.Create(width, height, 24)) return 0;
    for (int y = 0; y < height; y++) {
        uint8_t* p = out.GetBits() + static_cast<size_t>(height - 1 - y) * out.GetStride();
        for (int x = 0; x < width; x++, p += 3) {
            // Bytes go blue, green, red. Dividing by height - 1 makes the last row reach exactly
            // 255 (19 * 255 / 19); the red ramp does the same across the width.
            p[0] = static_cast<uint8_t>(y * 255 / (height - 1));
            // True where x is twice y, so the green line falls two pixels across for each row
            // down, from (0, 0) to (38, 19).
            p[1] = static_cast<uint8_t>(x * 2 == y * 4 ? 255 : 32);
            p[2] = static_cast<uint8_t>(x * 255 / (width - 1));
        }
    }
    return 1;
}

// Little-endian bytes of v: two when bytes is 2, otherwise four.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    if (bytes == 2)
        AppendLe16(s, static_cast<uint16_t>(v));
    else
        AppendLe32(s, v);
    return s;
}

// A BMP file from a header's fields, a palette of entries colours and rows of pattern bytes.
std::string Bmp(int width, int height, int bitCount, uint32_t compression, int colours,
                const std::vector<uint32_t>& masks) {
    // A negative height marks a top-down file. The sign stays in the header field, while the row
    // count and the sizes use the absolute value.
    int rows = height < 0 ? -height : height;
    uint32_t stride = static_cast<uint32_t>(CBitmap::RowStride(width, bitCount));
    uint32_t size = stride * static_cast<uint32_t>(rows);
    // 54 is the 14-byte file header plus the 40-byte info header. With 2 colours the rows start at
    // 62; with three masks and no colours, at 66.
    uint32_t offset = 54 + colours * 4 + static_cast<uint32_t>(masks.size()) * 4;
    std::string s = "BM" + Le(offset + size, 4) + Le(0, 4) + Le(offset, 4);
    s += Le(40, 4) + Le(static_cast<uint32_t>(width), 4) + Le(static_cast<uint32_t>(height), 4) + Le(1, 2) +
         Le(static_cast<uint32_t>(bitCount), 2) + Le(compression, 4) + Le(size, 4) + Le(2835, 4) +
         Le(2835, 4) + Le(static_cast<uint32_t>(colours), 4) + Le(0, 4);
    // Entry 1 is 0x507090. From entry 12 on the sum passes 24 bits (0x101D2A0 becomes 0x01D2A0),
    // and the mask keeps the fourth byte of the entry zero.
    for (int i = 0; i < colours; i++)
        s += Le(static_cast<uint32_t>(i * 0x102030 + 0x405060) & 0xFFFFFF, 4);
    for (uint32_t m : masks)
        s += Le(m, 4);
    // The size counts whole strides, so any padding at the end of a row gets pattern bytes too.
    // The values start 3, 32, 61 and wrap at 256.
    for (uint32_t i = 0; i < size; i++)
        s += static_cast<char>(i * 29 + 3);
    return s;
}

// A BMP file with a V4 (108-byte) or V5 (124-byte) header: its colour masks (red, green, blue, alpha) in
// the header, a palette of entries colours, and gap bytes before the rows that the offset of the bits
// passes over.
std::string LongBmp(int width, int height, int bitCount, uint32_t headerSize, uint32_t compression,
                    int colours, const std::vector<uint32_t>& masks, uint32_t gap) {
    int rows = height < 0 ? -height : height;
    uint32_t stride = static_cast<uint32_t>(CBitmap::RowStride(width, bitCount));
    uint32_t size = stride * static_cast<uint32_t>(rows);
    // The masks are not added here, unlike in Bmp, since they lie inside the header. A 108-byte
    // header with 12 colours and a gap of 8 puts the rows at 14 + 108 + 48 + 8 = 178.
    uint32_t offset = 14 + headerSize + colours * 4 + gap;
    std::string s = "BM" + Le(offset + size, 4) + Le(0, 4) + Le(offset, 4);
    std::string header = Le(headerSize, 4) + Le(static_cast<uint32_t>(width), 4) +
                         Le(static_cast<uint32_t>(height), 4) + Le(1, 2) +
                         Le(static_cast<uint32_t>(bitCount), 2) + Le(compression, 4) + Le(size, 4) +
                         Le(2835, 4) + Le(2835, 4) + Le(static_cast<uint32_t>(colours), 4) + Le(0, 4);
    for (uint32_t m : masks)
        header += Le(m, 4);
    // The fields take 40 bytes and four masks 16 more; zeros fill the rest up to the size the
    // header declares. Longer contents would be cut off here.
    header.resize(headerSize, '\0');
    s += header;
    for (int i = 0; i < colours; i++)
        s += Le(static_cast<uint32_t>(i * 0x102030 + 0x405060) & 0xFFFFFF, 4);
    s.append(gap, '\0');
    for (uint32_t i = 0; i < size; i++)
        s += static_cast<char>(i * 29 + 3);
    return s;
}

// Fills a buffer of exactly the size libpng expects for the format with a byte pattern; the i / 7
// term shifts it as it goes on. A colour-mapped format also gets the full 256 entries of 4 bytes
// that EncodePng asks for.
std::string Png(int width, int height, uint32_t format) {
    std::vector<uint8_t> pixels(PngImageBytes(width, height, format));
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<uint8_t>(i * 17 + i / 7);
    std::vector<uint8_t> colourmap;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        colourmap.resize(256 * 4);
        for (size_t i = 0; i < colourmap.size(); i++)
            colourmap[i] = static_cast<uint8_t>(i * 3);
    }
    return EncodePng(width, height, format, pixels, colourmap);
}

// Samples rise by 5 along the row and by 9 per row, wrapping at 256. The number of components must
// suit the colour space: 3 for RGB, 1 for grey, 4 for CMYK.
std::string Jpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive) {
    const size_t row = static_cast<size_t>(width) * components;
    std::vector<uint8_t> pixels(row * height);
    for (size_t y = 0; y < static_cast<size_t>(height); y++)
        for (size_t i = 0; i < row; i++)
            pixels[y * row + i] = static_cast<uint8_t>(i * 5 + y * 9);
    return EncodeJpeg(width, height, components, space, progressive, 75, pixels);
}

// Output callback for giflib: UserData is the string handed to EGifOpen. The full count must be
// returned, as giflib takes any other figure for a failed write.
int GifWrite(GifFileType* gif, const GifByteType* data, int count) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), count);
    return count;
}

// Colours are 0xRRGGBB. giflib copies the entries, so the local vector may go, but it returns null
// unless their number is a power of two. The caller frees the map.
ColorMapObject* MakeMap(const std::vector<uint32_t>& colours) {
    std::vector<GifColorType> entries;
    for (uint32_t c : colours)
        entries.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                           static_cast<GifByteType>(c)});
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

// The rows of a frame in the order the file stores them: top-down, or the four passes of interlacing.
std::vector<int> StoredRows(int height, bool interlace) {
    std::vector<int> order;
    if (interlace) {
        // For height 17 the passes give 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd
        // rows: 17 rows, each once.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; pass++)
            for (int y = start[pass]; y < height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < height; y++)
            order.push_back(y);
    }
    return order;
}

// A GIF of two frames; the first at (left, top), optionally interlaced, with a transparent colour.
std::string Gif(int width, int height, int left, int top, int frameWidth, int frameHeight, bool interlace,
                int transparent) {
    std::vector<uint32_t> colours;
    // Eight colours, a power of two as MakeMap needs. Entry 1 is red 32, green 223, blue 80.
    for (uint32_t i = 0; i < 8; i++)
        colours.push_back(((i * 32) & 0xFF) << 16 | ((255 - i * 32) & 0xFF) << 8 | ((i * 80) & 0xFF));
    std::vector<GifFrame> frames(2);
    // Both frames share the rectangle, interlacing and transparent index; the pattern of the
    // second is moved on by one index.
    for (int frame = 0; frame < 2; frame++) {
        GifFrame& f = frames[static_cast<size_t>(frame)];
        f.left = left, f.top = top, f.width = frameWidth, f.height = frameHeight;
        f.interlace = interlace;
        f.transparent = transparent;
        f.indices.resize(static_cast<size_t>(frameWidth) * frameHeight);
        // The pattern runs down the rows as the file stores them.
        const std::vector<int> rows = StoredRows(frameHeight, interlace);
        // Here k counts rows in file order and rows[k] is the place on screen, since indices are
        // kept top-down. With interlacing, k = 1 lands on screen row 8 and starts with index 3 in
        // the first frame.
        for (int k = 0; k < frameHeight; k++)
            for (int x = 0; x < frameWidth; x++)
                f.indices[static_cast<size_t>(rows[static_cast<size_t>(k)]) * frameWidth + x] =
                    static_cast<uint8_t>((x + k * 3 + frame) % 8);
    }
    return EncodeGif(width, height, colours, frames);
}

}  // namespace

// The ids listed here must match the cases in DrawResourcePicture.
const std::vector<ResourcePicture>& ResourcePictures() {
    static const std::vector<ResourcePicture> pictures = {{1, "card.bmp"}, {2, "gradient.bmp"}};
    return pictures;
}

int DrawResourcePicture(int id, CBitmap& out) {
    switch (id) {
        case 1:
            return DrawCard(out);
        case 2:
            return DrawGradient(out);
    }
    // An unknown id empties the bitmap, so the caller is not left with an earlier picture.
    out.Free();
    return 0;
}

// Compression 3 means that the masks give the channel layout. The two 32-bit V5 files place their
// channels differently, so a reader that assumes a fixed byte order shows wrong colours for one of
// them.
std::vector<Seed> BmpSeeds() {
    return {{"pal1.bmp", Bmp(13, 5, 1, 0, 2, {})},
            {"pal4.bmp", Bmp(9, 4, 4, 0, 16, {})},
            {"pal8.bmp", Bmp(7, 6, 8, 0, 20, {})},
            {"rgb16.bmp", Bmp(5, 3, 16, 3, 0, {0xF800, 0x07E0, 0x001F})},
            {"rgb24-topdown.bmp", Bmp(6, -4, 24, 0, 0, {})},
            {"rgba32.bmp", Bmp(4, 4, 32, 0, 0, {})},
            {"rgb24-v4.bmp", LongBmp(5, 3, 24, 108, 0, 0, {}, 0)},
            {"pal8-v4-gap.bmp", LongBmp(6, 2, 8, 108, 0, 12, {}, 8)},
            {"rgba32-v5.bmp", LongBmp(5, 3, 32, 124, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0)},
            {"rgba32-v5-topdown.bmp", LongBmp(4, -3, 32, 124, 3, 0, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, 4)},
            {"rgb555-v5.bmp", LongBmp(5, 3, 16, 124, 3, 0, {0x7C00, 0x03E0, 0x001F, 0}, 0)},
            {"argb4444-v4.bmp", LongBmp(3, 3, 16, 108, 3, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0)}};
}

// The linear flag selects 16-bit samples, so rgb16.png needs 4 * 3 * 3 * 2 = 72 bytes of pixels.
std::vector<Seed> PngSeeds() {
    return {{"grey.png", Png(7, 5, PNG_FORMAT_GRAY)},
            {"grey-alpha.png", Png(6, 4, PNG_FORMAT_GA)},
            {"rgb.png", Png(9, 3, PNG_FORMAT_RGB)},
            {"rgba.png", Png(5, 5, PNG_FORMAT_RGBA)},
            {"rgb16.png", Png(4, 3, PNG_FORMAT_RGB | PNG_FORMAT_FLAG_LINEAR)},
            {"palette.png", Png(8, 8, PNG_FORMAT_RGBA_COLORMAP)}};
}

std::vector<Seed> JpegSeeds() {
    return {{"baseline.jpg", Jpeg(24, 16, 3, JCS_RGB, false)},
            {"progressive.jpg", Jpeg(16, 16, 3, JCS_RGB, true)},
            {"grey.jpg", Jpeg(8, 8, 1, JCS_GRAYSCALE, false)},
            {"cmyk.jpg", Jpeg(8, 8, 4, JCS_CMYK, false)}};
}

// The last argument is the transparent index; -1 leaves transparency out.
std::vector<Seed> GifSeeds() {
    return {{"plain.gif", Gif(12, 8, 0, 0, 12, 8, false, -1)},
            {"offset-transparent.gif", Gif(16, 10, 3, 2, 8, 5, false, 2)},
            {"interlaced.gif", Gif(9, 17, 0, 0, 9, 17, true, -1)}};
}

// Uses the same libpng macro as the check in EncodePng, so a buffer of this size passes it.
size_t PngImageBytes(int width, int height, uint32_t format) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    return PNG_IMAGE_SIZE(image);
}

// Returns an empty string when a buffer is too small or libpng refuses. Rows are packed with no
// padding, and a colour map must hold 256 entries.
std::string EncodePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels,
                      const std::vector<uint8_t>& colourmap) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    if (pixels.size() < PNG_IMAGE_SIZE(image)) return std::string();
    const void* map = nullptr;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        if (colourmap.size() < 256 * 4) return std::string();
        map = colourmap.data();
        image.colormap_entries = 256;
    }
    png_alloc_size_t size = 0;
    // The first call only measures; the second writes into a string of that size and sets size to
    // the bytes really used.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, map)) return std::string();
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, map)) return std::string();
    out.resize(size);
    return out;
}

std::string EncodeJpeg(int width, int height, int components, int space, bool progressive, int quality,
                       const std::vector<uint8_t>& pixels) {
    const size_t row = static_cast<size_t>(width) * components;
    if (width <= 0 || height <= 0 || components <= 0 || pixels.size() < row * height) return std::string();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The standard handler ends the process on a fatal libjpeg error instead of returning here.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates its own and enlarges it as needed; out and size are
    // final once jpeg_finish_compress has run.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = static_cast<J_COLOR_SPACE>(space);
    // The defaults depend on in_color_space, so that comes first; quality and progression come
    // after, or this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(cinfo.next_scanline) * row]);
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the memory buffer, so it is freed here, after the
    // copy into bytes.
    std::free(out);
    return bytes;
}

std::string EncodeGif(int width, int height, const std::vector<uint32_t>& globalColours,
                      const std::vector<GifFrame>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return out;
    // The version goes out with the screen descriptor, so it has to be chosen before that call.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = globalColours.empty() ? nullptr : MakeMap(globalColours);
    EGifPutScreenDesc(gif, width, height, 8, 0, global);
    for (const GifFrame& f : frames) {
        // A graphic control block applies to the image after it, so it must precede the image
        // descriptor. The other fields stay zero.
        if (f.transparent >= 0) {
            GraphicsControlBlock gcb = {};
            gcb.TransparentColor = f.transparent;
            GifByteType block[4];
            size_t length = EGifGCBToExtension(&gcb, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block);
        }
        ColorMapObject* local = f.localColours.empty() ? nullptr : MakeMap(f.localColours);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
        if (f.indices.size() >= static_cast<size_t>(f.width) * f.height) {
            // giflib writes lines in the order given and does no interlacing itself, so the
            // top-down indices are reordered here.
            for (int y : StoredRows(f.height, f.interlace))
                EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[static_cast<size_t>(y) * f.width]),
                            f.width);
        }
        // giflib keeps its own copy of the map, so this one can be freed straight away.
        if (local) GifFreeMapObject(local);
    }
    // Closing writes the GIF trailer through GifWrite, so out is complete only after this call.
    EGifCloseFile(gif, &error);
    if (global) GifFreeMapObject(global);
    return out;
}

}  // namespace bitmaps
