/*
 * Gives the bitmap tests their input and their expected results. MakeBmp builds BMP bytes whose
 * header fields can be made to disagree with the data, and ReadBytes passes bytes to
 * CBitmap::ReadImage, or ReadBytesPeakKb does so in a child process to measure memory. Pixel reads
 * the decoded bitmap and ParseSng reads the SNG text form of a PNG; both count rows from the top
 * and give pixels with alpha in the top byte, then red, green and blue, so their results can be
 * compared directly.
 */
#include "tests/engine/draw/bitmap/bitmap_test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "engine/file/file.h"

namespace bitmaptest {

int ReadBytes(CBitmap& bitmap, const std::string& bytes) {
    CFile file;
    // A memory stream of size 0 would be unbounded: nothing stands in as one zero byte.
    static const char kNothing[1] = {0};
    if (bytes.empty())
        file.OpenMemory(kNothing, 1);
    else
        file.OpenMemory(bytes.data(), bytes.size());
    return bitmap.ReadImage(&file);
}

// Returns the growth in peak memory, or -1 on failure, in which case result is not written. The
// peak of a process never goes down, so a read in the test process itself could hide behind an
// earlier, larger one; hence the fork.
long ReadBytesPeakKb(const std::string& bytes, int* result) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        rusage before = {}, after = {};
        getrusage(RUSAGE_SELF, &before);
        // Slot 0 carries the growth and slot 1 the result of ReadImage.
        long answer[2];
        {
            CBitmap bitmap;
            answer[1] = ReadBytes(bitmap, bytes);
            getrusage(RUSAGE_SELF, &after);
        }
        answer[0] = after.ru_maxrss - before.ru_maxrss;
        ssize_t written = write(channel[1], answer, sizeof answer);
        // Leaves without the exit handlers and the stdio flush, which would repeat output buffered
        // by the parent before the fork.
        _exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    // Must be closed before the read: while the parent holds a write end, a child that dies
    // without answering would leave the read waiting for ever.
    close(channel[1]);
    long answer[2] = {-1, 0};
    ssize_t got = read(channel[0], answer, sizeof answer);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, for example by a crash in the decoder, counts as a failure too.
    if (got != static_cast<ssize_t>(sizeof answer) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    if (result) *result = static_cast<int>(answer[1]);
    return answer[0];
}

uint32_t Pixel(const CBitmap& bitmap, int x, int y) {
    // Rows are stored bottom up: with a height of 3, y = 0 is stored row 2. Neither x nor y is
    // checked against the size.
    const uint8_t* row =
        bitmap.GetBits() + static_cast<size_t>(bitmap.GetHeight() - 1 - y) * bitmap.GetStride();
    auto palette = [&](int index) {
        const DibColour& c = bitmap.GetInfo()->colours[index];
        return 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
    };
    switch (bitmap.GetBitCount()) {
        case 32: {
            const uint8_t* p = row + x * 4;
            return (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
        case 24: {
            const uint8_t* p = row + x * 3;
            return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        }
        case 16:
            // The raw 16-bit word, not split into channels: bytes 34 12 in hex give 0xFF001234.
            return 0xFF000000u | row[x * 2] | (row[x * 2 + 1] << 8);
        case 8:
            return palette(row[x]);
        case 4:
            // The left pixel of a pair is in the high half of the byte, so an even x shifts by 4.
            return palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        case 1:
            // The leftmost of eight pixels is the top bit: x = 0 shifts by 7, x = 7 by 0.
            return palette((row[x / 8] >> (7 - x % 8)) & 1);
    }
    return 0;
}

// The shifted term keeps the sequence from repeating after 256 bytes: Pattern(0) is 11 and
// Pattern(256) is 10, so data displaced by 256 bytes is noticed.
uint8_t Pattern(uint64_t i) {
    return static_cast<uint8_t>((i * 37 + 11) ^ (i >> 8));
}

namespace {

// Low byte first whatever the host's byte order, as BMP requires.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

std::string MakeBmp(const BmpSpec& spec) {
    // Widened before the sign change, since the lowest int has no positive counterpart in 32 bits.
    int64_t rows = spec.height < 0 ? -static_cast<int64_t>(spec.height) : spec.height;
    int64_t stride = CBitmap::RowStride(spec.width < 0 ? 0 : spec.width, spec.bitCount);
    int64_t needed = stride * rows;
    int entries = spec.paletteEntries;
    // A negative count means the usual palette: clrUsed if given, else 2 to the power of the depth
    // below 16 bits (256 entries for 8 bits), else none. An explicit count lets the stored palette
    // contradict the header.
    if (entries < 0)
        entries = spec.clrUsed != 0    ? static_cast<int>(spec.clrUsed)
                  : spec.bitCount < 16 ? 1 << spec.bitCount
                                       : 0;
    // A smaller number than needed gives a truncated file, while sizeImage still defaults to the
    // full size.
    int64_t bitsWritten = spec.bitsWritten >= 0 ? spec.bitsWritten : needed;
    // A 40-byte header with 256 palette entries and no masks puts the pixels at 14 + 40 + 1024 =
    // 1078.
    uint32_t offset = 14 + spec.headerSize + entries * 4 + static_cast<uint32_t>(spec.masks.size()) * 4;
    uint32_t fileSize = offset + static_cast<uint32_t>(bitsWritten);

    std::string s = "BM";
    Put32(s, spec.fileSizeField >= 0 ? static_cast<uint32_t>(spec.fileSizeField) : fileSize);
    Put32(s, 0);
    Put32(s, offset);
    std::string header;
    Put32(header, spec.headerSize);
    Put32(header, static_cast<uint32_t>(spec.width));
    Put32(header, static_cast<uint32_t>(spec.height));
    Put16(header, 1);
    Put16(header, spec.bitCount);
    Put32(header, spec.compression);
    Put32(header,
          spec.sizeImage >= 0 ? static_cast<uint32_t>(spec.sizeImage) : static_cast<uint32_t>(needed));
    Put32(header, 2835);
    Put32(header, 2835);
    Put32(header, spec.clrUsed);
    Put32(header, 0);
    // The fields above come to 40 bytes; a smaller headerSize cuts them off and a larger one pads
    // with zeros.
    header.resize(spec.headerSize, '\0');
    s += header;
    // Blue equals the index, so no two of the first 256 entries are alike: entry 3 is red 21,
    // green 252, blue 3.
    for (int i = 0; i < entries; i++)
        Put32(s, (static_cast<uint32_t>(i * 7 & 0xFF) << 16) | (static_cast<uint32_t>(255 - i) & 0xFF) << 8 |
                     static_cast<uint32_t>(i & 0xFF));
    for (uint32_t m : spec.masks)
        Put32(s, m);
    // The pattern runs through row padding as well, so the expected value of a byte depends only
    // on its offset in the pixel data.
    for (int64_t i = 0; i < bitsWritten; i++)
        s += static_cast<char>(Pattern(static_cast<uint64_t>(i)));
    return s;
}

namespace {

// The text between "NAME {" and the matching "}", or false.
bool Section(const std::string& text, const std::string& name, std::string& body) {
    size_t at = 0;
    while ((at = text.find(name, at)) != std::string::npos) {
        // The name counts only at the start of a line, so the same word inside other text is
        // passed over.
        bool lineStart = at == 0 || text[at - 1] == '\n';
        size_t open = text.find('{', at);
        if (lineStart && open != std::string::npos) {
            // Takes the first closing brace, so a section body must not contain braces of its own.
            size_t close = text.find('}', open);
            if (close == std::string::npos) return false;
            body = text.substr(open + 1, close - open - 1);
            return true;
        }
        at += name.size();
    }
    return false;
}

// The integer after "key:" in the body, or -1.
long Field(const std::string& body, const std::string& key) {
    size_t at = body.find(key + ":");
    if (at == std::string::npos) return -1;
    // Conversion stops at the first character that is not a digit; a key with no number after it
    // gives 0, not -1.
    return std::strtol(body.c_str() + at + key.size() + 1, nullptr, 10);
}

}  // namespace

// On failure error is set, and image may already be partly filled.
bool ParseSng(const std::string& text, SngImage& image, std::string& error) {
    std::string ihdr;
    if (!Section(text, "IHDR", ihdr)) {
        error = "no IHDR";
        return false;
    }
    image.width = static_cast<int>(Field(ihdr, "width"));
    image.height = static_cast<int>(Field(ihdr, "height"));
    int depth = static_cast<int>(Field(ihdr, "bitdepth"));
    bool palette = ihdr.find("palette") != std::string::npos;
    bool colour = ihdr.find("using color") != std::string::npos;
    bool alpha = ihdr.find("alpha") != std::string::npos;
    if (image.width < 1 || image.height < 1 || depth < 1) {
        error = "bad IHDR";
        return false;
    }

    std::vector<uint32_t> plte;
    std::string body;
    if (palette && Section(text, "PLTE", body)) {
        std::istringstream lines(body);
        std::string line;
        // A line without a full triple adds nothing, so an entry's index is its place among the
        // triples.
        while (std::getline(lines, line)) {
            int r, g, b;
            size_t open = line.find('(');
            if (open != std::string::npos && std::sscanf(line.c_str() + open, "(%d,%d,%d)", &r, &g, &b) == 3)
                plte.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    bool hasTrns = Section(text, "tRNS", body);
    std::vector<long> trnsList;
    // Samples are never negative, so a key left at -1 matches no pixel.
    long keyGrey = -1, keyR = -1, keyG = -1, keyB = -1;
    if (hasTrns) {
        if (palette) {
            std::istringstream values(body);
            long v;
            while (values >> v)
                trnsList.push_back(v);
            // A short list changes only the first entries; the rest stay opaque.
            for (size_t i = 0; i < trnsList.size() && i < plte.size(); i++)
                plte[i] = (plte[i] & 0xFFFFFF) | (static_cast<uint32_t>(trnsList[i]) << 24);
        } else {
            keyGrey = Field(body, "gray");
            keyR = Field(body, "red");
            keyG = Field(body, "green");
            keyB = Field(body, "blue");
        }
    }
    image.alpha = alpha || hasTrns;

    if (!Section(text, "IMAGE", body)) {
        error = "no IMAGE";
        return false;
    }
    size_t hex = body.find("pixels hex");
    if (hex == std::string::npos) {
        error = "IMAGE is not hex";
        return false;
    }
    std::istringstream lines(body.substr(hex + 10));
    std::string line;
    // Palette is tested first here and below, so a header with both words is read as one index per
    // pixel.
    int samples = palette ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
    image.pixels.clear();
    while (std::getline(lines, line) && static_cast<int>(image.pixels.size()) < image.width * image.height) {
        std::vector<uint8_t> bytes;
        std::string digits;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        // Also skips what is left of the "pixels hex" line.
        if (digits.empty()) continue;
        for (size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::strtol(digits.substr(i, 2).c_str(), nullptr, 16)));
        for (int x = 0; x < image.width; x++) {
            long v[4] = {0, 0, 0, 0};
            if (depth < 8) {
                int bit = x * depth;
                if (bit / 8 >= static_cast<int>(bytes.size())) {
                    error = "short row";
                    return false;
                }
                // Samples are packed from the top bit: at depth 2, x = 5 starts at bit 10, so it
                // is byte 1 shifted right by 4 and masked with 3.
                v[0] = (bytes[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
            } else {
                int size = depth / 8;
                for (int s = 0; s < samples; s++) {
                    size_t at = static_cast<size_t>((x * samples + s) * size);
                    if (at + size > bytes.size()) {
                        error = "short row";
                        return false;
                    }
                    // 16-bit samples are stored high byte first.
                    v[s] = size == 2 ? (bytes[at] << 8) | bytes[at + 1] : bytes[at];
                }
            }
            uint32_t pixel;
            int shift = depth == 16 ? 8 : 0;
            if (palette) {
                // Also catches a palette image whose PLTE section is absent, as the table is then
                // empty.
                if (v[0] >= static_cast<long>(plte.size())) {
                    error = "index outside the palette";
                    return false;
                }
                pixel = plte[static_cast<size_t>(v[0])];
            } else if (colour) {
                uint32_t a = alpha ? static_cast<uint32_t>(v[3] >> shift) : 0xFF;
                // The key is compared before the reduction to 8 bits: 0x1234 and 0x1235 both
                // become 0x12, but only an exact match is transparent.
                if (hasTrns && v[0] == keyR && v[1] == keyG && v[2] == keyB) a = 0;
                pixel = (a << 24) | ((v[0] >> shift) << 16) | ((v[1] >> shift) << 8) | (v[2] >> shift);
            } else {
                uint32_t grey = static_cast<uint32_t>(v[0] >> shift);
                uint32_t a = alpha ? static_cast<uint32_t>(v[1] >> shift) : 0xFF;
                if (hasTrns && v[0] == keyGrey) a = 0;
                pixel = (a << 24) | (grey << 16) | (grey << 8) | grey;
            }
            image.pixels.push_back(pixel);
        }
    }
    // Each row read adds exactly width pixels, so a difference here means that the text ended
    // early.
    if (static_cast<int>(image.pixels.size()) != image.width * image.height) {
        error = "rows missing";
        return false;
    }
    return true;
}

}  // namespace bitmaptest
