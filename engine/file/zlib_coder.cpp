#include "engine/file/zlib_coder.h"

#include <zlib.h>

#include <cstring>

uint32_t CZlib::Uncompress(uint8_t* dest, uint32_t length, const uint8_t* source, uint32_t sourceLength,
                           bool* ok) {
    uint8_t spare = 0;
    if (!dest) {
        dest = &spare;
        length = 0;
    }
    if (!source) sourceLength = 0;

    // One inflate call over the whole buffer, so that the bytes produced are known however it ends: a
    // truncated or corrupt stream, or one that holds more than the buffer, fails part way.
    z_stream stream{};
    uint32_t produced = 0;
    bool whole = false;
    if (inflateInit(&stream) == Z_OK) {
        stream.next_in = const_cast<Bytef*>(source);
        stream.avail_in = sourceLength;
        stream.next_out = dest;
        stream.avail_out = length;
        whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
        produced = length - stream.avail_out;
        inflateEnd(&stream);
    }
    // Whatever zlib did not write is zeroed, never left as the caller had it.
    if (produced < length) std::memset(dest + produced, 0, length - produced);
    if (ok) *ok = whole;
    return produced;
}

std::vector<uint8_t> ZlibCompress(const uint8_t* source, uint32_t sourceLength) {
    static const uint8_t empty = 0;
    if (!source) {
        source = &empty;
        sourceLength = 0;
    }
    uLongf size = compressBound(sourceLength);
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, source, sourceLength, 9) != Z_OK) return {};
    out.resize(size);
    return out;
}
