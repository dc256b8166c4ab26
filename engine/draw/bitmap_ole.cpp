// The picture reader of CBitmap for data that is neither BMP nor PNG: JPEG through libjpeg-turbo and
// GIF (its first image) through giflib. Both end as a bottom-up 24-bit DIB of the picture's own pixel
// size; pixels a GIF leaves transparent or uncovered stay black.

#include <gif_lib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include "engine/draw/bitmap.h"
#include "engine/file/file.h"

namespace {

// The largest picture file the reader takes into memory whole.
const uint64_t kMaxPictureBytes = 256u << 20;
// libjpeg may use this much working memory (a progressive 16,384 x 16,384 picture would need more).
const long kJpegMemoryMax = 512L << 20;
// A stream of warnings or of scans means damaged or hostile data, not a picture.
const int kJpegWarningMax = 100;
const int kJpegScanMax = 100;
// Huffman-coded JPEG needs at least about two bytes for a flat 16 x 16 block of colour; a header that
// claims many more pixels than its coded data could carry is refused before anything is decoded for it.
// The coded data is what follows the headers: comments and application blocks before it carry no pixel.
const uint64_t kJpegPixelsPerByte = 4096;
// LZW codes are at least 3 bits and stand for at most 4,096 pixels, so a GIF frame has at most about
// 11,000 pixels a byte of its data (real ones far fewer).
const uint64_t kGifPixelsPerByte = 11000;
// A canvas up to this many pixels is taken whatever its first frame covers; a larger one must not be
// more than four times the frame, or it would be black pixels made from nothing.
const uint64_t kGifFreeCanvas = 1 << 20;
const uint64_t kGifCanvasPerFrame = 4;

// ---- JPEG

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int warnings;
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(error->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    // A warning. Those that say pixel data is missing or unreadable refuse the picture: libjpeg would
    // carry on with grey blocks for every row that is left. Harmless ones are tolerated up to a point.
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
        code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC || ++error->warnings > kJpegWarningMax)
        longjmp(error->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kJpegScanMax) JpegErrorExit(cinfo);
    }
}

// Everything that must outlive a longjmp, kept outside the frame that calls setjmp.
struct JpegRead {
    jpeg_decompress_struct cinfo;
    JpegError error;
    jpeg_progress_mgr progress;
    const uint8_t* data = nullptr;
    size_t size = 0;
    CBitmap* bitmap = nullptr;
    uint8_t* row = nullptr;
    bool rowsDone = false;
    bool tooLarge = false;
};

bool DecodeJpeg(JpegRead* r) {
    if (setjmp(r->error.jump)) return false;
    jpeg_decompress_struct* cinfo = &r->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kJpegMemoryMax;
    cinfo->progress = &r->progress;
    jpeg_mem_src(cinfo, r->data, static_cast<unsigned long>(r->size));
    jpeg_read_header(cinfo, TRUE);
    // The header reader stops at the first scan: what is left in the source is the coded data.
    const uint64_t coded = cinfo->src->bytes_in_buffer;
    r->tooLarge = !CBitmap::SizeFits(cinfo->image_width, cinfo->image_height);
    if (!CBitmap::SizeFits(cinfo->image_width, cinfo->image_height) ||
        static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height > kJpegPixelsPerByte * coded)
        return false;
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    int components = cinfo->output_components;
    if ((components != (cmyk ? 4 : 3)) || cinfo->output_width != cinfo->image_width ||
        cinfo->output_height != cinfo->image_height)
        return false;

    int width = static_cast<int>(cinfo->output_width);
    int height = static_cast<int>(cinfo->output_height);
    if (!r->bitmap->Create(width, height, 24)) return false;
    r->row = new (std::nothrow) uint8_t[static_cast<size_t>(width) * components];
    if (!r->row) return false;
    uint8_t* bits = r->bitmap->GetBits();
    int stride = r->bitmap->GetStride();
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = static_cast<int>(cinfo->output_scanline);
        uint8_t* out = bits + static_cast<size_t>(height - 1 - y) * stride;
        JSAMPROW rows[1] = {cmyk ? r->row : out};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
        if (cmyk) {
            // Adobe stores CMYK inverted: each byte is 255 - ink, so colour = byte x K / 255.
            const uint8_t* in = r->row;
            for (int x = 0; x < width; x++, in += 4, out += 3) {
                out[0] = static_cast<uint8_t>(in[2] * in[3] / 255);
                out[1] = static_cast<uint8_t>(in[1] * in[3] / 255);
                out[2] = static_cast<uint8_t>(in[0] * in[3] / 255);
            }
        }
    }
    r->rowsDone = true;
    jpeg_finish_decompress(cinfo);
    return true;
}

// 1, or 0 with tooLarge set when the picture is larger than the reader takes.
int ReadJpeg(CBitmap* bitmap, const uint8_t* data, size_t size, bool* tooLarge) {
    auto* r = new (std::nothrow) JpegRead();
    if (!r) return 0;
    r->data = data;
    r->size = size;
    r->bitmap = bitmap;
    r->cinfo.err = jpeg_std_error(&r->error.manager);
    r->error.manager.error_exit = JpegErrorExit;
    r->error.manager.emit_message = JpegMessage;
    r->error.manager.output_message = JpegOutputMessage;
    r->error.warnings = 0;
    r->progress.progress_monitor = JpegProgress;
    bool ok = DecodeJpeg(r);
    *tooLarge = r->tooLarge;
    jpeg_destroy_decompress(&r->cinfo);
    delete[] r->row;
    delete r;
    if (!ok) bitmap->Free();
    return ok ? 1 : 0;
}

// ---- GIF

struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int GifInput(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t left = source->size - source->at;
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    if (n > left) n = left;
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

// Reads the first image of the file onto the canvas; the extensions before it give its transparent
// colour.
bool DecodeGif(GifFileType* gif, CBitmap* bitmap, const GifSource& source) {
    int width = gif->SWidth;
    int height = gif->SHeight;
    if (!CBitmap::SizeFits(width, height)) return false;
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return false;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        break;
    }

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount < 1 || !map->Colors || !CBitmap::SizeFits(frame.Width, frame.Height) ||
        frame.Left < 0 || frame.Top < 0)
        return false;
    // The frame must fit the data that is left, and the canvas must be about the frame's size.
    const uint64_t framePixels = static_cast<uint64_t>(frame.Width) * frame.Height;
    const uint64_t canvasPixels = static_cast<uint64_t>(width) * height;
    if (framePixels > kGifPixelsPerByte * (source.size - source.at)) return false;
    if (canvasPixels > kGifFreeCanvas && canvasPixels > kGifCanvasPerFrame * framePixels) return false;
    if (!bitmap->Create(width, height, 24)) return false;
    auto* line = new (std::nothrow) GifPixelType[frame.Width];
    if (!line) return false;
    uint8_t* bits = bitmap->GetBits();
    int stride = bitmap->GetStride();
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    int passes = frame.Interlace ? 4 : 1;
    bool ok = true;
    for (int pass = 0; pass < passes && ok; pass++) {
        int start = frame.Interlace ? kStart[pass] : 0;
        int step = frame.Interlace ? kStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(gif, line, frame.Width) != GIF_OK) {
                ok = false;
                break;
            }
            int y = frame.Top + row;
            if (y >= height) continue;
            uint8_t* out = bits + static_cast<size_t>(height - 1 - y) * stride;
            for (int x = 0; x < frame.Width; x++) {
                int cx = frame.Left + x;
                if (cx >= width) break;
                int index = line[x];
                if (index == transparent || index >= map->ColorCount) continue;
                const GifColorType& colour = map->Colors[index];
                uint8_t* p = out + static_cast<size_t>(cx) * 3;
                p[0] = colour.Blue;
                p[1] = colour.Green;
                p[2] = colour.Red;
            }
        }
    }
    delete[] line;
    return ok;
}

int ReadGif(CBitmap* bitmap, const uint8_t* data, size_t size, bool* tooLarge) {
    GifSource source = {data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifInput, &error);
    if (!gif) return 0;
    bool ok = DecodeGif(gif, bitmap, source);
    *tooLarge = !CBitmap::SizeFits(gif->SWidth, gif->SHeight) ||
                (gif->Image.Width > 0 && !CBitmap::SizeFits(gif->Image.Width, gif->Image.Height));
    DGifCloseFile(gif, &error);
    if (!ok) bitmap->Free();
    return ok ? 1 : 0;
}

}  // namespace

int CBitmap::ReadOlePicture(CFile* stream) {
    Free();
    const char* const kNotRead = "it is no picture the player reads (BMP, PNG, JPEG or GIF)";
    uint64_t size = stream->GetSize();
    uint64_t at = stream->Tell();
    size = size > at ? size - at : 0;
    if (size == 0) return Refuse("it is empty");
    if (size < 6) return Refuse("%s", kNotRead);
    if (size > kMaxPictureBytes)
        return Refuse("it is larger than the player reads (a file of %llu bytes)",
                      static_cast<unsigned long long>(size));
    // Two bytes of room for an end marker.
    auto* data = new (std::nothrow) uint8_t[size + 2];
    if (!data) return 0;
    uint64_t got = 0;
    while (got < size) {
        uint32_t n = stream->Read(data + got, static_cast<uint32_t>(size - got));
        if (n == 0) break;
        got += n;
    }
    int result = 0;
    bool tooLarge = false;
    const char* kind = nullptr;
    if (got >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        // A file that lacks only its end marker is whole; with the marker put back, data that really
        // ends early runs into it mid-picture and is refused.
        if (data[got - 2] != 0xFF || data[got - 1] != 0xD9) {
            data[got++] = 0xFF;
            data[got++] = 0xD9;
        }
        kind = "JPEG";
        result = ReadJpeg(this, data, static_cast<size_t>(got), &tooLarge);
    } else if (got >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        kind = "GIF";
        result = ReadGif(this, data, static_cast<size_t>(got), &tooLarge);
    }
    delete[] data;
    if (result) return result;
    if (!kind) return Refuse("%s", kNotRead);
    if (tooLarge)
        return Refuse(
            "it is larger than the player reads (a %s of more than %d pixels on a side or %d in all)", kind,
            MAX_DIMENSION, MAX_PIXELS);
    return Refuse("it is a damaged %s", kind);
}
