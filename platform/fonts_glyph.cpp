// Glyph pictures from FreeType, with faces found through fontconfig. The game names its faces as
// Windows does ("MS Gothic" in Japanese, "SimSun"): those go through the alias table below to the
// families a Debian desktop has; a name that is neither an alias nor installed falls back to the
// language's default face.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"
#include "platform/fonts_pitch.h"

namespace platform {

namespace {

// Windows face names (UTF-8) and the installed families that stand in for them, per language, best
// first. A few lines a family; the setup script installs IPA Gothic, VL Gothic and WenQuanYi Zen Hei.
struct Alias {
    const char* windowsName;
    const char* language;  // "ja", "zh-cn"
    const char* families[3];
};
const Alias kAliases[] = {
    // MS Gothic, MS PGothic, MS Mincho, MS PMincho, MS UI Gothic, Meiryo
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     "ja",
     {"IPAGothic", "VL Gothic", nullptr}},
    {"MS Gothic", "ja", {"IPAGothic", "VL Gothic", nullptr}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     "ja",
     {"IPAPGothic", "VL PGothic", "IPAGothic"}},
    {"MS PGothic", "ja", {"IPAPGothic", "VL PGothic", "IPAGothic"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", "ja", {"IPAMincho", "IPAGothic", "VL Gothic"}},
    {"MS Mincho", "ja", {"IPAMincho", "IPAGothic", "VL Gothic"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D",
     "ja",
     {"IPAPMincho", "IPAPGothic", "VL PGothic"}},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB5\xEF\xBC\xA9 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     "ja",
     {"IPAPGothic", "VL PGothic", "IPAGothic"}},
    {"MS UI Gothic", "ja", {"IPAPGothic", "VL PGothic", "IPAGothic"}},
    {"\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA", "ja", {"VL PGothic", "IPAPGothic", nullptr}},
    {"Meiryo", "ja", {"VL PGothic", "IPAPGothic", nullptr}},
    // SimSun, NSimSun, SimHei, Microsoft YaHei
    {"\xE5\xAE\x8B\xE4\xBD\x93", "zh-cn", {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", nullptr}},
    {"SimSun", "zh-cn", {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", nullptr}},
    {"\xE6\x96\xB0\xE5\xAE\x8B\xE4\xBD\x93",
     "zh-cn",
     {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", nullptr}},
    {"NSimSun", "zh-cn", {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", nullptr}},
    {"\xE9\xBB\x91\xE4\xBD\x93", "zh-cn", {"WenQuanYi Zen Hei", nullptr, nullptr}},
    {"SimHei", "zh-cn", {"WenQuanYi Zen Hei", nullptr, nullptr}},
    {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", "zh-cn", {"WenQuanYi Zen Hei", nullptr, nullptr}},
    {"Microsoft YaHei", "zh-cn", {"WenQuanYi Zen Hei", nullptr, nullptr}},
};
// The face a language falls back to, before asking fontconfig for any face of the language.
const Alias kDefaults[] = {
    {"", "ja", {"IPAGothic", "VL Gothic", nullptr}},
    {"", "zh-cn", {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", nullptr}},
};

const size_t kMaxSizes = 64;
const size_t kCachedGlyphs = 512;  // a font's kept pictures (some 300 KB at the message size)

struct FaceFile {
    std::string file;
    int index = 0;
    bool operator<(const FaceFile& o) const { return file < o.file || (file == o.file && index < o.index); }
};

struct OpenFace {
    FT_Face face = nullptr;
    int winHeight = 0;  // win ascent + descent, design units
    int winAscent = 0;
    int halfAdvance = 0;  // design units
    bool bold = false;    // the face is bold of its own
    bool fixedPitch = false;
};

// The faces that stand in for the named ones in a language: fontconfig's sorted list of the installed
// faces (or the files set for tests), and the order to look in it: the faces that cover the language
// first, then the others, each part in the list's order, with their character sets (kept by the list).
struct StandIn {
    const FcCharSet* chars;
    FaceFile file;
};
struct StandIns {
    FcFontSet* set = nullptr;
    std::vector<StandIn> order;
};

}  // namespace

class GlyphFont {
public:
    OpenFace* face = nullptr;
    FaceFile file;
    FT_Size size = nullptr;
    long charWidth = 0, charHeight = 0;  // 26.6
    int ascent = 0;
    int height = 0;
    long fullAdvance = 0;  // two half-width advances, whole pixels in 26.6
    bool embolden = false;
    bool standIn = false;  // found for characters the named faces lack: its pictures take their cells
    // The pictures of the characters drawn last: a page repeats most of its characters from the pages
    // before it. Emptied whole when it holds kCachedGlyphs. Keyed by code point and full cell.
    std::unordered_map<uint64_t, GlyphImage> glyphs;
};

namespace {

struct Fonts {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;                // our own, kept with the faces
    std::map<std::string, FaceFile> resolved;  // name + "\n" + language
    std::map<FaceFile, std::unique_ptr<OpenFace>> faces;
    std::map<std::string, std::unique_ptr<GlyphFont>> fonts;  // by name or file, and size
    std::set<std::string> reported;
    // The face that holds a character, per language and code point; an empty file when none does.
    std::map<std::pair<std::string, unsigned long>, FaceFile> holders;
    // The faces a character the named faces lack is looked for in, per language, sorted once.
    std::map<std::string, StandIns> standIns;
    // Face files set in place of that order, per language (tests); kept across ReleaseGlyphFonts.
    std::map<std::string, std::vector<std::string>> standInFiles;
    int opened = 0;
    int holderLookups = 0;
    // The sorted lists are fontconfig's objects: destroyed with the rest, not lost at exit.
    ~Fonts() {
        for (auto& faces : standIns)
            if (faces.second.set) FcFontSetDestroy(faces.second.set);
    }
};

Fonts& GetFonts() {
    static Fonts fonts;
    return fonts;
}

bool SameName(const char* a, const char* b) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a), reinterpret_cast<const FcChar8*>(b)) == 0;
}

bool LanguageMatches(const char* a, const char* b) {
    // "zh-cn" and "zh_CN" name one language.
    for (; *a && *b; ++a, ++b) {
        char x = *a == '_' ? '-' : static_cast<char>(*a | 0x20);
        char y = *b == '_' ? '-' : static_cast<char>(*b | 0x20);
        if (x != y) return false;
    }
    return *a == *b;
}

bool InitFontconfig(Fonts& f) {
    if (!f.config) f.config = FcInitLoadConfigAndFonts();
    return f.config != nullptr;
}

// A pattern for a regular upright face with a string property (a family or a language; none when
// empty), completed by the configuration's rules and defaults. The caller destroys it.
FcPattern* RegularUprightPattern(FcConfig* config, const char* object, const char* value, bool scalable) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    if (*value) FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(value));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    if (scalable) FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// An installed family of exactly this name (any of its names), regular upright preferred.
bool FindFamily(const char* family, FaceFile* out) {
    Fonts& f = GetFonts();
    if (!family || !*family || !InitFontconfig(f)) return false;
    FcPattern* pattern = RegularUprightPattern(f.config, FC_FAMILY, family, false);
    if (!pattern) return false;
    FcResult result;
    FcPattern* match = FcFontMatch(f.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    for (int k = 0;; ++k) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, k, &name) != FcResultMatch || !name) break;
        if (SameName(reinterpret_cast<const char*>(name), family)) found = true;
    }
    FcChar8* file = nullptr;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out->file = reinterpret_cast<const char*>(file);
        out->index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

// Any face of the language, preferring one that carries a name in that language (a face made for it
// rather than one that merely covers it); sorted by family so every machine with the same fonts picks
// the same.
bool FindByLanguage(const char* language, FaceFile* out) {
    Fonts& f = GetFonts();
    if (!InitFontconfig(f)) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, nullptr);
    FcFontSet* set = FcFontList(f.config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return false;
    std::string bestFamily;
    int bestRank = 3;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        bool native = false;
        for (int k = 0;; ++k) {
            FcChar8* lang = nullptr;
            if (FcPatternGetString(p, FC_FAMILYLANG, k, &lang) != FcResultMatch || !lang) break;
            if (std::strncmp(reinterpret_cast<const char*>(lang), language, 2) == 0) native = true;
        }
        int rank = (native ? 0 : 1) + (weight == FC_WEIGHT_REGULAR ? 0 : 1);
        std::string name = reinterpret_cast<const char*>(family);
        if (rank < bestRank || (rank == bestRank && name < bestFamily)) {
            bestRank = rank;
            bestFamily = name;
            out->file = reinterpret_cast<const char*>(file);
            out->index = 0;
            FcPatternGetInteger(p, FC_INDEX, 0, &out->index);
        }
    }
    FcFontSetDestroy(set);
    return bestRank < 3;
}

OpenFace* Open(const FaceFile& file);

bool CoversLanguage(FcPattern* p, const char* language) {
    FcLangSet* langs = nullptr;
    return *language && FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language)) != FcLangDifferentLang;
}

// The stand-in faces of a language: fontconfig's order of the installed faces for a regular upright
// face of the language (scalable ones first), or the files set for it. None when fontconfig cannot be
// read.
const StandIns& StandInFaces(Fonts& f, const std::string& language) {
    auto known = f.standIns.find(language);
    if (known != f.standIns.end()) return known->second;
    StandIns& faces = f.standIns[language];
    auto files = f.standInFiles.find(language);
    if (files != f.standInFiles.end()) {
        faces.set = FcFontSetCreate();
        for (const std::string& file : files->second) {
            if (faces.set)
                FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), static_cast<unsigned>(-1),
                                   nullptr, nullptr, faces.set);
        }
    } else if (InitFontconfig(f)) {
        FcPattern* pattern = RegularUprightPattern(f.config, FC_LANG, language.c_str(), true);
        if (pattern) {
            FcResult result;
            faces.set = FcFontSort(f.config, pattern, FcFalse, nullptr, &result);
            FcPatternDestroy(pattern);
        }
    }
    for (int covering = 1; covering >= 0 && faces.set; --covering) {
        for (int i = 0; i < faces.set->nfont; ++i) {
            FcPattern* p = faces.set->fonts[i];
            FcCharSet* chars = nullptr;
            FcChar8* file = nullptr;
            if (CoversLanguage(p, language.c_str()) != (covering == 1) ||
                FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
                FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            StandIn face{chars, {reinterpret_cast<const char*>(file), 0}};
            FcPatternGetInteger(p, FC_INDEX, 0, &face.file.index);
            faces.order.push_back(face);
        }
    }
    return faces;
}

// Whether a face draws the character from an outline: Open passes over a face that has none (a
// bitmap-only or colour-bitmap face, which fontconfig may still count as scalable).
bool DrawsFromAnOutline(const FaceFile& file, unsigned long codePoint) {
    OpenFace* open = Open(file);
    return open && FT_Get_Char_Index(open->face, codePoint) != 0;
}

// The face that fontconfig's sort for the character would give first, found in the language's faces
// sorted once: that sort ranks the asked character set first and then keeps the language's rank only
// for the first face in its order that covers the language, so the first holder that covers the
// language comes first, else the first holder. A holder that gives no outline is passed over. Asked
// once per language and code point, the answer (none too) kept.
bool FindHolder(unsigned long codePoint, const char* language, FaceFile* out) {
    Fonts& f = GetFonts();
    const auto key = std::make_pair(std::string(language), codePoint);
    auto known = f.holders.find(key);
    if (known != f.holders.end()) {
        *out = known->second;
        return !out->file.empty();
    }
    ++f.holderLookups;
    *out = FaceFile{};
    for (const StandIn& face : StandInFaces(f, key.first).order) {
        if (FcCharSetHasChar(face.chars, static_cast<FcChar32>(codePoint)) &&
            DrawsFromAnOutline(face.file, codePoint)) {
            *out = face.file;
            break;
        }
    }
    f.holders[key] = *out;
    return !out->file.empty();
}

bool FindFromList(const Alias& alias, FaceFile* out) {
    for (const char* family : alias.families) {
        if (family && FindFamily(family, out)) return true;
    }
    return false;
}

bool Resolve(const char* faceName, const char* language, FaceFile* out) {
    Fonts& f = GetFonts();
    const std::string key = std::string(faceName) + "\n" + language;
    auto known = f.resolved.find(key);
    if (known != f.resolved.end()) {
        *out = known->second;
        return !out->file.empty();
    }
    bool found = false;
    for (const Alias& alias : kAliases) {
        if (SameName(alias.windowsName, faceName) && LanguageMatches(alias.language, language)) {
            found = FindFromList(alias, out);
            break;
        }
    }
    if (!found) found = FindFamily(faceName, out);
    if (!found) {
        for (const Alias& d : kDefaults) {
            if (LanguageMatches(d.language, language)) found = FindFromList(d, out);
        }
        if (!found) found = FindByLanguage(language, out);
        if (f.reported.insert(key).second) {
            std::fprintf(stderr, "font \"%s\" is not installed; using %s\n", faceName,
                         found ? out->file.c_str() : "nothing (no face of the language)");
        }
    }
    if (!found) *out = FaceFile{};
    f.resolved[key] = *out;
    return found;
}

OpenFace* Open(const FaceFile& file) {
    Fonts& f = GetFonts();
    auto it = f.faces.find(file);
    if (it != f.faces.end()) return it->second.get();
    if (!f.library && FT_Init_FreeType(&f.library) != 0) {
        f.library = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, file.file.c_str(), file.index, &face) != 0) {
        f.faces[file] = nullptr;
        return nullptr;
    }
    // The glyphs are drawn from outlines: a bitmap-only or colour-bitmap face has none (and no em to
    // scale by).
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        f.faces[file] = nullptr;
        return nullptr;
    }
    ++f.opened;
    auto open = std::make_unique<OpenFace>();
    open->face = face;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        open->winAscent = os2->usWinAscent;
        open->winHeight = os2->usWinAscent + os2->usWinDescent;
    } else {
        open->winAscent = face->ascender;
        open->winHeight = face->ascender - face->descender;
    }
    if (open->winHeight <= 0) {
        open->winAscent = face->units_per_EM;
        open->winHeight = face->units_per_EM;
    }
    // The half-width advance: that of a digit (every face of the game's languages has one).
    open->halfAdvance = face->units_per_EM / 2;
    FT_UInt zero = FT_Get_Char_Index(face, '0');
    if (zero && FT_Load_Glyph(face, zero, FT_LOAD_NO_SCALE) == 0 && face->glyph->advance.x > 0)
        open->halfAdvance = static_cast<int>(face->glyph->advance.x);
    open->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    open->fixedPitch = FixedPitchFace(face);
    OpenFace* result = open.get();
    f.faces[file] = std::move(open);
    return result;
}

}  // namespace

const char* FontAlias(const char* faceName, const char* language) {
    if (!faceName || !language) return nullptr;
    for (const Alias& alias : kAliases) {
        if (SameName(alias.windowsName, faceName) && LanguageMatches(alias.language, language))
            return alias.families[0];
    }
    return nullptr;
}

namespace {

bool UsableSize(int cellHeight, int width) {
    return cellHeight >= 1 && cellHeight <= 1024 && width >= 0 && width <= 1024;
}

std::string SizeKey(int cellHeight, int width, int weight) {
    char sizeKey[48];
    std::snprintf(sizeKey, sizeof sizeKey, "\n%d\n%d\n%d", cellHeight, width, weight >= 700 ? 1 : 0);
    return sizeKey;
}

// The size of the face in file (none: NULL, kept as such) under key.
GlyphFont* MakeFont(const std::string& key, const FaceFile* file, int cellHeight, int width, int weight,
                    bool standIn) {
    Fonts& f = GetFonts();
    // Sizes come from the data ("@s" codes): a text that asks for hundreds of them must not keep
    // hundreds, so past a bound the kept sizes start over (the faces stay open).
    if (f.fonts.size() >= kMaxSizes) {
        for (auto& font : f.fonts)
            if (font.second && font.second->size) FT_Done_Size(font.second->size);
        f.fonts.clear();
    }
    OpenFace* face = file ? Open(*file) : nullptr;
    if (!face) {
        f.fonts[key] = nullptr;
        return nullptr;
    }
    auto font = std::make_unique<GlyphFont>();
    font->face = face;
    font->file = *file;
    font->standIn = standIn;
    const long em = face->face->units_per_EM;
    // The cell height is the whole win height; the width scales the half-width advance to width.
    font->charHeight = static_cast<long>((static_cast<long long>(cellHeight) * 64 * em) / face->winHeight);
    font->charWidth = width > 0 && face->halfAdvance > 0
                          ? static_cast<long>((static_cast<long long>(width) * 64 * em) / face->halfAdvance)
                          : font->charHeight;
    if (font->charHeight < 1) font->charHeight = 1;
    if (font->charWidth < 1) font->charWidth = 1;
    if (FT_New_Size(face->face, &font->size) != 0) {
        f.fonts[key] = nullptr;
        return nullptr;
    }
    FT_Activate_Size(font->size);
    if (FT_Set_Char_Size(face->face, font->charWidth, font->charHeight, 72, 72) != 0) {
        FT_Done_Size(font->size);
        f.fonts[key] = nullptr;
        return nullptr;
    }
    // Hinting rounds every advance to whole pixels, so the full width is rounded the same way.
    font->fullAdvance = (2 * FT_MulFix(face->halfAdvance, face->face->size->metrics.x_scale) + 32) & ~63L;
    font->height = cellHeight;
    font->ascent =
        static_cast<int>((static_cast<long long>(cellHeight) * face->winAscent * 2 + face->winHeight) /
                         (2LL * face->winHeight));
    font->embolden = weight >= 700 && !face->bold;
    GlyphFont* result = font.get();
    f.fonts[key] = std::move(font);
    return result;
}

}  // namespace

GlyphFont* GetGlyphFont(const char* faceName, const char* language, int cellHeight, int width, int weight) {
    if (!faceName) faceName = "";
    if (!language) language = "";
    if (!UsableSize(cellHeight, width)) return nullptr;
    Fonts& f = GetFonts();
    const std::string key =
        "name\n" + std::string(faceName) + "\n" + language + SizeKey(cellHeight, width, weight);
    auto known = f.fonts.find(key);
    if (known != f.fonts.end()) return known->second.get();
    FaceFile file;
    const bool found = Resolve(faceName, language, &file);
    return MakeFont(key, found ? &file : nullptr, cellHeight, width, weight, false);
}

GlyphFont* GetGlyphFontFor(unsigned long codePoint, const char* language, int cellHeight, int width,
                           int weight) {
    if (!language) language = "";
    if (!UsableSize(cellHeight, width) || codePoint == 0 || codePoint > 0x10FFFF) return nullptr;
    FaceFile file;
    if (!FindHolder(codePoint, language, &file)) return nullptr;
    Fonts& f = GetFonts();
    // Keyed by the file, apart from the names: every character the same face holds shares its sizes.
    const std::string key =
        "file\n" + file.file + "\n" + std::to_string(file.index) + SizeKey(cellHeight, width, weight);
    auto known = f.fonts.find(key);
    if (known != f.fonts.end()) return known->second.get();
    return MakeFont(key, &file, cellHeight, width, weight, true);
}

namespace {
// FreeType's picture of a character, in levels.
bool RenderUncached(GlyphFont* font, unsigned long codePoint, int fullCell, GlyphImage* out);
}  // namespace

bool RenderGlyph(GlyphFont* font, unsigned long codePoint, GlyphImage* out, int fullCell) {
    if (!out) return false;
    // The picture's buffer keeps its room for the next glyph of a caller that reuses its image.
    out->width = out->height = out->originX = out->originY = out->advance = 0;
    out->levels.clear();
    if (!font || !font->face) return false;
    if (fullCell < 0 || fullCell > 1024) fullCell = 0;
    const uint64_t key = static_cast<uint64_t>(codePoint) | static_cast<uint64_t>(fullCell) << 32;
    auto cached = font->glyphs.find(key);
    if (cached != font->glyphs.end()) {
        const GlyphImage& g = cached->second;
        out->width = g.width;
        out->height = g.height;
        out->originX = g.originX;
        out->originY = g.originY;
        out->advance = g.advance;
        out->levels.assign(g.levels.begin(), g.levels.end());
        return true;
    }
    if (!RenderUncached(font, codePoint, fullCell, out)) return false;
    if (font->glyphs.size() >= kCachedGlyphs) font->glyphs.clear();
    font->glyphs.emplace(key, *out);
    return true;
}

namespace {

// Dashes and bars: a run of them is one line.
bool IsDash(unsigned long c) {
    return c == 0x2014 || c == 0x2015 || c == 0x2E3A || c == 0x2E3B;
}

bool IsBoxDrawing(unsigned long c) {
    return c >= 0x2500 && c <= 0x257F;
}

// Ellipses run on into the next cell where a face draws them narrow.
bool IsEllipsis(unsigned long c) {
    return c == 0x2026 || c == 0x22EF;
}

// Whether a double-byte character takes its whole cell in this font: in a fixed-pitch face, and in a
// face that stands in for the named ones. A proportional face keeps its own pictures, as its design
// wants them.
bool TakesItsCell(const GlyphFont* font, FT_GlyphSlot slot) {
    return (font->face->fixedPitch || font->standIn) && slot->format == FT_GLYPH_FORMAT_OUTLINE &&
           slot->advance.x > 0;
}

// A face that gives a double-byte character less than two half-widths (a monospaced Chinese face keeps
// its dash and its Greek, Cyrillic and pinyin letters half-width) has it centred in them, an ellipsis
// widened to them.
void CentreInTheFullWidth(GlyphFont* font, unsigned long codePoint, FT_GlyphSlot slot) {
    const FT_Pos own = slot->advance.x, full = font->fullAdvance;
    if (own * 8 >= full * 7 || IsDash(codePoint) || IsBoxDrawing(codePoint)) return;
    if (IsEllipsis(codePoint)) {
        FT_Matrix stretch = {FT_DivFix(full, own), 0, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &stretch);
    } else {
        // Whole pixels, so that the hinted picture stays sharp.
        FT_Outline_Translate(&slot->outline, ((full - own) / 2 + 32) & ~63L, 0);
    }
    slot->advance.x = full;
}

// Dashes and rules reach the edges of their cell (cell pixels), so that the outline drawn around each
// does not stand two of them apart; done on the final (emboldened) outline, so that the ink stays
// inside the cell, where the text's surface keeps it. A dash's ink is stretched to the cell. Of a
// box-drawing rule, what reaches an edge of the face's own box reaches the cell's, and the rest moves
// by whole pixels to its middle, its strokes kept sharp.
void ReachTheCellsEdges(unsigned long codePoint, int cell, FT_GlyphSlot slot) {
    FT_Outline& outline = slot->outline;
    FT_BBox ink;
    if (FT_Outline_Get_BBox(&outline, &ink) != 0 || ink.xMax <= ink.xMin) return;
    const FT_Pos own = slot->advance.x, width = static_cast<FT_Pos>(cell) * 64;
    if (IsDash(codePoint)) {
        FT_Outline_Translate(&outline, -ink.xMin, 0);
        FT_Matrix stretch = {FT_DivFix(width, ink.xMax - ink.xMin), 0, 0, 0x10000};
        FT_Outline_Transform(&outline, &stretch);
    } else {
        // Within a pixel of the box's edge is on it.
        const bool left = ink.xMin <= 64, right = ink.xMax >= own - 64;
        const FT_Pos shift = ((width - own) / 2 + 32) & ~63L;
        for (short i = 0; i < outline.n_points; ++i) {
            FT_Pos& x = outline.points[i].x;
            if (left && x < ink.xMin + 64) {
                x -= ink.xMin;
            } else if (right && x > ink.xMax - 64) {
                x += width - ink.xMax;
            } else {
                x += shift;
            }
        }
    }
    slot->advance.x = std::max(own, width);
}

bool RenderUncached(GlyphFont* font, unsigned long codePoint, int fullCell, GlyphImage* out) {
    FT_Face face = font->face->face;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) return false;
    if (face->size != font->size) FT_Activate_Size(font->size);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const bool takesItsCell = fullCell > 0 && TakesItsCell(font, slot);
    if (takesItsCell) CentreInTheFullWidth(font, codePoint, slot);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && font->embolden) {
        // The synthetic heavy weight: the outline grows by 1/24 of the em on each axis, as FreeType's
        // own emboldening does.
        FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&slot->outline, strength);
        slot->metrics.horiAdvance += strength;
        slot->advance.x += strength;
    }
    if (takesItsCell && (IsDash(codePoint) || IsBoxDrawing(codePoint)))
        ReachTheCellsEdges(codePoint, fullCell, slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->originX = slot->bitmap_left;
    out->originY = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return true;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->levels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    // Coverage to level by a table: FreeType's renderer gives 256 grays (any other count is divided).
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    struct Levels {
        unsigned char of[256];
        explicit Levels(int g) {
            for (int v = 0; v < 256; ++v)
                of[v] = static_cast<unsigned char>(std::min(64, (v * 64 + g / 2) / g));
        }
    };
    static const Levels kLevels255(255);
    const Levels* levels = &kLevels255;
    std::unique_ptr<Levels> other;
    if (grays != 255) {
        other = std::make_unique<Levels>(grays);
        levels = other.get();
    }
    const unsigned char* table = levels->of;
    for (int y = 0; y < out->height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        unsigned char* dst = out->levels.data() + static_cast<size_t>(y) * static_cast<size_t>(out->width);
        for (int x = 0; x < out->width; ++x)
            dst[x] = table[row[x]];
    }
    return true;
}

}  // namespace

int GlyphFontAscent(const GlyphFont* font) {
    return font ? font->ascent : 0;
}

int GlyphFontHeight(const GlyphFont* font) {
    return font ? font->height : 0;
}

std::string GlyphFontFile(const GlyphFont* font, int* faceIndex) {
    if (faceIndex) *faceIndex = font ? font->file.index : 0;
    return font ? font->file.file : std::string();
}

void GlyphFontCharSize(const GlyphFont* font, long* charWidth, long* charHeight, bool* emboldened) {
    if (charWidth) *charWidth = font ? font->charWidth : 0;
    if (charHeight) *charHeight = font ? font->charHeight : 0;
    if (emboldened) *emboldened = font ? font->embolden : false;
}

namespace {
void ForgetStandInFaces(Fonts& f, const std::string& language) {
    auto faces = f.standIns.find(language);
    if (faces == f.standIns.end()) return;
    if (faces->second.set) FcFontSetDestroy(faces->second.set);
    f.standIns.erase(faces);
}
}  // namespace

void SetStandInFaces(const char* language, const std::vector<std::string>& files) {
    Fonts& f = GetFonts();
    const std::string lang = language ? language : "";
    if (files.empty()) {
        f.standInFiles.erase(lang);
    } else {
        f.standInFiles[lang] = files;
    }
    ForgetStandInFaces(f, lang);
    for (auto it = f.holders.begin(); it != f.holders.end();)
        it = it->first.first == lang ? f.holders.erase(it) : std::next(it);
}

void ReleaseGlyphFonts() {
    Fonts& f = GetFonts();
    for (auto& font : f.fonts) {
        if (font.second && font.second->size) FT_Done_Size(font.second->size);
    }
    f.fonts.clear();
    for (auto& face : f.faces) {
        if (face.second && face.second->face) FT_Done_Face(face.second->face);
    }
    f.faces.clear();
    f.resolved.clear();
    f.holders.clear();
    while (!f.standIns.empty())
        ForgetStandInFaces(f, f.standIns.begin()->first);
    if (f.config) FcConfigDestroy(f.config);
    f.config = nullptr;
    if (f.library) FT_Done_FreeType(f.library);
    f.library = nullptr;
}

int GlyphFaceOpenCount() {
    return GetFonts().opened;
}

int GlyphHolderLookupCount() {
    return GetFonts().holderLookups;
}

int GlyphFontSizeCount() {
    return static_cast<int>(GetFonts().fonts.size());
}

}  // namespace platform
