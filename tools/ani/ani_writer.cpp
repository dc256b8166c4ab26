/*
 * Turns sprite sheet descriptions into .ani files, packs them with their sheets into an archive,
 * and draws simple test sheets as BMP or PNG. A text description is parsed into an Anime, which is
 * then serialised to little-endian bytes, optionally with one chosen fault. The dump goes the
 * other way and reads bytes with the engine's own reader, so it accepts what the engine accepts.
 * Functions that can fail return false and put the reason in an optional error string. Output
 * files are written only after everything has been built in memory.
 */
#include "tools/ani/ani_writer.h"

#include <png.h>

#include <cstring>
#include <sstream>

#include "engine/anime/anime.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/file.h"
#include "engine/util/endian.h"
#include "platform/file.h"
#include "tools/pac/pac_writer.h"

namespace ani {

namespace {

// Returns false in every case, so a caller can set the reason and leave in one statement. The
// error pointer may be null.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Reads a whole file, up to 2 GB less one byte. A read that gives fewer bytes than the size
// reported counts as a failure, though out has been resized by then.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
    platform::File file;
    if (!file.OpenRead(path)) return Fail(error, "cannot open " + path);
    int64_t size = file.Size();
    if (size < 0 || size > 0x7FFFFFFFll) return Fail(error, "cannot read " + path);
    out.resize(static_cast<size_t>(size));
    if (file.Read(out.data(), out.size()) != size) return Fail(error, "cannot read " + path);
    return true;
}

// A path without a slash lies in the current folder, so joining "." and a sheet's name still gives
// a usable path. "chars/hero.txt" gives "chars".
std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the letters of s are folded to lower case, so the suffix must be given in lower case:
// "A.PNG" ends with ".png".
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

// The header is the magic, a zero word, 32 bytes of sheet name and the two counts, 48 bytes in
// all. Then come 28 bytes per sprite, and per animation a frame count and 8 bytes per frame. One
// sprite and one animation of two frames make 48 + 28 + 4 + 16 = 96 bytes. Sprite indices are not
// checked here; ParseDescription does that for descriptions.
bool BuildAni(const Anime& anime, Fault fault, std::vector<uint8_t>& out, std::string* error) {
    // The name field has 32 bytes and the last must stay zero to end the string.
    if (anime.sheet.size() > 31) return Fail(error, "sheet name longer than 31 bytes: " + anime.sheet);
    out.clear();
    out.insert(out.end(), {'A', 'N', 'I', 0});
    if (fault == FAULT_BAD_MAGIC) out[2] = 'J';
    if (fault == FAULT_MAGIC_NO_ZERO) out[3] = 'X';
    AppendLe32(out, 0);
    char name[32] = {};
    std::memcpy(name, anime.sheet.data(), anime.sheet.size());
    // Fills the rest of the field so that no zero byte is left in it.
    if (fault == FAULT_UNTERMINATED_SHEET)
        for (size_t i = anime.sheet.size(); i < sizeof name; i++)
            name[i] = '_';
    out.insert(out.end(), name, name + sizeof name);

    int32_t spriteCount = int32_t(anime.sprites.size()), animeCount = int32_t(anime.animations.size());
    // The count faults change only the numbers in the header; the sprites and animations that
    // follow are written unchanged.
    if (fault == FAULT_SPRITE_COUNT) spriteCount++;
    if (fault == FAULT_ANIME_COUNT) animeCount++;
    if (fault == FAULT_NEGATIVE_COUNT) spriteCount = -1;
    if (fault == FAULT_HUGE_COUNTS) spriteCount = animeCount = 0x7FFFFFFF;
    AppendLe32(out, uint32_t(spriteCount));
    AppendLe32(out, uint32_t(animeCount));

    for (const Sprite& s : anime.sprites)
        for (int32_t v : {s.x, s.y, s.width, s.height, s.anchorX, s.anchorY, s.spare})
            AppendLe32(out, uint32_t(v));

    // The size serves as "none": if every animation is empty, no index equals it and the frame
    // count fault changes nothing. Choosing the last filled animation means that, when no empty
    // ones follow, the extra frame has no bytes behind it.
    size_t lastFilled = anime.animations.size();
    for (size_t a = 0; a < anime.animations.size(); a++)
        if (!anime.animations[a].empty()) lastFilled = a;
    bool firstFrame = true;
    for (size_t a = 0; a < anime.animations.size(); a++) {
        const std::vector<Frame>& frames = anime.animations[a];
        int32_t count = int32_t(frames.size());
        if (fault == FAULT_FRAME_COUNT && a == lastFilled) count++;
        AppendLe32(out, uint32_t(count));
        for (const Frame& f : frames) {
            int32_t sprite = f.sprite, ticks = f.ticks;
            // Frame faults touch only the first frame of the whole file. Without any frames they
            // leave no trace.
            if (firstFrame) {
                // One past the last valid index, the smallest that is out of range.
                if (fault == FAULT_SPRITE_INDEX) sprite = int32_t(anime.sprites.size());
                if (fault == FAULT_NEGATIVE_SPRITE_INDEX) sprite = -1;
                if (fault == FAULT_HUGE_TICKS) ticks = 0x7FFFFFFF;
                firstFrame = false;
            }
            AppendLe32(out, uint32_t(sprite));
            AppendLe32(out, uint32_t(ticks));
        }
    }
    if (fault == FAULT_TRUNCATED && !out.empty()) out.pop_back();
    // Keeps the magic, the zero word and the name (4 + 4 + 32), so the file ends just before the
    // counts.
    if (fault == FAULT_HEADER_ONLY) out.resize(40);
    return true;
}

// Reads one item per line: sheet, sprite, anime or frame. Frames belong to the latest anime line,
// and sprites are numbered from 0 in the order they appear. The result is cleared first; after a
// failure it holds what came before the faulty line.
bool ParseDescription(const std::string& text, Anime& out, std::string* error) {
    out = Anime();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before comments and blank lines are dropped, so the number matches what a text
        // editor shows.
        number++;
        size_t hash = line.find('#');
        // A comment may start anywhere in a line, so no name can contain a '#'.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        auto bad = [&](const std::string& why) {
            return Fail(error, "line " + std::to_string(number) + ": " + why);
        };
        std::string rest;
        if (keyword == "sheet") {
            if (!(words >> out.sheet) || out.sheet.size() > 31)
                return bad("sheet needs a name of 1 to 31 bytes");
        } else if (keyword == "sprite") {
            Sprite s;
            if (!(words >> s.x >> s.y >> s.width >> s.height >> s.anchorX >> s.anchorY))
                return bad("sprite needs X Y W H AX AY");
            out.sprites.push_back(s);
        } else if (keyword == "anime") {
            // An anime line with no frames after it stays as an empty animation and keeps its
            // index.
            out.animations.emplace_back();
        } else if (keyword == "frame") {
            Frame f;
            if (!(words >> f.sprite >> f.ticks)) return bad("frame needs SPRITE TICKS");
            if (out.animations.empty()) return bad("frame before the first anime");
            // Only sprites from earlier lines exist at this point, so a frame must come after the
            // sprite it uses. With two sprites declared, 0 and 1 are accepted.
            if (f.sprite < 0 || size_t(f.sprite) >= out.sprites.size()) return bad("no such sprite");
            out.animations.back().push_back(f);
        } else {
            return bad("unknown item " + keyword);
        }
        // Anything left after the expected values is an error. "frame 0 5 9" is refused for the 9,
        // and "frame 0 5x" for the x.
        if (words >> rest) return bad("unexpected " + rest);
    }
    // The sheet line may stand anywhere, so its absence is known only at the end.
    if (out.sheet.empty()) return Fail(error, "no sheet named");
    return true;
}

// Writes an uncompressed 24-bit BMP; the alpha of the pixels is dropped. Width and height are
// taken as they are, so the picture must hold width times height pixels.
std::vector<uint8_t> EncodeBmp(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    // Each row is padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    const uint32_t image = stride * uint32_t(h);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'B', 'M'});
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    AppendLe32(out, 54 + image);
    AppendLe32(out, 0);
    AppendLe32(out, 54);
    AppendLe32(out, 40);
    AppendLe32(out, uint32_t(w));
    AppendLe32(out, uint32_t(h));
    AppendLe16(out, 1);
    AppendLe16(out, 24);
    AppendLe32(out, 0);
    AppendLe32(out, image);
    for (int i = 0; i < 4; i++)
        AppendLe32(out, 0);
    // A positive height in the header means the rows are stored from the bottom up.
    for (int y = h - 1; y >= 0; y--) {
        size_t start = out.size();
        for (int x = 0; x < w; x++) {
            uint32_t p = picture.pixels[size_t(y) * size_t(w) + size_t(x)];
            // The low byte of a pixel is blue, which gives the blue, green, red order the format
            // wants.
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        while (out.size() - start < stride)
            out.push_back(0);
    }
    return out;
}

namespace {

// libpng hands over its output in pieces; the pointer it carries is the vector given to
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes go straight to memory, so there is nothing to flush.
void PngFlush(png_structp) {}

}  // namespace

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    if (picture.width < 1 || picture.height < 1) return Fail(error, "empty picture");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return Fail(error, "libpng failed");
    png_infop info = png_create_info_struct(png);
    // Built before setjmp, so that an error jumping back finds the vector already constructed and
    // the return frees it normally.
    std::vector<uint8_t> row(size_t(picture.width) * 4);
    // Errors in the libpng calls below jump back here, and this branch then runs a second time
    // with setjmp nonzero. By then out may already hold part of a file, so callers must use it
    // only on success.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail(error, "libpng failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            uint8_t* q = &row[size_t(x) * 4];
            // Pixels are words with alpha on top, then red, green and blue; PNG wants red, green,
            // blue, alpha in memory.
            q[0] = uint8_t(p >> 16);
            q[1] = uint8_t(p >> 8);
            q[2] = uint8_t(p);
            q[3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A size below 1 gives a picture without pixels, which WriteGridSheet takes as the sign of bad
// arguments.
Picture GridSheet(int cols, int rows, int cellWidth, int cellHeight) {
    Picture p;
    if (cols < 1 || rows < 1 || cellWidth < 1 || cellHeight < 1) return p;
    p.width = cols * cellWidth;
    p.height = rows * cellHeight;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            // Cells are numbered along each row, then down. With 4 columns of 32 by 32 cells, x 70
            // and y 40 fall in cell 1 * 4 + 2 = 6.
            const uint32_t cell = uint32_t((y / cellHeight) * cols + x / cellWidth);
            // A colour of its own per cell, never pure black.
            const uint32_t r = (cell * 67 + 40) & 0xFF, g = (cell * 151 + 90) & 0xFF,
                           b = (cell * 29 + 160) & 0xFF;
            // Fully opaque; cell 0 has red 40, green 90 and blue 160, so its pixels are
            // 0xFF285AA0.
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return p;
}

bool DumpAni(const std::vector<uint8_t>& bytes, std::vector<std::string>& lines, std::string* error) {
    lines.clear();
    CFile stream;
    // No bytes at all are let through here so that they get the same "not an .ani" answer as a bad
    // header.
    if (!stream.OpenMemory(bytes.data(), bytes.size()) && !bytes.empty()) return Fail(error, "cannot read");
    AniHeader header;
    if (bytes.empty() || !ReadAniHeader(&stream, &header)) return Fail(error, "not an .ani (header refused)");
    CMemorySurface sheet;  // the reader needs a sheet; the dump draws nothing
    CAnime anime;
    // Continues in the stream where the header ended and relies on its counts, so the header must
    // be read first.
    if (!anime.ReadBody(&stream, header, &sheet)) return Fail(error, "the sprites or timelines are refused");
    lines.push_back("sheet " + std::string(header.sheet) + " sprites " + std::to_string(header.spriteCount) +
                    " animations " + std::to_string(header.animeCount));
    for (int i = 0; i < anime.GetSpriteCount(); i++) {
        int32_t info[6];
        anime.GetSpriteAt(i)->GetInfo(info);
        std::string line = "sprite " + std::to_string(i);
        for (int32_t v : info)
            line += " " + std::to_string(v);
        lines.push_back(line);
    }
    for (int a = 0; a < anime.GetAnimeCount(); a++)
        lines.push_back("anime " + std::to_string(a) + " frames " + std::to_string(anime.GetFrameCount(a)) +
                        " ticks " + std::to_string(anime.GetTotalTicks(a)));
    return true;
}

// Runs one description through reading, parsing and building.
bool BuildFromDescription(const std::string& description, const std::string& output, std::string* error) {
    std::vector<uint8_t> text, bytes;
    Anime anime;
    if (!ReadHostFile(description, text, error)) return false;
    if (!ParseDescription(std::string(text.begin(), text.end()), anime, error)) {
        if (error) *error = description + ": " + *error;
        return false;
    }
    if (!BuildAni(anime, FAULT_NONE, bytes, error)) return false;
    if (!platform::WriteFileDurably(output, bytes.data(), bytes.size()))
        return Fail(error, "cannot write " + output);
    return true;
}

// Adds an .ani member for each description, followed by its sheet if the archive does not have one
// of that name yet. The archive is written last, so a faulty description leaves an existing
// archive untouched.
bool PackDescriptions(const std::string& archive, const std::vector<std::string>& descriptions,
                      std::string* error) {
    std::vector<pac::Member> members;
    for (const std::string& description : descriptions) {
        std::vector<uint8_t> text;
        Anime anime;
        if (!ReadHostFile(description, text, error)) return false;
        if (!ParseDescription(std::string(text.begin(), text.end()), anime, error)) {
            if (error) *error = description + ": " + *error;
            return false;
        }
        pac::Member member;
        std::string base = BaseName(description);
        size_t dot = base.rfind('.');
        // Only the last extension is replaced and the folder is dropped: "chars/hero.v2.txt"
        // becomes "hero.v2.ani".
        member.name = (dot == std::string::npos ? base : base.substr(0, dot)) + ".ani";
        if (!BuildAni(anime, FAULT_NONE, member.data, error)) return false;
        members.push_back(std::move(member));
        // Names are compared exactly. Two descriptions that name the same sheet share the copy
        // read for the first one.
        bool have = false;
        for (const pac::Member& m : members)
            have = have || m.name == anime.sheet;
        if (!have) {
            pac::Member sheet;
            sheet.name = anime.sheet;
            // The sheet is looked for beside its description, not in the current folder.
            if (!ReadHostFile(Folder(description) + "/" + anime.sheet, sheet.data, error)) return false;
            members.push_back(std::move(sheet));
        }
    }
    return pac::WriteArchive(archive, members, pac::Options(), error);
}

// The extension of the output, in either case, picks the format; any other extension is an error
// and nothing is written.
bool WriteGridSheet(const std::string& output, int cols, int rows, int cellWidth, int cellHeight,
                    std::string* error) {
    Picture picture = GridSheet(cols, rows, cellWidth, cellHeight);
    if (picture.pixels.empty()) return Fail(error, "the grid needs positive sizes");
    std::vector<uint8_t> bytes;
    if (EndsWith(output, ".png")) {
        if (!EncodePng(picture, bytes, error)) return false;
    } else if (EndsWith(output, ".bmp")) {
        bytes = EncodeBmp(picture);
    } else {
        return Fail(error, "the sheet must be .bmp or .png: " + output);
    }
    if (!platform::WriteFileDurably(output, bytes.data(), bytes.size()))
        return Fail(error, "cannot write " + output);
    return true;
}

}  // namespace ani
